#pragma once

#include "blocks/codeblock.h"
#include "library/blockslibrary.h"

#include <QString>

// Small helpers that put blocks together the way the canvas does: copies of
// palette blocks, linked into chains, with blocks dropped into slots and text
// typed into empty slots.
namespace ChainBuilder {

// A canvas copy of the palette entry of the tab with exactly this signature;
// null when the tab has no such entry.
inline CodeBlock *copyOf(BlocksLibrary &library, int tab, const QString &signature)
{
    for (CodeBlock *entry : qAsConst(library.tabBlocks[tab])) {
        if (entry->signature == signature)
            return new CodeBlock(*entry);
    }
    return nullptr;
}

// A copy of the idx-th entry of the tab (bars included).
inline CodeBlock *copyAt(BlocksLibrary &library, int tab, int index)
{
    return new CodeBlock(*library.tabBlocks[tab].at(index));
}

// Links the chain that begins with block (with its bars) right after anchor;
// returns the last block of the inserted chain.
inline CodeBlock *insertAfter(CodeBlock *anchor, CodeBlock *block)
{
    CodeBlock *last = block->getLast();
    CodeBlock *oldNext = anchor->next;
    anchor->next = block;
    block->prev = anchor;
    last->next = oldNext;
    if (oldNext)
        oldNext->prev = last;
    return last;
}

inline void placeInSlot(CodeBlock *holder, int index, CodeBlock *child)
{
    holder->setArgBlock(child, index);
    child->setInSlot(true);
    child->ownerBlock = holder;
    child->slotIndex = index;
}

inline void typeIn(CodeBlock *holder, int index, const QString &text)
{
    holder->getArgBlock(index)->lineEditText = text;
}

} // namespace ChainBuilder
