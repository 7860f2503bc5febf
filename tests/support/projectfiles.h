#pragma once

// For tests that save and open projects on a StudioField (the workspace
// fixture): programs described as text so two programs can be compared, file
// bytes read and written, and what the storage would show the user.

#include "blocks/codeblock.h"
#include "blocks/variable.h"
#include "editor/codeblocksdrawtheme.h"
#include "library/blockslibrary.h"
#include "storage/codesaver.h"
#include "support/programfactory.h"
#include "support/wholefile.h"
#include "support/workspacefixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSet>

using ProgramParts::typeIn;

// Everything a project file keeps of a block, slots included, as one line.
inline QString describeBlock(const CodeBlock *block)
{
    QString text = QStringLiteral("%1|%2|%3|%4|%5|%6")
                       .arg(block->type)
                       .arg(block->signature, block->codeCall)
                       .arg(block->theme ? block->theme->getBodyColor().name() : QString("-"))
                       .arg(block->lineEditText)
                       .arg(block->resultType);
    if (block->args) {
        text += QStringLiteral("[");
        for (const CodeBlock *slotBlock : qAsConst(*block->args))
            text += describeBlock(slotBlock) + QStringLiteral(";");
        text += QStringLiteral("]");
    }
    return text;
}

// The chains of the canvas, heads with positions, bars with the index in their
// chain of the block they belong to.
inline QStringList describeProgram(const QList<CodeBlock *> &heads)
{
    QStringList lines;
    for (const CodeBlock *head : heads) {
        lines << QStringLiteral("chain at %1,%2").arg(head->position.x()).arg(head->position.y());
        QList<const CodeBlock *> chain;
        for (const CodeBlock *block = head; block; block = block->next)
            chain << block;
        for (const CodeBlock *block : qAsConst(chain)) {
            QString line = QStringLiteral("  ") + describeBlock(block);
            if (block->condParent)
                line += QStringLiteral(" closes %1").arg(chain.indexOf(block->condParent));
            lines << line;
        }
    }
    return lines;
}

inline QStringList describeVariables(const BlocksLibrary &library)
{
    QStringList lines;
    for (const Variable *variable : library.variables) {
        lines << QStringLiteral("%1 %2 %3 %4 tab %5")
                     .arg(variable->type)
                     .arg(variable->name, variable->latinName, variable->color.name())
                     .arg(variable->tab);
    }
    return lines;
}

inline QStringList describeUserBlocks(const BlocksLibrary &library)
{
    QStringList lines;
    for (const CodeBlock *block : library.tabBlocks[BlocksLibrary::userBlocksTabIndex]) {
        lines << describeBlock(block) + QStringLiteral(" params ") +
                     (block->paramsNames ? QStringList(*block->paramsNames).join(',') : "-");
    }
    return lines;
}

inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
