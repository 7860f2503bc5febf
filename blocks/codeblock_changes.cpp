#include "blocks/codeblock.h"

#include <QSet>

namespace {

// More changed blocks than this between two paints (opening, pasting, an
// undo) and finding each one's head would cost more than laying out anew.
const int maxTrackedChanges = 64;
// A damaged project may link its blocks in a circle; the walk to a head
// gives up after this many steps and every layout is laid out anew.
const int maxHeadSteps = 1 << 22;

quint64 lastRevision = 0;
quint64 changes = 0;
quint64 contentChanges = 0;
quint64 epoch = 0;
bool everythingChanged = false;
QSet<CodeBlock *> &changedBlocks()
{
    static QSet<CodeBlock *> blocks;
    return blocks;
}

} // namespace

void CodeBlock::forgetChanges(CodeBlock *block)
{
    ++changes;
    ++contentChanges;
    if (!changedBlocks().isEmpty())
        changedBlocks().remove(block);
}

quint64 CodeBlock::newRevision()
{
    ++changes;
    return ++lastRevision;
}

void CodeBlock::recordChange(CodeBlock *block)
{
    ++changes;
    ++contentChanges;
    if (!block)
        return;
    CodeBlock *changed = block->statement();
    (changed ? changed : block)->lastContentChange = contentChanges;
    if (everythingChanged)
        return;
    QSet<CodeBlock *> &blocks = changedBlocks();
    if (blocks.size() >= maxTrackedChanges) {
        blocks.clear();
        everythingChanged = true;
        return;
    }
    blocks.insert(block);
}

CodeBlock *CodeBlock::chainHead()
{
    CodeBlock *block = this;
    for (int steps = 0; steps < maxHeadSteps; ++steps) {
        if (block->inSlot && block->ownerBlock)
            block = block->ownerBlock;
        else if (block->prev)
            block = block->prev;
        else
            return block;
    }
    return nullptr;
}

CodeBlock *CodeBlock::statement()
{
    CodeBlock *block = this;
    for (int depth = 0; depth <= maxSlotNesting; ++depth) {
        if (!block->inSlot || !block->ownerBlock)
            return block;
        block = block->ownerBlock;
    }
    return nullptr;
}

void CodeBlock::settleChanges()
{
    QSet<CodeBlock *> &blocks = changedBlocks();
    for (CodeBlock *block : qAsConst(blocks)) {
        if (CodeBlock *changed = block->statement())
            changed->codeLineRun = 0;
        else
            everythingChanged = true;
        CodeBlock *head = block->chainHead();
        if (!head) {
            everythingChanged = true;
            break;
        }
        head->chainRevision = newRevision();
    }
    blocks.clear();
    if (everythingChanged) {
        everythingChanged = false;
        ++epoch;
    }
}

quint64 CodeBlock::changeCount()
{
    return changes;
}

quint64 CodeBlock::contentChangeCount()
{
    return contentChanges;
}

quint64 CodeBlock::layoutEpoch()
{
    return epoch;
}

void CodeBlock::invalidateAllLayouts()
{
    ++changes;
    changedBlocks().clear();
    everythingChanged = false;
    ++epoch;
}
