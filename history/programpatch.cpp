// Undo and redo usually change a few statements of what may be a large
// program. Instead of reading the whole document again, the program, whose
// document is the one it was last written to, keeps every chain and statement
// written alike in both documents and reads only the rest. With an outline of
// where the current document's statements lie, a change inside one chain is
// found from the bytes that differ, without reading either document.
#include "history/programpatch.h"

#include "blocks/codeblock.h"
#include "history/documentchange.h"
#include "storage/blockjson.h"
#include "storage/jsonreader.h"
#include "storage/projectkeys.h"

#include <algorithm>
#include <cstring>

namespace {

// The members of a project document a patch compares.
struct ProjectParts
{
    JsonView heads;
    JsonView variables;
    JsonView functionHeaders;
    JsonView userFunctions;
};

ProjectParts projectParts(const JsonView &root)
{
    const QLatin1String names[] = {ProjectKeys::heads,
                                   ProjectKeys::variables,
                                   ProjectKeys::functionHeaders,
                                   ProjectKeys::userFunctions};
    JsonView found[4];
    root.findMembers(names, 4, found);
    return {found[0], found[1], found[2], found[3]};
}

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

Alignment align(const QVector<QByteArray> &was, const QVector<QByteArray> &will)
{
    Alignment alignment;
    const int shorter = qMin(was.size(), will.size());
    while (alignment.same < shorter && was[alignment.same] == will[alignment.same])
        ++alignment.same;
    const auto alikeFromEnd = [&](int i) {
        return was[was.size() - 1 - i] == will[will.size() - 1 - i];
    };
    while (alignment.sameAtEnd < shorter - alignment.same && alikeFromEnd(alignment.sameAtEnd))
        ++alignment.sameAtEnd;
    return alignment;
}

// How statement k of the chain is written in the document of the outline.
QByteArray statementText(const QByteArray &document,
                         const DocumentOutline::Chain &chain,
                         const int *ends,
                         int k)
{
    int start = k > 0 ? ends[k - 1] : chain.open + 1;
    while (start < ends[k] && isJsonSeparator(document[start]))
        ++start;
    return QByteArray::fromRawData(document.constData() + start, ends[k] - start);
}

// Statements [first, end) of a chain, or elements of a list.
struct Stretch
{
    int first = 0;
    int end = 0;
};

// The statements between two kept ones, as the document has them (with the
// separators around them), made a JSON array of their own.
QByteArray listOf(const QByteArray &between)
{
    int first = 0;
    int end = between.size();
    while (first < end && isJsonSeparator(between[first]))
        ++first;
    while (end > first && isJsonSeparator(between[end - 1]))
        --end;
    QByteArray list;
    list.reserve(end - first + 2);
    list.append('[');
    list.append(between.constData() + first, end - first);
    list.append(']');
    return list;
}

// The chains of a project document as text: located by the writer's
// outline when there is one, so that the document need not be read, or read
// from it.
class WrittenChains
{
public:
    WrittenChains(const QByteArray &document, const DocumentOutline &outline)
        : document(&document), outline(&outline)
    {}
    explicit WrittenChains(QVector<JsonView> chains) : parsed(std::move(chains)) {}

    int size() const { return outline ? outline->chains.size() : parsed.size(); }

    QByteArray text(int j) const
    {
        if (!outline)
            return parsed[j].rawText();
        const DocumentOutline::Chain &chain = outline->chains[j];
        return QByteArray::fromRawData(document->constData() + chain.open,
                                       chain.close + 1 - chain.open);
    }

    QVector<QByteArray> statements(int j) const
    {
        QVector<QByteArray> texts;
        if (!outline) {
            for (const JsonView &element : elementsOf(parsed[j]))
                texts.append(element.rawText());
            return texts;
        }
        const DocumentOutline::Chain &chain = outline->chains[j];
        const int *ends = outline->statementEnds.constData() + chain.firstStatement;
        texts.reserve(chain.statementCount);
        for (int k = 0; k < chain.statementCount; ++k)
            texts.append(statementText(*document, chain, ends, k));
        return texts;
    }

    QByteArray firstStatement(int j) const
    {
        if (!outline)
            return parsed[j].firstElement().rawText();
        const DocumentOutline::Chain &chain = outline->chains[j];
        if (chain.statementCount == 0)
            return QByteArray();
        return statementText(
            *document, chain, outline->statementEnds.constData() + chain.firstStatement, 0);
    }

private:
    const QByteArray *document = nullptr;
    const DocumentOutline *outline = nullptr;
    QVector<JsonView> parsed;
};

// A key that tells most texts apart without reading them whole: a chain
// thousands of statements long is hashed by its length and its two ends.
quint64 textKey(const QByteArray &text)
{
    const int piece = qMin(64, text.size());
    const uint start = qHashBits(text.constData(), size_t(piece));
    const uint end = qHashBits(text.constData() + text.size() - piece, size_t(piece));
    return (quint64(uint(text.size()) ^ start) << 32) | end;
}

// Values filed under the texts they stand for, found by the text's key and
// then compared. Of values filed under texts written alike (end bars, say),
// the first filed is the first taken.
template <typename Value>
class TextIndex
{
public:
    void add(const QByteArray &text, Value value)
    {
        byKey[textKey(text)].entries.append({text, value, false});
    }

    // The first value filed under text and not taken yet; false when none is.
    bool take(const QByteArray &text, Value *value)
    {
        const auto found = byKey.find(textKey(text));
        if (found == byKey.end())
            return false;
        Bucket &bucket = *found;
        while (bucket.first < bucket.entries.size() && bucket.entries[bucket.first].taken)
            ++bucket.first;
        for (int i = bucket.first; i < bucket.entries.size(); ++i) {
            Entry &entry = bucket.entries[i];
            if (!entry.taken && entry.text == text) {
                entry.taken = true;
                *value = entry.value;
                return true;
            }
        }
        return false;
    }

private:
    struct Entry
    {
        QByteArray text;
        Value value;
        bool taken;
    };
    struct Bucket
    {
        QVector<Entry> entries;
        int first = 0; // no entry before it is left
    };
    QHash<quint64, Bucket> byKey;
};

// For each chain of will, the chain of was written alike that it keeps, or -1.
QVector<int> keptChains(const WrittenChains &was, const WrittenChains &will)
{
    TextIndex<int> wasChains;
    for (int j = 0; j < was.size(); ++j)
        wasChains.add(was.text(j), j);
    QVector<int> kept(will.size(), -1);
    for (int i = 0; i < will.size(); ++i)
        wasChains.take(will.text(i), &kept[i]);
    return kept;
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

// The statements that leave the program, by how each is written: a statement
// to stand elsewhere that is written like one of them is that one, moved, so
// a run moved whole keeps its blocks in their order.
class GoneStatements
{
public:
    explicit GoneStatements(ProgramPatch *patch) : patch(patch) {}

    void add(const QByteArray &text, CodeBlock *block)
    {
        patch->gone.append(block);
        index.add(text, block);
    }

    // The statement written as text: one that goes, moved, or one read
    // (only then is the text parsed); null when the text is no object.
    CodeBlock *take(const QByteArray &text, BlockJson::ReadBudget &budget)
    {
        CodeBlock *block = nullptr;
        if (index.take(text, &block)) {
            patch->moved.insert(block);
            return block;
        }
        const JsonDocument json(text.constData(), text.size());
        if (!json.root().isObject())
            return nullptr;
        block = new CodeBlock();
        BlockJson::readBlock(block, json.root(), budget);
        return block;
    }

private:
    ProgramPatch *patch;
    TextIndex<CodeBlock *> index;
};

// Plans the statements gone of a chain (none for a new chain) to give way to
// the statements read of will; newHead is the chain's head afterwards.
bool planRun(const QVector<CodeBlock *> &statements,
             Stretch gone,
             const QVector<QByteArray> &will,
             Stretch read,
             QPoint shift,
             BlockJson::ReadBudget &budget,
             GoneStatements &pool,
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
        CodeBlock *block = pool.take(will[i], budget);
        if (!block)
            return false;
        run.added.append(block);
    }
    if (!run.after) {
        // The chain starts anew: with a statement that holds the chain's
        // position (read, or moved with it), or, were there none, with the
        // first kept one.
        CodeBlock *first = run.added.isEmpty() ? run.before : run.added.first();
        *newHead = first;
        if (!run.added.isEmpty() && !patch->moved.contains(first))
            first->position += shift;
    }
    return *newHead && !isBarType((*newHead)->type);
}

// What the patch makes of a chain of the new document: keeps an old one,
// patches an old one statement by statement, or builds a new one.
struct ChainPlan
{
    CodeBlock *kept = nullptr;
    QVector<CodeBlock *> statements; // of the chain patched; none for a new chain
    Stretch gone;
    QVector<QByteArray> will; // the chain's statements in the new document
    Stretch read;
};

// A change inside one chain, found from the bytes that differ: the bytes
// [prefix, changeEnd) of from lie inside the brackets of one chain.
bool planPatchInOneChain(const QList<CodeBlock *> &heads,
                         const QByteArray &from,
                         const QByteArray &to,
                         const DocumentOutline &outline,
                         AlikeEnds alike,
                         const QVector<CodeBlock *> *blocks,
                         QPoint shift,
                         ProgramPatch *patch)
{
    const int prefix = alike.start;
    patch->discard();
    if (prefix == from.size() && from.size() == to.size()) {
        patch->heads = heads.toVector();
        return true;
    }
    const int changeEnd = from.size() - alike.end;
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
    QVector<QByteArray> will;
    for (const JsonView &element : elementsOf(document.root()))
        will.append(element.rawText());

    const int index = int(&chain - outline.chains.constData());
    const QVector<CodeBlock *> statements = blocks && blocks->size() == outline.statementEnds.size()
                                                ? blocks->mid(chain.firstStatement, count)
                                                : statementsOf(heads[index], count);
    if (statements.size() != count)
        return false;
    // A statement moved within the chain is among those that go and come.
    GoneStatements pool(patch);
    for (int k = gone.first; k < gone.end; ++k)
        pool.add(statementText(from, chain, ends, k), statements[k]);
    BlockJson::ReadBudget budget;
    CodeBlock *head = nullptr;
    const bool planned =
        planRun(statements, gone, will, {0, will.size()}, shift, budget, pool, patch, &head);
    patch->heads = heads.toVector();
    patch->heads[index] = head;
    patch->changedHeads.append(head);
    if (!planned || budget.losses.any()) {
        patch->discard();
        return false;
    }
    patch->oneChain = {index, gone.first, gone.end, will.size()};
    return true;
}

bool planChains(const QList<CodeBlock *> &heads,
                const WrittenChains &wasChains,
                const WrittenChains &willChains,
                QPoint shift,
                ProgramPatch *patch)
{
    // Chains written alike in both documents stay. Of the others, one whose
    // first statement is written alike in both (the same block where it
    // was) is patched statement by statement; the rest go or are built,
    // from statements that go where they are written alike.
    const QVector<int> kept = keptChains(wasChains, willChains);
    QVector<bool> wasTaken(wasChains.size(), false);
    for (const int j : kept) {
        if (j >= 0)
            wasTaken[j] = true;
    }
    TextIndex<int> byFirstStatement;
    for (int j = 0; j < wasChains.size(); ++j) {
        if (!wasTaken[j])
            byFirstStatement.add(wasChains.firstStatement(j), j);
    }
    GoneStatements pool(patch);
    const auto leave =
        [&](const QVector<QByteArray> &was, const QVector<CodeBlock *> &statements, Stretch gone) {
            for (int k = gone.first; k < gone.end; ++k)
                pool.add(was[k], statements[k]);
        };
    QVector<ChainPlan> plans(willChains.size());
    for (int i = 0; i < willChains.size(); ++i) {
        ChainPlan &plan = plans[i];
        if (kept[i] >= 0) {
            plan.kept = heads[kept[i]];
            continue;
        }
        plan.will = willChains.statements(i);
        const QVector<QByteArray> &will = plan.will;
        if (will.isEmpty())
            return false;
        plan.read = {0, will.size()};
        int j = -1;
        if (!byFirstStatement.take(will.first(), &j))
            continue;
        wasTaken[j] = true;
        const QVector<QByteArray> was = wasChains.statements(j);
        plan.statements = statementsOf(heads[j], was.size());
        if (plan.statements.size() != was.size())
            return false;
        const Alignment alignment = align(was, will);
        plan.gone = {alignment.same, was.size() - alignment.sameAtEnd};
        plan.read = {alignment.same, will.size() - alignment.sameAtEnd};
        leave(was, plan.statements, plan.gone);
    }
    for (int j = 0; j < wasChains.size(); ++j) {
        if (wasTaken[j])
            continue;
        const QVector<QByteArray> was = wasChains.statements(j);
        const QVector<CodeBlock *> statements = statementsOf(heads[j], was.size());
        if (statements.size() != was.size())
            return false;
        leave(was, statements, {0, was.size()});
    }

    BlockJson::ReadBudget budget;
    for (const ChainPlan &plan : qAsConst(plans)) {
        CodeBlock *head = plan.kept;
        if (!head) {
            if (!planRun(plan.statements,
                         plan.gone,
                         plan.will,
                         plan.read,
                         shift,
                         budget,
                         pool,
                         patch,
                         &head)) {
                return false;
            }
            patch->changedHeads.append(head);
        }
        patch->heads.append(head);
    }
    return !budget.losses.any();
}

// The bytes of from before and after its heads (as its outline has them)
// are those of to before open and from end.
bool alikeAroundHeads(
    const QByteArray &from, const DocumentOutline &outline, const QByteArray &to, int open, int end)
{
    const int wasTail = from.size() - outline.headsEnd;
    return open == outline.headsOpen && to.size() - end == wasTail &&
           memcmp(from.constData(), to.constData(), size_t(open)) == 0 &&
           memcmp(from.constData() + outline.headsEnd, to.constData() + end, size_t(wasTail)) == 0;
}

bool planOrDiscard(const QList<CodeBlock *> &heads,
                   const WrittenChains &was,
                   const WrittenChains &will,
                   QPoint shift,
                   ProgramPatch *patch)
{
    if (planChains(heads, was, will, shift, patch))
        return true;
    patch->discard();
    return false;
}

} // namespace

void ProgramPatch::discard()
{
    // The statements that would go are still the program's.
    for (const Run &run : qAsConst(runs)) {
        for (CodeBlock *block : run.added) {
            if (!moved.contains(block))
                CodeBlock::deleteTree(block);
        }
    }
    runs.clear();
    gone.clear();
    moved.clear();
    heads.clear();
    oneChain = OneChain();
    changedHeads.clear();
}

bool planPatch(const QList<CodeBlock *> &heads,
               const QByteArray &from,
               const QByteArray &to,
               QPoint shift,
               ProgramPatch *patch,
               const KnownDocuments *known)
{
    patch->discard();
    if (heads.contains(nullptr))
        return false;
    const DocumentOutline *outline = known ? known->from : nullptr;
    if (outline) {
        if (outline->chains.size() != heads.size())
            return false;
        if (planPatchInOneChain(
                heads, from, to, *outline, known->alike, known->blocks, shift, patch))
            return true;
    }
    // Variables and functions change the palette as well: those changes are
    // read whole. Everything around the chains must be alike.
    if (outline && known->to) {
        if (!alikeAroundHeads(from, *outline, to, known->to->headsOpen, known->to->headsEnd))
            return false;
        return planOrDiscard(
            heads, WrittenChains(from, *outline), WrittenChains(to, *known->to), shift, patch);
    }
    const JsonDocument will(to.constData(), to.size());
    const ProjectParts willParts = projectParts(will.root());
    if (!willParts.heads.isArray())
        return false;
    const WrittenChains willChains(elementsOf(willParts.heads));
    if (outline) {
        const QByteArray willHeads = willParts.heads.rawText();
        const int open = int(willHeads.constData() - to.constData());
        if (!alikeAroundHeads(from, *outline, to, open, open + willHeads.size()))
            return false;
        return planOrDiscard(heads, WrittenChains(from, *outline), willChains, shift, patch);
    }
    const JsonDocument was(from.constData(), from.size());
    const ProjectParts wasParts = projectParts(was.root());
    if (!wasParts.heads.isArray() ||
        wasParts.variables.rawText() != willParts.variables.rawText() ||
        wasParts.functionHeaders.rawText() != willParts.functionHeaders.rawText() ||
        wasParts.userFunctions.rawText() != willParts.userFunctions.rawText()) {
        return false;
    }
    const WrittenChains wasChains(elementsOf(wasParts.heads));
    if (wasChains.size() != heads.size())
        return false;
    return planOrDiscard(heads, wasChains, willChains, shift, patch);
}
