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

    // Made absolute here, in the folder the studio was started in.
    const QString projectPath = projectPathFromArguments(argc, argv);

    QTranslator translator;
    QTranslator qtTranslator;
    installSystemTranslation(app, translator, &qtTranslator);

    int exitCode = 0;
    {
        MainWindow window(projectPath);
        window.show();
        exitCode = app.exec();
    }
    return exitCode;
}
