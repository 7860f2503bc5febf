/*
 * Turns mouse input into edits of the block program, held as a list of chain heads with the other
 * blocks on their next links and in argument slots. A press notes what was hit: a palette entry is
 * copied into the program, a block is held in catchedBlock, empty canvas allows a rubber band or a
 * pan. Moves drag, snap or pull away the held block, and the release settles snaps, drops and
 * clicks. The changes of one drag share dragStep. Whatever deletes blocks must first clear the raw
 * pointers kept here, through forgetBlocks or forgetAllBlocks.
 */
#include "editor/codefield.h"

#include "blocks/codeblock.h"
#include "editor/arglineedit.h"
#include "editor/codeblocksdrawtheme.h"
#include "history/edithistory.h"
#include "history/programpatch.h"
#include "library/blockslibrary.h"

#include <QDebug>
#include <QVector>

#include <algorithm>
#include <cmath>

namespace {

bool isBar(const CodeBlock *block)
{
    return isBarType(block->type);
}

// The end bar that closes the compound block opened by block.
CodeBlock *matchingEnd(CodeBlock *block)
{
    // Counts the compounds still open: for opener, opener, end, end it runs 1, 2, 1, 0, and the
    // second end is the match. If the chain runs out first, block itself is returned, so callers
    // never get null for a block they passed in.
    int open = 0;
    for (CodeBlock *current = block; current; current = current->next) {
        if (isCompoundOpener(current->type))
            ++open;
        else if (current->type == EndBlock && --open == 0)
            return current;
    }
    qDebug() << "EXCEPTION: compound block without its end bar";
    return block;
}

// The block that holds block in a slot, climbing through nested slots.
CodeBlock *outermostOwner(CodeBlock *block)
{
    // A block outside a slot is returned as it is. The depth limit ends the climb even when slots
    // are nested too deep, in which case the result can still be a block in a slot.
    CodeBlock *current = block;
    for (int depth = 0; current->inSlot && current->ownerBlock && depth < CodeField::maxSlotDepth;
         ++depth)
        current = current->ownerBlock;
    return current;
}

} // namespace

// Gathers the chain from head onwards and everything in its slots, without recursion, so deep
// nesting costs heap rather than stack. Null slot entries are skipped, so the set never holds a
// null pointer; forgetBlocks relies on that.
QSet<CodeBlock *> CodeField::collectChainBlocks(CodeBlock *head)
{
    QSet<CodeBlock *> found;
    QVector<CodeBlock *> pending;
    // The contains test also ends the walk if the next links should form a loop.
    for (CodeBlock *block = head; block && !found.contains(block); block = block->next) {
        found.insert(block);
        pending.append(block);
    }
    while (!pending.isEmpty()) {
        CodeBlock *block = pending.takeLast();
        // Both lists are walked, as a block may have either, both or neither; a block found in
        // both is entered once.
        for (QList<CodeBlock *> *list : {block->args, block->defaultArgs}) {
            if (!list)
                continue;
            for (CodeBlock *slotBlock : qAsConst(*list)) {
                if (slotBlock && !found.contains(slotBlock)) {
                    found.insert(slotBlock);
                    pending.append(slotBlock);
                }
            }
        }
    }
    return found;
}

CodeField::CodeField(QPainter *libraryPainter,
                     QPoint overlayPos,
                     QPoint fieldOrigin,
                     QLayout *layout)
    : layout(layout), fieldOrigin(fieldOrigin), unusedOverlayPos(overlayPos)
{
    library = new BlocksLibrary();
    library->initLibrary(libraryPainter, layout);
    codeBlocks = new QList<CodeBlock *>();
    selectedBlocks = new QList<CodeBlock *>();
    clipboardBlocks = new QList<CodeBlock *>();
    clipboardCounts = new QList<int>();
    resetState();
    // The marks were set from the lines of a program no longer there.
    connect(this, &CodeField::programReplaced, this, [this] { codeLineMap.unmarkErrors(); });
}

CodeField::~CodeField()
{
    // A drag still running is recorded while its program is whole.
    dragStep.end();
    // The chains go before the lists, because releaseChains still reads and clears those lists.
    releaseChains();
    delete codeBlocks;
    delete selectedBlocks;
    delete clipboardBlocks;
    delete clipboardCounts;
    delete library;
}

// Resets the pointer and edit state only. selectionEmpty is set without touching any block's
// selected flag or the selection list, so callers must have dealt with both beforehand, as
// applyPatch does.
void CodeField::resetState()
{
    catchedBlock = nullptr;
    catchedEnd = nullptr;
    isAttached = false;
    mousePressed = false;
    selecting = false;
    codeModified = false;
    mouseButton = 0;
    editedSlot = nullptr;
    clickedSlot = nullptr;
    editedSlotText.clear();
    selectionEmpty = true;
}

void CodeField::setEditHistory(EditHistory *history)
{
    this->history = history;
}

EditHistory *CodeField::editHistory() const
{
    return history;
}

// Can be called before every change of a drag: the first call opens the step and later ones leave
// it alone, so the whole drag is recorded as one.
void CodeField::beginDragStep()
{
    if (!dragStep.isOpen())
        dragStep = EditStep(history);
}

void CodeField::clearCodeBlocks()
{
    releaseChains();
    emit programReplaced();
}

// Works on a copy of the heads and empties the program and all remembered pointers first, so
// nothing here refers to a block while it is being deleted.
void CodeField::releaseChains()
{
    const QList<CodeBlock *> heads = *codeBlocks;
    codeBlocks->clear();
    forgetAllBlocks();
    for (CodeBlock *head : heads)
        CodeBlock::deleteChain(head);
}

// Drops every pointer to a program block but deletes none; the blocks' own selected flags are left
// as they are.
void CodeField::forgetAllBlocks()
{
    selectedBlocks->clear();
    clipboardBlocks->clear();
    clipboardCounts->clear();
    functionHeaders.clear();
    catchedBlock = nullptr;
    catchedEnd = nullptr;
    clickedSlot = nullptr;
    editedSlot = nullptr;
    clickedBlock = nullptr;
    pressedBlock = nullptr;
    selectionEmpty = true;
    if (argLineEdit)
        argLineEdit->block = nullptr;
}

// Replaces the changed runs of the program and keeps the other blocks. The order matters: runs are
// cut out while their links are whole, new runs are linked in, pointers are forgotten, and only
// then are the unused blocks deleted. The patch ends with empty lists, as its blocks have either
// joined the program or been deleted.
void CodeField::applyPatch(ProgramPatch &patch)
{
    // Kept blocks end as blocks read anew would: unselected, unmarked.
    codeLineMap.unmarkErrors();
    // Must come before forgetAllBlocks, which empties the list that tells which flags to clear.
    for (CodeBlock *block : qAsConst(*selectedBlocks))
        block->selected = false;
    for (const ProgramPatch::Run &run : qAsConst(patch.runs)) {
        // A run that only adds blocks has no firstGone, and nothing is cut out for it.
        if (run.firstGone)
            run.firstGone->unlink(run.lastGone);
    }
    // Out of the program now, each on its own: those moved are linked again
    // where they stand, the rest are deleted.
    for (CodeBlock *block : qAsConst(patch.gone)) {
        block->prev = nullptr;
        block->next = nullptr;
    }
    for (const ProgramPatch::Run &run : qAsConst(patch.runs)) {
        CodeBlock *last = nullptr;
        for (CodeBlock *block : run.added) {
            // Links the added blocks one behind the other; passing block as both start and end of
            // the piece adds just that one.
            if (last)
                block->linkAfter(last, block);
            last = block;
        }
        if (!last)
            continue;
        // The finished run goes behind the block that precedes it. Without such a block it becomes
        // the front of a chain, and the block that follows is linked behind its last one. With
        // neither, the run is a chain by itself.
        if (run.after)
            run.added.first()->linkAfter(run.after, last);
        else if (run.before)
            run.before->linkAfter(last);
    }
    forgetAllBlocks();
    *codeBlocks = patch.heads.toList();
    // Done only after all runs are linked, since bars can be matched only in a complete chain.
    for (CodeBlock *head : qAsConst(patch.changedHeads))
        CodeBlock::matchBars(head);
    for (CodeBlock *block : qAsConst(patch.gone)) {
        // Moved blocks were in gone as well, but stand in the program again by now and must
        // survive.
        if (!patch.moved.contains(block))
            CodeBlock::deleteTree(block);
    }
    // The blocks read are the program's now.
    patch.runs.clear();
    patch.gone.clear();
    patch.moved.clear();
    patch.changedHeads.clear();
    resetState();
    emit programReplaced();
}

void CodeField::putNewStartBlock()
{
    codeBlocks->append(library->getNewStartBlock());
}

void CodeField::addNewCodeBlock(CodeBlock *block)
{
    // A bar belongs to a compound block and cannot begin a chain of its own, so it is refused like
    // null.
    if (!block || isBar(block))
        return;
    codeBlocks->append(block);
}

CodeBlock *CodeField::getStartBlock()
{
    for (CodeBlock *head : qAsConst(*codeBlocks)) {
        if (head->type == StartBlock)
            return head;
    }
    return nullptr;
}

QList<CodeBlock *> CodeField::getFunctionHeaders()
{
    // The member list is rebuilt on each call, so it reflects the program only as of the last
    // call.
    functionHeaders.clear();
    for (CodeBlock *head : qAsConst(*codeBlocks)) {
        if (head->type == FunctionHeaderBlock)
            functionHeaders.append(head);
    }
    return functionHeaders;
}

bool CodeField::isFunctionHeaderExist(CodeBlock *block)
{
    // Only a definition counts: a loose call block with the same signature
    // must not keep the user from getting the function's header.
    for (CodeBlock *head : qAsConst(*codeBlocks)) {
        if (head->type == FunctionHeaderBlock && head->signature == block->signature)
            return true;
    }
    return false;
}

bool CodeField::isFieldEmpty()
{
    return codeBlocks->isEmpty();
}

bool CodeField::isCodeModified()
{
    return codeModified;
}

bool CodeField::isSelecting()
{
    return selecting;
}

QPoint CodeField::getMouseDownPos()
{
    return mouseDownPos;
}

QPoint CodeField::getCurrentMousePos()
{
    return currentMousePos;
}

bool CodeField::isMouseOnLibrary(QPoint p)
{
    return p.x() <= fieldOrigin.x();
}

void CodeField::scrollContent(float amount)
{
    // The conversion cuts the fraction off towards zero: -2.7 scrolls by -2, and 0.9 by nothing.
    // Only heads are shifted, as the layout places the rest of each chain from its head.
    const int step = static_cast<int>(amount);
    panTotal.ry() += step;
    for (CodeBlock *head : qAsConst(*codeBlocks))
        head->position.ry() += step;
}

void CodeField::resetBlocksSelection()
{
    // Spares the walk over the whole program when nothing is selected. Code that selects a block
    // must therefore set selectionEmpty to false, or its flag would stay set here.
    if (selectionEmpty)
        return;
    selectedBlocks->clear();
    for (CodeBlock *head : qAsConst(*codeBlocks)) {
        for (CodeBlock *block = head; block; block = block->next)
            block->selected = false;
    }
    selectionEmpty = true;
}

qint64 CodeField::lengthSqr(QPoint a, QPoint b)
{
    // Widened before subtracting and squaring: a distance of 100000 pixels squares to 10000000000,
    // far beyond a 32-bit int.
    const qint64 dx = qint64(a.x()) - b.x();
    const qint64 dy = qint64(a.y()) - b.y();
    return dx * dx + dy * dy;
}

bool CodeField::isHead(CodeBlock *block) const
{
    return !block->prev && !block->inSlot;
}

CodeBlock *CodeField::searchCatchedObject(QList<CodeBlock *> *list, QPoint p)
{
    // Searched from the end of the list, so where chains overlap the one added later is found.
    for (int i = list->size() - 1; i >= 0; --i) {
        for (CodeBlock *block = list->at(i); block; block = block->next) {
            if (CodeBlock *found = block->searchCatchedObject(p))
                return found;
        }
    }
    return nullptr;
}

// Deletes a whole chain, and only when head is in the program's list. Hardware names are read and
// the blocks collected while the chain still exists; the deletion itself comes last.
void CodeField::deleteBlocks(CodeBlock *head)
{
    const int index = codeBlocks->indexOf(head);
    if (!head || index < 0) {
        qDebug() << "EXCEPTION: only a chain head can be deleted";
        return;
    }
    for (CodeBlock *block = head; block; block = block->next) {
        if (block->type == HardwareInitBlock)
            library->removeVariable(block->getInitHardwareName());
    }
    codeBlocks->removeAt(index);
    forgetBlocks(collectChainBlocks(head));
    CodeBlock::deleteChain(head);
}

void CodeField::forgetBlocks(const QSet<CodeBlock *> &gone)
{
    // Compares addresses only and never looks into a block. Null is never in the set, so pointers
    // that are not set pass through unchanged.
    auto isGone = [&gone](CodeBlock *block) { return gone.contains(block); };
    selectedBlocks->erase(std::remove_if(selectedBlocks->begin(), selectedBlocks->end(), isGone),
                          selectedBlocks->end());
    functionHeaders.erase(std::remove_if(functionHeaders.begin(), functionHeaders.end(), isGone),
                          functionHeaders.end());
    // The clipboard runs are rebuilt by every copy; stale ones are dropped whole.
    if (std::any_of(clipboardBlocks->begin(), clipboardBlocks->end(), isGone)) {
        clipboardBlocks->clear();
        clipboardCounts->clear();
    }
    // The two mark the ends of one held run, so losing either drops both.
    if (isGone(catchedBlock) || isGone(catchedEnd)) {
        catchedBlock = nullptr;
        catchedEnd = nullptr;
    }
    if (isGone(clickedSlot))
        clickedSlot = nullptr;
    if (isGone(clickedBlock))
        clickedBlock = nullptr;
    if (isGone(pressedBlock))
        pressedBlock = nullptr;
    if (isGone(editedSlot))
        editedSlot = nullptr;
    if (argLineEdit && isGone(argLineEdit->block))
        argLineEdit->block = nullptr;
}

void CodeField::mouseDown(QPoint p, Qt::MouseButton button)
{
    mouseButton = button;
    dragChanged = false;
    releaseIgnored = false;
    pressedBlock = nullptr;
    clickedBlock = nullptr;
    // Read before the edit is ended, and handed to pressOnCanvas so that a press that only
    // finishes an edit neither clears the selection nor starts a rubber band.
    const bool slotEditRunning = editedSlot != nullptr;
    if (slotEditRunning && !endSlotEditByPress()) {
        // The message box took the rest of the press, its release among it:
        // a block taken now would follow the pointer with no button held.
        clickedSlot = nullptr;
        releaseIgnored = true;
        return;
    }
    library->mouseDown(p);
    if (isMouseOnLibrary(p)) {
        takeFromPalette(p);
        return;
    }
    pressOnCanvas(toField(p), slotEditRunning);
}

// Puts a copy of the entry under the pointer into the program and holds it as a loose block. A
// press on an argument slot takes the block that owns it; if that still leads to a slot, nothing
// is taken.
void CodeField::takeFromPalette(QPoint p)
{
    resetBlocksSelection();
    library->updateSelectedTab(p);
    QList<CodeBlock *> shown = library->shownEntries();
    CodeBlock *entry = searchCatchedObject(&shown, p);
    if (!entry)
        return;
    if (entry->type == ArgSlotBlock)
        entry = outermostOwner(entry);
    if (!entry || entry->type == ArgSlotBlock)
        return;

    CodeBlock *copy = nullptr;
    // An entry of the user tab gives a function header as long as the program has none with its
    // signature; after that it gives an ordinary copy.
    if (library->tabOfEntry(entry) == BlocksLibrary::userBlocksTabIndex &&
        !isFunctionHeaderExist(entry))
        copy = new CodeBlock(*entry, FunctionHeaderBlock); // also takes the parameter names
    else
        copy = new CodeBlock(*entry);
    // The copy starts exactly over its palette entry, so the grip stays the
    // same; a press and release without a move leaves it over the palette,
    // where the release drops it again.
    copy->position = toField(entry->position);
    copy->size = entry->size;
    library->drawer.updateConnectionPoints(copy);
    catchedBlock = copy;
    catchedEnd = copy;
    isAttached = false;
    // The step is opened before the copy joins the program, so that it covers the addition.
    beginDragStep();
    addNewCodeBlock(copy);
    dragOffset = toField(entry->position) - toField(p);
}

// Decides what a press at c holds, in field coordinates. A hit slot is remembered in clickedSlot
// for a click, while the block owning it is what gets dragged.
void CodeField::pressOnCanvas(QPoint c, bool slotEditRunning)
{
    mouseDownPos = c;
    lastMousePos = c;
    mousePressed = true;
    CodeBlock *hit = searchCatchedObject(codeBlocks, c);
    if (hit && hit->type == ArgSlotBlock) {
        qDebug() << "isSlot ";
        clickedSlot = hit;
        hit = hit->ownerBlock;
    } else {
        clickedSlot = nullptr;
    }
    if (!hit) {
        // Other buttons leave the selection alone here; the right one pans in mouseMove.
        if (!slotEditRunning && mouseButton == Qt::LeftButton) {
            selecting = true;
            resetBlocksSelection();
        }
        return;
    }

    pressedBlock = hit;
    CodeBlock *holder = outermostOwner(hit);
    // A press on a selected block, or on an argument within one, holds the whole unbroken selected
    // run around it. In a chain A B C D with B and C selected, a press on C gives first B and last
    // C.
    if (hit->selected || (hit->inSlot && holder->selected)) {
        CodeBlock *first = hit->inSlot ? holder : hit;
        CodeBlock *last = first;
        while (first->prev && first->prev->selected)
            first = first->prev;
        while (last->next && last->next->selected)
            last = last->next;
        catchedBlock = first;
        catchedEnd = last;
    } else {
        resetBlocksSelection();
        catchedBlock = hit;
        catchedEnd = hit;
    }
    // Keeps the grip: a block at (100, 80) pressed at (110, 85) gives (-10, -5), so with the
    // pointer at (200, 185) the block is wanted at (190, 180).
    dragOffset = catchedBlock->position - c;
    isAttached = false;
    if (catchedBlock->inSlot) {
        isAttached = true;
    } else if (catchedBlock->prev) {
        isAttached = true;
        // An unselected compound block is pulled out of its chain together with its contents, up
        // to its end bar. For a selected one the run found above already sets the end.
        if (!catchedBlock->selected && isCompoundOpener(catchedBlock->type))
            catchedEnd = matchingEnd(catchedBlock);
    }
}

void CodeField::mouseMove(QPoint p)
{
    const QPoint c = toField(p);
    currentMousePos = c;
    library->mouseMove(p);
    // A held block takes precedence over the rubber band, and that over panning. lastMousePos is
    // updated only afterwards, because the drag and the pan take their delta from it.
    if (catchedBlock)
        moveDraggedBlock(c);
    else if (mousePressed && selecting)
        updateRubberBandSelection();
    else if (mousePressed && mouseButton == Qt::RightButton)
        panCanvas(c - lastMousePos);
    lastMousePos = c;
}

void CodeField::moveDraggedBlock(QPoint c)
{
    clickedSlot = nullptr; // any move cancels a pending slot click
    const QPoint wanted = c + dragOffset;
    if (isAttached) {
        // A block in a chain or slot stays put until the pointer has pulled it far enough, so
        // small movements during a click do not tear it out. Both sides are squared distances.
        if (lengthSqr(catchedBlock->position, wanted) <= onScreen(pullAwayDistanceSqr))
            return;
        beginDragStep();
        isAttached = false;
        dragChanged = true;
        CodeBlock *owner = catchedBlock->inSlot ? catchedBlock->ownerBlock : nullptr;
        if (owner && owner->type == FunctionHeaderBlock) {
            // A parameter stays in its header; the user drags a copy of it
            // into the function body.
            auto *copy = new CodeBlock(*catchedBlock);
            copy->position = catchedBlock->position;
            catchedBlock = copy;
            catchedEnd = copy;
            addNewCodeBlock(copy);
            // The copy is loose and lies exactly over the parameter; the next move carries it to
            // the pointer.
            return;
        }
        catchedBlock->position = wanted;
        removeObjectConnection(catchedBlock);
    } else {
        // A loose block moves with the pointer, or snaps.
        beginDragStep();
        // On a snap the block stays where it was attracted instead of following the pointer, and
        // must be pulled away again to come loose.
        if (doAttraction(catchedBlock)) {
            isAttached = true;
            dragChanged = true;
            return;
        }
        if (catchedBlock->position != wanted)
            dragChanged = true;
        catchedBlock->position = wanted;
        // Selected blocks travel without the unselected ones behind them, which are split off
        // here.
        if (catchedBlock->selected)
            cutAfterSelectedRun(catchedBlock);
    }
    moveOtherSelectedBlocks(c - lastMousePos, catchedBlock);
}

// Splits the chain behind the selected run that begins at block: with A and B selected in A B C, C
// becomes the head of a new chain. A bar that follows stays, as it cannot head a chain.
void CodeField::cutAfterSelectedRun(CodeBlock *block)
{
    CodeBlock *last = block;
    while (last->next && last->next->selected)
        last = last->next;
    CodeBlock *rest = last->next;
    if (!rest || isBar(rest))
        return;
    last->cutAfter();
    codeBlocks->append(rest);
}

void CodeField::moveOtherSelectedBlocks(QPoint delta, CodeBlock *except)
{
    // Only heads move: the layout puts every other block where its chain has it.
    for (CodeBlock *block : qAsConst(*selectedBlocks)) {
        // The dragged block is excluded because it has already been placed from the pointer, and
        // adding delta would move it twice.
        if (block != except && !block->prev && !block->inSlot)
            block->position += delta;
    }
}

void CodeField::updateRubberBandSelection()
{
    // Minimum and maximum are taken so that the band works in whichever direction it is dragged.
    const int minX = qMin(mouseDownPos.x(), currentMousePos.x());
    const int maxX = qMax(mouseDownPos.x(), currentMousePos.x());
    const int minY = qMin(mouseDownPos.y(), currentMousePos.y());
    const int maxY = qMax(mouseDownPos.y(), currentMousePos.y());
    // The block must lie strictly inside: with a band from (100, 100) to (300, 200), one at (120,
    // 110) sized 80 by 30 is in, but one at x 260 of the same width reaches 340 and is out.
    auto inside = [=](const CodeBlock *block) {
        return block->position.x() > minX && block->position.y() > minY &&
               block->position.x() + block->size.width() < maxX &&
               block->position.y() + block->size.height() < maxY;
    };

    // Collected first and removed from the list in one pass, instead of searching the list for
    // each block.
    QSet<CodeBlock *> deselected;
    for (CodeBlock *head : qAsConst(*codeBlocks)) {
        QVector<bool> openCompounds; // selection of each open compound block
        for (CodeBlock *block = head; block; block = block->next) {
            const bool parentSelected = !openCompounds.isEmpty() && openCompounds.last();
            // Blocks within a selected compound are selected wherever they lie, and bars only
            // through their compound, so a compound is never selected without its bars.
            const bool select = parentSelected || (!isBar(block) && inside(block));
            if (select && !block->selected) {
                block->selected = true;
                selectedBlocks->append(block);
                selectionEmpty = false;
            } else if (!select && block->selected) {
                block->selected = false;
                deselected.insert(block);
            }
            // The stack changes after the block's own test: an opener does not count as its own
            // parent, while an end bar still sees its compound and shares its state.
            if (isCompoundOpener(block->type))
                openCompounds.append(select);
            else if (block->type == EndBlock && !openCompounds.isEmpty())
                openCompounds.removeLast();
        }
    }
    if (!deselected.isEmpty()) {
        selectedBlocks->erase(std::remove_if(selectedBlocks->begin(),
                                             selectedBlocks->end(),
                                             [&](CodeBlock *b) { return deselected.contains(b); }),
                              selectedBlocks->end());
    }
}

// Flags only the blocks on the chains; those in slots follow their holder, as pressOnCanvas looks
// at the outermost owner.
void CodeField::selectAllChains()
{
    resetBlocksSelection();
    for (CodeBlock *head : qAsConst(*codeBlocks)) {
        for (CodeBlock *block = head; block; block = block->next) {
            block->selected = true;
            selectedBlocks->append(block);
            selectionEmpty = false;
        }
    }
}

void CodeField::panCanvas(QPoint delta)
{
    panTotal += delta;
    for (CodeBlock *head : qAsConst(*codeBlocks))
        head->position += delta;
}

void CodeField::mouseUp(QPoint p)
{
    mouseButton = 0;
    mousePressed = false;
    // Button state is cleared before this test, so even an ignored release leaves no button held.
    if (releaseIgnored) {
        releaseIgnored = false;
        return;
    }
    // The palette sees the release first, but the entry it reports is removed only at the end,
    // once the held block has been dealt with.
    const int crossedEntry = library->mouseUp(p);
    if (catchedBlock) {
        // A move tests snapping where the block was painted before the move, so
        // a quick drag ending exactly in place is tested here, at the place the
        // last move put it (painted since).
        if (!isAttached && catchedBlock->position.x() > 0 && codeBlocks->contains(catchedBlock) &&
            doAttraction(catchedBlock)) {
            beginDragStep(); // right at the snap: nothing records in between
            dragChanged = true;
        }
        // A click that moved nothing (a palette entry clicked and dropped back,
        // a block clicked in place) is no change to the program.
        if (dragChanged)
            codeModified = true;
        else
            clickedBlock = pressedBlock;
        // Only a whole chain is dropped: a block still hanging in a chain or a
        // slot stays with the program even when that chain lies over the palette.
        if (catchedBlock->position.x() <= 0 && codeBlocks->contains(catchedBlock)) {
            beginDragStep();
            deleteBlocks(catchedBlock);
        }
        // deleteBlocks changes codeBlocks, so the loop runs over a copy. Each deletion takes one
        // chain only, so the heads still to come stay valid.
        const QList<CodeBlock *> heads = *codeBlocks;
        for (CodeBlock *head : heads) {
            if (head->selected && head->position.x() <= 0) {
                beginDragStep();
                deleteBlocks(head);
            }
        }
    }
    catchedBlock = nullptr;
    catchedEnd = nullptr;
    isAttached = false;
    selecting = false;
    if (crossedEntry >= 0)
        removePaletteEntry(crossedEntry);
    // Ended last, so that a snap, a drop and the removal of a palette entry fall within a step the
    // drag has opened.
    dragStep.end();
}

// Abandons the press in progress and returns whether a button was held.
bool CodeField::cancelHeldPointer()
{
    if (mouseButton == 0)
        return false;
    // Undoing the step puts back what the drag changed, whatever it held.
    dragStep.cancel();
    catchedBlock = nullptr;
    catchedEnd = nullptr;
    isAttached = false;
    mousePressed = false;
    selecting = false;
    clickedSlot = nullptr;
    pressedBlock = nullptr;
    dragChanged = false;
    // The button is still down physically; its release must not be taken for a click or a drop.
    // mouseButton stays set until that release arrives.
    releaseIgnored = true;
    return true;
}
