// Undo and redo usually change a few statements of what may be a large
// program. Instead of reading the whole document again, the program, whose
// document is the one it was last written to, keeps every chain and statement
// written alike in both documents and reads only the rest.
#include "storage/codesaver.h"

#include "blocks/codeblock.h"
#include "storage/jsonreader.h"
#include "storage/programpatch.h"

namespace {

QVector<JsonView> elementsOf(const JsonView &array)
{
    QVector<JsonView> elements;
    for (JsonView element = array.firstElement(); !element.isUndefined();
         element = element.nextElement()) {
        elements.append(element);
    }
    return elements;
}

// How two lists line up: their first `same` and last `sameAtEnd` elements are
// written alike, and what lies between changed.
struct Alignment
{
    int same = 0;
    int sameAtEnd = 0;
};

Alignment align(const QVector<JsonView> &was, const QVector<JsonView> &will)
{
    Alignment alignment;
    const int shorter = qMin(was.size(), will.size());
    while (alignment.same < shorter &&
           was[alignment.same].rawText() == will[alignment.same].rawText()) {
        ++alignment.same;
    }
    const auto alikeFromEnd = [&](int i) {
        return was[was.size() - 1 - i].rawText() == will[will.size() - 1 - i].rawText();
    };
    while (alignment.sameAtEnd < shorter - alignment.same && alikeFromEnd(alignment.sameAtEnd))
        ++alignment.sameAtEnd;
    return alignment;
}

// The statements of the chain, up to one more than expected: a chain that
// does not match its document is told by its length, never walked further.
QVector<CodeBlock *> statementsOf(CodeBlock *head, int expected)
{
    QVector<CodeBlock *> statements;
    for (CodeBlock *block = head; block && statements.size() <= expected; block = block->next)
        statements.append(block);
    return statements;
}

} // namespace

void ProgramPatch::discard()
{
    for (const Run &run : qAsConst(runs)) {
        for (CodeBlock *block : run.added)
            CodeBlock::deleteTree(block);
    }
    for (CodeBlock *head : qAsConst(addedChains))
        CodeBlock::deleteChain(head);
    runs.clear();
    addedChains.clear();
    goneChains.clear();
    heads.clear();
}

bool CodeSaver::planPatch(const QList<CodeBlock *> &heads,
                          const QByteArray &from,
                          const QByteArray &to,
                          QPoint shift,
                          ProgramPatch *patch)
{
    const JsonDocument was(from.constData(), from.size());
    const JsonDocument will(to.constData(), to.size());
    const ProjectParts wasParts = projectParts(was.root());
    const ProjectParts willParts = projectParts(will.root());
    // Variables and functions change the palette as well: those changes are
    // read whole.
    if (!wasParts.heads.isArray() || !willParts.heads.isArray() ||
        wasParts.variables.rawText() != willParts.variables.rawText() ||
        wasParts.functionHeaders.rawText() != willParts.functionHeaders.rawText() ||
        heads.contains(nullptr)) {
        return false;
    }
    const QVector<JsonView> wasChains = elementsOf(wasParts.heads);
    const QVector<JsonView> willChains = elementsOf(willParts.heads);
    if (wasChains.size() != heads.size())
        return false;

    const Alignment chains = align(wasChains, willChains);
    const int wasChanged = wasChains.size() - chains.same - chains.sameAtEnd;
    const int willChanged = willChains.size() - chains.same - chains.sameAtEnd;
    BlockJson::ReadBudget budget;
    patch->discard();
    for (int i = 0; i < chains.same; ++i)
        patch->heads.append(heads[i]);
    bool planned = true;
    if (wasChanged == willChanged) {
        for (int i = chains.same; i < chains.same + wasChanged && planned; ++i) {
            CodeBlock *head = nullptr;
            planned =
                planChainPatch(heads[i], wasChains[i], willChains[i], shift, budget, patch, &head);
            patch->heads.append(head);
        }
    } else {
        for (int i = chains.same; i < chains.same + wasChanged; ++i)
            patch->goneChains.append(heads[i]);
        for (int i = chains.same; i < chains.same + willChanged && planned; ++i) {
            CodeBlock *head = readChain(willChains[i], budget);
            planned = head != nullptr;
            if (head) {
                head->position += shift;
                patch->addedChains.append(head);
                patch->heads.append(head);
            }
        }
    }
    for (int i = heads.size() - chains.sameAtEnd; i < heads.size(); ++i)
        patch->heads.append(heads[i]);
    if (!planned || budget.losses.any()) {
        patch->discard();
        return false;
    }
    return true;
}

bool CodeSaver::planChainPatch(CodeBlock *head,
                               const JsonView &wasChain,
                               const JsonView &willChain,
                               QPoint shift,
                               BlockJson::ReadBudget &budget,
                               ProgramPatch *patch,
                               CodeBlock **newHead)
{
    const QVector<JsonView> was = elementsOf(wasChain);
    const QVector<JsonView> will = elementsOf(willChain);
    const QVector<CodeBlock *> statements = statementsOf(head, was.size());
    *newHead = head;
    if (was.size() != statements.size() || will.isEmpty())
        return false;
    const Alignment alignment = align(was, will);
    // In the patch at once, so that discarding it deletes whatever was read.
    patch->runs.append(ProgramPatch::Run());
    ProgramPatch::Run &run = patch->runs.last();
    run.after = alignment.same > 0 ? statements[alignment.same - 1] : nullptr;
    const int wasEnd = was.size() - alignment.sameAtEnd;
    run.before = statements.value(wasEnd);
    if (alignment.same < wasEnd) {
        run.firstGone = statements[alignment.same];
        run.lastGone = statements[wasEnd - 1];
    }
    for (int i = alignment.same; i < will.size() - alignment.sameAtEnd; ++i) {
        if (!will[i].isObject())
            return false;
        auto *block = new CodeBlock();
        run.added.append(block);
        BlockJson::readBlock(block, will[i], budget);
    }
    if (!run.after) {
        // The chain starts anew: with a statement read, which holds the
        // chain's position, or, were nothing read, with the first kept one.
        CodeBlock *first = run.added.isEmpty() ? run.before : run.added.first();
        *newHead = first;
        if (!run.added.isEmpty())
            first->position += shift;
    }
    return *newHead && !isBarType((*newHead)->type);
}
