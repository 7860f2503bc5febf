// Undo and redo in the real window: what one step is, what undo gives back,
// and how the modified state and the history's boundaries follow.
#define QTEST_QPA_MOUSE_HANDLING

#include "app/mainwindow.h"
#include "app/preferencesmanager.h"
#include "blocks/codeblock.h"
#include "blocks/variable.h"
#include "editor/codefield.h"
#include "editor/codefieldrenderer.h"
#include "history/edithistory.h"
#include "library/blockslibrary.h"
#include "storage/codesaver.h"
#include "support/messagesink.h"
#include "support/windowdriver.h"
#include "toolchain/sourcecodeerror.h"
#include "ui/autosaver.h"
#include "ui/saveloadpanel.h"
#include "ui/surface.h"
#include "ui/ui_manager.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using windowdriver::canvasToWindow;

// Opens a real main window, feeds it mouse and key events, and compares the step count, the block
// chains, the saved form of the program and the sketch text around undo and redo. init() resets
// the surroundings, openWindow() has to come next because the helpers reach everything through the
// window member, and cleanup() destroys that window. Canvas positions are turned into window
// positions before they are sent as mouse events. After an undo the tests mostly look blocks up
// again through start() instead of counting on pointers taken earlier.
class tst_Undo : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void dragIsUndoneAndRedone_data();
    void dragIsUndoneAndRedone();
    void chainDroppedOnThePaletteComesBackWhereItWas_data();
    void chainDroppedOnThePaletteComesBackWhereItWas();
    void undoToTheSavedStateSavesTheSameBytes();
    void finishedSlotEditIsOneStep_data();
    void finishedSlotEditIsOneStep();
    void panIsNoStepAndUndoKeepsThePan();
    void gestureThatChangesNoProgramIsNoStep_data();
    void gestureThatChangesNoProgramIsNoStep();
    void newChangeDropsTheRedoSteps();
    void openingStartsANewHistory();
    void atLeastTwoHundredStepsAreKept();
    void removedVariableComesBack();
    void variableRemovedWithItsBlocksComesBackWithThem();
    void errorMarksGoWithAnUndoOrRedo();

private:
    MainWindow *openWindow(const QString &projectPath = QString());
    // Dereferences window, so it and the helpers built on it are valid only after openWindow().
    UI_Manager *ui() const { return window->uiManager; }
    CodeBlock *start() const { return ui()->codeField->getStartBlock(); }
    // Sends the shortcut to the window instead of calling history->undo(), so what the window does
    // around a step, such as closing an open slot edit, is tested too.
    void undo() { QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier); }
    void redo()
    {
        QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    }
    QString copyOfWorkedExample();
    // The program as a project file would hold it; equal bytes before and after mean that an undo
    // lost nothing a save keeps.
    QByteArray projectBytes() const { return CodeSaver::projectBytes(ui()->codeField); }
    void dragBlock(CodeBlock *block, QPoint windowPoint);
    void selectChain(CodeBlock *first);
    CodeBlock *addVariableOnTheMathTab(const QString &name);

    // Emptied by cleanup(), so no window is left when dir, declared later and therefore destroyed
    // first, removes its files.
    std::unique_ptr<MainWindow> window;
    QTemporaryDir dir;
};

void tst_Undo::init()
{
    // A static switch that holds for the whole process; it is set before a window, and with it a
    // history, exists.
    EditHistory::checkUnwrittenRecords = true;
    windowdriver::startAfresh();
}

void tst_Undo::cleanup()
{
    // Qt Test calls cleanup() even after a failed check has returned early from the test, so a
    // window never lives on into the next one.
    window.reset();
}

// Puts the new window into the member that ui() and start() read. With no path the program is
// Start alone.
MainWindow *tst_Undo::openWindow(const QString &projectPath)
{
    return windowdriver::reopen(window, projectPath);
}

// Selects the chain from first to its end with a rubber band drawn from just
// above its first block's left edge, where the canvas is empty.
void tst_Undo::selectChain(CodeBlock *first)
{
    QRect around(first->position, first->size);
    for (CodeBlock *block = first->next; block; block = block->next)
        around |= QRect(block->position, block->size);
    // The 4 to the left keeps the starting point off a block that hangs above, which the 2 upwards
    // alone might touch. A block at (0, 40) of 200 by 30 gives a band from (-4, 38) to (203, 73),
    // as a QRect's bottom right is one less than position plus size.
    around.adjust(-4, -2, 4, 4);
    windowdriver::drag(window.get(),
                       {canvasToWindow(window.get(), around.topLeft()),
                        canvasToWindow(window.get(), around.center()),
                        canvasToWindow(window.get(), around.bottomRight())});
}

// Takes the block by its left edge, where no slot lies, and lets go of it
// with that point at windowPoint.
void tst_Undo::dragBlock(CodeBlock *block, QPoint windowPoint)
{
    // The block's corner ends up at the drop point less this grip: with a height of 30 the grip is
    // (8, 15), so a drop at canvas (300, 300) aims the corner at (292, 285).
    const QPoint grip(8, block->size.height() / 2);
    const QPoint from = canvasToWindow(window.get(), block->position + grip);
    // windowPoint is already in window coordinates, so only the starting point is converted.
    // Dragging one block of a selected chain takes the selection along, which the palette test
    // relies on.
    windowdriver::drag(window.get(), {from, (from + windowPoint) / 2, windowPoint});
}

// Adds the variable as the Math tab's create button does (pressed, added,
// released: one step) and shows the Math tab; returns the variable's palette
// entry, or null when any of it did not happen.
CodeBlock *tst_Undo::addVariableOnTheMathTab(const QString &name)
{
    window->resize(900, 1000); // the whole Math column in view
    // The new size takes effect through the event loop; positions in the palette are of use only
    // once it has. A window that never gets this height ends in null here.
    if (!QTest::qWaitFor([this] { return window->height() == 1000; }))
        return nullptr;
    BlocksLibrary *library = ui()->codeField->library;
    const int mathTab = BlocksLibrary::mathTabIndex;
    const int steps = ui()->history->count();
    QTest::mousePress(window.get(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    if (!library->addVariable(name, SlotType::Int, QColor(98, 178, 175)))
        return nullptr;
    QTest::mouseRelease(window.get(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    // Polled, since the step need not be there as soon as the button is released. The test is for
    // exactly one more: two steps would time out and return null just as none would.
    if (!QTest::qWaitFor([&] { return ui()->history->count() == steps + 1; }))
        return nullptr;
    windowdriver::click(window.get(), windowdriver::tabCentre(window.get(), mathTab));
    if (library->selectedTab != mathTab)
        return nullptr;
    // A new variable's entry is appended to the tab, so the last one is the one just added.
    return library->tabBlocks[mathTab].last();
}

QString tst_Undo::copyOfWorkedExample()
{
    return windowdriver::copyOfWorkedExample(dir.path());
}

void tst_Undo::dragIsUndoneAndRedone_data()
{
    QTest::addColumn<int>("redoKey");
    // The key stands for the whole shortcut: Z is sent with Ctrl and Shift through redo(), Y with
    // Ctrl alone.
    QTest::newRow("Ctrl+Shift+Z redoes") << int(Qt::Key_Z);
    QTest::newRow("Ctrl+Y redoes") << int(Qt::Key_Y);
}

void tst_Undo::dragIsUndoneAndRedone()
{
    QFETCH(int, redoKey);
    openWindow();
    // Opening a window must not count as a step itself, or the counts below would be off by one.
    QVERIFY(!ui()->history->canUndo());
    QVERIFY(windowdriver::dragForwardBlockBelowStart(window.get()));
    QCOMPARE(ui()->history->count(), 1);
    const QString withBlock = windowdriver::sketchText(window.get());

    undo();
    QVERIFY(!start()->next);
    // codeBlocks holds the heads of chains, not each block, so it is 1 with the block attached as
    // well. The check catches an undo that merely unhooks the block and leaves it loose, which
    // would make 2.
    QCOMPARE(ui()->codeField->codeBlocks->size(), 1);
    QVERIFY(!ui()->isCodeModified());
    QVERIFY(windowdriver::sketchText(window.get()) != withBlock);

    if (redoKey == Qt::Key_Z)
        redo();
    else
        QTest::keyClick(window.get(), Qt::Key_Y, Qt::ControlModifier);
    QVERIFY(start()->next);
    QCOMPARE(start()->next->signature, QString::fromUtf8(windowdriver::forwardSignature()));
    QVERIFY(ui()->isCodeModified());
    QCOMPARE(windowdriver::sketchText(window.get()), withBlock);
}

void tst_Undo::chainDroppedOnThePaletteComesBackWhereItWas_data()
{
    QTest::addColumn<bool>("loose");
    QTest::newRow("chain under Start") << false;
    QTest::newRow("loose chain") << true;
}

void tst_Undo::chainDroppedOnThePaletteComesBackWhereItWas()
{
    QFETCH(bool, loose);
    openWindow(copyOfWorkedExample());
    // Start, then a new block with a typed slot, then the example's own block.
    CodeBlock *added = windowdriver::dragForwardBlockBelowStart(window.get());
    // The drop goes in between Start and the example's block, so the chain from added is two
    // blocks long.
    QVERIFY(added && added->next);
    QVERIFY(windowdriver::typeIntoSlot(window.get(), added->getArgBlock(0), QStringLiteral("30")));
    if (loose) {
        selectChain(added);
        dragBlock(added, canvasToWindow(window.get(), QPoint(300, 300)));
        // Pulled away from Start, the chain gets a head of its own: 1 becomes 2.
        QCOMPARE(ui()->codeField->codeBlocks->size(), 2);
        QVERIFY(!start()->next);
    }
    // Taken after the typing and the move, so the undo below is measured against the deletion
    // alone.
    const QByteArray before = projectBytes();
    const QPoint where = added->position;
    const int blocks = ui()->codeField->codeBlocks->size();
    const int steps = ui()->history->count();

    // Let go of the chain over the palette: it is deleted, one step.
    selectChain(added);
    // A band that caught Start too, or missed the second block, would make the drag below test
    // something else.
    QVERIFY(added->selected && added->next->selected && !start()->selected);
    dragBlock(added, QPoint(ui()->codeField->library->librarySize.width() / 2, 300));
    QCOMPARE(ui()->history->count(), steps + 1);
    // A loose chain takes its head with it, 2 to 1; a chain under Start was never counted, so the
    // number stays.
    QCOMPARE(ui()->codeField->codeBlocks->size(), loose ? 1 : blocks);
    QVERIFY(!start()->next);

    undo();
    QCOMPARE(projectBytes(), before);
    QCOMPARE(ui()->codeField->codeBlocks->size(), blocks);
    // The restored chain is found by its place in the program, not through added, which may no
    // longer point to a live block after the deletion.
    CodeBlock *back = loose ? ui()->codeField->codeBlocks->last() : start()->next;
    QVERIFY(back && back->next);
    QCOMPARE(back->position, where);
    // The blocks were selected when they were deleted, but the selection is not part of what undo
    // gives back.
    QVERIFY(!back->selected && !back->next->selected);
    QCOMPARE(back->getArgBlock(0)->lineEditText, QStringLiteral("30"));
    QCOMPARE(back->next->getArgBlock(0)->lineEditText, QStringLiteral("50"));

    redo();
    QCOMPARE(ui()->codeField->codeBlocks->size(), loose ? 1 : blocks);
    QVERIFY(!start()->next);
}

void tst_Undo::undoToTheSavedStateSavesTheSameBytes()
{
    const QString path = copyOfWorkedExample();
    QFile original(path);
    QVERIFY(original.open(QIODevice::ReadOnly));
    // Read before the window opens, because Ctrl+S further down writes to this same path.
    const QByteArray saved = original.readAll();
    original.close();
    openWindow(path);
    QVERIFY(ui()->isProjectLoaded());

    // Two steps: a block dragged in, then its slot filled.
    CodeBlock *forward = windowdriver::dragForwardBlockBelowStart(window.get());
    QVERIFY(forward);
    QVERIFY(
        windowdriver::typeIntoSlot(window.get(), forward->getArgBlock(0), QStringLiteral("70")));
    QCOMPARE(ui()->history->count(), 2);
    QVERIFY(ui()->isCodeModified());

    undo();
    // One of two steps taken back is still not the saved program; only the second undo gets there.
    QVERIFY(ui()->isCodeModified());
    undo();
    QVERIFY(!ui()->isCodeModified());
    QVERIFY(!ui()->history->canUndo());

    // Saving now writes the file as it was opened.
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    QVERIFY(original.open(QIODevice::ReadOnly));
    QCOMPARE(original.readAll(), saved);
    original.close();

    // Redoing away from the saved state is unsaved work again, asked about on close.
    redo();
    QVERIFY(ui()->isCodeModified());
    // Cancel makes close() refuse and return false, which keeps the window open for the undo that
    // follows.
    RecordingMessageSink user(UserMessages::Answer::Cancel);
    QVERIFY(!window->close());
    QCOMPARE(user.questions.size(), 1);

    // Undoing back to it again: closing asks nothing.
    undo();
    QVERIFY(!ui()->isCodeModified());
    // Forgets the first question, so that the check after close() sees only what the second close
    // asked.
    user.clear();
    QVERIFY(window->close());
    QVERIFY(user.questions.isEmpty());
}

void tst_Undo::finishedSlotEditIsOneStep_data()
{
    QTest::addColumn<bool>("finishByClick");
    QTest::newRow("edit finished by a click") << true;
    QTest::newRow("edit still open when Ctrl+Z comes") << false;
}

void tst_Undo::finishedSlotEditIsOneStep()
{
    QFETCH(bool, finishByClick);
    openWindow();
    CodeBlock *forward = windowdriver::dragForwardBlockBelowStart(window.get());
    QVERIFY(forward);
    CodeBlock *slot = forward->getArgBlock(0);
    const int steps = ui()->history->count();

    windowdriver::click(
        window.get(),
        canvasToWindow(window.get(),
                       slot->position + QPoint(slot->size.width() / 2, slot->size.height() / 2)));
    // The line edit is a member of the renderer, not of the block, so this pointer outlives the
    // undo that changes the slot.
    ArgLineEdit *edit = &ui()->codeRenderer->argLineEdit;
    QVERIFY(edit->isVisible());
    QTest::keyClicks(edit, QStringLiteral("125"));
    if (finishByClick)
        windowdriver::click(window.get(), canvasToWindow(window.get(), QPoint(400, 420)));
    // An edit still open is not a step yet: the count stays at 1, from the drag, until something
    // finishes the edit.
    QCOMPARE(ui()->history->count(), finishByClick ? steps + 1 : steps);

    // Ctrl+Z goes to the window whatever has the focus.
    QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(!edit->isVisible());
    forward = start()->next;
    // With the edit still open, Ctrl+Z has to end it and take back the typing alone. Going
    // straight to the last recorded step would remove the dragged block, and next would be null
    // here.
    QVERIFY(forward);
    QCOMPARE(forward->getArgBlock(0)->lineEditText, QString());
    // The drag is the step before.
    undo();
    QVERIFY(!start()->next);
}

void tst_Undo::panIsNoStepAndUndoKeepsThePan()
{
    openWindow();
    QVERIFY(windowdriver::dragForwardBlockBelowStart(window.get()));
    const int steps = ui()->history->count();

    // A right-button drag over empty canvas moves every chain.
    const QPoint from = canvasToWindow(window.get(), QPoint(450, 350));
    const QPoint to = from + QPoint(60, 40);
    QTest::mouseMove(window.get(), from);
    QTest::mousePress(window.get(), Qt::RightButton, Qt::NoModifier, from);
    QTest::mouseMove(window.get(), (from + to) / 2);
    QTest::mouseMove(window.get(), to);
    QTest::mouseRelease(window.get(), Qt::RightButton, Qt::NoModifier, to);
    const QPoint panned = start()->position;
    // Start sits at (0, 0) in a new window, so any other position shows that the pan took place.
    QVERIFY(panned != QPoint(0, 0));
    QCOMPARE(ui()->history->count(), steps);

    undo();
    QVERIFY(!start()->next);
    // The step was made before the pan, yet undoing it must not bring back the positions of that
    // time, or the view would jump.
    QCOMPARE(start()->position, panned);
}

void tst_Undo::gestureThatChangesNoProgramIsNoStep_data()
{
    QTest::addColumn<QString>("gesture");
    QTest::newRow("wheel scroll over the canvas") << QStringLiteral("wheel");
    QTest::newRow("rubber-band selection") << QStringLiteral("select");
    QTest::newRow("panel opened and closed") << QStringLiteral("panel");
    QTest::newRow("click on a block") << QStringLiteral("click");
    QTest::newRow("palette tab chosen") << QStringLiteral("tab");
}

void tst_Undo::gestureThatChangesNoProgramIsNoStep()
{
    QFETCH(QString, gesture);
    openWindow();
    CodeBlock *forward = windowdriver::dragForwardBlockBelowStart(window.get());
    QVERIFY(forward);
    // The drag gives undo something to take back: if the gesture were recorded, undo would remove
    // that instead and the block would still be there.
    const int steps = ui()->history->count();

    if (gesture == "wheel") {
        const QPoint startWas = start()->position;
        windowdriver::wheel(window.get(), canvasToWindow(window.get(), QPoint(300, 300)), -240);
        // The scroll may take effect over several turns of the event loop, so the new position is
        // waited for.
        QTRY_VERIFY(start()->position != startWas);
    } else if (gesture == "select") {
        selectChain(forward);
        QVERIFY(forward->selected);
    } else if (gesture == "panel") {
        windowdriver::click(window.get(), windowdriver::ticketCentre(window.get(), 1));
        // The same ticket again closes the panel, so the undo is not sent with a panel open.
        windowdriver::click(window.get(), windowdriver::ticketCentre(window.get(), 1));
    } else if (gesture == "click") {
        windowdriver::click(window.get(),
                            canvasToWindow(window.get(), forward->position + QPoint(8, 8)));
    } else if (gesture == "tab") {
        const int tab = BlocksLibrary::mathTabIndex;
        windowdriver::click(window.get(), windowdriver::tabCentre(window.get(), tab));
        QCOMPARE(ui()->codeField->library->selectedTab, tab);
    }
    QCOMPARE(ui()->history->count(), steps);
    // Taken after the gesture, not before: redo has to return to the program as the gesture left
    // it, scrolled position included.
    const QByteArray after = projectBytes();

    // Ctrl+Z takes back the drag before it; a scroll, like a pan, stays.
    undo();
    QVERIFY(!start()->next);
    redo();
    QCOMPARE(projectBytes(), after);
}

void tst_Undo::newChangeDropsTheRedoSteps()
{
    openWindow();
    QVERIFY(windowdriver::dragForwardBlockBelowStart(window.get()));
    undo();
    QVERIFY(ui()->history->canRedo());
    QVERIFY(windowdriver::dragForwardBlockBelowStart(window.get()));
    QVERIFY(!ui()->history->canRedo());
    // With nothing to redo this must do nothing. Were the first drag still kept, a second block
    // would appear under Start.
    redo();
    QCOMPARE(ui()->history->count(), 1);
    QVERIFY(start()->next);
    QVERIFY(!start()->next->next);
}

void tst_Undo::openingStartsANewHistory()
{
    openWindow();
    QVERIFY(windowdriver::dragForwardBlockBelowStart(window.get()));
    QVERIFY(ui()->history->canUndo());
    const QString path = copyOfWorkedExample();
    SaveLoadPanel *panel = ui()->saveLoadPanel();
    // Answers in place of the file dialog, which would otherwise wait for a user.
    panel->fileDialogHook =
        [&](SaveLoadPanel::FileDialogKind, const QString &, const QString &, const QString &) {
            return path;
        };
    panel->loadCode();
    QVERIFY(ui()->isProjectLoaded());
    QVERIFY(!ui()->history->canUndo());
    const QString opened = windowdriver::sketchText(window.get());
    // With an empty history this must leave the opened project alone; a step left from the earlier
    // program would put its blocks back.
    undo();
    QCOMPARE(windowdriver::sketchText(window.get()), opened);
    QVERIFY(!ui()->isCodeModified());
}

void tst_Undo::atLeastTwoHundredStepsAreKept()
{
    openWindow();
    CodeBlock *forward = windowdriver::dragForwardBlockBelowStart(window.get());
    QVERIFY(forward);
    CodeBlock *slot = forward->getArgBlock(0);
    for (int i = 1; i <= 230; ++i) {
        slot->lineEditUpdated(slot->size, QString::number(i));
        // Each number differs from the one before, so record() must find a change every time. With
        // the drag that makes 231 steps, more than the 200 promised.
        QVERIFY(ui()->history->record());
    }
    QVERIFY(ui()->history->count() >= 200);
    for (int i = 0; i < 200; ++i)
        QVERIFY(ui()->history->undo());
    // 200 steps back from 230 is 30; a step lost or merged on the way would show another number.
    QCOMPARE(start()->next->getArgBlock(0)->lineEditText, QStringLiteral("30"));
}

void tst_Undo::removedVariableComesBack()
{
    openWindow();
    BlocksLibrary *library = ui()->codeField->library;
    const int mathTab = BlocksLibrary::mathTabIndex;
    const CodeBlock *entry = addVariableOnTheMathTab(QStringLiteral("скорость"));
    QVERIFY(entry);
    QCOMPARE(ui()->history->count(), 1);
    const QPoint cross = windowdriver::removalCross(window.get(), entry);
    windowdriver::hover(window.get(), cross);
    // The cross belongs to the entry under the mouse, so it is hovered first; the new variable's
    // entry is the last on the tab.
    QCOMPARE(library->removeMarkIndex, library->tabBlocks[mathTab].size() - 1);
    windowdriver::click(window.get(), cross);
    QVERIFY(!library->varNameCheckExist("скорость"));
    // Adding was the first step, removing is the second. No block uses the variable here.
    QCOMPARE(ui()->history->count(), 2);

    undo();
    QVERIFY(library->varNameCheckExist("скорость"));
    QCOMPARE(library->variables.last()->color, QColor(98, 178, 175));
    QCOMPARE(library->tabBlocks[mathTab].last()->signature, QStringLiteral("int:скорость"));
    // This one takes back the adding, the step before the removal.
    undo();
    QVERIFY(!library->varNameCheckExist("скорость"));
    redo();
    // The first redo adds the variable, the second removes it again; after just one it would still
    // exist.
    redo();
    QVERIFY(!library->varNameCheckExist("скорость"));
    undo();
    QVERIFY(library->varNameCheckExist("скорость"));
}

void tst_Undo::variableRemovedWithItsBlocksComesBackWithThem()
{
    openWindow();
    CodeBlock *forward = windowdriver::dragForwardBlockBelowStart(window.get());
    QVERIFY(forward);
    BlocksLibrary *library = ui()->codeField->library;
    CodeBlock *entry = addVariableOnTheMathTab(QStringLiteral("скорость"));
    QVERIFY(entry);

    // One use in the forward block's slot, one on its own.
    CodeBlock *slot = forward->getArgBlock(0);
    const QPoint grip(8, entry->size.height() / 2);
    // Palette entries are already placed in window coordinates, unlike blocks on the canvas. The
    // path leaves the palette, nears the slot 2 and 1 pixels off, and ends with the block's corner
    // on the slot's corner.
    windowdriver::drag(window.get(),
                       {entry->position + grip,
                        canvasToWindow(window.get(), QPoint(420, 200)),
                        canvasToWindow(window.get(), slot->position + grip + QPoint(2, 1)),
                        canvasToWindow(window.get(), slot->position + grip)});
    // The variable block has taken the slot's place, so the argument is fetched again instead of
    // read through slot.
    QCOMPARE(forward->getArgBlock(0)->signature, QStringLiteral("int:скорость"));
    windowdriver::drag(window.get(),
                       {entry->position + grip,
                        canvasToWindow(window.get(), QPoint(400, 350)),
                        canvasToWindow(window.get(), QPoint(420, 360))});
    // Start and the loose variable block; the one in the slot is no head of a chain.
    QCOMPARE(ui()->codeField->codeBlocks->size(), 2);
    const QByteArray before = projectBytes();
    const QString sketchBefore = windowdriver::sketchText(window.get());
    const int steps = ui()->history->count();

    // The cross, and Yes to taking its two blocks with it.
    const QPoint cross = windowdriver::removalCross(window.get(), entry);
    windowdriver::hover(window.get(), cross);
    RecordingMessageSink user;
    // One answer is queued, for the single question that should come even though two blocks are
    // affected.
    user.answers.enqueue(UserMessages::Answer::Yes);
    windowdriver::click(window.get(), cross);
    QCOMPARE(user.questions.size(), 1);
    QVERIFY(!library->varNameCheckExist("скорость"));
    QCOMPARE(ui()->codeField->codeBlocks->size(), 1);
    // The slot is back to an empty one of its type, and the forward block itself stays.
    QCOMPARE(forward->getArgBlock(0)->signature, QStringLiteral("int:"));
    // The variable and both its uses go in a single step, so one undo must bring all three back.
    QCOMPARE(ui()->history->count(), steps + 1);

    undo();
    QVERIFY(library->varNameCheckExist("скорость"));
    QCOMPARE(library->tabBlocks[BlocksLibrary::mathTabIndex].last()->signature,
             QStringLiteral("int:скорость"));
    QCOMPARE(ui()->codeField->codeBlocks->size(), 2);
    QCOMPARE(start()->next->getArgBlock(0)->signature, QStringLiteral("int:скорость"));
    QCOMPARE(projectBytes(), before);
    QCOMPARE(windowdriver::sketchText(window.get()), sketchBefore);

    redo();
    QVERIFY(!library->varNameCheckExist("скорость"));
    QCOMPARE(ui()->codeField->codeBlocks->size(), 1);
}

// The line numbers of the last failed run no longer hold once the program
// has changed back or forth.
void tst_Undo::errorMarksGoWithAnUndoOrRedo()
{
    openWindow();
    QVERIFY(windowdriver::dragForwardBlockBelowStart(window.get()));
    CodeBlock *marked = windowdriver::dragForwardBlockBelowStart(window.get());
    // The second block is dropped right under Start and pushes the first one down, so marked is
    // the upper of the two.
    QVERIFY(marked && marked->next);
    QVERIFY(windowdriver::typeIntoSlot(
        window.get(), marked->next->getArgBlock(0), QStringLiteral("30")));
    // The first block's line is marked; the steps change only the block below it.
    auto markFirst = [this] {
        CodeBlock *block = start()->next;
        QList<SourceCodeError> errors{{QStringLiteral("sketch.ino"),
                                       block->getSourceCodeLine(),
                                       5,
                                       QString(),
                                       QStringLiteral("error: bad")}};
        ui()->codeField->lineMap().markErrors(errors);
        // Tells whether the mark took hold; without that, a later check for no mark would prove
        // nothing.
        return block->codeError != nullptr;
    };

    QVERIFY(markFirst());
    undo();
    // The step changed only the block below, so this must be the same object. A replaced block
    // would have no mark either, and the next check would then pass for the wrong reason.
    QCOMPARE(start()->next, marked);
    QVERIFY(!marked->codeError);
    // The undo cleared the mark, so it is set again to show that redo clears it as well.
    QVERIFY(markFirst());
    redo();
    QCOMPARE(start()->next, marked);
    QVERIFY(!marked->codeError);
}

// Supplies main() with the application object that the windows need. The moc file is included
// after it because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(tst_Undo)
#include "tst_undo.moc"
