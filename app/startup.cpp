#include "app/startup.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLocale>
#include <QTextCodec>
#include <QTranslator>

QString translationPathForLanguage(const QString &languageName)
{
    if (languageName == QLatin1String("Russian"))
        return QStringLiteral(":Translations/KivoraStudio_ru");
    return QStringLiteral(":Translations/KivoraStudio_en");
}

void installSystemTranslation(QCoreApplication &app, QTranslator &translator)
{
    const QString languageName = QLocale::languageToString(QLocale::system().language());
    qDebug() << "System language name: " << languageName;

    const QString path = translationPathForLanguage(languageName);
    if (languageName == QLatin1String("Russian"))
        QTextCodec::setCodecForLocale(QTextCodec::codecForName("IBM866"));
    qDebug() << "Selected translation: " << path;

    // A translation that fails to load leaves the Russian source texts in place.
    translator.load(path, QString(), QString(), QString());
    app.installTranslator(&translator);
}

QString projectPathFromArguments(int argc, char **argv)
{
    if (argc != 2)
        return QString();
    return QString::fromLocal8Bit(argv[1]);
}
