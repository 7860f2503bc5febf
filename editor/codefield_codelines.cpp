// The canvas's side of the sketch lines: selecting a block with its body; the
// mapping itself is CodeLineMap's.
#include "editor/codefield.h"

#include "blocks/codeblock.h"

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
