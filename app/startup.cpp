#include "app/startup.h"

#include "app/interfacelocale.h"
#include "app/messagehandler.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTextCodec>
#include <QTranslator>

QString translationPathForLanguage(const QString &languageName)
{
    if (languageName == QLatin1String("Russian"))
        return QStringLiteral(":Translations/KivoraStudio_ru");
    return QStringLiteral(":Translations/KivoraStudio_en");
}

bool installQtTranslation(QCoreApplication &app,
                          QTranslator &translator,
                          QLocale::Language interfaceLanguage)
{
    if (interfaceLanguage == QLocale::English)
        return false;
    const QString folder = QLibraryInfo::location(QLibraryInfo::TranslationsPath);
    // qtbase holds every text of the widgets the studio uses; the "qt_" file
    // would also pull in modules the studio never loads.
    const bool loaded = translator.load(
        QLocale(interfaceLanguage), QStringLiteral("qtbase"), QStringLiteral("_"), folder);
    qDebug() << "Qt translation:" << QLocale(interfaceLanguage).name() << folder
             << (loaded ? "loaded" : "not found");
    if (loaded)
        app.installTranslator(&translator);
    return loaded;
}

void installSystemTranslation(QCoreApplication &app,
                              QTranslator &translator,
                              QTranslator *qtTranslator)
{
    const QString languageName = QLocale::languageToString(QLocale::system().language());
    qDebug() << "System language name: " << languageName;

    const QString path = translationPathForLanguage(languageName);
    // The Russian log is written in IBM866. Only the log: the local codec also
    // turns file names into bytes, and those stay in the system's encoding.
    if (languageName == QLatin1String("Russian"))
        setLogCodec(QTextCodec::codecForName("IBM866"));
    qDebug() << "Selected translation: " << path;

    // A translation that fails to load leaves the Russian source texts in place.
    const bool loaded = translator.load(path, QString(), QString(), QString());
    app.installTranslator(&translator);
    const bool english = loaded && languageName != QLatin1String("Russian");
    setInterfaceLanguage(english ? QLocale::English : QLocale::Russian);
    if (qtTranslator != nullptr)
        installQtTranslation(app, *qtTranslator, english ? QLocale::English : QLocale::Russian);
}

QString projectPathFromArguments(int argc, char **argv)
{
    if (argc != 2)
        return QString();
    // Relative to the folder the studio was started in: the window later
    // makes the program's own folder the working directory.
    return QFileInfo(QFile::decodeName(argv[1])).absoluteFilePath();
}
