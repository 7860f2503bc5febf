#include "editor/codelinemap.h"

#include "blocks/codeblock.h"
#include "editor/codefield.h"

namespace {

const CodeBlock *chainHead(const CodeBlock *block)
{
    while (block->prev)
        block = block->prev;
    return block;
}

} // namespace

CodeLineMap::CodeLineMap(CodeField *field) : field(field) {}

const CodeBlock *CodeLineMap::closingEnd(const CodeBlock *opener)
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

QList<CodeBlock *> CodeLineMap::generatedHeads() const
{
    QList<CodeBlock *> heads = field->getFunctionHeaders();
    if (CodeBlock *start = field->getStartBlock())
        heads.prepend(start);
    return heads;
}

CodeLineMap::LineRange CodeLineMap::codeLinesOf(CodeBlock *block) const
{
    if (!block)
        return {};
    // A value in a slot is written on the line of the statement holding it.
    for (int depth = 0; block->inSlot && block->ownerBlock && depth < CodeField::maxSlotDepth;
         ++depth)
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

CodeBlock *CodeLineMap::blockAtCodeLine(int line) const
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

void CodeLineMap::markErrors(QList<SourceCodeError> &errors)
{
    errorsMarked = true;
    // Only the chains the sketch is generated from carry current line numbers;
    // a chain lying loose on the canvas may still hold the line it had before
    // it was taken out of the program.
    for (CodeBlock *head : generatedHeads()) {
        for (CodeBlock *block = head; block; block = block->next) {
            const int line = block->getSourceCodeLine();
            if (line <= 0)
                continue;
            for (const SourceCodeError &error : qAsConst(errors)) {
                if (error.line == line) {
                    block->setCodeError(error);
                    break;
                }
            }
        }
    }
    errors.clear();
    ++field->marksRevision;
}

void CodeLineMap::unmarkErrors()
{
    if (!errorsMarked)
        return;
    ++field->marksRevision;
    for (CodeBlock *head : qAsConst(*field->codeBlocks)) {
        for (CodeBlock *block = head; block; block = block->next)
            block->eraseCodeError();
    }
    errorsMarked = false;
}
