// Drives the real main window offscreen: pointer events go through the window
// system path (QTEST_QPA_MOUSE_HANDLING), so they reach the surfaces and the
// window as they do in the studio.
#define QTEST_QPA_MOUSE_HANDLING

#include "app/mainwindow.h"
#include "app/preferencesmanager.h"
#include "blocks/codeblock.h"
#include "editor/codefield.h"
#include "editor/codefieldrenderer.h"
#include "library/blockslibrary.h"
#include "storage/codesaver.h"
#include "support/messagesink.h"
#include "support/windowdriver.h"
#include "ui/codebrowserpanel.h"
#include "ui/runpanel.h"
#include "ui/saveloadpanel.h"
#include "ui/surface.h"
#include "ui/ui_manager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QWheelEvent>

#include <memory>

namespace {

// The statement expected from a forward block whose slot holds 50. The typed number appears
// unchanged and the factor 0.01f stays in the sketch, so a generator that wrote 0.5 instead would
// fail the tests that search for this text.
const char *forwardLine = "vantor.moveForward(50 * 0.01f);";

using windowdriver::canvasToWindow;
using windowdriver::forwardSignature;
using windowdriver::ticketCentre;

} // namespace

// Qt Test calls init() and cleanup() around each test function, and again for each row of a _data
// slot, so a test starts without a window and opens its own. Tests steer the window through
// windowdriver, then read members of its UI_Manager. Dialogs and questions are answered by
// fileDialogHook and RecordingMessageSink, which have to be in place before the action that
// triggers them.
class tst_MainWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void draggedBlockWithValueShowsInSketch();
    void saveShortcutAsksForFileAndReopensProgram();
    void closeQuestion_data();
    void closeQuestion();
    void cancelledSaveOnCloseKeepsWindow();
    void ticketClicksOpenSwitchAndClosePanels();
    void draggingOpenTicketResizesPanel_data();
    void draggingOpenTicketResizesPanel();
    void wheelOverCanvasScrollsAtOnce_data();
    void wheelOverCanvasScrollsAtOnce();
    void geometryIsCentredThenRemembered();
    void wheelOverPaletteScrollsSmoothly();
    void unreadableProjectIsNotTakenAsProject();
    void paletteAndCanvasShowThroughOverlayAndStrip();
    void dragFramesRepaintTheCanvasOnlyWhenItChanged_data();
    void dragFramesRepaintTheCanvasOnlyWhenItChanged();

private:
    MainWindow *openWindow(const QString &projectPath = QString());
    // Looks the manager up through window on each call, so it follows a reopened window. It may be
    // used only after openWindow(), because window is null before that.
    UI_Manager *ui() const { return window->uiManager; }
    QString flightScriptBody() const;

    // Owns the window under test; pointers to blocks or panels taken from it must not be used
    // after it is reset or reopened.
    std::unique_ptr<MainWindow> window;
    // Lives as long as the test object, so files written by one test are still there for the next.
    // Tests therefore use different file names: flight, unchanged.kvsp and notes.kvsp.
    QTemporaryDir dir;
};

void tst_MainWindow::init()
{
    // Every window starts from no preferences: centred at 90 % of the screen.
    QFile::remove(PreferencesManager::prefsFilePath());
    // This static member lives in the process, not in the file removed above, so a path left by
    // one test would otherwise carry over into the next.
    PreferencesManager::lastProjectPath.clear();
}

void tst_MainWindow::cleanup()
{
    // Destroying the window writes the preferences file, as geometryIsCentredThenRemembered()
    // relies on. It has to happen here, before the next init() deletes that file, or the old
    // geometry would come back.
    window.reset();
}

MainWindow *tst_MainWindow::openWindow(const QString &projectPath)
{
    // The result is a borrowed pointer; window keeps the ownership.
    return windowdriver::reopen(window, projectPath);
}

// Cuts the text of flightScript() out of the sketch, so that a matching statement elsewhere in the
// code does not satisfy a test. Without such a function the result is empty and a contains() check
// on it fails.
QString tst_MainWindow::flightScriptBody() const
{
    const QString code = windowdriver::sketchText(window.get());
    const int start = code.indexOf(QLatin1String("flightScript()"));
    if (start < 0)
        return QString();
    // Only a brace in the first column follows a line break directly, so the indented braces of
    // nested blocks do not end the body. If there is none, the length -1 makes mid() take the rest
    // of the text.
    const int end = code.indexOf(QLatin1String("\n}"), start);
    return code.mid(start, end < 0 ? -1 : end - start);
}

// ---- Programs and the sketch ----

void tst_MainWindow::draggedBlockWithValueShowsInSketch()
{
    openWindow();
    // The returned pointer doubles as the result of the snap: it is null when the block did not
    // attach below Start, so it has to be checked before use.
    CodeBlock *block = windowdriver::dragForwardBlockBelowStart(window.get());
    QVERIFY2(block != nullptr, "the block did not snap under Start");
    QCOMPARE(block->signature, QString::fromUtf8(forwardSignature()));
    QVERIFY(windowdriver::typeIntoSlot(window.get(), block->getArgBlock(0), QStringLiteral("50")));

    QVERIFY2(flightScriptBody().contains(QLatin1String(forwardLine)),
             qPrintable(ui()->codeBrowserPanel()->codeView->toPlainText()));
}

void tst_MainWindow::saveShortcutAsksForFileAndReopensProgram()
{
    openWindow();
    CodeBlock *block = windowdriver::dragForwardBlockBelowStart(window.get());
    QVERIFY(block != nullptr);
    QVERIFY(windowdriver::typeIntoSlot(window.get(), block->getArgBlock(0), QStringLiteral("50")));

    // The name has no extension on purpose: the file is expected under flight.kvsp, which shows
    // that saving appends it.
    const QString chosen = dir.filePath(QStringLiteral("flight"));
    int dialogs = 0;
    // Stands in for the file dialog. It captures locals by reference, so it may run only while
    // this test does. An empty string for a kind other than Save acts like a cancelled dialog.
    ui()->saveLoadPanel()->fileDialogHook =
        [&](SaveLoadPanel::FileDialogKind kind, const QString &, const QString &, const QString &) {
            ++dialogs;
            return kind == SaveLoadPanel::FileDialogKind::Save ? chosen : QString();
        };
    // The key event is delivered before keyClick() returns, so the dialog count can be compared
    // straight away.
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(dialogs, 1);
    const QString written = chosen + QStringLiteral(".kvsp");
    QVERIFY(QFile::exists(written));
    // After a save the title shows the path as it was chosen, without .kvsp; after opening the
    // file, further down, it shows the full name with the extension.
    QCOMPARE(window->windowTitle(), window->baseTitle + QStringLiteral(" [") + chosen + "]");

    // With a path the shortcut saves again without asking.
    QFile::remove(written);
    // The file was deleted just before, so it can exist afterwards only if this second press wrote
    // it. The count staying at 1 shows that the remembered path was used.
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(dialogs, 1);
    QVERIFY(QFile::exists(written));

    // From here on block belongs to the earlier window, so the blocks are looked up again from the
    // new Start block.
    openWindow(written);
    QCOMPARE(window->windowTitle(),
             QStringLiteral("Kivora Studio ") + PreferencesManager::studioVersion + " [" + written +
                 "]");
    CodeBlock *start = ui()->codeField->getStartBlock();
    QVERIFY(start != nullptr);
    QVERIFY(start->next != nullptr);
    QCOMPARE(start->next->signature, QString::fromUtf8(forwardSignature()));
    QVERIFY(flightScriptBody().contains(QLatin1String(forwardLine)));
}

// ---- Closing ----

void tst_MainWindow::closeQuestion_data()
{
    QTest::addColumn<bool>("openSavedProject");
    QTest::addColumn<bool>("blockDragged");
    // Carried as a plain int, which needs no metatype registration, and turned back into
    // UserMessages::Answer in the test.
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("closed");
    QTest::newRow("changed new canvas asks, No leaves")
        << false << true << int(UserMessages::Answer::No) << true << true;
    QTest::newRow("changed new canvas asks, Cancel stays")
        << false << true << int(UserMessages::Answer::Cancel) << true << false;
    // The Start block of a new studio is no work to save.
    QTest::newRow("untouched new canvas closes without asking")
        << false << false << int(UserMessages::Answer::Cancel) << false << true;
    // Cancel is the telling answer for a row that expects no question: should one appear after
    // all, it would also keep the window open and the closed column would not match.
    QTest::newRow("unmodified project closes without asking")
        << true << false << int(UserMessages::Answer::Cancel) << false << true;
}

void tst_MainWindow::closeQuestion()
{
    QFETCH(bool, openSavedProject);
    QFETCH(bool, blockDragged);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, closed);

    // An unmodified project is made by really saving one and opening it again, so the file holds
    // exactly what the program writes. The hook supplies the path in place of a dialog.
    if (openSavedProject) {
        openWindow();
        const QString path = dir.filePath(QStringLiteral("unchanged.kvsp"));
        ui()->saveLoadPanel()->fileDialogHook =
            [&](SaveLoadPanel::FileDialogKind, const QString &, const QString &, const QString &) {
                return path;
            };
        QVERIFY(ui()->saveProject());
        openWindow(path);
    } else {
        openWindow();
    }
    if (blockDragged)
        QVERIFY(windowdriver::dragForwardBlockBelowStart(window.get()) != nullptr);

    // Created only after the setup, so that it records nothing but the questions raised by
    // close().
    RecordingMessageSink answerer{UserMessages::Answer(answer)};
    const bool wasClosed = window->close();
    // When a question is expected but missing, this comparison ends the test, so first() below is
    // never called on an empty list.
    QCOMPARE(!answerer.questions.isEmpty(), asked);
    if (asked) {
        const UserMessages::Question &question = answerer.questions.first();
        QCOMPARE(question.title, QStringLiteral("Хотите выйти из программы?"));
        QCOMPARE(question.text, QStringLiteral("Сохранить изменения?"));
        QVERIFY(question.buttons == UserMessages::Question::Buttons::YesNoCancel);
        QVERIFY(question.escapeAnswer == UserMessages::Answer::Cancel);
        // QCOMPARE needs both sides to have the same type, hence the cast to the base class
        // pointer.
        QCOMPARE(question.parent, static_cast<QWidget *>(window.get()));
    }
    QCOMPARE(wasClosed, closed);
    // Closing only hides the window; the object stays alive in window until cleanup(), so it can
    // still be queried.
    QCOMPARE(window->isVisible(), !closed);
}

void tst_MainWindow::cancelledSaveOnCloseKeepsWindow()
{
    openWindow();
    QVERIFY(windowdriver::dragForwardBlockBelowStart(window.get()) != nullptr);
    int dialogs = 0;
    SaveLoadPanel *panel = ui()->saveLoadPanel();
    // Counts the dialogs and returns an empty path, which is how a cancelled dialog looks to the
    // panel.
    panel->fileDialogHook =
        [&](SaveLoadPanel::FileDialogKind, const QString &, const QString &, const QString &) {
            ++dialogs;
            return QString();
        };

    RecordingMessageSink answerer(UserMessages::Answer::Yes);
    // Yes leads to the save dialog; since that is cancelled, nothing was saved and close() must
    // report false rather than drop the work.
    QVERIFY(!window->close());
    QCOMPARE(answerer.questions.size(), 1);
    // The close question is kept in questions, so this list holds only the separate message shown
    // along the way.
    QCOMPARE(answerer.titles(), QStringList{QStringLiteral("Сохранить проект")});
    QCOMPARE(dialogs, 1);
    QVERIFY(window->isVisible());
    QVERIFY(panel->projectPath.isEmpty());
}

// ---- Panels ----

void tst_MainWindow::ticketClicksOpenSwitchAndClosePanels()
{
    openWindow();
    const int w = window->width();
    SaveLoadPanel *saveLoad = ui()->saveLoadPanel();
    RunPanel *run = ui()->runPanel();

    windowdriver::click(window.get(), ticketCentre(window.get(), 1));
    QVERIFY(saveLoad->opened);
    QCOMPARE(ui()->openPanel, 1);
    QCOMPARE(ui()->stripWidth, saveLoad->openWidth);
    // The strip is anchored at the right edge: the wider it gets, the further left its surface
    // starts.
    QCOMPARE(ui()->panelSurface->x(), w - saveLoad->openWidth);
    QVERIFY(saveLoad->saveButton->isVisible());

    // Clicking another ticket while a panel is open switches directly, closing the first panel and
    // hiding its buttons.
    windowdriver::click(window.get(), ticketCentre(window.get(), 2));
    QVERIFY(run->opened);
    QVERIFY(!saveLoad->opened);
    QCOMPARE(ui()->openPanel, 2);
    QVERIFY(!saveLoad->saveButton->isVisible());
    QVERIFY(run->compileButton->isVisible());
    QCOMPARE(ui()->panelSurface->x(), w - run->openWidth);

    // A second click on the ticket of the open panel closes it. openPanel then becomes -1 and the
    // strip shrinks back to the ticket column.
    windowdriver::click(window.get(), ticketCentre(window.get(), 2));
    QVERIFY(!run->opened);
    QCOMPARE(ui()->openPanel, -1);
    QCOMPARE(ui()->stripWidth, UI_Manager::rightTicketWidth);
    QCOMPARE(ui()->panelSurface->x(), w - UI_Manager::rightTicketWidth);
    QVERIFY(!run->compileButton->isVisible());
    // The canvas reaches under the ticket column.
    QCOMPARE(ui()->canvasSurface->width(), w - UI_Manager::libraryDefaultWidth);
}

void tst_MainWindow::draggingOpenTicketResizesPanel_data()
{
    QTest::addColumn<int>("pull"); // pixels to the left
    QTest::addColumn<int>("expectedWidth");
    QTest::addColumn<bool>("staysOpen");
    // The save/load panel opens at least 160 wide, as wide as its texts need;
    // its ticket is 50 wide; -1 stands for the window width, 0 for the width
    // it opened with plus the pull.
    QTest::newRow("pulled left widens") << 100 << 0 << true;
    // 90 is the 50 of the ticket plus 40 left for the body; a panel opened at 160 would otherwise
    // reach 160 - 300 = -140.
    QTest::newRow("pulled right stops at the smallest body") << -300 << 90 << true;
    // The window width depends on the screen, so the row can only hold a marker that the test
    // replaces once the window is open.
    QTest::newRow("never wider than the window") << 3000 << -1 << true;
    // The panel does follow the 6 pixels and keeps the new width, yet the release still counts as
    // a click and closes it.
    QTest::newRow("a small pull is still a click") << 6 << 0 << false;
}

void tst_MainWindow::draggingOpenTicketResizesPanel()
{
    QFETCH(int, pull);
    QFETCH(int, expectedWidth);
    QFETCH(bool, staysOpen);
    openWindow();
    if (expectedWidth < 0)
        expectedWidth = window->width();
    SaveLoadPanel *saveLoad = ui()->saveLoadPanel();
    windowdriver::click(window.get(), ticketCentre(window.get(), 1));
    QVERIFY(saveLoad->opened);
    QVERIFY(saveLoad->openWidth >= 160);
    // Worked out before the drag, because openWidth changes with the pointer. A panel that opened
    // at 160 and is pulled by 100 is expected at 260.
    if (expectedWidth == 0)
        expectedWidth = saveLoad->openWidth + pull;

    // Taken again after opening, since the strip has moved to the left by now.
    const QPoint from = ticketCentre(window.get(), 1);
    windowdriver::press(window.get(), from);
    // Two moves make it a drag in steps: a pull of 100 goes 50 and then 100 pixels to the left, a
    // negative pull goes to the right.
    windowdriver::moveTo(window.get(), from - QPoint(pull / 2, 0));
    windowdriver::moveTo(window.get(), from - QPoint(pull, 0));
    // Compared before the release, so the width must follow the pointer live and not only when the
    // button is let go.
    QCOMPARE(saveLoad->openWidth, expectedWidth);
    QCOMPARE(ui()->stripWidth, expectedWidth);
    windowdriver::release(window.get(), from - QPoint(pull, 0));

    QCOMPARE(saveLoad->opened, staysOpen);
    QCOMPARE(saveLoad->openWidth, expectedWidth);
    QCOMPARE(ui()->dragPanel, -1);
    // A closed panel leaves the strip at ticket width, so the position says something about
    // expectedWidth only while the panel is open.
    if (staysOpen)
        QCOMPARE(ui()->panelSurface->x(), window->width() - expectedWidth);
}

// ---- Wheel ----

void tst_MainWindow::wheelOverCanvasScrollsAtOnce_data()
{
    QTest::addColumn<int>("delta");
    QTest::addColumn<int>("moved");
    // Whole notches times 1.5 steps of 15 pixels, truncated.
    QTest::newRow("one notch up") << 120 << 22;
    QTest::newRow("two notches") << 240 << 45;
    // The truncation goes towards zero: -22.5 becomes -22, not -23, so up and down move by the
    // same distance.
    QTest::newRow("one notch down") << -120 << -22;
    // 60 is less than one notch of 120 and counts as none; scaling it directly would have given 11
    // pixels.
    QTest::newRow("half a notch scrolls nothing") << 60 << 0;
}

void tst_MainWindow::wheelOverCanvasScrollsAtOnce()
{
    QFETCH(int, delta);
    QFETCH(int, moved);
    openWindow();
    CodeBlock *start = ui()->codeField->getStartBlock();
    const int y = start->position.y();
    const QPoint over = canvasToWindow(window.get(), QPoint(300, 300));
    windowdriver::hover(window.get(), over);
    windowdriver::wheel(window.get(), over, delta);
    QCOMPARE(start->position.y(), y + moved);
    // The canvas jumps within the wheel event itself, whereas the palette starts this timer and
    // glides.
    QVERIFY(!ui()->scrollTimer->isActive());
}

void tst_MainWindow::geometryIsCentredThenRemembered()
{
    openWindow();
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // The conversion drops the fraction: a width of 1366 gives 1229.4 and so 1229.
    const QSize expectedSize(int(available.width() * 0.9), int(available.height() * 0.9));
    QCOMPARE(window->geometry().size(), expectedSize);
    QCOMPARE(window->geometry().center(), available.center());
    window->setGeometry(QRect(QPoint(20, 30), QSize(500, 400)));
    // Destroying the window is what stores the geometry, so the file can be read only after this.
    window.reset();

    QFile prefs(PreferencesManager::prefsFilePath());
    QVERIFY(prefs.open(QIODevice::ReadOnly));
    const QJsonObject saved = QJsonDocument::fromJson(prefs.readAll()).object();
    // toInt() yields 0 for a missing key, so an absent entry fails here as well.
    QCOMPARE(saved.value(QStringLiteral("window_width")).toInt(), 500);
    QCOMPARE(saved.value(QStringLiteral("window_height")).toInt(), 400);
    QCOMPARE(saved.value(QStringLiteral("window_position_x")).toInt(), 20);
    QCOMPARE(saved.value(QStringLiteral("window_position_y")).toInt(), 30);

    openWindow();
    QCOMPARE(window->geometry(), QRect(QPoint(20, 30), QSize(500, 400)));
    QCOMPARE(ui()->windowWidth, 500);
}

void tst_MainWindow::wheelOverPaletteScrollsSmoothly()
{
    openWindow();
    // A short window, so the Motion tab has room to scroll.
    window->resize(window->width(), 240);
    // The resize reaches the manager through an event, so the test waits for it before it reads
    // positions that depend on the height.
    QTRY_COMPARE(ui()->windowHeight, 240);
    BlocksLibrary *library = ui()->codeField->library;
    const int top = library->tabBlocksOrigin[0].y();

    const QPoint over(150, 120);
    windowdriver::hover(window.get(), over);
    windowdriver::wheel(window.get(), over, -120);
    QVERIFY(ui()->scrollTimer->isActive());
    // The sign gives the direction; 0.15 times the 1.5 steps of a notch is the 0.225 used below.
    // No event loop runs between the wheel event and these checks, so just the first amount has
    // been applied.
    QCOMPARE(ui()->scrollVelocity, -0.15f);
    // 0.225 steps at once, i.e. 3 pixels.
    QCOMPARE(library->tabBlocksOrigin[0].y(), top - 3);

    // With 15 pixels to a step, 0.225 gives 3.375 and so 3, and the later amounts, each 0.75 of
    // the one before, give 2.53, 1.89 and 1.42, so 2, 1 and 1. Truncating per amount matters: the
    // untruncated sum would be about 22 pixels, not 19.
    QTRY_VERIFY(!ui()->scrollTimer->isActive());
    // Eight amounts in all: 0.225 five times, then 0.16875, 0.1265625 and
    // 0.094921875 steps, each truncated to pixels: 3+3+3+3+3+2+1+1.
    QCOMPARE(library->tabBlocksOrigin[0].y(), top - 19);
}

void tst_MainWindow::unreadableProjectIsNotTakenAsProject()
{
    const QString path = dir.filePath(QStringLiteral("notes.kvsp"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("these are not blocks");
    file.close();

    // Has to exist before the window opens, because the message comes while the project is being
    // loaded.
    RecordingMessageSink messages;
    openWindow(path);

    QVERIFY(!messages.messages.isEmpty());
    QVERIFY(ui()->saveLoadPanel()->projectPath.isEmpty());
    QCOMPARE(window->windowTitle(), window->baseTitle);
    QVERIFY(ui()->codeField->getStartBlock() != nullptr);
    // A save asks for a new name instead of overwriting the file.
    int dialogs = 0;
    ui()->saveLoadPanel()->fileDialogHook =
        [&](SaveLoadPanel::FileDialogKind, const QString &, const QString &, const QString &) {
            ++dialogs;
            return QString();
        };
    // False because the hook cancels the dialog; being asked at all shows that the path of the
    // unreadable file was not kept.
    QVERIFY(!ui()->saveProject());
    QCOMPARE(dialogs, 1);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("these are not blocks"));
}

void tst_MainWindow::paletteAndCanvasShowThroughOverlayAndStrip()
{
    openWindow();
    const QImage frame = window->grab().toImage();
    const QColor background = PreferencesManager::backgroundColor;
    // Empty canvas, and the canvas under the ticket column between two tickets.
    QCOMPARE(frame.pixelColor(canvasToWindow(window.get(), QPoint(300, 400))), background);
    // 20 pixels from the right edge lies inside the ticket column, and a height of 75 falls in the
    // gap between two tickets.
    QCOMPARE(frame.pixelColor(window->width() - 20, 75), background);
    // The Start block is painted on the canvas and seen through the overlay.
    CodeBlock *start = ui()->codeField->getStartBlock();
    // Four pixels in from the left edge at half height is inside the block; its position is in
    // canvas coordinates and needs converting for the grabbed frame.
    const QPoint inside =
        canvasToWindow(window.get(), start->position + QPoint(4, start->size.height() / 2));
    QVERIFY(frame.pixelColor(inside) != background);
}

namespace {

// What else happens on the canvas while a block is held. Only NothingElse allows the old picture
// to be kept; the other two must cause a repaint.
enum class DuringDrag { NothingElse, SelectedChainFollows, ErrorMarksArrive };

// Returns the canvas as an image of its own, which keeps its pixels when the canvas is painted
// again, so two frames can be compared.
QImage canvasPicture(MainWindow *window)
{
    return window->uiManager->canvasSurface->pixmap->toImage();
}

} // namespace

// addColumn() and QFETCH carry the enum as a metatype. The macro has to stand outside any
// namespace and before the first use, which is why the unnamed namespace ends above.
Q_DECLARE_METATYPE(DuringDrag)

void tst_MainWindow::dragFramesRepaintTheCanvasOnlyWhenItChanged_data()
{
    QTest::addColumn<DuringDrag>("during");
    QTest::newRow("only the held block moves") << DuringDrag::NothingElse;
    QTest::newRow("a selected chain moves along") << DuringDrag::SelectedChainFollows;
    QTest::newRow("error marks arrive") << DuringDrag::ErrorMarksArrive;
}

// A frame of a drag keeps the canvas picture while nothing on the canvas
// changed, and paints it again (as a whole frame would) as soon as anything did.
void tst_MainWindow::dragFramesRepaintTheCanvasOnlyWhenItChanged()
{
    QFETCH(DuringDrag, during);
    openWindow();
    CodeBlock *forward = windowdriver::dragForwardBlockBelowStart(window.get());
    QVERIFY(forward != nullptr);
    windowdriver::sketchText(window.get()); // gives the block its sketch line
    CodeBlock *entry = windowdriver::paletteEntry(window.get(), 0, forwardSignature());
    const QPoint grip(8, entry->size.height() / 2);
    QPoint at = entry->position + grip;
    if (during == DuringDrag::SelectedChainFollows) {
        // A loose block, then every chain selected; the drag takes the loose one.
        const QPoint loose = canvasToWindow(window.get(), QPoint(420, 320));
        windowdriver::drag(window.get(), {at, (at + loose) / 2, loose});
        QTest::keyClick(window.get(), Qt::Key_A, Qt::ControlModifier);
        // The drag now picks up the loose block, which is part of the selection, instead of taking
        // a new one from the palette.
        at = loose;
    }
    windowdriver::press(window.get(), at);
    // These moves get the drag under way, so the frame examined later differs from the one before
    // only by what the row adds.
    for (int step = 1; step <= 3; ++step)
        windowdriver::moveTo(window.get(), canvasToWindow(window.get(), QPoint(500, 200 + step)));
    QVERIFY(ui()->codeField->catchedBlock != nullptr);

    // A mark no frame paints shows whether the next frame kept the canvas.
    QPainter *canvas = ui()->codeRenderer->fieldPainter;
    // Painted straight into the canvas picture: a repaint covers it with the background, while a
    // kept picture still shows it.
    canvas->fillRect(QRect(0, 0, 2, 2), Qt::magenta);
    if (during == DuringDrag::ErrorMarksArrive) {
        SourceCodeError error;
        // The error must name the line this block produced, otherwise its mark would not land on
        // the block; that line is known because the sketch was generated above.
        error.line = forward->getSourceCodeLine();
        error.message = QStringLiteral("'x' was not declared in this scope");
        QList<SourceCodeError> errors{error};
        ui()->codeField->lineMap().markErrors(errors);
    }
    // The frame under test: the held block moves once more, with the error marks already set in
    // that row.
    windowdriver::moveTo(window.get(), canvasToWindow(window.get(), QPoint(520, 260)));

    const QImage shown = canvasPicture(window.get());
    // The magenta corner must survive exactly when nothing else changed, so one comparison covers
    // both a needless repaint and a missing one.
    QCOMPARE(shown.pixelColor(0, 0) == QColor(Qt::magenta), during == DuringDrag::NothingElse);
    // A forced full repaint gives the reference picture.
    ui()->codeRenderer->redraw();
    const QImage whole = canvasPicture(window.get());
    // Left out for NothingElse, where the kept picture still has the magenta corner and the full
    // repaint does not.
    if (during != DuringDrag::NothingElse)
        QCOMPARE(shown, whole);
    // Ends the drag over the palette, so no block is still held when cleanup() destroys the
    // window.
    windowdriver::release(window.get(), ui()->librarySurface->pos() + QPoint(40, 300));
}

int main(int argc, char *argv[])
{
    // A real application object, so fonts measure as in the studio.
    QApplication app(argc, argv);
    // Declared after app and so destroyed before it; widgets must not outlive the application
    // object.
    tst_MainWindow test;
    // qExec() returns the number of failed tests, so the exit code is 0 only when all passed.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainwindow.moc"
