// Removing a variable or an own function from the palette. Blocks of the
// program that use it would make a sketch that cannot compile, so the user is
// asked first and they go together with the entry.
#include "editor/codefield.h"

#include "app/usermessages.h"
#include "blocks/codeblock.h"
#include "history/edithistory.h"
#include "library/blockslibrary.h"

#include <QCoreApplication>
#include <QSet>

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

// Every use in block and its slots, a block before what stands in its slots.
void collectUses(CodeBlock *block, const CodeBlock *entry, int depth, QList<CodeBlock *> &uses)
{
    if (isUseOf(block, entry))
        uses.append(block);
    if (!block->args || depth >= CodeField::maxSlotDepth)
        return;
    for (CodeBlock *slotBlock : qAsConst(*block->args)) {
        if (slotBlock)
            collectUses(slotBlock, entry, depth + 1, uses);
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
            collectUses(block, entry, 0, uses);
    }
    return uses;
}

void CodeField::removePaletteEntry(int index)
{
    const CodeBlock *entry = library->tabBlocks[library->selectedTab].value(index);
    if (!entry)
        return;
    const EditStep step(history);
    const QList<CodeBlock *> uses = blocksUsing(entry);
    if (!uses.isEmpty()) {
        UserMessages::Question question;
        question.title = QCoreApplication::translate("CodeField", "Удаление");
        question.text = QCoreApplication::translate("CodeField",
                                                    "«%1» используется в блоках программы: %2.\n"
                                                    "Удалить «%1» вместе с этими блоками?")
                            .arg(entryName(entry))
                            .arg(uses.size());
        question.defaultAnswer = UserMessages::Answer::No;
        question.escapeAnswer = UserMessages::Answer::No;
        if (UserMessages::ask(question) != UserMessages::Answer::Yes)
            return;
        // A use inside another one (a call in the body of its own definition,
        // a variable in a removed call's slot) goes with it.
        QSet<CodeBlock *> gone;
        for (CodeBlock *use : uses) {
            if (!gone.contains(use))
                gone.unite(removeUse(use));
        }
    }
    // Variables and functions are kept in the project file: removing one is a change.
    codeModified = true;
    library->removeEntry(index);
}

QSet<CodeBlock *> CodeField::removeUse(CodeBlock *use)
{
    if (use->type == FunctionHeaderBlock && codeBlocks->contains(use)) {
        // The definition goes with its body.
        const QSet<CodeBlock *> released = collectChainBlocks(use);
        deleteBlocks(use);
        return released;
    }
    if (use->inSlot) {
        // As dragging it out would: the slots of an assignment or comparison
        // are retyped, so that the program reads back as it is.
        takeOutOfSlot(use);
    } else if (use->prev) {
        use->unlink();
    } else {
        const int headIndex = codeBlocks->indexOf(use);
        if (CodeBlock *rest = use->cutAfter())
            codeBlocks->replace(headIndex, rest);
        else
            codeBlocks->removeAt(headIndex);
    }
    const QSet<CodeBlock *> released = collectChainBlocks(use);
    forgetBlocks(released);
    CodeBlock::deleteTree(use);
    return released;
}

void CodeField::deleteSelection()
{
    if (selectionEmpty || editedSlot)
        return;
    const EditStep step(history);
    // Each selected run goes as a drag onto the palette would take it: a run
    // inside a chain closes the gap it leaves, a run at the head of a chain
    // leaves the rest of the chain where it lies.
    const QList<CodeBlock *> heads = *codeBlocks;
    QList<CodeBlock *> runs;
    for (CodeBlock *head : heads) {
        CodeBlock *block = head;
        while (block) {
            if (!block->selected) {
                block = block->next;
                continue;
            }
            CodeBlock *last = block;
            while (last->next && last->next->selected)
                last = last->next;
            CodeBlock *after = last->next;
            if (block->prev) {
                block->unlink(last);
                codeBlocks->append(block);
            } else if (after) {
                last->cutAfter();
                codeBlocks->append(after);
            }
            runs.append(block);
            block = after;
        }
    }
    for (CodeBlock *run : qAsConst(runs))
        deleteBlocks(run);
    selectedBlocks->clear();
    selectionEmpty = true;
    codeModified = true;
}
