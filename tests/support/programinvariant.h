#pragma once

// What the canvas, the painter and the sketch generator rely on in a program,
// whatever file it was read from. Shared by the fuzz target, which aborts on a
// broken rule, and the regression test that replays what the fuzzer found.

#include "blocks/codeblock.h"
#include "storage/blockjson.h"

#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QVector>

namespace ProgramInvariant {

inline bool isOpener(const CodeBlock *block)
{
    return block->type == WhileBlock || block->type == IfBlock || block->type == IfElseBlock ||
           block->type == FunctionHeaderBlock;
}

// The first broken rule, or an empty text.
inline QString brokenRule(const QList<CodeBlock *> &heads)
{
    QVector<QPair<const CodeBlock *, int>> pending; // block, slot depth
    QSet<const CodeBlock *> seen;
    for (const CodeBlock *head : heads) {
        if (!head)
            return QStringLiteral("null head");
        if (head->prev)
            return QStringLiteral("head with a previous block");
        if (head->type == ElseBlock || head->type == EndBlock)
            return QStringLiteral("chain starts with a bar");
        QSet<const CodeBlock *> chain;
        for (const CodeBlock *block = head; block; block = block->next) {
            if (chain.contains(block))
                return QStringLiteral("chain loops");
            if (seen.contains(block))
                return QStringLiteral("block in two chains");
            if (block->next && block->next->prev != block)
                return QStringLiteral("broken back link");
            if (block->type < WhileBlock || block->type > ReturnBlock)
                return QStringLiteral("block type %1").arg(block->type);
            if (block->condParent &&
                (!chain.contains(block->condParent) || !isOpener(block->condParent)))
                return QStringLiteral("bar closes a block outside its chain");
            chain.insert(block);
            seen.insert(block);
            pending.append({block, 0});
        }
    }
    while (!pending.isEmpty()) {
        const auto [block, depth] = pending.takeLast();
        if (depth > BlockJson::maxArgsNesting + 1)
            return QStringLiteral("slots nested too deep");
        if (block->getArgsCount() != (block->defaultArgs ? block->defaultArgs->size() : 0))
            return QStringLiteral("more slot entries than slots");
        for (int i = 0; i < block->getArgsCount(); ++i) {
            const CodeBlock *slotBlock = block->args->at(i);
            if (!slotBlock || slotBlock->ownerBlock != block || slotBlock->slotIndex != i ||
                !slotBlock->inSlot)
                return QStringLiteral("slot entry not owned by its block");
            pending.append({slotBlock, depth + 1});
        }
    }
    return QString();
}

} // namespace ProgramInvariant
