/*
 * Drives the canvas the way a user does: a Pointer presses, moves and releases over a
 * CanvasWorkspace, and the tests then read how the blocks are linked. Block positions are in
 * canvas coordinates while the pointer uses overlay coordinates, and atCanvas() converts between
 * them. Blocks snap by their connection points, not by their corners, so the helpers below turn a
 * wanted connection point into a pointer position. The rule behind most checks is that codeBlocks
 * lists the heads of free chains, so a block that joins a chain or a slot leaves the list and one
 * that is pulled out returns to it.
 */
#include "support/pointer.h"

#include "blocks/variable.h"

#include <QApplication>
#include <QtTest>

using Theme = CodeBlocksDrawTheme;

// A test with a _data twin runs once per row, and builds a new CanvasWorkspace each time so that
// no links carry over between rows.
class tst_CodeField : public QObject
{
    Q_OBJECT

private slots:
    void snapsBelowWithinFifteenPixels_data();
    void snapsBelowWithinFifteenPixels();
    void farBlocksOfALongProgramNeverSnap_data();
    void farBlocksOfALongProgramNeverSnap();
    void snapsWhenReleasedRightAfterTheLastMove_data();
    void snapsWhenReleasedRightAfterTheLastMove();
    void pullsAwayOnlyBeyondFifteenPixels_data();
    void pullsAwayOnlyBeyondFifteenPixels();
    void joinsChainAboveAnotherChainsHead();
    void slotTakesFittingTypesOnly_data();
    void slotTakesFittingTypesOnly();
    void slotRefusesStatementsAndChains_data();
    void slotRefusesStatementsAndChains();
    void comparisonRetypesBothSlots();
    void assignmentFirstSlotTakesOnlyVariables_data();
    void assignmentFirstSlotTakesOnlyVariables();
    void pullingFromMiddleClosesChain();
    void pullingCompoundTakesBodyAndEnd();
    void myBlocksGiveHeaderFirstThenCalls();
    void parameterIsCopiedOutOfHeader();
    void paletteClickWithoutMoveAddsNothing();
    void clickOnABlockChangesNothing();
    void dropOnPaletteDeletesChainWithSelectedCompanions();
    void rubberBandSelectsCompoundWithBody();
    void slotClickOpensEditing_data();
    void slotClickOpensEditing();
    void wheelAndRightButtonMoveEveryChain();
    void veryLongChainIsSelectedAndDeleted();
};

namespace {

// The pointer position that puts block at canvas position target, keeping
// the grip the pointer had on it.
QPoint pointerFor(const QPoint &gripOffset, QPoint target)
{
    return CanvasWorkspace::atCanvas(target) + gripOffset;
}

// Distance from the block's top left corner to the point where the pointer holds it. Both ends are
// overlay coordinates, so the result can be added to any converted target.
QPoint gripOffset(const CodeBlock *block)
{
    return CanvasWorkspace::grip(block) - CanvasWorkspace::atCanvas(block->position);
}

// Distance from the block's corner to its top connection point, both in canvas coordinates.
// Subtracting it from a wanted connection point gives the position the block must have.
QPoint topOffset(const CodeBlock *block)
{
    return block->theme->topConnectionPoint - block->position;
}

// Drags block so that its top point ends at topTarget, coming straight up
// from far below so that no closer point is passed on the way.
void dragTopTo(Pointer &pointer, CodeBlock *block, QPoint topTarget, bool releaseAtEnd = true)
{
    const QPoint grip = gripOffset(block);
    const QPoint wanted = topTarget - topOffset(block);
    pointer.press(CanvasWorkspace::grip(block));
    // The detour ends 250 pixels below the target, far outside the snapping range, so the final
    // stretch is what brings the block near it.
    pointer.moveTo(pointerFor(grip, wanted + QPoint(0, 250)));
    pointer.moveTo(pointerFor(grip, wanted), 10);
    // Callers that pass false keep the button down, so they can look at the snapped state and go
    // on with the same drag.
    if (releaseAtEnd)
        pointer.release();
}

CodeBlock *paletteEntry(BlocksLibrary *library, int tab, const QString &signature)
{
    for (CodeBlock *entry : qAsConst(library->tabBlocks[tab])) {
        if (entry->signature == signature)
            return entry;
    }
    return nullptr;
}

} // namespace

// Snapping needs a squared distance below 15 * 15 = 225. 14 straight down gives 196 and snaps, 15
// gives 225 and does not. On the diagonal, 121 + 100 = 221 snaps and 144 + 100 = 244 does not.
void tst_CodeField::snapsBelowWithinFifteenPixels_data()
{
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<bool>("snaps");
    QTest::newRow("on the tab") << QPoint(0, 0) << true;
    QTest::newRow("14 px below") << QPoint(0, 14) << true;
    QTest::newRow("15 px below") << QPoint(0, 15) << false;
    QTest::newRow("diagonal 221 sq px") << QPoint(11, 10) << true;
    QTest::newRow("diagonal 244 sq px") << QPoint(12, 10) << false;
}

void tst_CodeField::snapsBelowWithinFifteenPixels()
{
    QFETCH(QPoint, offset);
    QFETCH(bool, snaps);
    CanvasWorkspace ws;
    CodeBlock *upper = ws.place(CallBlock, "void:вверх", QPoint(100, 100));
    // Starts far from the upper block, so the two are not joined before the drag.
    CodeBlock *lower = ws.place(CallBlock, "void:вниз", QPoint(400, 420));
    Pointer pointer(ws);

    dragTopTo(pointer, lower, upper->theme->bottomConnectionPoint + offset);

    // The link is checked from both sides and against the list of heads, since a join that updated
    // just one of them would leave the chain inconsistent.
    QCOMPARE(upper->next == lower, snaps);
    QCOMPARE(lower->prev == upper, snaps);
    QCOMPARE(ws.field->codeBlocks->contains(lower), !snaps);
    QVERIFY(ws.field->isCodeModified());
    // Holds for the diagonal row too: a block dropped 11 pixels to the side is moved into line.
    if (snaps) // the chain lays the block out under its new predecessor
        QCOMPARE(lower->position.x(), upper->position.x());
}

void tst_CodeField::farBlocksOfALongProgramNeverSnap_data()
{
    // Squared distances past the range of an int once wrapped round to
    // small numbers, and a block dragged near the top of a long program
    // joined the end of it, tens of thousands of pixels away.
    QTest::addColumn<int>("upperY");
    // The largest number whose square fits a 32-bit int is 46340. Even with the drop at y = 200
    // taken off, this row is just beyond it, and the other two are far beyond.
    QTest::newRow("46,600 px away") << 46600;
    QTest::newRow("60,000 px away") << 60000;
    QTest::newRow("200,000 px away") << 200000;
}

void tst_CodeField::farBlocksOfALongProgramNeverSnap()
{
    QFETCH(int, upperY);
    CanvasWorkspace ws;
    CodeBlock *upper = ws.place(CallBlock, "void:вверх", QPoint(100, upperY));
    CodeBlock *lower = ws.place(CallBlock, "void:вниз", QPoint(400, 420));
    Pointer pointer(ws);

    // An empty spot near the top with nothing in snapping range, so any join could come only from
    // a wrong distance.
    dragTopTo(pointer, lower, QPoint(700, 200));

    QVERIFY(!upper->next);
    QVERIFY(!lower->prev);
    QVERIFY(ws.field->codeBlocks->contains(lower));
}

void tst_CodeField::snapsWhenReleasedRightAfterTheLastMove_data()
{
    QTest::addColumn<bool>("intoSlot");
    QTest::newRow("below a block") << false;
    QTest::newRow("into a slot") << true;
}

void tst_CodeField::snapsWhenReleasedRightAfterTheLastMove()
{
    // One move straight from far away onto the spot, then the release: the
    // move tested the old place, only the release sees the new one.
    QFETCH(bool, intoSlot);
    CanvasWorkspace ws;
    CodeBlock *upper = ws.place(CallBlock, "void:взять %a", QPoint(100, 100));
    // Both cases use the same block type. The result type in the signature decides: an int can
    // fill a slot, a void is a statement that can only join a chain.
    CodeBlock *dragged =
        ws.place(CallBlock, intoSlot ? "int:читать" : "void:вниз", QPoint(400, 420));
    // Read before the drag, because once a value is dropped in, getArgBlock(0) returns that value
    // instead of the empty slot.
    CodeBlock *slot = upper->getArgBlock(0);
    const QPoint target =
        intoSlot ? slot->theme->topConnectionPoint : upper->theme->bottomConnectionPoint;
    Pointer pointer(ws);

    const QPoint grip = gripOffset(dragged);
    pointer.press(CanvasWorkspace::grip(dragged));
    // Uses step() and not moveTo(), since intermediate moves would let the block snap before the
    // release and miss the case under test.
    pointer.step(pointerFor(grip, target - topOffset(dragged)));
    pointer.release();

    if (intoSlot) {
        QCOMPARE(upper->getArgBlock(0), dragged);
        QCOMPARE(dragged->ownerBlock, upper);
    } else {
        QCOMPARE(upper->next, dragged);
        QCOMPARE(dragged->prev, upper);
    }
    QVERIFY(!ws.field->codeBlocks->contains(dragged));
}

// A snapped block leaves once the pointer is more than 15 pixels away, so 15 still holds and 16
// lets go.
void tst_CodeField::pullsAwayOnlyBeyondFifteenPixels_data()
{
    QTest::addColumn<int>("distance");
    QTest::addColumn<bool>("pulledAway");
    QTest::newRow("15 px stays") << 15 << false;
    QTest::newRow("16 px follows") << 16 << true;
}

void tst_CodeField::pullsAwayOnlyBeyondFifteenPixels()
{
    QFETCH(int, distance);
    QFETCH(bool, pulledAway);
    CanvasWorkspace ws;
    CodeBlock *upper = ws.place(CallBlock, "void:вверх", QPoint(100, 100));
    CodeBlock *lower = ws.place(CallBlock, "void:вниз", QPoint(400, 420));
    const QPoint grip = gripOffset(lower);
    Pointer pointer(ws);
    // The button stays down. The check that follows also shows that snapping happens during the
    // move and does not wait for the release.
    dragTopTo(pointer, lower, upper->theme->bottomConnectionPoint, false);
    QCOMPARE(upper->next, lower);
    const QPoint snapped = lower->position;

    pointer.moveTo(pointerFor(grip, snapped + QPoint(distance, 0)), distance);
    QCOMPARE(upper->next == nullptr, pulledAway);
    QCOMPARE(lower->prev == nullptr, pulledAway);
    QCOMPARE(ws.field->codeBlocks->contains(lower), pulledAway);
    // Once free, the block is where the pointer has carried it, the full 16 pixels and not just
    // the part beyond the limit. Until then it does not move at all.
    QCOMPARE(lower->position, pulledAway ? snapped + QPoint(distance, 0) : snapped);
    pointer.release();
}

void tst_CodeField::joinsChainAboveAnotherChainsHead()
{
    CanvasWorkspace ws;
    CodeBlock *below = ws.place(CallBlock, "void:первый", QPoint(120, 300));
    CodeBlock *belowTail = ws.append(below, CallBlock, "void:второй");
    CodeBlock *dragged = ws.place(CallBlock, "void:взлёт", QPoint(450, 40));
    CodeBlock *draggedTail = ws.append(dragged, CallBlock, "void:ждать");
    const QPoint belowPos = below->position;
    // Where the dragged head must go for its last block's bottom tab to sit
    // 10 px above the other head's top notch.
    const QPoint tailBottomOffset = draggedTail->theme->bottomConnectionPoint - dragged->position;
    // The last dragged block has to meet the other head, so the offset runs from its bottom tab to
    // the position of the first dragged block, which is the one the pointer holds.
    const QPoint wanted = below->theme->topConnectionPoint - QPoint(0, 10) - tailBottomOffset;
    Pointer pointer(ws);
    pointer.press(CanvasWorkspace::grip(dragged));
    const QPoint grip = gripOffset(dragged);
    // Comes from above and stops 30 pixels short, which puts the tab 40 pixels from the notch,
    // outside the snapping range.
    pointer.moveTo(pointerFor(grip, wanted - QPoint(0, 30)));
    pointer.moveTo(pointerFor(grip, wanted), 6);
    pointer.release();

    // The dragged chain ends up on top, so its head stays in the list and the former head below
    // leaves it.
    QCOMPARE(draggedTail->next, below);
    QCOMPARE(below->prev, draggedTail);
    QVERIFY(!ws.field->codeBlocks->contains(below));
    QVERIFY(ws.field->codeBlocks->contains(dragged));
    QCOMPARE(below->position, belowPos); // the lower chain keeps its place
    QCOMPARE(belowTail->prev, below);
}

// A type fits when it is the same, or through a wildcard: n goes with int and float, and a slot of
// type a also takes a String. An int is refused by a float slot although C++ would convert it.
void tst_CodeField::slotTakesFittingTypesOnly_data()
{
    QTest::addColumn<QString>("valueType");
    QTest::addColumn<QString>("slotType");
    QTest::addColumn<bool>("fits");
    QTest::newRow("int into int") << "int"
                                  << "int" << true;
    QTest::newRow("int into n") << "int"
                                << "n" << true;
    QTest::newRow("int into float") << "int"
                                    << "float" << false;
    QTest::newRow("float into int") << "float"
                                    << "int" << false;
    QTest::newRow("float into n") << "float"
                                  << "n" << true;
    QTest::newRow("n into float") << "n"
                                  << "float" << true;
    QTest::newRow("String into a") << "String"
                                   << "a" << true;
    QTest::newRow("String into int") << "String"
                                     << "int" << false;
    QTest::newRow("bool into bool") << "bool"
                                    << "bool" << true;
}

void tst_CodeField::slotTakesFittingTypesOnly()
{
    QFETCH(QString, valueType);
    QFETCH(QString, slotType);
    QFETCH(bool, fits);
    CanvasWorkspace ws;
    CodeBlock *owner = ws.place(CallBlock, "void:лететь %" + slotType + " м", QPoint(100, 100));
    CodeBlock *value = ws.place(VariableBlock, valueType + ":х", QPoint(300, 400));
    CodeBlock *slot = owner->getArgBlock(0);
    Pointer pointer(ws);

    // 5 pixels off the slot's point is well within range, so a refusal here comes from the types
    // and not from the distance.
    dragTopTo(pointer, value, slot->theme->topConnectionPoint + QPoint(0, 5));

    QCOMPARE(owner->getArgBlock(0) == value, fits);
    // A value in a slot knows that it is in one and which block owns it. Both must agree with the
    // owner's own argument list.
    QCOMPARE(value->inSlot, fits);
    QCOMPARE(value->ownerBlock == owner, fits);
    QCOMPARE(ws.field->codeBlocks->contains(value), !fits);
}

void tst_CodeField::slotRefusesStatementsAndChains_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("signature");
    QTest::addColumn<bool>("twoBlocks");
    QTest::newRow("statement") << int(CallBlock) << "void:пищать" << false;
    // The head's int would fit the slot. It is the second block attached to it that makes the
    // chain unfit.
    QTest::newRow("two-block chain") << int(CallBlock) << "int:читать" << true;
    // Their result type "a" fits every slot, yet they are statements.
    QTest::newRow("return with a value") << int(ReturnBlock) << "a: вернуть %a" << false;
    QTest::newRow("assignment") << int(AssignBlock) << "a:%a = %a" << false;
}

void tst_CodeField::slotRefusesStatementsAndChains()
{
    QFETCH(int, type);
    QFETCH(QString, signature);
    QFETCH(bool, twoBlocks);
    CanvasWorkspace ws;
    CodeBlock *owner = ws.place(CallBlock, "void:взять %a", QPoint(100, 100));
    // The table stores the type as a plain int, so it is cast back to the enum here.
    CodeBlock *dragged = ws.place(ObjectType(type), signature, QPoint(300, 400));
    if (twoBlocks)
        ws.append(dragged, CallBlock, "void:ждать");
    CodeBlock *slot = owner->getArgBlock(0);
    Pointer pointer(ws);

    dragTopTo(pointer, dragged, slot->theme->topConnectionPoint);

    // Compares against the pointer taken before the drag, so it proves that the original empty
    // slot is still in place.
    QCOMPARE(owner->getArgBlock(0), slot);
    QVERIFY(!dragged->inSlot);
    QVERIFY(ws.field->codeBlocks->contains(dragged));
}

void tst_CodeField::comparisonRetypesBothSlots()
{
    CanvasWorkspace ws;
    CodeBlock *compare = ws.place(CompareBlock, "bool:  %a < %a  ", QPoint(100, 100));
    CodeBlock *speed = ws.place(VariableBlock, "float:скорость", QPoint(300, 300));
    CodeBlock *count = ws.place(VariableBlock, "int:счёт", QPoint(300, 450));
    Pointer pointer(ws);

    dragTopTo(pointer, speed, compare->getArgBlock(0)->theme->topConnectionPoint);
    QCOMPARE(compare->getArgBlock(0), speed);
    // defaultArgs holds the empty slot that the value pushed aside. It is retyped too, together
    // with the second slot that is still open.
    QCOMPARE(compare->defaultArgs->at(0)->resultType, int(SlotType::Float));
    QCOMPARE(compare->getArgBlock(1)->resultType, int(SlotType::Float));
    QCOMPARE(speed->resultType, int(SlotType::Float));

    // The other operand must match now: an int is refused.
    dragTopTo(pointer, count, compare->getArgBlock(1)->theme->topConnectionPoint);
    QVERIFY(!count->inSlot);

    // Taking the float out again leaves both slots open to anything.
    pointer.press(CanvasWorkspace::grip(speed));
    // The grip is worked out from where the block sits now, inside the slot. 120 pixels down is
    // far more than the 15 needed to pull it out.
    pointer.moveTo(CanvasWorkspace::grip(speed) + QPoint(0, 120));
    pointer.release();
    QVERIFY(!speed->inSlot);
    // The empty slot set aside earlier is back in place, and its type is open again instead of
    // staying Float.
    QCOMPARE(compare->getArgBlock(0)->type, ArgSlotBlock);
    QCOMPARE(compare->getArgBlock(0)->resultType, int(SlotType::A));
    QCOMPARE(compare->getArgBlock(1)->resultType, int(SlotType::A));
    QVERIFY(ws.field->codeBlocks->contains(speed));
}

void tst_CodeField::assignmentFirstSlotTakesOnlyVariables_data()
{
    QTest::addColumn<int>("valueType");
    QTest::addColumn<QString>("signature");
    QTest::addColumn<bool>("fits");
    QTest::newRow("variable") << int(VariableBlock) << "int:высота" << true;
    // An n value would fit a slot of type a by type alone. It is refused because the left side of
    // an assignment needs something that can be assigned to.
    QTest::newRow("arithmetic") << int(ArithmeticBlock) << "n:%n  +  %n" << false;
}

void tst_CodeField::assignmentFirstSlotTakesOnlyVariables()
{
    QFETCH(int, valueType);
    QFETCH(QString, signature);
    QFETCH(bool, fits);
    CanvasWorkspace ws;
    CodeBlock *assign = ws.place(AssignBlock, "a:%a  =  %a", QPoint(100, 100));
    CodeBlock *value = ws.place(ObjectType(valueType), signature, QPoint(300, 400));

    Pointer pointer(ws);
    dragTopTo(pointer, value, assign->getArgBlock(0)->theme->topConnectionPoint);

    QCOMPARE(assign->getArgBlock(0) == value, fits);
}

void tst_CodeField::pullingFromMiddleClosesChain()
{
    CanvasWorkspace ws;
    CodeBlock *top = ws.place(CallBlock, "void:раз", QPoint(100, 100));
    CodeBlock *middle = ws.append(top, CallBlock, "void:два");
    CodeBlock *bottom = ws.append(top, CallBlock, "void:три");
    Pointer pointer(ws);

    pointer.press(CanvasWorkspace::grip(middle));
    // The block ends 250 pixels to the side, too far away to snap back into the gap it left.
    pointer.moveTo(CanvasWorkspace::grip(middle) + QPoint(250, 40));
    pointer.release();

    QCOMPARE(top->next, bottom);
    QCOMPARE(bottom->prev, top);
    QVERIFY(!middle->prev && !middle->next);
    // A plain block is pulled out alone and the blocks after it stay behind. As a new free chain
    // it is added at the end of the list of heads.
    QCOMPARE(*ws.field->codeBlocks, (QList<CodeBlock *>{top, middle}));
}

void tst_CodeField::pullingCompoundTakesBodyAndEnd()
{
    CanvasWorkspace ws;
    CodeBlock *top = ws.place(CallBlock, "void:раз", QPoint(100, 100));
    CodeBlock *ifBlock = ws.append(top, IfBlock, "void:если %bool");
    // An if block comes with its end already linked behind it, so its next is set before there is
    // a body.
    CodeBlock *end = ifBlock->next;
    auto *body = new CodeBlock(CallBlock, QPoint(), "void:тело", QString(), Qt::gray);
    // Inserts the body between the if and its end, giving the order if, body, end.
    body->linkAfter(ifBlock);
    CodeBlock *after = ws.append(top, CallBlock, "void:после");
    Pointer pointer(ws);

    pointer.press(CanvasWorkspace::grip(ifBlock));
    pointer.moveTo(CanvasWorkspace::grip(ifBlock) + QPoint(300, 0));
    pointer.release();

    // The pressed block takes its body and end along, and the blocks on either side of the three
    // are linked to each other.
    QCOMPARE(top->next, after);
    QCOMPARE(after->prev, top);
    QCOMPARE(ifBlock->next, body);
    QCOMPARE(body->next, end);
    QVERIFY(!end->next);
    QVERIFY(ws.field->codeBlocks->contains(ifBlock));
}

void tst_CodeField::myBlocksGiveHeaderFirstThenCalls()
{
    CanvasWorkspace ws;
    BlocksLibrary *library = ws.field->library;
    CodeBlock *entry = library->addBlock(
        CallBlock, "void:полёт %int", "polyot(%d)", BlocksLibrary::userBlocksTabIndex);
    QList<QString> names{"высота"};
    entry->addParamsNames(&names);
    Pointer pointer(ws);
    // The y offset of 20 pixels moves the click from the stored name position onto the tab itself.
    pointer.click(library->tabNamePos[BlocksLibrary::userBlocksTabIndex] - QPoint(0, 20));
    QCOMPARE(library->selectedTab, int(BlocksLibrary::userBlocksTabIndex));
    ws.paint();

    // The same gesture is made twice and gives different blocks: the header while the program has
    // none for this function, then a call. The two drops are 300 pixels apart, so they cannot snap
    // together.
    pointer.drag(CanvasWorkspace::paletteGrip(entry), CanvasWorkspace::atCanvas(QPoint(200, 100)));
    pointer.drag(CanvasWorkspace::paletteGrip(entry), CanvasWorkspace::atCanvas(QPoint(200, 400)));

    QCOMPARE(ws.field->codeBlocks->size(), 2);
    CodeBlock *header = ws.field->codeBlocks->at(0);
    QCOMPARE(header->type, FunctionHeaderBlock);
    QCOMPARE(header->getArgBlock(0)->type, VariableBlock);
    // The parameter name and the %int of the signature together make a variable block, which fills
    // the header's slot.
    QCOMPARE(header->getArgBlock(0)->signature, QString("int:высота"));
    QCOMPARE(ws.field->codeBlocks->at(1)->type, CallBlock);
    QCOMPARE(ws.field->getFunctionHeaders(), QList<CodeBlock *>{header});
    // Dragging out of the palette makes new blocks and leaves the entry where it was.
    QCOMPARE(library->tabBlocks[BlocksLibrary::userBlocksTabIndex].size(), 1);
}

void tst_CodeField::parameterIsCopiedOutOfHeader()
{
    CanvasWorkspace ws;
    auto *header = new CodeBlock(
        FunctionHeaderBlock, QPoint(100, 100), "void:полёт %int", "polyot(%d)", Qt::red);
    QList<QString> names{"высота"};
    header->addParamsNames(&names);
    ws.field->addNewCodeBlock(header);
    // Positions are needed for the grip below, so the new header is painted before the pointer
    // touches it.
    ws.paint();
    CodeBlock *parameter = header->getArgBlock(0);
    Pointer pointer(ws);

    pointer.press(CanvasWorkspace::grip(parameter));
    pointer.moveTo(CanvasWorkspace::grip(parameter) + QPoint(60, 150));
    pointer.release();

    // The header must keep its own parameter, otherwise the function would lose it as soon as it
    // was used in the body.
    QCOMPARE(header->getArgBlock(0), parameter);
    QCOMPARE(ws.field->codeBlocks->size(), 2);
    CodeBlock *copy = ws.field->codeBlocks->at(1);
    QVERIFY(copy != parameter);
    QCOMPARE(copy->signature, parameter->signature);
    // The copy starts out as a free block, with no tie to the slot it was copied from.
    QVERIFY(!copy->inSlot);
    QVERIFY(!copy->ownerBlock);
}

void tst_CodeField::paletteClickWithoutMoveAddsNothing()
{
    CanvasWorkspace ws;
    CodeBlock *entry = ws.field->library->tabBlocks[0].first();
    Pointer pointer(ws);
    // Press and release happen at the same spot. A block is added to the field only once the
    // pointer has moved.
    pointer.click(CanvasWorkspace::paletteGrip(entry));
    QVERIFY(ws.field->isFieldEmpty());
    QVERIFY(!ws.field->isCodeModified());

    pointer.drag(CanvasWorkspace::paletteGrip(entry), CanvasWorkspace::atCanvas(QPoint(100, 100)));
    QCOMPARE(ws.field->codeBlocks->size(), 1);
    CodeBlock *copy = ws.field->codeBlocks->first();
    QVERIFY(copy != entry);
    QCOMPARE(copy->signature, entry->signature);
    // The grip is kept: the block moved exactly as far as the pointer.
    QCOMPARE(CanvasWorkspace::atCanvas(copy->position) - entry->position,
             CanvasWorkspace::atCanvas(QPoint(100, 100)) - CanvasWorkspace::paletteGrip(entry));
    QVERIFY(ws.field->isCodeModified());
}

void tst_CodeField::clickOnABlockChangesNothing()
{
    CanvasWorkspace ws;
    CodeBlock *upper = ws.place(CallBlock, "void:вверх", QPoint(100, 100));
    CodeBlock *lower = ws.append(upper, CallBlock, "void:вниз");
    // Reset after the setup, so that a set flag at the end can come only from the clicks.
    ws.field->codeModified = false;
    Pointer pointer(ws);

    pointer.click(CanvasWorkspace::grip(lower));
    pointer.click(CanvasWorkspace::grip(upper));
    QCOMPARE(upper->next, lower);
    QCOMPARE(upper->position, QPoint(100, 100));
    QVERIFY(!ws.field->isCodeModified());
}

void tst_CodeField::dropOnPaletteDeletesChainWithSelectedCompanions()
{
    CanvasWorkspace ws;
    BlocksLibrary *library = ws.field->library;
    QVERIFY(library->addVariable("мотор", SlotType::Servo, Qt::blue));
    // Counted after the variable was added. The count is expected to drop by one at the end, when
    // the variable goes away with the block that sets it up.
    const int motionEntries = library->tabBlocks[0].size();

    CodeBlock *dropped = ws.place(CallBlock, "void:раз", QPoint(60, 100));
    CodeBlock *init = ws.append(dropped, HardwareInitBlock, "void:серво %Servo");
    // Writes the variable's name into the slot as typing would. This ties the block to the
    // variable, so deleting the block can remove it.
    init->getArgBlock(0)->lineEditUpdated(init->getArgBlock(0)->size, "мотор");
    CodeBlock *companion = ws.place(CallBlock, "void:два", QPoint(70, 300));
    // Lies outside the band and slightly left of the canvas edge. It must survive, because the
    // drop deletes the dragged chain and selected ones, not whatever else happens to lie there.
    CodeBlock *unselected = ws.place(CallBlock, "void:три", QPoint(-5, 500));
    Pointer pointer(ws);

    // Select the first two chains with a rubber band.
    pointer.press(CanvasWorkspace::atCanvas(QPoint(40, 80)));
    // The band covers x from 40 to 700 and y from 80 to 450, which takes in the chains at (60,
    // 100) and (70, 300) but not the one at (-5, 500).
    pointer.moveTo(CanvasWorkspace::atCanvas(QPoint(700, 450)));
    pointer.release();
    QVERIFY(dropped->selected && companion->selected && !unselected->selected);

    pointer.press(CanvasWorkspace::grip(dropped));
    // Moves the chain from x = 60 to x = -140, which is over the palette on the left.
    pointer.moveTo(CanvasWorkspace::grip(dropped) - QPoint(200, 0));
    pointer.release();

    QCOMPARE(*ws.field->codeBlocks, QList<CodeBlock *>{unselected});
    QVERIFY(ws.field->selectedBlocks->isEmpty());
    // The name is free again, since its setup block was deleted with the chain.
    QVERIFY(!library->varNameCheckExist("мотор"));
    QCOMPARE(library->tabBlocks[0].size(), motionEntries - 1);
}

void tst_CodeField::rubberBandSelectsCompoundWithBody()
{
    CanvasWorkspace ws;
    CodeBlock *loop = ws.place(WhileBlock, "void:пока %bool", QPoint(100, 100));
    CodeBlock *end = loop->next;
    auto *body = new CodeBlock(CallBlock, QPoint(), "void:тело", QString(), Qt::gray);
    body->linkAfter(loop);
    ws.paint();
    Pointer pointer(ws);

    // Only the loop's own header lies inside the band.
    const QPoint corner = loop->position + QPoint(loop->size.width() + 5, loop->size.height() + 2);
    pointer.press(CanvasWorkspace::atCanvas(loop->position - QPoint(5, 5)));
    pointer.moveTo(CanvasWorkspace::atCanvas(corner));
    // Checked with the button still down, because the selection follows the band while it is being
    // drawn.
    QVERIFY(ws.field->isSelecting());
    QVERIFY(loop->selected && body->selected && end->selected);
    QCOMPARE(ws.field->selectedBlocks->size(), 3);

    // Shrinking the band off the loop drops all three again.
    pointer.moveTo(CanvasWorkspace::atCanvas(loop->position));
    QVERIFY(!loop->selected && !body->selected && !end->selected);
    QVERIFY(ws.field->selectedBlocks->isEmpty());
    pointer.release();
    QVERIFY(!ws.field->isSelecting());
}

void tst_CodeField::slotClickOpensEditing_data()
{
    QTest::addColumn<QString>("slotType");
    QTest::addColumn<QPoint>("wiggle");
    QTest::addColumn<bool>("opens");
    QTest::newRow("number slot") << "int" << QPoint() << true;
    QTest::newRow("boolean socket") << "bool" << QPoint() << false;
    // Even two pixels of movement turn the click into a drag, and then no editing starts.
    QTest::newRow("moved before release") << "int" << QPoint(2, 0) << false;
}

void tst_CodeField::slotClickOpensEditing()
{
    QFETCH(QString, slotType);
    QFETCH(QPoint, wiggle);
    QFETCH(bool, opens);
    CanvasWorkspace ws;
    CodeBlock *owner = ws.place(CallBlock, "void:вперёд %" + slotType + " см", QPoint(100, 100));
    CodeBlock *slot = owner->getArgBlock(0);
    const QPoint onSlot = CanvasWorkspace::atCanvas(slot->position + QPoint(2, 2));
    // Confirms first that this point really hits the slot, so a failure further down concerns the
    // editing and not the aim. The search expects coordinates without the canvas origin.
    QCOMPARE(ws.field->searchCatchedObject(ws.field->codeBlocks, onSlot - ws.origin()), slot);
    Pointer pointer(ws);

    pointer.press(onSlot);
    // The default QPoint is (0, 0), which counts as null, so the plain click rows send no move at
    // all.
    if (!wiggle.isNull())
        pointer.step(onSlot + wiggle);
    // release() returns the block whose text is to be edited, and something other than the slot
    // when the click should not open it.
    CodeBlock *edited = pointer.release();

    QCOMPARE(edited == slot, opens);
    QCOMPARE(ws.field->isSlotEdited(), opens);
    QCOMPARE(owner->getArgBlock(0), slot);
}

void tst_CodeField::wheelAndRightButtonMoveEveryChain()
{
    CanvasWorkspace ws;
    CodeBlock *a = ws.place(CallBlock, "void:раз", QPoint(100, 100));
    CodeBlock *b = ws.place(CallBlock, "void:два", QPoint(300, 300));
    // -2.7 * 15 is -40.5, but blocks sit on whole pixels and move by 40, from y = 100 to 60.
    ws.field->scrollContent(-2.7f * 15);
    QCOMPARE(a->position, QPoint(100, 60));
    for (int i = 0; i < 100; ++i)
        ws.field->scrollContent(150.0f);
    // 100 scrolls of 150 add 15000 to the earlier shift of -40. There is no limit that stops the
    // content on the way.
    QCOMPARE(b->position, QPoint(300, 300 - 40 + 15000));

    Pointer pointer(ws);
    // Pressed on an empty spot. The right button shifts all chains by the pointer's movement, here
    // (-50, 30), and does not start a selection band.
    pointer.press(CanvasWorkspace::atCanvas(QPoint(600, 20)), Qt::RightButton);
    pointer.moveTo(CanvasWorkspace::atCanvas(QPoint(550, 50)));
    pointer.release();
    QCOMPARE(a->position, QPoint(50, 60 + 15000 + 30));
    QVERIFY(!ws.field->isSelecting());
}

void tst_CodeField::veryLongChainIsSelectedAndDeleted()
{
    CanvasWorkspace ws;
    // Long enough that a walk which called itself once per block would risk running out of stack
    // while selecting or deleting.
    const int count = 100000;
    auto *head = new CodeBlock(CallBlock, QPoint(10, 10), "void:шаг", QString(), Qt::gray);
    // No painting means no layout, so size and position are set by hand for the band to have
    // something to test against.
    head->size = QSize(60, 20);
    CodeBlock *last = head;
    for (int i = 1; i < count; ++i) {
        auto *block =
            new CodeBlock(CallBlock, QPoint(10, 10 + 30 * i), "void:шаг", QString(), Qt::gray);
        block->size = QSize(60, 20);
        // Linking behind the last block keeps the build fast. Searching for the end each time
        // would take time growing with the square of the count.
        block->linkAfter(last);
        last = block;
    }
    ws.field->addNewCodeBlock(head);
    CodeField *field = ws.field.get();

    // Without painting, which would take long: a band over everything, then
    // the whole chain dragged onto the palette.
    const QPoint farCorner = CanvasWorkspace::atCanvas(QPoint(500, 30 * count + 100));
    field->mouseDown(CanvasWorkspace::atCanvas(QPoint(5, 5)), Qt::LeftButton);
    field->mouseMove(farCorner);
    field->mouseUp(farCorner);
    QCOMPARE(field->selectedBlocks->size(), count);

    // The head covers x from 10 to 70 and y from 10 to 30, so this point is on it.
    field->mouseDown(CanvasWorkspace::atCanvas(QPoint(20, 20)), Qt::LeftButton);
    QCOMPARE(field->catchedBlock, head);
    // The pointer is still over the canvas at x = 5, but the head has moved by 15 from x = 10 to
    // -5. Its left edge crossing zero is enough for the drop to delete it.
    field->mouseMove(CanvasWorkspace::atCanvas(QPoint(5, 20)));
    field->mouseUp(CanvasWorkspace::atCanvas(QPoint(5, 20)));
    QVERIFY(field->isFieldEmpty());
    QVERIFY(field->selectedBlocks->isEmpty());
    // Left set, it would point to a block that has just been deleted, and the next mouse event
    // would use it.
    QVERIFY(!field->catchedBlock);
}

// QTEST_MAIN would force 96 dpi; blocks are measured at the platform's own
// resolution, as in the studio.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    tst_CodeField test;
    // qExec() returns the number of failed tests, which becomes the exit code, so zero means that
    // all passed.
    return QTest::qExec(&test, argc, argv);
}
#include "tst_codefield.moc"
