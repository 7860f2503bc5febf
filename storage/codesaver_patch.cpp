// Undo and redo usually change a few statements of what may be a large
// program. Instead of reading the whole document again, the program, whose
// document is the one it was last written to, keeps every chain and statement
// written alike in both documents and reads only the rest. With an outline of
// where the current document's statements lie, a change inside one chain is
// found from the bytes that differ, without reading either document.
#include "storage/codesaver.h"

#include "blocks/codeblock.h"
#include "storage/documentchange.h"
#include "storage/jsonreader.h"
#include "storage/programpatch.h"

#include <algorithm>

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

// Statements [first, end) of a chain, or elements of a list.
struct Stretch
{
    int first = 0;
    int end = 0;
};

// Plans the statements gone of a chain to give way to the elements read of
// will, read as blocks; newHead is the chain's head afterwards.
bool planRun(const QVector<CodeBlock *> &statements,
             Stretch gone,
             const QVector<JsonView> &will,
             Stretch read,
             QPoint shift,
             BlockJson::ReadBudget &budget,
             ProgramPatch *patch,
             CodeBlock **newHead)
{
    *newHead = statements.value(0);
    // In the patch at once, so that discarding it deletes whatever was read.
    patch->runs.append(ProgramPatch::Run());
    ProgramPatch::Run &run = patch->runs.last();
    run.after = gone.first > 0 ? statements[gone.first - 1] : nullptr;
    run.before = statements.value(gone.end);
    if (gone.first < gone.end) {
        run.firstGone = statements[gone.first];
        run.lastGone = statements[gone.end - 1];
    }
    for (int i = read.first; i < read.end; ++i) {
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

// The statements between two kept ones, as the document has them (with the
// separators around them), made a JSON array of their own.
QByteArray listOf(const QByteArray &between)
{
    const auto isSeparator = [](char c) { return c == ',' || c == ' ' || c == '\n'; };
    int first = 0;
    int end = between.size();
    while (first < end && isSeparator(between[first]))
        ++first;
    while (end > first && isSeparator(between[end - 1]))
        --end;
    QByteArray list;
    list.reserve(end - first + 2);
    list.append('[');
    list.append(between.constData() + first, end - first);
    list.append(']');
    return list;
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
                          ProgramPatch *patch,
                          const DocumentOutline *outline)
{
    if (outline && planPatchInOneChain(heads, from, to, *outline, shift, patch))
        return true;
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
    const Stretch gone = {alignment.same, was.size() - alignment.sameAtEnd};
    const Stretch read = {alignment.same, will.size() - alignment.sameAtEnd};
    return planRun(statements, gone, will, read, shift, budget, patch, newHead);
}

bool CodeSaver::planPatchInOneChain(const QList<CodeBlock *> &heads,
                                    const QByteArray &from,
                                    const QByteArray &to,
                                    const DocumentOutline &outline,
                                    QPoint shift,
                                    ProgramPatch *patch)
{
    if (outline.chains.size() != heads.size() || heads.contains(nullptr))
        return false;
    const int prefix = commonStart(from, to);
    const int suffix = commonEnd(from, to, qMin(from.size(), to.size()) - prefix);
    patch->discard();
    if (prefix == from.size() && from.size() == to.size()) {
        patch->heads = heads.toVector();
        return true;
    }
    // The bytes that differ, [prefix, changeEnd) in from, must lie inside the
    // brackets of one chain.
    const int changeEnd = from.size() - suffix;
    const auto after = std::upper_bound(
        outline.chains.begin(),
        outline.chains.end(),
        prefix,
        [](int offset, const DocumentOutline::Chain &chain) { return offset < chain.open; });
    if (after == outline.chains.begin())
        return false;
    const DocumentOutline::Chain &chain = *(after - 1);
    if (prefix <= chain.open || changeEnd > chain.close)
        return false;

    // Widened to whole statements: from the end of the last one before the
    // change to the end of the last one it reaches. The text on either side
    // is the same in both documents, so the text between in to is the list
    // of statements that stand there instead.
    const int *ends = outline.statementEnds.constData() + chain.firstStatement;
    const int count = chain.statementCount;
    Stretch gone;
    gone.first = int(std::upper_bound(ends, ends + count, prefix) - ends);
    gone.end = int(std::lower_bound(ends + gone.first, ends + count, changeEnd) - ends);
    const int start = gone.first > 0 ? ends[gone.first - 1] : chain.open + 1;
    const int wasEnd = gone.end < count ? ends[gone.end] : chain.close;
    if (gone.end < count)
        ++gone.end;
    const QByteArray statementList =
        listOf(to.mid(start, wasEnd + to.size() - from.size() - start));
    const JsonDocument document(statementList.constData(), statementList.size());
    if (!document.root().isArray())
        return false;
    const QVector<JsonView> will = elementsOf(document.root());

    const int index = int(&chain - outline.chains.constData());
    const QVector<CodeBlock *> statements = statementsOf(heads[index], count);
    if (statements.size() != count)
        return false;
    BlockJson::ReadBudget budget;
    CodeBlock *head = nullptr;
    const bool planned =
        planRun(statements, gone, will, {0, will.size()}, shift, budget, patch, &head);
    patch->heads = heads.toVector();
    patch->heads[index] = head;
    if (!planned || budget.losses.any()) {
        patch->discard();
        return false;
    }
    return true;
}
