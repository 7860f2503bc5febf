#pragma once

#include "app/rendererinterface.h"

#include <QMainWindow>
#include <QString>

class QCloseEvent;
class QEvent;
class QKeyEvent;
class QMouseEvent;
class QResizeEvent;
class QWheelEvent;
class UI_Manager;

// The studio's one top-level window. It loads the preferences, builds the
// workspace (UI_Manager) inside itself, forwards pointer, wheel and resize
// events and four shortcuts to it, keeps the title, remembers its geometry
// between runs and asks whether to save before closing. It is also the
// renderer the palette, the argument fields and the surfaces call back.
class MainWindow : public QMainWindow, public RendererInterface
{
    Q_OBJECT

public:
    explicit MainWindow(const QString &projectPath, QWidget *parent = nullptr);
    ~MainWindow() override;

    // 90 % of the available screen, centred; the result becomes the remembered geometry.
    void centerAndResize();

    void mouseMoveOverride(QPoint point) override;
    void renderCodeField() override;
    void renderLibraryField() override;
    void refreshCode() override;

    // "Kivora Studio " + version; the project suffix " [path]" once a path is known.
    QString baseTitle;
    QString projectTitle;
    UI_Manager *uiManager = nullptr;

public slots:
    void copyShortcut();
    void pasteShortcut();
    void undoShortcut();
    void redoShortcut();
    void saveShortcut();
    void selectAllShortcut();
    void searchShortcut();
    void zoomInShortcut();
    void zoomOutShortcut();
    void zoomResetShortcut();

protected:
    // Delete, Backspace, the arrow keys and typing over the palette reach the
    // window when no field holds the keyboard.
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    // Coming back to the window is when a file written meanwhile is offered.
    void changeEvent(QEvent *event) override;
    // Sees the releases Qt delivers to no widget, see letGoIfButtonUp().
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setupForm();
    void createShortcuts();
    void applyStoredGeometry();
    bool askToLeave();
    // The project file was written by another program: offered for opening
    // again when the canvas holds no unsaved work, at a moment the user is
    // not in the middle of something.
    void offerReload();
    bool isUserBusy() const;
    // A held block whose button is up is dropped where the button went up.
    void letGoIfButtonUp(QPointF at);

    bool offeringReload = false;
};

// The one main window, from its construction on.
extern MainWindow *mw;

// Sets the project suffix of the title (a non-empty path only) and the title.
void setProjectPathWinTitle(QString path);
