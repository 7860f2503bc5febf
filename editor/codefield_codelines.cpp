// The canvas's side of the sketch lines: flight findings and selecting a block
// with its body; the mapping itself is CodeLineMap's.
#include "editor/codefield.h"

#include "blocks/codeblock.h"

void CodeField::markFlightFindings(const QList<int> &lines)
{
    ++marksRevision;
    // Every chain, not only the generated ones: a block taken out of the
    // program keeps no mark from the flight it no longer belongs to.
    for (CodeBlock *head : qAsConst(*codeBlocks)) {
        for (CodeBlock *block = head; block; block = block->next)
            block->flightFinding = false;
    }
    if (lines.isEmpty())
        return;
    for (CodeBlock *head : codeLineMap.generatedHeads()) {
        for (CodeBlock *block = head; block; block = block->next) {
            if (block->sourceCodeLine > 0 && !isBarType(block->type) &&
                lines.contains(block->sourceCodeLine))
                block->flightFinding = true;
        }
    }
}

void CodeField::selectCompound(CodeBlock *block)
{
    resetBlocksSelection();
    const CodeBlock *last = isCompoundOpener(block->type) ? CodeLineMap::closingEnd(block) : block;
    for (CodeBlock *current = block; current; current = current->next) {
        current->selected = true;
        selectedBlocks->append(current);
        selectionEmpty = false;
        if (current == last)
            break;
    }
}
