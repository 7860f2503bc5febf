#include "app/mainwindow.h"
#include "app/messagehandler.h"
#include "app/resources.h"
#include "app/startup.h"

#include <QApplication>
#include <QFile>
#include <QTranslator>

int main(int argc, char *argv[])
{
    // Logging is decided once: only a log.txt that already exists switches it on.
    if (QFile(QStringLiteral("log.txt")).exists())
        qInstallMessageHandler(myMessageHandler);

    QApplication app(argc, argv);
    initKivoraResources();

    // Decoded before the Russian system switches the local codec to IBM866,
    // so a UTF-8 path given on the command line keeps its letters.
    const QString projectPath = projectPathFromArguments(argc, argv);

    QTranslator translator;
    installSystemTranslation(app, translator);

    int exitCode = 0;
    {
        MainWindow window(projectPath);
        window.show();
        exitCode = app.exec();
    }
    return exitCode;
}
