// Snapping a dragged block under, above or into another block, and taking it
// out of its place again.
#include "editor/codefield.h"

#include "blocks/codeblock.h"
#include "editor/codeblocksdrawtheme.h"

#include <QDebug>

#include <cmath>

namespace {

bool retypesBothSlots(const CodeBlock *block)
{
    return block->type == AssignBlock || block->type == CompareBlock;
}

// int and float do not fit each other; "n" takes either, "a" takes anything.
bool typesFit(int dragged, int slot)
{
    if (dragged == slot || dragged == SlotType::A || slot == SlotType::A)
        return true;
    const bool draggedIsNumber = dragged == SlotType::Int || dragged == SlotType::Float;
    const bool slotIsNumber = slot == SlotType::Int || slot == SlotType::Float;
    return (draggedIsNumber && slot == SlotType::N) || (dragged == SlotType::N && slotIsNumber);
}

} // namespace

CodeBlock *CodeField::checkTopBottomAttraction(CodeBlock *target, CodeBlock *dragged, int &mode)
{
    mode = NoAttraction;
    if (!target->theme || !dragged->theme)
        return nullptr;
    if (dragged->topSlotVisible && target->bottomSlotVisible &&
        lengthSqr(dragged->theme->topConnectionPoint, target->theme->bottomConnectionPoint) <=
            onScreen(snapDistanceSqr)) {
        mode = AttachBelow;
        return target;
    }
    if (!isHead(target))
        return nullptr;
    CodeBlock *last = dragged->getLast();
    if (last->theme && last->bottomSlotVisible && target->topSlotVisible &&
        lengthSqr(last->theme->bottomConnectionPoint, target->theme->topConnectionPoint) <=
            onScreen(snapDistanceSqr)) {
        mode = AttachAbove;
        return target;
    }
    return nullptr;
}

CodeBlock *CodeField::checkArgumentsAttraction(CodeBlock *target, CodeBlock *dragged, int &mode)
{
    return checkArgumentsAttractionAt(target, dragged, mode, 0);
}

CodeBlock *CodeField::checkBlockAttraction(CodeBlock *target, CodeBlock *dragged, int &mode)
{
    return checkBlockAttractionAt(target, dragged, mode, 0);
}

CodeBlock *
CodeField::checkBlockAttractionAt(CodeBlock *target, CodeBlock *dragged, int &mode, int depth)
{
    if (CodeBlock *found = checkArgumentsAttractionAt(target, dragged, mode, depth))
        return found;
    mode = NoAttraction;
    // Blocks in slots and value blocks never chain; a call that yields a value
    // still chains like a statement.
    if (target->inSlot || isValueBlockType(target->type) || isValueBlockType(dragged->type))
        return nullptr;
    return checkTopBottomAttraction(target, dragged, mode);
}

CodeBlock *
CodeField::checkArgumentsAttractionAt(CodeBlock *target, CodeBlock *dragged, int &mode, int depth)
{
    mode = NoAttraction;
    // A chain of two or more blocks, or a statement, never goes into a slot.
    if (!target->args || dragged->next || depth >= maxSlotDepth || !dragged->theme ||
        isStatementType(dragged->type))
        return nullptr;
    for (int i = 0; i < target->args->size(); ++i) {
        CodeBlock *slot = target->args->at(i);
        if (!slot || slot == dragged || slot == target)
            continue;
        int innerMode = NoAttraction;
        if (CodeBlock *found = checkBlockAttractionAt(slot, dragged, innerMode, depth + 1)) {
            mode = innerMode;
            return found;
        }
        if (!typesFit(dragged->resultType, slot->resultType) || slot->type != ArgSlotBlock)
            continue;
        if (target->type == AssignBlock && i == 0 && dragged->type != VariableBlock &&
            dragged->type != HardwareBlock)
            continue;
        if (slot->theme &&
            lengthSqr(dragged->theme->topConnectionPoint, slot->theme->topConnectionPoint) <=
                onScreen(snapDistanceSqr)) {
            mode = FirstSlotMode + i;
            return target;
        }
    }
    mode = NoAttraction;
    return nullptr;
}

CodeBlock *CodeField::doAttraction(CodeBlock *dragged)
{
    // Only blocks near one of the dragged chain's two ends can take it: every
    // connection point of a block, its slots' included, lies within its
    // rectangle give or take the connection offsets, so the far ones are
    // passed over without looking into their slots.
    const QPoint top = dragged->theme ? dragged->theme->topConnectionPoint : dragged->position;
    const CodeBlock *last = dragged->getLast();
    const QPoint bottom = last->theme ? last->theme->bottomConnectionPoint : last->position;
    const int reach =
        int(std::ceil(std::sqrt(double(onScreen(snapDistanceSqr))))) + attractionRectMargin;
    auto isNear = [&](const QRect &rect) {
        const QRect area = rect.adjusted(-reach, -reach, reach, reach);
        return area.contains(top) || area.contains(bottom);
    };
    // The first block in chain order that takes the dragged chain wins.
    CodeBlock *found = nullptr;
    int mode = NoAttraction;
    auto takes = [&](CodeBlock *target) {
        found = checkBlockAttraction(target, dragged, mode);
        return found != nullptr;
    };
    CodeBlock::settleChanges();
    for (CodeBlock *head : qAsConst(*codeBlocks)) {
        if (head == dragged)
            continue;
        if (const BlocksDrawer::ChainLayout *layout = laidOutChain ? laidOutChain(head) : nullptr) {
            // Unchanged since it was laid out: its rectangles are read in one array.
            const int count = layout->rects.size();
            for (int i = 0; i < count && !found; ++i) {
                if (isNear(layout->rects.at(i)))
                    takes(layout->blocks.at(i));
            }
        } else {
            for (CodeBlock *target = head; target && !found; target = target->next) {
                if (isNear(QRect(target->position, target->size)))
                    takes(target);
            }
        }
        if (found)
            break;
    }
    if (!found)
        return nullptr;
    if (mode >= FirstSlotMode &&
        (dragged->resultType == SlotType::Void || dragged->type == FunctionHeaderBlock))
        return nullptr;
    applyAttraction(found, dragged, mode);
    return found;
}

void CodeField::applyAttraction(CodeBlock *target, CodeBlock *dragged, int mode)
{
    CodeBlock *last = dragged->getLast();
    if (mode == AttachBelow) {
        dragged->linkAfter(target, last);
        catchedEnd = last;
        codeBlocks->removeAll(dragged);
        return;
    }
    if (mode == AttachAbove) {
        // Move the dragged chain so that the target keeps its place under it.
        const QPoint diff = target->theme->topConnectionPoint - last->theme->bottomConnectionPoint;
        dragged->position +=
            QPoint(diff.x(), diff.y() - CodeBlocksDrawTheme::verticalSpaceBetweenBlocks);
        target->linkAfter(last, target->getLast());
        catchedEnd = last;
        codeBlocks->removeAll(target);
        return;
    }
    const int index = mode - FirstSlotMode;
    dragged->placeInSlot(target, index);
    codeBlocks->removeAll(dragged);
    if (retypesBothSlots(target) && target->defaultArgs) {
        // The other operand must now match. Only the empty slots are retyped:
        // a block already standing in the other slot keeps its own type.
        for (CodeBlock *slot : qAsConst(*target->defaultArgs))
            slot->resultType = dragged->resultType;
    }
}

void CodeField::takeOutOfSlot(CodeBlock *block)
{
    CodeBlock *owner = block->ownerBlock;
    const int index = block->slotIndex;
    if (!block->takeOutOfSlot() || !retypesBothSlots(owner))
        return;
    // With both operands empty again either takes any type; otherwise the
    // emptied slot keeps the type of the block that stood in it.
    bool bothEmpty = true;
    for (CodeBlock *entry : qAsConst(*owner->args))
        bothEmpty = bothEmpty && entry->type == ArgSlotBlock;
    if (bothEmpty) {
        for (CodeBlock *entry : qAsConst(*owner->defaultArgs))
            entry->resultType = SlotType::A;
    } else {
        owner->defaultArgs->at(index)->resultType = block->resultType;
    }
}

void CodeField::removeObjectConnection(CodeBlock *block)
{
    if (!block || block->type == ArgSlotBlock)
        return;
    CodeBlock *end = catchedEnd ? catchedEnd : block;
    if (block->inSlot) {
        takeOutOfSlot(block);
        codeBlocks->append(block);
        return;
    }
    if (block->prev) {
        block->unlink(end);
        codeBlocks->append(block);
        return;
    }
    // A head whose chain was joined above another chain: give that chain back.
    if (CodeBlock *after = end->cutAfter())
        codeBlocks->append(after);
}
