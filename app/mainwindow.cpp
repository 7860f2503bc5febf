#include "app/mainwindow.h"

#include <QDebug>

MainWindow::MainWindow(const QString &projectPath, QWidget *parent)
    : QMainWindow(parent), m_projectPath(projectPath)
{
    setObjectName(QStringLiteral("MainWindow"));
    resize(1021, 640);
    setWindowTitle(tr("KivoraStudio"));
    qDebug() << "Project path: " << projectPath;
}
