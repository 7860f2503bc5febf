#include "app/mainwindow.h"

#include "app/preferencesmanager.h"
#include "app/usermessages.h"
#include "editor/arglineedit.h"
#include "editor/codefield.h"
#include "editor/codefieldrenderer.h"
#include "library/blockslibrary.h"
#include "ui/autosaver.h"
#include "ui/manuallayout.h"
#include "ui/projectfilewatch.h"
#include "ui/saveloadpanel.h"
#include "ui/ui_manager.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

MainWindow *mw = nullptr;

namespace {

const QSize formSize(1021, 640);
// One wheel notch is 120 eighths of a degree.
const int wheelStep = 120;
// How soon a reload offer put off by a held button or an open edit is tried again.
const int reloadRetryMs = 500;

} // namespace

void setProjectPathWinTitle(QString path)
{
    if (mw == nullptr)
        return;
    mw->projectTitle =
        path.isEmpty() ? QString() : QStringLiteral(" [") + path + QStringLiteral("]");
    mw->setWindowTitle(mw->baseTitle + mw->projectTitle);
}

MainWindow::MainWindow(const QString &projectPath, QWidget *parent) : QMainWindow(nullptr)
{
    Q_UNUSED(parent)
    // The build script, the icons and log.txt are found next to the program.
    const QString appDir = QCoreApplication::applicationDirPath();
    QDir::setCurrent(appDir);
    if (!projectPath.isEmpty()) {
        qDebug() << "Project opened, current dir set to: " << appDir;
        qDebug() << "Project path: " << projectPath;
    } else
        qDebug() << "Current execution dir (without project): " << appDir;
    qDebug() << "appFolderPath: " << appDir;

    PreferencesManager::loadAllPreferences();

    BlocksLibrary::setRenderer(this);
    ArgLineEdit::setRenderer(this);
    mw = this;

    setupForm();
    baseTitle = QStringLiteral("Kivora Studio ") + PreferencesManager::studioVersion;
    setWindowTitle(baseTitle + projectTitle);

    uiManager = new UI_Manager(size(), centralWidget()->layout(), appDir, this);
    createShortcuts();
    applyStoredGeometry();
    qApp->installEventFilter(this);

    if (!projectPath.isEmpty())
        uiManager->loadProject(projectPath);
    else
        uiManager->putDefaultBlocks();

    connect(uiManager->saveLoadPanel()->fileWatch,
            &ProjectFileWatch::changedOnDisk,
            this,
            &MainWindow::offerReload);

    // Work an earlier run lost replaces what was just opened only on yes.
    if (uiManager->offerRecovery(projectPath) && !uiManager->isProjectLoaded()) {
        // A restored new canvas belongs to no file, not to the one asked for.
        projectTitle.clear();
        setWindowTitle(baseTitle);
    }
}

MainWindow::~MainWindow()
{
    const QRect area = geometry();
    PreferencesManager::windowSize = area.size();
    PreferencesManager::windowPosition = area.topLeft();
    PreferencesManager::saveAllPreferences();
    // Leaving through the close question is a clean exit: the work is saved
    // or the user chose to drop it, so no copy is offered next time. After a
    // save that failed, though, the recovery copy may be the only record of
    // the work: it stays, brought up to date, and the next start offers it.
    if (uiManager->saveLoadPanel()->lastSaveFailed())
        uiManager->autosaver->autosave();
    else
        uiManager->discardRecovery();

    // The workspace takes its surfaces and widgets out of the window before
    // Qt deletes the window's children.
    delete uiManager;
    uiManager = nullptr;

    if (BlocksLibrary::renderer == this)
        BlocksLibrary::setRenderer(nullptr);
    if (ArgLineEdit::renderer == this)
        ArgLineEdit::setRenderer(nullptr);
    if (mw == this)
        mw = nullptr;
}

void MainWindow::setupForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("MainWindow"));
    resize(formSize);
    setFont(QFont(QStringLiteral("Verdana"), 8));
    setMouseTracking(true);

    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralWidget"));
    central->setAutoFillBackground(false);
    // Mouse moves over bare parts of the window reach the surfaces' owner too.
    central->setMouseTracking(true);
    new ManualLayout(central);
    setCentralWidget(central);

    setWindowTitle(tr("KivoraStudio"));
    QMetaObject::connectSlotsByName(this);
}

void MainWindow::createShortcuts()
{
    const struct
    {
        QKeySequence keys;
        void (MainWindow::*slot)();
    } shortcuts[] = {
        {QKeySequence(Qt::CTRL + Qt::Key_C), &MainWindow::copyShortcut},
        {QKeySequence(Qt::CTRL + Qt::Key_V), &MainWindow::pasteShortcut},
        {QKeySequence(Qt::CTRL + Qt::Key_Z), &MainWindow::undoShortcut},
        {QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_Z), &MainWindow::redoShortcut},
        {QKeySequence(Qt::CTRL + Qt::Key_Y), &MainWindow::redoShortcut},
        {QKeySequence(Qt::CTRL + Qt::Key_S), &MainWindow::saveShortcut},
        {QKeySequence(Qt::CTRL + Qt::Key_A), &MainWindow::selectAllShortcut},
        {QKeySequence(Qt::CTRL + Qt::Key_F), &MainWindow::searchShortcut},
        {QKeySequence(Qt::CTRL + Qt::Key_Equal), &MainWindow::zoomInShortcut},
        {QKeySequence(Qt::CTRL + Qt::Key_Plus), &MainWindow::zoomInShortcut},
        {QKeySequence(Qt::CTRL + Qt::Key_Minus), &MainWindow::zoomOutShortcut},
        {QKeySequence(Qt::CTRL + Qt::Key_0), &MainWindow::zoomResetShortcut},
    };
    for (const auto &entry : shortcuts) {
        auto *shortcut = new QShortcut(entry.keys, this, nullptr, nullptr, Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, entry.slot);
    }
}

void MainWindow::applyStoredGeometry()
{
    if (PreferencesManager::prefsIsLoaded())
        setGeometry(QRect(PreferencesManager::windowPosition, PreferencesManager::windowSize));
    else
        centerAndResize();
}

void MainWindow::centerAndResize()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    const QRect available =
        screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1021, 640);
    const QSize windowSize(int(available.width() * 0.9), int(available.height() * 0.9));
    qDebug() << "Window size: " << windowSize;
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, windowSize, available));
    PreferencesManager::windowSize = geometry().size();
    PreferencesManager::windowPosition = geometry().topLeft();
}

// ---- RendererInterface ----

void MainWindow::mouseMoveOverride(QPoint point)
{
    if (uiManager != nullptr)
        uiManager->windowMouseMove(point);
}

void MainWindow::renderCodeField()
{
    if (uiManager == nullptr)
        return;
    uiManager->renderPixmaps();
    uiManager->generateSourceCode();
}

void MainWindow::renderLibraryField()
{
    if (uiManager != nullptr)
        uiManager->renderPixmaps();
}

void MainWindow::refreshCode()
{
    if (uiManager == nullptr)
        return;
    uiManager->redraw();
    uiManager->renderPixmaps();
}

// ---- Shortcuts ----

void MainWindow::copyShortcut()
{
    uiManager->copyShortcut();
}

void MainWindow::pasteShortcut()
{
    uiManager->pasteShortcut();
}

void MainWindow::undoShortcut()
{
    uiManager->undoShortcut();
}

void MainWindow::redoShortcut()
{
    uiManager->redoShortcut();
}

void MainWindow::saveShortcut()
{
    uiManager->saveShortcut();
}

void MainWindow::selectAllShortcut()
{
    uiManager->selectAll();
}

void MainWindow::searchShortcut()
{
    uiManager->openPaletteSearch();
}

void MainWindow::zoomInShortcut()
{
    uiManager->zoomByKeys(1);
}

void MainWindow::zoomOutShortcut()
{
    uiManager->zoomByKeys(-1);
}

void MainWindow::zoomResetShortcut()
{
    uiManager->resetZoom();
}

// ---- Events ----

void MainWindow::keyPressEvent(QKeyEvent *event)
{
    if (uiManager == nullptr) {
        QMainWindow::keyPressEvent(event);
        return;
    }
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const QString typed = event->text();
    if ((modifiers & ~Qt::ShiftModifier) == Qt::NoModifier && !typed.isEmpty() &&
        typed.at(0).isLetterOrNumber() && uiManager->isPointerOverPalette()) {
        uiManager->openPaletteSearch(typed);
        return;
    }
    if (modifiers != Qt::NoModifier) {
        QMainWindow::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        uiManager->deleteSelection();
        break;
    case Qt::Key_Left:
        uiManager->panByKeys(QPoint(-1, 0));
        break;
    case Qt::Key_Right:
        uiManager->panByKeys(QPoint(1, 0));
        break;
    case Qt::Key_Up:
        uiManager->panByKeys(QPoint(0, -1));
        break;
    case Qt::Key_Down:
        uiManager->panByKeys(QPoint(0, 1));
        break;
    default:
        QMainWindow::keyPressEvent(event);
    }
}

void MainWindow::mousePressEvent(QMouseEvent *event)
{
    if (uiManager != nullptr)
        uiManager->windowMousePress(event);
}

void MainWindow::mouseReleaseEvent(QMouseEvent *event)
{
    if (uiManager != nullptr)
        uiManager->windowMouseRelease(event);
}

// After a popup (a field's context menu) closes on a press, Qt swallows
// the releases of the buttons that were down: no widget gets them, only the
// window. A block taken meanwhile would follow the pointer with no button
// held, so the window's own event is watched, and once it has been
// delivered, a block still held without the left button is let go of.
bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease &&
        watched == static_cast<QObject *>(windowHandle())) {
        const QPointF at = static_cast<QMouseEvent *>(event)->localPos();
        QMetaObject::invokeMethod(
            this, [this, at] { letGoIfButtonUp(at); }, Qt::QueuedConnection);
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::letGoIfButtonUp(QPointF at)
{
    if (uiManager == nullptr || uiManager->codeField->catchedBlock == nullptr ||
        (QGuiApplication::mouseButtons() & Qt::LeftButton))
        return;
    QMouseEvent release(QEvent::MouseButtonRelease,
                        at,
                        mapToGlobal(at.toPoint()),
                        Qt::LeftButton,
                        QGuiApplication::mouseButtons(),
                        Qt::NoModifier);
    uiManager->windowMouseRelease(&release);
}

void MainWindow::wheelEvent(QWheelEvent *event)
{
    const int delta = event->angleDelta().y();
    if (delta == 0 || uiManager == nullptr)
        return;
    // Half a notch scrolls by nothing; the division truncates toward zero.
    const int steps = delta / wheelStep;
    if (event->modifiers() & Qt::ControlModifier) {
        const QPointF at = event->position();
        uiManager->zoomByWheel(steps, QPoint(qRound(at.x()), qRound(at.y())));
        return;
    }
    uiManager->windowMouseScroll(steps);
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    if (uiManager != nullptr)
        uiManager->resize(QSize(width(), height()));
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // The Start block of a new studio, or a project opened and left as it
    // is, is nothing to save.
    if (!uiManager->hasUnsavedWork() || askToLeave())
        event->accept();
    else
        event->ignore();
}

// Yes saves and leaves only when the save succeeded; No leaves; Cancel or
// closing the box stays.
bool MainWindow::askToLeave()
{
    UserMessages::Question question;
    question.title = tr("Хотите выйти из программы?");
    question.text = tr("Сохранить изменения?");
    question.buttons = UserMessages::Question::Buttons::YesNoCancel;
    question.escapeAnswer = UserMessages::Answer::Cancel;
    question.parent = this;
    const UserMessages::Answer answer = UserMessages::ask(question);
    if (answer == UserMessages::Answer::Yes)
        return uiManager->saveProject();
    return answer == UserMessages::Answer::No;
}

void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Asked once the activation is over, not from inside it.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && uiManager != nullptr)
        QTimer::singleShot(0, this, &MainWindow::offerReload);
}

bool MainWindow::isUserBusy() const
{
    // A drag, a box or menu, or a slot edit would be cut off by a question.
    return QApplication::mouseButtons() != Qt::NoButton ||
           QApplication::activeModalWidget() != nullptr ||
           QApplication::activePopupWidget() != nullptr ||
           uiManager->codeRenderer->argLineEdit.isVisible();
}

void MainWindow::offerReload()
{
    // The window not in front is asked when the user comes back to it.
    if (offeringReload || uiManager == nullptr || !isActiveWindow())
        return;
    SaveLoadPanel *panel = uiManager->saveLoadPanel();
    if (!panel->fileWatch->hasChangeToOffer())
        return;
    if (isUserBusy()) {
        QTimer::singleShot(reloadRetryMs, this, &MainWindow::offerReload);
        return;
    }
    // Unsaved work is never replaced, not even on a yes: the next save asks
    // what to do with the file instead.
    if (uiManager->hasUnsavedWork())
        return;
    offeringReload = true;
    panel->offerReload();
    offeringReload = false;
}
