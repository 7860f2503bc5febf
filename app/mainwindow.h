#pragma once

#include <QMainWindow>

// The studio's one top-level window. It will hold the workspace; for now it
// is a plain window with the studio's title.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(const QString &projectPath, QWidget *parent = nullptr);

    QString projectPath() const { return m_projectPath; }

private:
    QString m_projectPath;
};
