// The editor's comforts in the real window: keys for the selection and the
// view, block and code line highlighting, palette search, pictures and zoom.
#define QTEST_QPA_MOUSE_HANDLING

#include "app/mainwindow.h"
#include "app/preferencesmanager.h"
#include "app/resources.h"
#include "blocks/codeblock.h"
#include "blocks/slotobjecttype.h"
#include "editor/codefield.h"
#include "editor/codefieldrenderer.h"
#include "editor/programpicture.h"
#include "history/edithistory.h"
#include "library/blockcatalogue.h"
#include "library/blockslibrary.h"
#include "library/palettesearchcontroller.h"
#include "support/messagesink.h"
#include "support/programfactory.h"
#include "support/wholefile.h"
#include "support/windowdriver.h"
#include "ui/codebrowserpanel.h"
#include "ui/saveloadpanel.h"
#include "ui/surface.h"
#include "ui/ui_manager.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QWheelEvent>

#include <memory>

using windowdriver::canvasToWindow;

// Each test opens its own window, acts on it with mouse and key events, and reads the outcome from
// the program's objects: the blocks and their links, the history, the sketch text, the palette or
// a written file. Where a test changes those objects directly it repaints or refreshes afterwards,
// since no event did that for it.
class tst_EditorComfort : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void deleteKeyRemovesTheSelectionAsOneStep_data();
    void deleteKeyRemovesTheSelectionAsOneStep();
    void deleteKeyLeavesAnEditedSlotAlone();
    void selectAllTakesEveryChain();
    void arrowKeysPanTheCanvas_data();
    void arrowKeysPanTheCanvas();
    void clickedBlockMarksItsCodeLines();
    void dragMarksNoLines();
    void clickedCodeLineSelectsItsBlock();
    void searchFindsTheBlockOfAnyTab_data();
    void searchFindsTheBlockOfAnyTab();
    void searchFindsOwnVariablesAndFunctions_data();
    void searchFindsOwnVariablesAndFunctions();
    void searchForgetsRemovedEntries_data();
    void searchForgetsRemovedEntries();
    void searchClosesBackToTheTab_data();
    void searchClosesBackToTheTab();
    void pictureFollowsTheBlocks_data();
    void pictureFollowsTheBlocks();
    void pictureOfTheSelectionOnCanvasColour();
    void pictureFailuresAreReported_data();
    void pictureFailuresAreReported();
    void zoomKeysStepWithinTheRange_data();
    void zoomKeysStepWithinTheRange();
    void zoomedDragSnapsUnderStart_data();
    void zoomedDragSnapsUnderStart();
    void zoomedSlotClickOpensTheFieldOverTheSlot();
    void wheelZoomKeepsThePointUnderThePointer();
    void zoomIsKeptInThePreferencesOnly();

private:
    MainWindow *openWindow(const QString &projectPath = QString());
    UI_Manager *ui() const { return window->uiManager; }
    CodeField *field() const { return ui()->codeField; }
    CodeBlock *start() const { return field()->getStartBlock(); }
    // Drags a rubber band over the block alone, from empty canvas at its left.
    void selectByBand(CodeBlock *block);
    // A generated program with compound blocks, and the code browser open.
    void openFlightScript();
    // Clicks the block where no slot is.
    void clickBlock(CodeBlock *block);
    CodeBrowserPanel *browser() const { return ui()->codeBrowserPanel(); }
    BlocksLibrary *palette() const { return field()->library; }
    // Keys go where the keyboard is, as a user's do.
    QWidget *keyboardTarget() const
    {
        // No widget may have the focus, for example before the search field is opened; the window
        // then takes the keys.
        QWidget *focus = QApplication::focusWidget();
        return focus != nullptr ? focus : window.get();
    }
    // Types text letter by letter, Cyrillic included, wherever the keyboard is.
    void type(const QString &text);
    // Drags the palette entry (as shown now) so that it snaps under Start.
    void dragEntryBelowStart(CodeBlock *entry);
    QStringList shownSignatures() const;
    QString copyOfWorkedExample();
    // Presses "Save picture" in the save/load panel, answering its file
    // dialog with path; returns what the press returned.
    bool savePictureAs(const QString &path);

    std::unique_ptr<MainWindow> window;
    // One folder serves the whole run, unlike the window, so a file of an earlier test or row can
    // still be there.
    QTemporaryDir dir;
};

void tst_EditorComfort::initTestCase()
{
    // The English labels the search knows come from the compiled translations.
    initKivoraResources();
}

void tst_EditorComfort::init()
{
    windowdriver::startAfresh();
}

void tst_EditorComfort::cleanup()
{
    window.reset();
}

MainWindow *tst_EditorComfort::openWindow(const QString &projectPath)
{
    return windowdriver::reopen(window, projectPath);
}

// The band passes the block by 3 pixels above and 10 on the other sides. Positions go through
// canvasToWindow() without the zoom, so this holds at 100 % only; the zoomed test builds its band
// with blockToWindow().
void tst_EditorComfort::selectByBand(CodeBlock *block)
{
    const QPoint from = canvasToWindow(window.get(), block->position + QPoint(-10, -3));
    const QPoint to = canvasToWindow(
        window.get(),
        block->position + QPoint(block->size.width(), block->size.height()) + QPoint(10, 10));
    windowdriver::drag(window.get(), {from, (from + to) / 2, to});
}

void tst_EditorComfort::deleteKeyRemovesTheSelectionAsOneStep_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Delete") << int(Qt::Key_Delete);
    QTest::newRow("Backspace") << int(Qt::Key_Backspace);
}

void tst_EditorComfort::deleteKeyRemovesTheSelectionAsOneStep()
{
    QFETCH(int, key);
    openWindow();
    CodeBlock *forward = windowdriver::dragForwardBlockBelowStart(window.get());
    QVERIFY(forward);
    // The history records a step shortly after the event, hence the wait. Without it the two drags
    // could not be told apart as separate steps.
    QTRY_COMPARE(ui()->history->count(), 1);
    // A second block under the first, so the gap must close.
    QVERIFY(windowdriver::dragForwardBlockBelowStart(window.get()));
    QTRY_COMPARE(ui()->history->count(), 2);
    // The new block went in between Start and the first.
    CodeBlock *second = start()->next;
    CodeBlock *third = forward;
    QVERIFY(second != third);
    QCOMPARE(second->next, third);
    const QString before = windowdriver::sketchText(window.get());
    // The drags have set the flag, so it is cleared to show that the deletion sets it again.
    field()->codeModified = false;

    selectByBand(second);
    QVERIFY(second->selected);
    QVERIFY(!third->selected);
    QVERIFY(!start()->selected);
    QTest::keyClick(window.get(), Qt::Key(key));

    QCOMPARE(field()->codeBlocks->size(), 1);
    // Both directions of the link have to be mended when the block between is removed, next on
    // Start and prev on the block below.
    QCOMPARE(start()->next, third);
    QCOMPARE(third->prev, start());
    QVERIFY(ui()->isCodeModified());
    QTRY_COMPARE(ui()->history->count(), 3);

    QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(windowdriver::sketchText(window.get()), before);
    // Undo steps back in the history without dropping the entry: the count stays at 3 and the
    // deletion can be redone.
    QCOMPARE(ui()->history->count(), 3);
    QVERIFY(ui()->history->canRedo());
}

void tst_EditorComfort::deleteKeyLeavesAnEditedSlotAlone()
{
    openWindow();
    CodeBlock *forward = windowdriver::dragForwardBlockBelowStart(window.get());
    QVERIFY(forward);
    // Gives Delete something to remove, so that a key reaching the canvas by mistake would take
    // the block away.
    QTest::keyClick(window.get(), Qt::Key_A, Qt::ControlModifier);
    QVERIFY(forward->selected);
    CodeBlock *slot = forward->args->first();
    windowdriver::click(
        window.get(),
        canvasToWindow(window.get(),
                       slot->position + QPoint(slot->size.width() / 2, slot->size.height() / 2)));
    ArgLineEdit *edit = &ui()->codeRenderer->argLineEdit;
    QVERIFY(edit->isVisible());
    QTest::keyClicks(edit, QStringLiteral("125"));
    QTest::keyClick(edit, Qt::Key_Backspace);
    // Sent to the window and not to the field. Backspace has already turned 125 into 12, and this
    // key must neither change the text nor remove the selected block.
    QTest::keyClick(window.get(), Qt::Key_Delete);
    QCOMPARE(edit->text(), QStringLiteral("12"));
    QCOMPARE(start()->next, forward);
}

void tst_EditorComfort::selectAllTakesEveryChain()
{
    openWindow();
    CodeBlock *forward = windowdriver::dragForwardBlockBelowStart(window.get());
    QVERIFY(forward);
    // Not linked to Start, so it forms a second chain; selecting only along Start's chain would
    // miss it.
    auto *loose = new CodeBlock(
        CallBlock, QPoint(500, 300), QStringLiteral("void:Пауза"), QStringLiteral("p()"), Qt::blue);
    field()->addNewCodeBlock(loose);
    ui()->repaintProgram();

    QTest::keyClick(window.get(), Qt::Key_A, Qt::ControlModifier);
    for (CodeBlock *block : {start(), forward, loose})
        QVERIFY(block->selected);
    QCOMPARE(field()->selectedBlocks->size(), 3);

    // Ctrl+A then Delete empties the canvas.
    QTest::keyClick(window.get(), Qt::Key_Delete);
    // Start is removed as well, it is not kept back from a deletion.
    QVERIFY(field()->isFieldEmpty());
    QVERIFY(field()->selectedBlocks->isEmpty());
}

void tst_EditorComfort::arrowKeysPanTheCanvas_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QPoint>("chainsMove");
    // The view goes right, so the chains go left on the canvas and their x gets smaller.
    QTest::newRow("Right shows what lies right") << int(Qt::Key_Right) << QPoint(-1, 0);
    QTest::newRow("Left") << int(Qt::Key_Left) << QPoint(1, 0);
    QTest::newRow("Down shows what lies below") << int(Qt::Key_Down) << QPoint(0, -1);
    QTest::newRow("Up") << int(Qt::Key_Up) << QPoint(0, 1);
}

void tst_EditorComfort::arrowKeysPanTheCanvas()
{
    QFETCH(int, key);
    QFETCH(QPoint, chainsMove);
    openWindow();
    const QPoint before = start()->position;
    QTest::keyClick(window.get(), Qt::Key(key));
    const QPoint moved = start()->position - before;
    QVERIFY(moved.manhattanLength() > 0);
    // Checks the direction without fixing the step. A move of (-40, 0) has length 40 and equals
    // (-1, 0) times 40, while a slanted (-40, 5) would be compared with (-45, 0) and fail. A move
    // of zero would pass here, which is why the line before rules it out.
    QCOMPARE(moved, chainsMove * moved.manhattanLength());
    QCOMPARE(field()->panTotal, moved);
    // A pan is no change to the program.
    QVERIFY(!ui()->isCodeModified());
    // History entries are made with a delay, so an immediate look would find none even if the pan
    // were recorded.
    QTest::qWait(20);
    QVERIFY(!ui()->history->canUndo());
}

void tst_EditorComfort::openFlightScript()
{
    openWindow();
    ProgramFactory(field()).buildFlightScript(60);
    ui()->repaintProgram();
    // Building the program is not what these tests are about; with the flag cleared they can show
    // that clicking alone never counts as a change.
    field()->codeModified = false;
    windowdriver::click(window.get(), windowdriver::ticketCentre(window.get(), 0));
    QVERIFY(browser()->opened);
}

void tst_EditorComfort::clickBlock(CodeBlock *block)
{
    windowdriver::click(window.get(), canvasToWindow(window.get(), block->position + QPoint(3, 3)));
}

void tst_EditorComfort::clickedBlockMarksItsCodeLines()
{
    openFlightScript();
    const QStringList sketch = windowdriver::sketchText(window.get()).split(QLatin1Char('\n'));
    int compounds = 0;
    int statements = 0;
    for (CodeBlock *block = start()->next; block; block = block->next) {
        // Bars are left out, and so are blocks that end below the visible canvas, because a click
        // could not reach them.
        if (isBarType(block->type) ||
            block->position.y() + block->size.height() > ui()->visibleCanvas().bottom())
            continue;
        clickBlock(block);
        QCOMPARE(field()->clickedBlock, block);
        QVERIFY(!ui()->isCodeModified());
        const int line = block->getSourceCodeLine();
        // Source lines count from 1, while list indexes and text block numbers count from 0, hence
        // the line - 1 in this loop.
        QCOMPARE(browser()->highlightedFirst(), line);
        QCOMPARE(browser()->highlightedText().section(QLatin1Char('\n'), 0, 0),
                 sketch.at(line - 1));
        if (isCompoundOpener(block->type)) {
            // The mark reaches the closing brace of its body.
            ++compounds;
            QVERIFY(browser()->highlightedLast() > line);
            QVERIFY(browser()->highlightedText().endsWith(QLatin1Char('}')));
        } else {
            ++statements;
            QCOMPARE(browser()->highlightedLast(), line);
        }
        // The first marked line is in view.
        QTextCursor cursor(browser()->codeView->document()->findBlockByNumber(line - 1));
        QVERIFY(browser()->codeView->viewport()->rect().contains(
            browser()->codeView->cursorRect(cursor).center()));
    }
    // The loop skips blocks, so these two make sure that it met at least one of each kind and did
    // not pass by checking nothing.
    QVERIFY(compounds > 0);
    QVERIFY(statements > 0);

    // A click on empty canvas takes the mark away.
    windowdriver::click(window.get(), canvasToWindow(window.get(), QPoint(5, 5)));
    // Zero stands for no mark, as lines start at 1.
    QCOMPARE(browser()->highlightedFirst(), 0);
}

void tst_EditorComfort::dragMarksNoLines()
{
    openWindow();
    windowdriver::click(window.get(), windowdriver::ticketCentre(window.get(), 0));
    CodeBlock *forward = windowdriver::dragForwardBlockBelowStart(window.get());
    QVERIFY(forward);
    QCOMPARE(browser()->highlightedFirst(), 0);
    clickBlock(forward);
    QCOMPARE(browser()->highlightedFirst(), forward->getSourceCodeLine());
    // Dragging it away marks nothing: it is no longer in the sketch.
    const QPoint grip = canvasToWindow(window.get(), forward->position + QPoint(3, 3));
    // The move goes through a point in between, so that it is seen as a drag and not as a click,
    // and ends far enough from Start for the block to stay loose.
    windowdriver::drag(window.get(), {grip, grip + QPoint(60, 60), grip + QPoint(150, 120)});
    QVERIFY(start()->next == nullptr);
    QCOMPARE(browser()->highlightedFirst(), 0);
}

void tst_EditorComfort::clickedCodeLineSelectsItsBlock()
{
    openFlightScript();
    // Chains far off to the left: the block has to be brought into view.
    field()->panCanvas(QPoint(-4000, 0));
    ui()->repaintProgram();
    QList<CodeBlock *> targets;
    for (CodeBlock *block = start()->next; block; block = block->next) {
        // Two targets come from the beginning of the program and one from its end, so the view has
        // to move both in the text and on the canvas.
        if (!isBarType(block->type) && targets.size() < 2)
            targets.append(block);
    }
    CodeBlock *lastStatement = start()->getLast();
    while (isBarType(lastStatement->type))
        lastStatement = lastStatement->prev;
    targets.append(lastStatement);
    for (CodeBlock *target : qAsConst(targets)) {
        QTextEdit *view = browser()->codeView;
        QTextCursor cursor(view->document()->findBlockByNumber(target->getSourceCodeLine() - 1));
        view->setTextCursor(cursor);
        view->ensureCursorVisible();
        const QPoint onLine = view->cursorRect(cursor).center() + QPoint(30, 0);
        // A text edit gets its mouse events through the viewport, and cursorRect() gives viewport
        // coordinates too.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, onLine);
        QVERIFY(target->selected);
        // Its left edge is in view, however narrow the canvas left by the panel.
        QVERIFY(ui()->visibleCanvas().contains(target->position));
        QVERIFY(
            ui()->visibleCanvas().contains(target->position + QPoint(0, target->size.height())));
        for (CodeBlock *block = start(); block; block = block->next) {
            // Other blocks may be selected along with the target only if it opens a compound; a
            // plain statement must be selected alone in Start's chain.
            if (block->selected && block != target)
                QVERIFY(isCompoundOpener(target->type));
        }
        QVERIFY(!ui()->isCodeModified());
    }
}

// The letter travels as the event's text, so no key code is needed for it. The target is looked up
// anew for each letter, because the first one can open the search field and move the keyboard
// there.
void tst_EditorComfort::type(const QString &text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(
            QTest::Click, keyboardTarget(), Qt::Key_unknown, QString(c), Qt::NoModifier);
}

void tst_EditorComfort::dragEntryBelowStart(CodeBlock *entry)
{
    // The block is held 8 pixels from its left edge at half height. The same offset is added to
    // the drop point, so its top left corner arrives at the bottom left corner of Start. Palette
    // positions serve as window coordinates as they are; canvas positions have to be converted.
    const QPoint grip(8, entry->size.height() / 2);
    const QPoint pressAt = entry->position + grip;
    const QPoint dropAt =
        canvasToWindow(window.get(), start()->position + QPoint(0, start()->size.height())) + grip;
    windowdriver::drag(window.get(),
                       {pressAt, (pressAt + dropAt) / 2, dropAt + QPoint(2, 3), dropAt});
}

// Keeps the order of the shown entries, so the index of a signature here is also the index of its
// entry there.
QStringList tst_EditorComfort::shownSignatures() const
{
    QStringList signatures;
    for (const CodeBlock *entry : palette()->shownEntries())
        signatures.append(entry->signature);
    return signatures;
}

void tst_EditorComfort::searchFindsTheBlockOfAnyTab_data()
{
    QTest::addColumn<bool>("byShortcut");
    QTest::addColumn<QString>("query");
    // The query is the end of the block's name, so a match must be found inside a word too.
    QTest::newRow("Russian, by Ctrl+F") << true << QStringLiteral("взлет");
    QTest::newRow("Russian typed over the palette") << false << QStringLiteral("взлет");
    QTest::newRow("case and ё ignored") << true << QStringLiteral("ВзЛёТ");
    QTest::newRow("English") << true << QStringLiteral("takeoff");
    QTest::newRow("English typed over the palette") << false << QStringLiteral("TakeOff");
    QTest::newRow("Latin form") << true << QStringLiteral("avtovzl");
}

void tst_EditorComfort::searchFindsTheBlockOfAnyTab()
{
    QFETCH(bool, byShortcut);
    QFETCH(QString, query);
    openWindow();
    const QString takeoff = QStringLiteral("void:Автовзлет");
    // Another tab than the block's is shown.
    palette()->selectedTab = BlockCatalogue::ControlTab;
    palette()->refreshAndRender();
    // Makes sure that the block is not on the shown tab, otherwise the search would have nothing
    // to prove.
    QVERIFY(!shownSignatures().contains(takeoff));
    if (byShortcut) {
        QTest::keyClick(window.get(), Qt::Key_F, Qt::ControlModifier);
    } else {
        // Without the shortcut, letters start a search when the pointer is over the palette, so it
        // is moved there first.
        windowdriver::hover(window.get(), QPoint(150, 300));
        QVERIFY(ui()->isPointerOverPalette());
    }
    type(query);
    QVERIFY(palette()->isSearching());
    // Typing over the palette opens the field with the first letter, which must not get lost on
    // the way.
    QCOMPARE(palette()->search->edit()->text(), query);
    QVERIFY(shownSignatures().contains(takeoff));
    // The results start under the search field, so the field covers none of them and a press
    // reaches the entry.
    for (const CodeBlock *entry : palette()->shownEntries())
        QVERIFY(entry->position.y() > palette()->search->edit()->geometry().bottom());

    // Dragged from the results it snaps under Start as from its tab.
    CodeBlock *entry = palette()->shownEntries().at(shownSignatures().indexOf(takeoff));
    dragEntryBelowStart(entry);
    QVERIFY(start()->next != nullptr);
    QCOMPARE(start()->next->signature, takeoff);
    QVERIFY(windowdriver::sketchText(window.get()).contains(QStringLiteral("vantor.takeoff();")));
    QVERIFY(ui()->isCodeModified());
}

void tst_EditorComfort::searchFindsOwnVariablesAndFunctions_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("signature");
    QTest::newRow("variable") << QStringLiteral("высот") << QStringLiteral("int:высота");
    QTest::newRow("variable by Latin") << QStringLiteral("vhisot") << QStringLiteral("int:высота");
    QTest::newRow("own function") << QStringLiteral("круг") << QStringLiteral("void:круг");
}

void tst_EditorComfort::searchFindsOwnVariablesAndFunctions()
{
    QFETCH(QString, query);
    QFETCH(QString, signature);
    openWindow();
    QVERIFY(palette()->addVariable(QStringLiteral("высота"), SlotType::Int, Qt::darkCyan));
    palette()->addBlock(CallBlock,
                        QStringLiteral("void:круг"),
                        QStringLiteral("krug()"),
                        BlocksLibrary::userBlocksTabIndex);
    QTest::keyClick(window.get(), Qt::Key_F, Qt::ControlModifier);
    type(query);
    QVERIFY2(shownSignatures().contains(signature), qPrintable(shownSignatures().join(", ")));
    // A result still knows the tab it belongs to although it is shown in the search: variables
    // come from the maths tab, own functions from the user tab.
    const int tab =
        palette()->tabOfEntry(palette()->shownEntries().at(shownSignatures().indexOf(signature)));
    QVERIFY(tab == BlocksLibrary::mathTabIndex || tab == BlocksLibrary::userBlocksTabIndex);
}

void tst_EditorComfort::searchForgetsRemovedEntries_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("variable");
    // An undo or an opened project replaces variables and functions while the
    // search is open.
    QTest::newRow("variable") << QStringLiteral("высота") << true;
    QTest::newRow("own function") << QStringLiteral("круг") << false;
}

void tst_EditorComfort::searchForgetsRemovedEntries()
{
    QFETCH(QString, query);
    QFETCH(bool, variable);
    openWindow();
    QVERIFY(palette()->addVariable(QStringLiteral("высота"), SlotType::Int, Qt::darkCyan));
    palette()->addBlock(CallBlock,
                        QStringLiteral("void:круг"),
                        QStringLiteral("krug()"),
                        BlocksLibrary::userBlocksTabIndex);
    QTest::keyClick(window.get(), Qt::Key_F, Qt::ControlModifier);
    type(query);
    // Counted before the removal, so that the end can show exactly one result fewer: the removed
    // entry is gone and any others stay.
    const int found = palette()->shownEntries().size();
    QVERIFY(found >= 1);

    if (variable)
        palette()->removeAllVariables();
    else
        palette()->clearUserFunctionsTab();
    palette()->redraw();

    QVERIFY(palette()->isSearching());
    // An entry left over from before the removal would belong to no tab any more.
    for (const CodeBlock *entry : palette()->shownEntries())
        QVERIFY(palette()->tabOfEntry(entry) >= 0);
    QCOMPARE(palette()->shownEntries().size(), found - 1);
}

void tst_EditorComfort::searchClosesBackToTheTab_data()
{
    QTest::addColumn<bool>("byEscape");
    QTest::newRow("Escape") << true;
    QTest::newRow("field emptied") << false;
}

void tst_EditorComfort::searchClosesBackToTheTab()
{
    QFETCH(bool, byEscape);
    openWindow();
    // The names and places of the tab are noted before the search, because the results are laid
    // out differently and must leave no trace when it closes.
    const QStringList tab = shownSignatures();
    QList<QPoint> places;
    for (const CodeBlock *entry : palette()->shownEntries())
        places.append(entry->position);
    QTest::keyClick(window.get(), Qt::Key_F, Qt::ControlModifier);
    type(QStringLiteral("вперед"));
    QVERIFY(shownSignatures() != tab);
    if (byEscape) {
        QTest::keyClick(keyboardTarget(), Qt::Key_Escape);
    } else {
        // Six presses for the six letters of the query; the last one empties the field and with it
        // ends the search.
        for (int i = 0; i < 6; ++i)
            QTest::keyClick(keyboardTarget(), Qt::Key_Backspace);
    }
    QVERIFY(!palette()->isSearching());
    QVERIFY(!palette()->search->edit()->isVisible());
    QCOMPARE(shownSignatures(), tab);
    // The tab's entries are back where the tab draws them, so a drag takes them.
    for (int i = 0; i < places.size(); ++i)
        QCOMPARE(palette()->shownEntries().at(i)->position, places.at(i));
    // A real drag from the palette shows that the entries can be pressed where they are drawn, not
    // only that their positions are stored.
    QVERIFY(windowdriver::dragForwardBlockBelowStart(window.get()));
}

QString tst_EditorComfort::copyOfWorkedExample()
{
    return windowdriver::copyOfWorkedExample(dir.path());
}

bool tst_EditorComfort::savePictureAs(const QString &path)
{
    SaveLoadPanel *panel = ui()->saveLoadPanel();
    // The ticket is clicked only while the panel is closed, so a second save in the same test
    // finds it open and leaves it so.
    if (!panel->opened)
        windowdriver::click(window.get(), windowdriver::ticketCentre(window.get(), 1));
    bool asked = false;
    panel->fileDialogHook = [&](SaveLoadPanel::FileDialogKind kind,
                                const QString &,
                                const QString &,
                                const QString &filter) {
        // Remembers that the button asked for a picture and offered SVG, not merely that some
        // dialog was opened.
        asked = kind == SaveLoadPanel::FileDialogKind::SavePicture && filter.contains("*.svg");
        return path;
    };
    QSignalSpy written(panel->pictureButton, &QPushButton::released);
    QTest::mouseClick(panel->pictureButton, Qt::LeftButton);
    // The hook refers to local variables of this call, so it must be gone before they are.
    panel->fileDialogHook = nullptr;
    return written.count() == 1 && asked && QFileInfo::exists(path);
}

void tst_EditorComfort::pictureFollowsTheBlocks_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::newRow("PNG at twice the size") << QStringLiteral("flight.png");
    QTest::newRow("SVG at the canvas size") << QStringLiteral("flight.svg");
}

void tst_EditorComfort::pictureFollowsTheBlocks()
{
    QFETCH(QString, fileName);
    RecordingMessageSink messages;
    openWindow(copyOfWorkedExample());
    const bool svg = fileName.endsWith(".svg");
    const int scale = svg ? 1 : ProgramPicture::pngScale;
    const int margin = ProgramPicture::margin;
    // Unites the rectangles of the blocks in Start's chain. The extent starts as a null rectangle,
    // which adds nothing to the union.
    auto blocksRect = [this] {
        QRect extent;
        for (CodeBlock *block = start(); block; block = block->next)
            extent |= QRect(block->position, block->size);
        return extent;
    };
    // An unreadable file gives an invalid size, which fails the comparison with the expected one.
    auto sizeOf = [svg](const QString &path) {
        QImage image;
        if (svg) {
            // The generator writes the size in canvas pixels as the view box.
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                return QSize();
            const QString text = QString::fromUtf8(file.readAll());
            const QRegularExpression root(R"re(<svg[^>]*viewBox="0 0 (\d+) (\d+)")re");
            const QRegularExpressionMatch match = root.match(text);
            return match.hasMatch() ? QSize(match.captured(1).toInt(), match.captured(2).toInt())
                                    : QSize();
        }
        return image.load(path) ? image.size() : QSize();
    };

    const QString path = dir.filePath(fileName);
    // Both saves report success by the file's existence, so one left from before must not be there
    // for the first.
    QFile::remove(path);
    QVERIFY(savePictureAs(path));
    const QSize before = sizeOf(path);
    // The margin is added on both sides before scaling. Blocks covering 200 by 100, with a margin
    // of 10 and a scale of 2, would give (200 + 20) * 2 = 440 by (100 + 20) * 2 = 240; for SVG the
    // scale is 1.
    QCOMPARE(before, (blocksRect().size() + QSize(2 * margin, 2 * margin)) * scale);

    // One block more under the program: the picture grows by it and no more.
    QVERIFY(windowdriver::dragForwardBlockBelowStart(window.get()));
    QVERIFY(savePictureAs(path));
    const QSize after = sizeOf(path);
    QCOMPARE(after, (blocksRect().size() + QSize(2 * margin, 2 * margin)) * scale);
    // For the second save the file already exists, so only its grown size proves that it was
    // written again.
    QVERIFY(after.height() > before.height());
    QVERIFY(messages.messages.isEmpty());
}

void tst_EditorComfort::pictureOfTheSelectionOnCanvasColour()
{
    openWindow(copyOfWorkedExample());
    CodeBlock *forward = start()->next;
    QVERIFY(forward);
    selectByBand(forward);
    QVERIFY(forward->selected && !start()->selected);
    ui()->saveLoadPanel()->canvasBackgroundBox->setChecked(true);
    const QString path = dir.filePath("selection.png");
    QVERIFY(savePictureAs(path));
    QImage image(path);
    const int margin = ProgramPicture::margin;
    // Only the selected block counts for the size, though Start and the rest of the program are on
    // the canvas.
    QCOMPARE(image.size(),
             (forward->size + QSize(2 * margin, 2 * margin)) * ProgramPicture::pngScale);
    // This pixel lies in the margin, where no block is drawn, and rgb() leaves the transparency
    // out of the comparison.
    QCOMPARE(image.pixelColor(1, 1).rgb(), PreferencesManager::backgroundColor.rgb());
    // Drawn without the selection border, and the selection stays.
    QVERIFY(forward->selected);
    // Measured from the bottom: the margin takes margin * 2 image pixels at twice the size, and 6
    // more lead into the block. The factor 2 here has to follow pngScale if that changes.
    const QColor body = image.pixelColor(image.width() / 2, image.height() - margin * 2 - 6);
    QVERIFY(body != PreferencesManager::backgroundColor);
}

void tst_EditorComfort::pictureFailuresAreReported_data()
{
    QTest::addColumn<bool>("emptyCanvas");
    QTest::newRow("nothing on the canvas") << true;
    QTest::newRow("path naming a folder") << false;
}

void tst_EditorComfort::pictureFailuresAreReported()
{
    QFETCH(bool, emptyCanvas);
    RecordingMessageSink messages;
    openWindow();
    if (emptyCanvas) {
        QTest::keyClick(window.get(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(window.get(), Qt::Key_Delete);
        QVERIFY(field()->isFieldEmpty());
    }
    // A folder that bears the name of a picture cannot be opened for writing, so the save fails
    // without any need for file permissions.
    const QString folder = dir.filePath("pictures.png");
    QVERIFY(QDir().mkpath(folder));
    SaveLoadPanel *panel = ui()->saveLoadPanel();
    windowdriver::click(window.get(), windowdriver::ticketCentre(window.get(), 1));
    panel->fileDialogHook =
        [&](SaveLoadPanel::FileDialogKind, const QString &, const QString &, const QString &) {
            return folder;
        };
    // Called directly and not through the button, because the returned value is wanted. It must be
    // false and come with exactly one message.
    QVERIFY(!panel->savePicture());
    QCOMPARE(messages.messages.size(), 1);
    if (!emptyCanvas)
        QVERIFY(messages.messages.first().text.contains(folder));
}

void tst_EditorComfort::zoomKeysStepWithinTheRange_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("percent");
    QTest::newRow("Ctrl+= one step in") << QList<int>{Qt::Key_Equal} << 110;
    QTest::newRow("Ctrl+- one step out") << QList<int>{Qt::Key_Minus} << 90;
    QTest::newRow("Ctrl+0 back to 100")
        << QList<int>{Qt::Key_Equal, Qt::Key_Equal, Qt::Key_0} << 100;
    // Twelve presses are more than the range has room for, so the zoom must stop at the limit and
    // stay there; the next row does the same downwards.
    QTest::newRow("no further than 200") << QVector<int>(12, Qt::Key_Equal).toList() << 200;
    QTest::newRow("no further than 50") << QVector<int>(12, Qt::Key_Minus).toList() << 50;
}

void tst_EditorComfort::zoomKeysStepWithinTheRange()
{
    QFETCH(QList<int>, keys);
    QFETCH(int, percent);
    openWindow();
    // Taken before the keys, as the zoom may change neither: blocks are scaled when drawn, and the
    // palette is not zoomed at all.
    const QSize paletteSize = ui()->librarySurface->size();
    const QSize startSize = start()->size;
    for (int key : keys)
        QTest::keyClick(window.get(), Qt::Key(key), Qt::ControlModifier);
    QCOMPARE(ui()->zoomPercent(), percent);
    QCOMPARE(field()->zoom, percent / 100.0);
    // Blocks keep their sizes in block units; the palette keeps its size.
    QCOMPARE(start()->size, startSize);
    QCOMPARE(ui()->librarySurface->size(), paletteSize);
    QVERIFY(!ui()->isCodeModified());
}

void tst_EditorComfort::zoomedDragSnapsUnderStart_data()
{
    QTest::addColumn<int>("percent");
    QTest::newRow("50 %") << 50;
    QTest::newRow("150 %") << 150;
    QTest::newRow("200 %") << 200;
}

void tst_EditorComfort::zoomedDragSnapsUnderStart()
{
    QFETCH(int, percent);
    openWindow();
    ui()->setZoomPercent(percent, ui()->canvasSurface->pos() + QPoint(100, 100));
    ui()->repaintProgram();
    const double zoom = percent / 100.0;
    CodeBlock *entry = windowdriver::paletteEntry(
        window.get(), 0, QString::fromUtf8(windowdriver::forwardSignature()));
    QVERIFY(entry);
    const QPoint grip(8, entry->size.height() / 2);
    // No zoom in this sum, because the palette keeps its size; only the drop point depends on it.
    const QPoint pressAt = entry->position + grip;
    // Where Start's bottom edge is on screen, missed by a few screen pixels;
    // the grip stays where the block was taken.
    const QPoint startBottom = start()->position + QPoint(0, start()->size.height());
    const QPoint dropAt =
        windowdriver::blockToWindow(window.get(), startBottom) + grip + QPoint(6, 5);
    windowdriver::drag(window.get(),
                       {pressAt, (pressAt + dropAt) / 2, dropAt + QPoint(2, 3), dropAt});
    QVERIFY(start()->next != nullptr);
    QCOMPARE(start()->next->signature, QString::fromUtf8(windowdriver::forwardSignature()));

    // Right-button panning moves the chains as far on screen as the pointer.
    const QPoint before = start()->position;
    const QPoint from = canvasToWindow(window.get(), QPoint(250, 380));
    QTest::mouseMove(window.get(), from);
    QTest::mousePress(window.get(), Qt::RightButton, Qt::NoModifier, from);
    // Two moves are sent, so the total of 80 by 40 also shows that the parts of a pan add up.
    QTest::mouseMove(window.get(), from + QPoint(40, 20));
    QTest::mouseMove(window.get(), from + QPoint(80, 40));
    QTest::mouseRelease(window.get(), Qt::RightButton, Qt::NoModifier, from + QPoint(80, 40));
    // Positions are in whole block units and become screen pixels by the zoom. At 150 % a move of
    // 80 pixels is 53.3 units; 53 units make 79.5 pixels again, so the check allows 2 pixels for
    // rounding.
    const QPointF moved = QPointF(start()->position - before) * zoom;
    QVERIFY(qAbs(moved.x() - 80) <= 2 && qAbs(moved.y() - 40) <= 2);

    // A rubber band drawn around the block on screen selects it.
    CodeBlock *forward = start()->next;
    // The border of the band is added after the conversion, so it is the same number of screen
    // pixels at each zoom.
    const QPoint topLeft =
        windowdriver::blockToWindow(window.get(), forward->position) - QPoint(8, 3);
    const QPoint bottomRight =
        windowdriver::blockToWindow(window.get(),
                                    forward->position +
                                        QPoint(forward->size.width(), forward->size.height())) +
        QPoint(8, 8);
    windowdriver::drag(window.get(), {topLeft, (topLeft + bottomRight) / 2, bottomRight});
    QVERIFY(forward->selected);
    QVERIFY(!start()->selected);
}

void tst_EditorComfort::zoomedSlotClickOpensTheFieldOverTheSlot()
{
    openWindow();
    CodeBlock *forward = windowdriver::dragForwardBlockBelowStart(window.get());
    QVERIFY(forward);
    ui()->setZoomPercent(150, ui()->canvasSurface->pos());
    // A copy of the size, since typing makes the slot itself grow.
    const QSize slotSize = forward->args->first()->size;
    CodeBlock *slot = forward->args->first();
    // Block units times 1.5 are canvas pixels here only because the zoom was made around the
    // canvas corner, which leaves the view unshifted.
    const QPoint onSlot = canvasToWindow(
        window.get(),
        (QPointF(slot->position + QPoint(slot->size.width() / 2, slot->size.height() / 2)) * 1.5)
            .toPoint());
    windowdriver::click(window.get(), onSlot);
    ArgLineEdit *edit = &ui()->codeRenderer->argLineEdit;
    QVERIFY(edit->isVisible());
    QVERIFY(edit->geometry().contains(onSlot));
    QTest::keyClicks(edit, QStringLiteral("125"));
    // A click beside the block ends the edit, and only then is the text in the slot looked at.
    windowdriver::click(window.get(), canvasToWindow(window.get(), QPoint(380, 420)));
    QVERIFY(!edit->isVisible());
    QCOMPARE(slot->lineEditText, QStringLiteral("125"));
    QVERIFY(windowdriver::sketchText(window.get()).contains(QStringLiteral("125 * 0.01f")));
    // The slot grew in block units as it would at 100 %, not by the zoom.
    QVERIFY(slot->size.height() == slotSize.height());
    QVERIFY(slot->size.width() < slotSize.width() * 3);
}

void tst_EditorComfort::wheelZoomKeepsThePointUnderThePointer()
{
    openWindow();
    const QPoint over = canvasToWindow(window.get(), start()->position + QPoint(10, 6));
    windowdriver::hover(window.get(), over);
    // An angle of 120 is one notch of the wheel. Three notches with Ctrl held must lead from 100
    // to 150.
    for (int step = 0; step < 3; ++step) {
        QWheelEvent event(over,
                          window->mapToGlobal(over),
                          QPoint(),
                          QPoint(0, 120),
                          Qt::NoButton,
                          Qt::ControlModifier,
                          Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(window.get(), &event);
    }
    QCOMPARE(ui()->zoomPercent(), 150);
    // The same block-unit point of Start is under the pointer.
    const QPointF under = (QPointF(over - ui()->canvasSurface->pos()) + field()->viewShift) / 1.5;
    // Going back from screen to block units means taking off the canvas origin, adding the view
    // shift and dividing by the zoom. The shift is in whole pixels, so a distance of 2 is allowed.
    QVERIFY((under - QPointF(start()->position + QPoint(10, 6))).manhattanLength() <= 2);
    ui()->repaintProgram();
    // The hit test has to agree with the arithmetic, so that a click after zooming still meets the
    // block seen there.
    QCOMPARE(start()->searchCatchedObject(under.toPoint()), start());
}

void tst_EditorComfort::zoomIsKeptInThePreferencesOnly()
{
    const QString project = copyOfWorkedExample();
    openWindow(project);
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    // Saved once at 100 % before comparing, so both versions are written by the same code and a
    // difference could only come from the zoom.
    const QByteArray atDefault = readWholeFile(project);
    // Zoomed around the canvas corner, so no chain moves.
    ui()->setZoomPercent(175, ui()->canvasSurface->pos());
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(readWholeFile(project), atDefault);

    // The first window is gone before the next one opens, so the zoom can only come from what was
    // stored. No project is opened either, which rules the file out as its source.
    window.reset();
    openWindow();
    QCOMPARE(ui()->zoomPercent(), 175);
    QCOMPARE(field()->zoom, 1.75);
}

QTEST_MAIN(tst_EditorComfort)
#include "tst_editorcomfort.moc"
