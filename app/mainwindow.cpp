#include "app/mainwindow.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>

MainWindow::MainWindow(const QString &projectPath, QWidget *parent)
    : QMainWindow(parent), m_projectPath(projectPath)
{
    // The build script, the icons and log.txt are found next to the program.
    const QString appDir = QCoreApplication::applicationDirPath();
    QDir::setCurrent(appDir);
    if (!projectPath.isEmpty())
        qDebug() << "Project opened, current dir set to: " << appDir;
    else
        qDebug() << "Current execution dir (without project): " << appDir;
    qDebug() << "appFolderPath: " << appDir;

    setObjectName(QStringLiteral("MainWindow"));
    resize(1021, 640);
    setWindowTitle(tr("KivoraStudio"));
    qDebug() << "Project path: " << projectPath;
}
