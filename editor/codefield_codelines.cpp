// Between blocks and the lines of the sketch they make, through the line each
// block of the generated chains was given by the last generation.
#include "editor/codefield.h"

#include "blocks/codeblock.h"

namespace {

// The end bar closing the compound block opened by opener, or the last block
// of the chain when it is not closed.
const CodeBlock *closingEnd(const CodeBlock *opener)
{
    int open = 0;
    const CodeBlock *last = opener;
    for (const CodeBlock *block = opener; block; block = block->next) {
        last = block;
        if (isCompoundOpener(block->type))
            ++open;
        else if (block->type == EndBlock && --open == 0)
            return block;
    }
    return last;
}

const CodeBlock *chainHead(const CodeBlock *block)
{
    while (block->prev)
        block = block->prev;
    return block;
}

} // namespace

QList<CodeBlock *> CodeField::generatedHeads()
{
    QList<CodeBlock *> heads = getFunctionHeaders();
    if (CodeBlock *start = getStartBlock())
        heads.prepend(start);
    return heads;
}

CodeField::LineRange CodeField::codeLinesOf(CodeBlock *block)
{
    if (!block)
        return {};
    // A value in a slot is written on the line of the statement holding it.
    for (int depth = 0; block->inSlot && block->ownerBlock && depth < maxSlotDepth; ++depth)
        block = block->ownerBlock;
    const CodeBlock *head = chainHead(block);
    if (!generatedHeads().contains(const_cast<CodeBlock *>(head)))
        return {};
    const CodeBlock *last = block;
    if (block->type == StartBlock || block->type == FunctionHeaderBlock)
        last = block->getLast();
    else if (isCompoundOpener(block->type))
        last = closingEnd(block);
    // Start writes no line of its own: its lines are those of its script.
    const CodeBlock *first = block->type == StartBlock ? block->next : block;
    if (!first || first->sourceCodeLine <= 0 || last->sourceCodeLine < first->sourceCodeLine)
        return {};
    return {first->sourceCodeLine, last->sourceCodeLine};
}

CodeBlock *CodeField::blockAtCodeLine(int line)
{
    if (line <= 0)
        return nullptr;
    for (CodeBlock *head : generatedHeads()) {
        for (CodeBlock *block = head; block; block = block->next) {
            if (block->sourceCodeLine == line && !isBarType(block->type))
                return block;
        }
    }
    return nullptr;
}

void CodeField::selectCompound(CodeBlock *block)
{
    resetBlocksSelection();
    const CodeBlock *last = isCompoundOpener(block->type) ? closingEnd(block) : block;
    for (CodeBlock *current = block; current; current = current->next) {
        current->selected = true;
        selectedBlocks->append(current);
        selectionEmpty = false;
        if (current == last)
            break;
    }
}
