/*
 * Drives the palette with pointer events and scroll calls and checks tab selection, scroll limits
 * and the removal of entries by their cross. A test builds its own CanvasWorkspace, whose height
 * decides whether the content fits: 3000 leaves room for it, 200 or 400 forces scrolling. It then
 * fills the library, selects a tab by a click and paints before it reads entry positions, as those
 * follow the last paint. Removal runs through three events that share removeMarkIndex: a move
 * marks the entry under the pointer, a press on the cross arms it, and the release removes it.
 */
#include "support/pointer.h"

#include "blocks/variable.h"
#include "support/messagesink.h"
#include "support/programinvariant.h"

#include <QApplication>
#include <QImage>
#include <QtTest>

class tst_Palette : public QObject
{
    Q_OBJECT

private slots:
    void pressOnTabNameSelectsIt();
    void columnScrollStopsAboveTabControls_data();
    void columnScrollStopsAboveTabControls();
    void fittingTabDoesNotScroll();
    void tabsKeepTheirOwnScroll();
    void wheelOverTabColumnScrollsTabNames_data();
    void wheelOverTabColumnScrollsTabNames();
    void removalCrossFollowsRemovableEntries_data();
    void removalCrossFollowsRemovableEntries();
    void removalClickHitZone_data();
    void removalClickHitZone();
    void removalClickRemovesMathVariable();
    void removalNeedsAClickOnTheCross_data();
    void removalNeedsAClickOnTheCross();
    void noRemovalAfterWheelUntilCrossShownAgain();
    void removalAsksWhenBlocksUseTheEntry_data();
    void removalAsksWhenBlocksUseTheEntry();
};

namespace {

const int mathTab = BlocksLibrary::mathTabIndex;
const int userTab = BlocksLibrary::userBlocksTabIndex;

// tabNamePos holds the bottom edge of a name, so half the height is taken off to reach its middle:
// a bottom at 100 and a height of 40 give y = 80.
QPoint tabPoint(BlocksLibrary *library, int tab)
{
    return QPoint(library->tabsWidth / 2,
                  library->tabNamePos[tab].y() - library->tabSize[tab].height() / 2);
}

// Selects the tab by a real click instead of setting selectedTab. A failed QCOMPARE returns from
// this helper alone: the failure is recorded, but the calling test goes on.
void selectTab(CanvasWorkspace &ws, int tab)
{
    Pointer pointer(ws);
    pointer.click(tabPoint(ws.field->library, tab));
    QCOMPARE(ws.field->library->selectedTab, tab);
}

// Numbered names make the signatures distinct. The tab is empty at first, so the number in a name
// is also the entry's index.
void addUserFunctions(BlocksLibrary *library, int count)
{
    for (int i = 0; i < count; ++i)
        library->addBlock(CallBlock, QString("void:функция%1").arg(i), "f()", userTab);
}

// The list must not be empty, and the result is as fresh as the last paint: after a scroll, paint
// first.
int lastEntryBottom(BlocksLibrary *library, int tab)
{
    const CodeBlock *last = library->tabBlocks[tab].last();
    return last->position.y() + last->size.height();
}

// The cross is a translucent red over the panel background.
bool isReddish(const QColor &color)
{
    // The margin of 40 lets a washed-out red pass, such as 200, 120, 120, and rejects greys, whose
    // channels are equal.
    return color.red() > color.green() + 40 && color.red() > color.blue() + 40;
}

// Looks at one pixel of the palette as last painted, near the middle of the cross: 22 px from the
// right edge lies between the 15 and 30 px that bound the clickable zone.
bool crossPainted(CanvasWorkspace &ws, const CodeBlock *entry)
{
    const QImage image = ws.palettePixmap.toImage();
    const QPoint centre(CanvasWorkspace::paletteWidth - 22, entry->position.y() + 7);
    return isReddish(image.pixelColor(centre));
}

} // namespace

void tst_Palette::pressOnTabNameSelectsIt()
{
    CanvasWorkspace ws;
    BlocksLibrary *library = ws.field->library;
    QCOMPARE(library->selectedTab, 0);
    selectTab(ws, 3);
    // The press must not have reached the canvas or dragged a block out of the palette.
    QVERIFY(ws.field->isFieldEmpty());

    // The selected tab's marker is painted in its colour.
    const int bottom = library->tabNamePos[3].y();
    const QImage image = ws.palettePixmap.toImage();
    // Column 1 lies within the marker at the panel's left edge.
    QCOMPARE(image.pixelColor(1, bottom - library->tabSize[3].height() / 2), library->tabColors[3]);
    // Tab 0 was selected at the start, so its marker must be gone now.
    QVERIFY(image.pixelColor(1, library->tabNamePos[0].y() - library->tabSize[0].height() / 2) !=
            library->tabColors[0]);
}

void tst_Palette::columnScrollStopsAboveTabControls_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("reserved");
    // At least this much; more when the controls' text needs it.
    QTest::newRow("Math keeps 45 px") << mathTab << 45;
    QTest::newRow("My blocks keeps 160 px") << userTab << 160;
}

// Scrolls far past both ends and checks where the column stops. In a panel 400 px high, entries
// may reach down to 355 on the Math tab and to 240 on My blocks; the tab's controls take the rest.
void tst_Palette::columnScrollStopsAboveTabControls()
{
    QFETCH(int, tab);
    QFETCH(int, reserved);
    CanvasWorkspace ws(400);
    BlocksLibrary *library = ws.field->library;
    // Makes the My blocks column taller than the panel; with too few entries it would not scroll
    // at all.
    addUserFunctions(library, 20);
    selectTab(ws, tab);
    ws.paint();
    const int top = BlocksLibrary::blocksDefaultStartPoint.y();

    // scrollContent() decides by the last pointer position what to move: here it is over the
    // entries, while x = 5 in the test of the tab names is over their column.
    library->lastMousePos = QPoint(100, 100);
    // Far more than the content's height, so the limit decides where the column stops.
    library->scrollContent(-100000);
    ws.paint();
    const int scrolledTo = library->tabBlocksOrigin[tab].y();
    QVERIFY(scrolledTo < top);
    const int columnEnd = library->tabVisibleHeight[tab];
    QVERIFY(columnEnd <= 400 - reserved);
    QVERIFY(lastEntryBottom(library, tab) <= columnEnd);
    // The other side of the limit: the column must not stop too late either. The gap left under
    // the last entry stays below two vertical spaces plus the space between blocks.
    QVERIFY(lastEntryBottom(library, tab) > columnEnd - 2 * BlocksLibrary::verticalSpace -
                                                CodeBlocksDrawTheme::verticalSpaceBetweenBlocks);

    // At the end already, a further small step must not move anything.
    library->scrollContent(-15);
    QCOMPARE(library->tabBlocksOrigin[tab].y(), scrolledTo);
    library->scrollContent(100000);
    QCOMPARE(library->tabBlocksOrigin[tab].y(), top);
}

// Small steps both ways and one huge step: with nothing hidden, the origin must stay at its
// default each time.
void tst_Palette::fittingTabDoesNotScroll()
{
    CanvasWorkspace ws(3000);
    BlocksLibrary *library = ws.field->library;
    library->lastMousePos = QPoint(100, 100);
    for (int amount : {-45, 45, -100000}) {
        library->scrollContent(amount);
        QCOMPARE(library->tabBlocksOrigin[0].y(), BlocksLibrary::blocksDefaultStartPoint.y());
    }
}

// Each tab has its own origin in tabBlocksOrigin, so changing tabs must neither reset nor carry
// over a scroll.
void tst_Palette::tabsKeepTheirOwnScroll()
{
    CanvasWorkspace ws(400);
    BlocksLibrary *library = ws.field->library;
    selectTab(ws, mathTab);
    ws.paint();
    library->lastMousePos = QPoint(100, 100);
    // Small enough to stay clear of the limit, so the full 60 px must show in the origin.
    library->scrollContent(-60);
    const int mathY = library->tabBlocksOrigin[mathTab].y();
    QCOMPARE(mathY, BlocksLibrary::blocksDefaultStartPoint.y() - 60);

    // Pressing the selected tab again changes nothing.
    selectTab(ws, mathTab);
    QCOMPARE(library->tabBlocksOrigin[mathTab].y(), mathY);

    selectTab(ws, 0);
    // The Math tab's scroll must not have leaked into this one.
    QCOMPARE(library->tabBlocksOrigin[0].y(), BlocksLibrary::blocksDefaultStartPoint.y());
    selectTab(ws, mathTab);
    QCOMPARE(library->tabBlocksOrigin[mathTab].y(), mathY);
}

void tst_Palette::wheelOverTabColumnScrollsTabNames_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("tabsMove");
    QTest::newRow("tabs fit") << 3000 << false;
    QTest::newRow("tabs taller than panel") << 200 << true;
}

// One test for both cases: the expected movement is compared with the data column, so names that
// fit must stand still and names that don't must move by the full step.
void tst_Palette::wheelOverTabColumnScrollsTabNames()
{
    QFETCH(int, height);
    QFETCH(bool, tabsMove);
    CanvasWorkspace ws(height);
    BlocksLibrary *library = ws.field->library;
    const int firstBottom = library->tabNamePos[0].y();
    Pointer pointer(ws);
    // Puts the pointer over the column of tab names, which sends the scrolling there and not to
    // the entries.
    pointer.step(QPoint(5, 50));
    library->scrollContent(-45);

    QCOMPARE(library->tabNamesY == BlocksLibrary::tabNamesDefaultStartY, !tabsMove);
    // Moves by exactly the 45 px asked for, or not at all.
    QCOMPARE(library->tabNamePos[0].y() == firstBottom - 45, tabsMove);
    QCOMPARE(library->tabBlocksOrigin[0].y(), BlocksLibrary::blocksDefaultStartPoint.y());
    // Never past the last tab's bottom.
    library->scrollContent(-100000);
    // With names 300 px high in a panel of 200, the last bottom edge may not rise above 200. Where
    // the names fit, the bound is their own total height, the place they start at.
    QVERIFY(library->tabNamePos[BlocksLibrary::tabCount - 1].y() >=
            qMin(height, library->tabNamesTotalHeight));
}

// Built-in entries can't be removed and so get no cross; variables and the user's blocks do.
void tst_Palette::removalCrossFollowsRemovableEntries_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("entry"); // -1: the last entry
    QTest::addColumn<bool>("cross");
    QTest::newRow("built-in Math block") << mathTab << 0 << false;
    QTest::newRow("Math variable") << mathTab << -1 << true;
    QTest::newRow("My blocks entry") << userTab << 0 << true;
}

void tst_Palette::removalCrossFollowsRemovableEntries()
{
    QFETCH(int, tab);
    QFETCH(int, entry);
    QFETCH(bool, cross);
    CanvasWorkspace ws(3000);
    BlocksLibrary *library = ws.field->library;
    // Added behind the built-in blocks, so it is the entry that -1 stands for on the Math tab.
    QVERIFY(library->addVariable("скорость", SlotType::Int, QColor(98, 178, 175)));
    addUserFunctions(library, 2);
    selectTab(ws, tab);
    ws.paint();
    const int index = entry < 0 ? library->tabBlocks[tab].size() - 1 : entry;
    const CodeBlock *block = library->tabBlocks[tab].at(index);

    // Each event's repaint would wipe the cross, so these moves skip it.
    ws.field->mouseMove(CanvasWorkspace::paletteGrip(block) + QPoint(20, 0));
    // The index is the state a click relies on and the pixel is what the user sees; both are
    // checked so that they can't drift apart.
    QCOMPARE(library->removeMarkIndex, cross ? index : -1);
    QCOMPARE(crossPainted(ws, block), cross);

    // Leaving the palette must clear the mark and also wipe the painted cross.
    ws.field->mouseMove(QPoint(CanvasWorkspace::paletteWidth + 50, block->position.y() + 5));
    QCOMPARE(library->removeMarkIndex, -1);
    QVERIFY(!crossPainted(ws, block));
}

// Distances from the panel's right edge, on both sides of each bound: the zone includes 30 and 15.
// In a panel 300 px wide, x from 270 to 285 would remove.
void tst_Palette::removalClickHitZone_data()
{
    QTest::addColumn<int>("fromRight");
    QTest::addColumn<bool>("removed");
    QTest::newRow("W - 31") << 31 << false;
    QTest::newRow("W - 30") << 30 << true;
    QTest::newRow("W - 15") << 15 << true;
    QTest::newRow("W - 14") << 14 << false;
}

void tst_Palette::removalClickHitZone()
{
    QFETCH(int, fromRight);
    QFETCH(bool, removed);
    CanvasWorkspace ws;
    BlocksLibrary *library = ws.field->library;
    addUserFunctions(library, 3);
    selectTab(ws, userTab);
    ws.paint();
    // The middle one of three, so removing a neighbour by mistake would leave it in the list and
    // be noticed.
    CodeBlock *second = library->tabBlocks[userTab].at(1);
    const QPoint onCross(CanvasWorkspace::paletteWidth - fromRight, second->position.y() + 5);

    ws.field->mouseMove(onCross);
    // The mark belongs to the whole entry, so it is expected at 31 and 14 px too; just the click
    // there must do nothing.
    QCOMPARE(library->removeMarkIndex, 1);
    ws.field->mouseDown(onCross, Qt::LeftButton);
    ws.field->mouseUp(onCross);

    QCOMPARE(library->tabBlocks[userTab].size(), removed ? 2 : 3);
    // Compares pointers without reading the block, so it works after the entry has been removed.
    QCOMPARE(library->tabBlocks[userTab].contains(second), !removed);
    QVERIFY(ws.field->isFieldEmpty());
}

void tst_Palette::removalClickRemovesMathVariable()
{
    CanvasWorkspace ws(3000);
    BlocksLibrary *library = ws.field->library;
    QVERIFY(library->addVariable("первая", SlotType::Int, Qt::green));
    QVERIFY(library->addVariable("вторая", SlotType::Float, Qt::green));
    selectTab(ws, mathTab);
    ws.paint();
    // The built-in blocks fill the indexes below mathBuiltInCount, so this is the first variable
    // added.
    const CodeBlock *first = library->tabBlocks[mathTab].at(library->mathBuiltInCount);
    const QPoint onCross(CanvasWorkspace::paletteWidth - 20, first->position.y() + 5);

    ws.field->mouseMove(onCross);
    ws.field->mouseDown(onCross, Qt::LeftButton);
    ws.field->mouseUp(onCross);

    // The list of variables and the palette entries have to shrink together, and what remains in
    // both must be the second variable.
    QCOMPARE(library->variables.size(), 1);
    QCOMPARE(library->variables.first()->name, QString("вторая"));
    QCOMPARE(library->tabBlocks[mathTab].size(), library->mathBuiltInCount + 1);
    QCOMPARE(library->tabBlocks[mathTab].last()->signature, QString("float:вторая"));
}

void tst_Palette::removalNeedsAClickOnTheCross_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<bool>("removed");
    // Each gesture ends with the release on the cross of the entry.
    QTest::newRow("click on a My blocks cross") << userTab << "click" << true;
    QTest::newRow("click on a Math variable cross") << mathTab << "click" << true;
    QTest::newRow("press on the canvas, release on the cross") << userTab << "from canvas" << false;
    QTest::newRow("press on the cross, dragged away and back")
        << userTab << "away and back" << false;
    QTest::newRow("canvas block dropped over a My blocks cross") << userTab << "drop" << false;
    QTest::newRow("canvas block dropped over a Math variable cross") << mathTab << "drop" << false;
    QTest::newRow("press on the cross of another entry") << userTab << "other entry" << false;
}

// A release on the cross is not enough: the press must have been on the same cross, with no drag
// away in between. Every gesture ends at the same point, so the path to it makes the difference.
void tst_Palette::removalNeedsAClickOnTheCross()
{
    QFETCH(int, tab);
    QFETCH(QString, gesture);
    QFETCH(bool, removed);
    CanvasWorkspace ws(3000);
    BlocksLibrary *library = ws.field->library;
    QVERIFY(library->addVariable("первая", SlotType::Int, Qt::green));
    addUserFunctions(library, 3);
    // Placed for each gesture, although just the drop drags it, so the last check can look for it
    // in every row.
    CodeBlock *onCanvas = ws.place(CallBlock, "void:ждать", QPoint(100, 100));
    selectTab(ws, tab);
    ws.paint();
    // On My blocks index 1 is used, which leaves an entry at index 2 for the gesture that presses
    // another cross.
    const int index = tab == mathTab ? library->mathBuiltInCount : 1;
    const CodeBlock *entry = library->tabBlocks[tab].at(index);
    const int entries = library->tabBlocks[tab].size();
    const QPoint onCross(CanvasWorkspace::paletteWidth - 20, entry->position.y() + 5);
    const QPoint emptyCanvas = CanvasWorkspace::atCanvas(QPoint(400, 500));

    if (gesture == "click") {
        ws.field->mouseMove(onCross);
        ws.field->mouseDown(onCross, Qt::LeftButton);
    } else if (gesture == "from canvas") {
        ws.field->mouseMove(emptyCanvas);
        ws.field->mouseDown(emptyCanvas, Qt::LeftButton);
        ws.field->mouseMove(onCross + QPoint(1, 0));
        ws.field->mouseMove(onCross);
    } else if (gesture == "away and back") {
        ws.field->mouseMove(onCross);
        ws.field->mouseDown(onCross, Qt::LeftButton);
        // Leaves the clickable zone with the button held, which turns the press into a drag;
        // coming back must not make it a click again.
        ws.field->mouseMove(onCross - QPoint(60, 0));
        ws.field->mouseMove(onCross);
    } else if (gesture == "drop") {
        const QPoint grip = CanvasWorkspace::grip(onCanvas);
        ws.field->mouseMove(grip);
        ws.field->mouseDown(grip, Qt::LeftButton);
        // A stop halfway gives the drag a real path over the canvas before it reaches the palette.
        ws.field->mouseMove((grip + onCross) / 2);
        ws.field->mouseMove(onCross);
    } else if (gesture == "other entry") {
        const CodeBlock *other = library->tabBlocks[tab].at(index + 1);
        const QPoint otherCross(onCross.x(), other->position.y() + 5);
        ws.field->mouseMove(otherCross);
        ws.field->mouseDown(otherCross, Qt::LeftButton);
        ws.field->mouseMove(onCross);
    }
    // The cross shows in every case just before the release, so a gesture that removes nothing
    // can't owe that to a missing mark.
    QCOMPARE(library->removeMarkIndex, index);
    ws.field->mouseUp(onCross);

    QCOMPARE(library->tabBlocks[tab].size(), removed ? entries - 1 : entries);
    // The cast is there just because the list holds non-const pointers; nothing is changed through
    // it.
    QCOMPARE(library->tabBlocks[tab].contains(const_cast<CodeBlock *>(entry)), !removed);
    if (tab == mathTab)
        QCOMPARE(library->variables.size(), removed ? 0 : 1);
    // The dropped chain is deleted, as any chain dropped on the palette.
    QCOMPARE(ws.field->codeBlocks->contains(onCanvas), gesture != "drop");
}

// A wheel step moves the entries under a resting pointer. A click then must not remove anything
// until a move has shown which entry the cross belongs to.
void tst_Palette::noRemovalAfterWheelUntilCrossShownAgain()
{
    CanvasWorkspace ws(400);
    BlocksLibrary *library = ws.field->library;
    addUserFunctions(library, 12);
    selectTab(ws, userTab);
    ws.paint();
    const CodeBlock *entry = library->tabBlocks[userTab].at(2);
    QPoint onCross(CanvasWorkspace::paletteWidth - 20, entry->position.y() + 5);

    ws.field->mouseMove(onCross);
    QCOMPARE(library->removeMarkIndex, 2);
    const int before = entry->position.y();
    library->scrollContent(-20); // a wheel step over the column
    ws.paint();
    // Confirms that the scroll took effect; otherwise the next click would test an entry that
    // never moved.
    QVERIFY(entry->position.y() < before);
    onCross.setY(entry->position.y() + 5); // the same entry, where it is now
    // Pressed without a move before it, right on the entry's new place, so the position can't be
    // the reason that nothing is removed.
    ws.field->mouseDown(onCross, Qt::LeftButton);
    ws.field->mouseUp(onCross);
    QCOMPARE(library->tabBlocks[userTab].size(), 12);

    // Once the pointer moves, the cross shows again and a click removes.
    ws.field->mouseMove(onCross + QPoint(1, 0));
    QCOMPARE(library->removeMarkIndex, 2);
    ws.field->mouseDown(onCross + QPoint(1, 0), Qt::LeftButton);
    ws.field->mouseUp(onCross + QPoint(1, 0));
    QCOMPARE(library->tabBlocks[userTab].size(), 11);
}

// Where the entry is unused, the answer is a mere filler: the test expects no question to be
// asked.
void tst_Palette::removalAsksWhenBlocksUseTheEntry_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<bool>("used");
    QTest::addColumn<int>("answer");
    const int yes = int(UserMessages::Answer::Yes);
    const int no = int(UserMessages::Answer::No);
    QTest::newRow("unused variable goes without a question") << mathTab << false << yes;
    QTest::newRow("used variable, yes: it goes with its blocks") << mathTab << true << yes;
    QTest::newRow("used variable, no: nothing changes") << mathTab << true << no;
    QTest::newRow("unused function goes without a question") << userTab << false << yes;
    QTest::newRow("used function, yes: definition and calls go") << userTab << true << yes;
    QTest::newRow("used function, no: nothing changes") << userTab << true << no;
}

// Builds a program that uses the entry twice or not at all, clicks its cross and compares palette,
// canvas and modified flag with the answer given.
void tst_Palette::removalAsksWhenBlocksUseTheEntry()
{
    QFETCH(int, tab);
    QFETCH(bool, used);
    QFETCH(int, answer);
    CanvasWorkspace ws(3000);
    BlocksLibrary *library = ws.field->library;
    QVERIFY(library->addVariable("скорость", SlotType::Int, Qt::green));
    library->addBlock(CallBlock, "void:взлёт", "vzljot()", userTab);
    CodeBlock *start = ws.place(StartBlock, "void:Старт", QPoint(100, 100));
    CodeBlock *print = ws.append(start, CallBlock, "void:Напечатать %a");
    CodeBlock *last = ws.append(start, CallBlock, "void:ждать");
    CodeBlock *header = nullptr;
    CodeBlock *call = nullptr;
    CodeBlock *variable = nullptr;
    if (used && tab == mathTab) {
        // Twice: in a slot of the chain and loose on the canvas.
        variable = new CodeBlock(VariableBlock, QPoint(0, 0), "int:скорость", QString(), Qt::green);
        variable->placeInSlot(print, 0);
        ws.place(VariableBlock, "int:скорость", QPoint(400, 400));
    } else if (used) {
        // The two uses of the function are its definition and one call. The call goes between
        // print and last, so removing it has to close the gap in the chain.
        header = ws.place(FunctionHeaderBlock, "void:взлёт", QPoint(400, 100));
        ws.append(header, CallBlock, "void:ждать");
        call = new CodeBlock(CallBlock, QPoint(0, 0), "void:взлёт", "vzljot()", Qt::red);
        call->linkAfter(print);
    }
    ws.paint();
    // Counts chains, not blocks. A used entry gives two: the start chain plus the loose variable
    // or the function's definition. A "yes" therefore leaves one.
    const int heads = ws.field->codeBlocks->size();
    // Building the program is a change too; cleared here so that the flag checked later tells of
    // the removal alone.
    ws.field->codeModified = false;
    selectTab(ws, tab);
    ws.paint();
    const CodeBlock *entry = library->tabBlocks[tab].last();
    const int entries = library->tabBlocks[tab].size();
    const QPoint onCross(CanvasWorkspace::paletteWidth - 20, entry->position.y() + 5);

    // Takes the questions in place of a dialog and gives the chosen answer. It must exist before
    // the click that may ask.
    RecordingMessageSink user(static_cast<UserMessages::Answer>(answer));
    ws.field->mouseMove(onCross);
    ws.field->mouseDown(onCross, Qt::LeftButton);
    ws.field->mouseUp(onCross);

    const bool removed = !used || answer == int(UserMessages::Answer::Yes);
    QCOMPARE(user.questions.size(), used ? 1 : 0);
    if (used) {
        // Both uses must be counted in the question's text.
        QVERIFY2(user.questions.first().text.contains(": 2."),
                 qPrintable(user.questions.first().text));
        // Dismissing the question has to keep the program as it is.
        QCOMPARE(user.questions.first().escapeAnswer, UserMessages::Answer::No);
    }
    QCOMPARE(library->tabBlocks[tab].size(), removed ? entries - 1 : entries);
    QCOMPARE(ws.field->isCodeModified(), removed);
    // The pointers compared below are set just for a used entry.
    if (!used)
        return;
    if (tab == mathTab) {
        QCOMPARE(print->getArgBlock(0) == variable, !removed);
        // A slot that loses its variable gets its plain slot block back and is not left without
        // one.
        QCOMPARE(print->getArgBlock(0)->type, removed ? ArgSlotBlock : VariableBlock);
        QCOMPARE(ws.field->codeBlocks->size(), removed ? heads - 1 : heads);
    } else {
        QCOMPARE(print->next == call, !removed);
        // The chain must run on from print to last once the call between them is gone.
        QCOMPARE(print->next == last, removed);
        QCOMPARE(ws.field->codeBlocks->contains(header), !removed);
        QCOMPARE(ws.field->codeBlocks->size(), removed ? heads - 1 : heads);
    }
    // An empty text means that no rule is broken, which must hold whether the blocks went or
    // stayed.
    QCOMPARE(ProgramInvariant::brokenRule(*ws.field->codeBlocks), QString());
}

// The application object comes first, as the workspaces paint into pixmaps and Qt needs it for
// those. qExec() returns nonzero when a test fails, and that becomes the exit code.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    tst_Palette test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_palette.moc"
