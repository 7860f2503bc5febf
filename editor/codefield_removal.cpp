// Removing a variable or an own function from the palette. Blocks of the
// program that use it would make a sketch that cannot compile, so the user is
// asked first and they go together with the entry.
#include "editor/codefield.h"

#include "app/usermessages.h"
#include "blocks/codeblock.h"
#include "library/blockslibrary.h"

#include <QCoreApplication>

namespace {

// A function is used by its calls and its definition; a variable by its blocks.
bool isUseOf(const CodeBlock *block, const CodeBlock *entry)
{
    if (block->signature != entry->signature)
        return false;
    // A parameter of a function header is not the variable of the same name.
    if (block->inSlot && block->ownerBlock && block->ownerBlock->type == FunctionHeaderBlock)
        return false;
    if (entry->type == CallBlock)
        return block->type == CallBlock || block->type == FunctionHeaderBlock;
    return block->type == VariableBlock || block->type == HardwareBlock;
}

// The block itself when it uses the entry, else the first use in its slots.
CodeBlock *useIn(CodeBlock *block, const CodeBlock *entry, int depth)
{
    if (isUseOf(block, entry))
        return block;
    if (!block->args || depth >= CodeField::maxSlotDepth)
        return nullptr;
    for (CodeBlock *slotBlock : qAsConst(*block->args)) {
        if (CodeBlock *use = slotBlock ? useIn(slotBlock, entry, depth + 1) : nullptr)
            return use;
    }
    return nullptr;
}

void countUses(CodeBlock *block, const CodeBlock *entry, int depth, QList<CodeBlock *> &uses)
{
    if (isUseOf(block, entry))
        uses.append(block);
    if (!block->args || depth >= CodeField::maxSlotDepth)
        return;
    for (CodeBlock *slotBlock : qAsConst(*block->args)) {
        if (slotBlock)
            countUses(slotBlock, entry, depth + 1, uses);
    }
}

// The name shown to the user: the entry's first label, as on the palette.
QString entryName(const CodeBlock *entry)
{
    const QString label = entry->labels.isEmpty() ? QString() : entry->labels.constFirst();
    return label.trimmed().isEmpty() ? entry->signature.section(QLatin1Char(':'), 1).trimmed()
                                     : label.trimmed();
}

} // namespace

QList<CodeBlock *> CodeField::blocksUsing(const CodeBlock *entry) const
{
    QList<CodeBlock *> uses;
    for (CodeBlock *head : qAsConst(*codeBlocks)) {
        for (CodeBlock *block = head; block; block = block->next)
            countUses(block, entry, 0, uses);
    }
    return uses;
}

void CodeField::removePaletteEntry(int index)
{
    const CodeBlock *entry = library->tabBlocks[library->selectedTab].value(index);
    if (!entry)
        return;
    const int uses = blocksUsing(entry).size();
    if (uses > 0) {
        UserMessages::Question question;
        question.title = QCoreApplication::translate("CodeField", "Удаление");
        question.text = QCoreApplication::translate("CodeField",
                                                    "«%1» используется в блоках программы: %2.\n"
                                                    "Удалить «%1» вместе с этими блоками?")
                            .arg(entryName(entry))
                            .arg(uses);
        question.defaultAnswer = UserMessages::Answer::No;
        question.escapeAnswer = UserMessages::Answer::No;
        if (UserMessages::ask(question) != UserMessages::Answer::Yes)
            return;
        while (removeFirstUse(entry)) {
        }
    }
    // Variables and functions are kept in the project file: removing one is a change.
    codeModified = true;
    library->removeEntry(index);
}

bool CodeField::removeFirstUse(const CodeBlock *entry)
{
    for (int i = 0; i < codeBlocks->size(); ++i) {
        for (CodeBlock *block = codeBlocks->at(i); block; block = block->next) {
            if (CodeBlock *use = useIn(block, entry, 0)) {
                removeUse(use, i);
                return true;
            }
        }
    }
    return false;
}

void CodeField::removeUse(CodeBlock *use, int headIndex)
{
    if (use->type == FunctionHeaderBlock && codeBlocks->at(headIndex) == use) {
        deleteBlocks(use); // the definition goes with its body
        return;
    }
    if (use->inSlot) {
        use->takeOutOfSlot();
    } else if (use->prev) {
        use->unlink();
    } else if (CodeBlock *rest = use->cutAfter()) {
        codeBlocks->replace(headIndex, rest);
    } else {
        codeBlocks->removeAt(headIndex);
    }
    forgetBlocks(collectChainBlocks(use));
    CodeBlock::deleteTree(use);
}
