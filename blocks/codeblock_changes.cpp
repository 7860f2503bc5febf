#include "blocks/codeblock.h"
#include "blocks/statementchanges.h"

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

// The statements changed since the list was started, and the count of
// content changes then: a statement marked later than that is listed.
QSet<CodeBlock *> &listedStatements()
{
    static QSet<CodeBlock *> statements;
    return statements;
}
quint64 listedSince = 0;
bool listOverflowed = false;

void listStatement(CodeBlock *statement)
{
    if (statement->lastContentChange > listedSince || listOverflowed)
        return;
    QSet<CodeBlock *> &statements = listedStatements();
    if (statements.size() >= StatementChanges::maxListed) {
        statements.clear();
        listOverflowed = true;
        return;
    }
    statements.insert(statement);
}

} // namespace

void CodeBlock::forgetChanges(CodeBlock *block)
{
    ++changes;
    ++contentChanges;
    if (!changedBlocks().isEmpty())
        changedBlocks().remove(block);
    if (!listedStatements().isEmpty())
        listedStatements().remove(block);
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
    if (!changed)
        changed = block;
    listStatement(changed);
    changed->lastContentChange = contentChanges;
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

void StatementChanges::restart()
{
    listedStatements().clear();
    listedSince = contentChanges;
    listOverflowed = false;
}

bool StatementChanges::listed(QVector<CodeBlock *> *statements)
{
    if (listOverflowed)
        return false;
    const QSet<CodeBlock *> &listed = listedStatements();
    statements->reserve(listed.size());
    for (CodeBlock *statement : listed)
        statements->append(statement);
    return true;
}
