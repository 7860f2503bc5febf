#pragma once

// What the canvas, the painter and the sketch generator rely on in a program,
// whatever file it was read from. Shared by the fuzz target, which aborts on a
// broken rule, and the regression test that replays what the fuzzer found.

#include "blocks/codeblock.h"
#include "blocks/objecttype.h"
#include "blocks/variable.h"
#include "library/blockslibrary.h"
#include "storage/blockjson.h"

#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QVector>

namespace ProgramInvariant {

inline bool isOpener(const CodeBlock *block)
{
    return isCompoundOpener(block->type);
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
            if (block->type < firstObjectType || block->type > lastObjectType)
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

// Every block of the program: the chains from the heads and what stands in
// their slots, at any depth.
inline QList<const CodeBlock *> allBlocks(const QList<CodeBlock *> &heads)
{
    QList<const CodeBlock *> blocks;
    QVector<const CodeBlock *> pending;
    for (const CodeBlock *head : heads) {
        for (const CodeBlock *block = head; block; block = block->next)
            pending.append(block);
    }
    while (!pending.isEmpty()) {
        const CodeBlock *block = pending.takeLast();
        blocks.append(block);
        for (int i = 0; i < block->getArgsCount(); ++i) {
            if (block->args->at(i))
                pending.append(block->args->at(i));
        }
    }
    return blocks;
}

// The else and end bars of one chain close its openers in order: an else
// only in an if-else without one yet, every end after its opener's body.
inline QString brokenBars(const CodeBlock *head)
{
    struct Open
    {
        const CodeBlock *opener;
        bool hadElse;
    };
    QVector<Open> open;
    for (const CodeBlock *block = head; block; block = block->next) {
        if (isCompoundOpener(block->type)) {
            open.append({block, false});
        } else if (block->type == ElseBlock) {
            if (open.isEmpty() || block->condParent != open.last().opener ||
                open.last().opener->type != IfElseBlock || open.last().hadElse)
                return QStringLiteral("else bar without its if-else");
            open.last().hadElse = true;
        } else if (block->type == EndBlock) {
            if (open.isEmpty() || block->condParent != open.last().opener)
                return QStringLiteral("end bar without its opener");
            if (open.last().opener->type == IfElseBlock && !open.last().hadElse)
                return QStringLiteral("end bar of an if-else before its else bar");
            open.removeLast();
        }
    }
    if (!open.isEmpty())
        return QStringLiteral("opener without its end bar");
    return QString();
}

// What the editor keeps on top of brokenRule: every block reachable once,
// heads only where a chain can start, bars matched to their openers, value
// blocks never linked into a chain, slot contents never linked either.
inline QString brokenEditorRule(const QList<CodeBlock *> &heads)
{
    const QString basic = brokenRule(heads);
    if (!basic.isEmpty())
        return basic;
    QSet<const CodeBlock *> seen;
    for (const CodeBlock *block : allBlocks(heads)) {
        if (seen.contains(block))
            return QStringLiteral("block reachable twice");
        seen.insert(block);
    }
    for (const CodeBlock *head : heads) {
        if (head->inSlot || head->ownerBlock)
            return QStringLiteral("head standing in a slot");
        if (isValueBlockType(head->type) && head->next)
            return QStringLiteral("value block heading a chain");
        for (const CodeBlock *block = head->next; block; block = block->next) {
            if (block->type == StartBlock || block->type == FunctionHeaderBlock)
                return QStringLiteral("head block inside a chain");
            if (isValueBlockType(block->type))
                return QStringLiteral("value block inside a chain");
            if (block->inSlot || block->ownerBlock)
                return QStringLiteral("chain block marked as in a slot");
        }
        const QString bars = brokenBars(head);
        if (!bars.isEmpty())
            return bars;
    }
    for (const CodeBlock *block : seen) {
        if (block->inSlot && (block->next || block->prev))
            return QStringLiteral("slot content linked into a chain");
    }
    return QString();
}

// The palette's lists: tabs 0 to 4 hold their catalogue entries in order plus
// one entry per variable of the tab, where the variable record points; the
// My blocks tab holds function calls with distinct names and parameters.
// catalogue[t] lists the signatures of tab t as the palette was first built.
inline QString brokenPaletteRule(const BlocksLibrary &library,
                                 const QVector<QStringList> &catalogue)
{
    QSet<QString> names;
    for (const Variable *variable : library.variables) {
        if (!variable)
            return QStringLiteral("null variable record");
        if (names.contains(variable->name))
            return QStringLiteral("two variables named %1").arg(variable->name);
        names.insert(variable->name);
    }
    for (int tab = 0; tab < BlocksLibrary::userBlocksTabIndex; ++tab) {
        const QList<CodeBlock *> &entries = library.tabBlocks[tab];
        QSet<int> variableEntries;
        for (const Variable *variable : library.variables) {
            if (variable->tab != tab)
                continue;
            if (variable->blockIndex < 0 || variable->blockIndex >= entries.size())
                return QStringLiteral("variable %1 points past its tab").arg(variable->name);
            if (variableEntries.contains(variable->blockIndex))
                return QStringLiteral("two variables on one palette entry");
            variableEntries.insert(variable->blockIndex);
            const CodeBlock *entry = entries.at(variable->blockIndex);
            if (!entry || !entry->signature.endsWith(QLatin1Char(':') + variable->name))
                return QStringLiteral("variable %1 points at another entry").arg(variable->name);
        }
        QStringList rest;
        for (int i = 0; i < entries.size(); ++i) {
            if (!entries.at(i))
                return QStringLiteral("null palette entry");
            if (!variableEntries.contains(i))
                rest << entries.at(i)->signature;
        }
        if (tab < catalogue.size() && rest != catalogue.at(tab))
            return QStringLiteral("catalogue entries of tab %1 changed").arg(tab);
    }
    QSet<QString> functions;
    for (const CodeBlock *entry : library.tabBlocks[BlocksLibrary::userBlocksTabIndex]) {
        if (!entry || entry->type != CallBlock || entry->codeCall.isEmpty())
            return QStringLiteral("My blocks entry that is no function call");
        const QString header = entry->signature.section(QLatin1Char(':'), 1, 1);
        if (functions.contains(header))
            return QStringLiteral("two functions %1").arg(header);
        functions.insert(header);
    }
    for (int tab = 0; tab < BlocksLibrary::tabCount; ++tab) {
        for (const CodeBlock *entry : library.tabBlocks[tab]) {
            if (entry->prev || entry->ownerBlock || entry->inSlot)
                return QStringLiteral("palette entry linked into a chain or slot");
        }
    }
    return QString();
}

} // namespace ProgramInvariant
