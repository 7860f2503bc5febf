// A record follows every operation, and writing a large program whole costs
// tens of milliseconds. The program's document is made from the last one
// instead: what stands before and after the chains is small and written
// anew, and in each chain only the statements between the first and the
// last that are not the blocks written there, unchanged, are written.
#include "history/documentsplice.h"

#include "blocks/codeblock.h"
#include "editor/codefield.h"
#include "storage/blockjson.h"
#include "storage/codesaver.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cstring>

namespace {

// The indentation of a chain in the heads array, and what stands between
// two chains or two statements of one.
const QByteArray chainIndent(8, ' ');
const QByteArray separator(",\n", 2);
// Longer than any chain a reading makes: a chain this long runs in a circle.
const int maxChainLength = 4 * int(BlockJson::maxBlocksPerRead);

bool sameBytes(const QByteArray &document, int start, int end, const QByteArray &text)
{
    return end - start == text.size() &&
           memcmp(document.constData() + start, text.constData(), size_t(text.size())) == 0;
}

// One piece of a chain as it is now: a statement written anew, or a run of
// statements [first, last] of the last document, unchanged and linked as
// they were, whose bytes are copied.
struct Piece
{
    CodeBlock *statement = nullptr;
    int first = -1;
    int last = -1;
};

class Splicer
{
public:
    Splicer(CodeField *field,
            const QByteArray &document,
            const DocumentOutline &outline,
            const WrittenBlocks &written,
            SplicedDocument *spliced)
        : field(field), document(document), old(outline), oldBlocks(written), pan(field->panTotal),
          out(*spliced)
    {}

    bool splice(const QVector<CodeBlock *> &changed)
    {
        if (old.chains.size() != oldBlocks.chains.size() ||
            old.statementEnds.size() != oldBlocks.statements.size() ||
            old.statementEnds.size() != oldBlocks.ids.size() || old.chains.isEmpty())
            return false;
        QVector<CodeBlock *> heads;
        for (CodeBlock *head : qAsConst(*field->codeBlocks)) {
            if (head)
                heads.append(head);
        }
        // No chains writes the heads array another way.
        if (heads.isEmpty())
            return false;
        findChanged(changed);
        out.outline.statementEnds.reserve(old.statementEnds.size() + 64);
        out.written.statements.reserve(old.statementEnds.size() + 64);
        out.written.ids.reserve(old.statementEnds.size() + 64);

        const QByteArray headBytes = CodeSaver::projectHeadBytes(field);
        const int oldHeadEnd = old.headsOpen + 2;
        if (!headBytes.endsWith("[\n"))
            return false;
        edit(0, oldHeadEnd, headBytes);
        out.outline.headsOpen = headBytes.size() - 2;

        const int oldCount = oldBlocks.chains.size();
        const int newCount = heads.size();
        const int shorter = qMin(oldCount, newCount);
        int same = 0;
        while (same < shorter && isWrittenHead(heads[same], same))
            ++same;
        int sameAtEnd = 0;
        while (sameAtEnd < shorter - same &&
               isWrittenHead(heads[newCount - 1 - sameAtEnd], oldCount - 1 - sameAtEnd))
            ++sameAtEnd;
        for (int c = 0; c < same; ++c) {
            if (!keepChain(c, heads[c]))
                return false;
        }
        if (!replaceChains(
                same, oldCount - sameAtEnd, heads.mid(same, newCount - sameAtEnd - same)))
            return false;
        for (int c = oldCount - sameAtEnd; c < oldCount; ++c) {
            if (!keepChain(c, heads[c - oldCount + newCount]))
                return false;
        }

        out.outline.headsEnd = old.headsEnd + delta;
        edit(old.headsEnd, document.size(), CodeSaver::projectTailBytes(field));
        return true;
    }

private:
    // The changed statements, and where those the last document holds stood
    // in it: a contiguous search of its blocks per statement, or one pass
    // over them when many changed.
    void findChanged(const QVector<CodeBlock *> &changed)
    {
        const QVector<CodeBlock *> &statements = oldBlocks.statements;
        for (CodeBlock *statement : changed) {
            if (!statement->inSlot)
                dirty.insert(statement);
        }
        const auto note = [&](int index) {
            CodeBlock *statement = statements[index];
            if (statement->id() != oldBlocks.ids[index])
                return;
            dirtyIndex.insert(statement, index);
            dirtyOld.append(index);
        };
        if (dirty.size() <= 16) {
            for (CodeBlock *statement : qAsConst(dirty)) {
                const auto found = std::find(statements.begin(), statements.end(), statement);
                if (found != statements.end())
                    note(int(found - statements.begin()));
            }
        } else {
            for (int i = 0; i < statements.size(); ++i) {
                if (dirty.contains(statements[i]))
                    note(i);
            }
        }
        std::sort(dirtyOld.begin(), dirtyOld.end());
    }

    bool isWrittenHead(CodeBlock *head, int chain) const
    {
        return head == oldBlocks.chains[chain].head && head->id() == oldBlocks.chains[chain].headId;
    }

    // Replaces the bytes unless they are the ones there; delta follows.
    void edit(int start, int end, const QByteArray &text)
    {
        if (sameBytes(document, start, end, text))
            return;
        out.edits.append({start, end, text});
        delta += text.size() - (end - start);
    }

    // The old chain holding statement index.
    int chainOf(int index) const
    {
        int low = 0;
        int high = old.chains.size() - 1;
        while (low < high) {
            const int middle = (low + high + 1) / 2;
            if (old.chains[middle].firstStatement <= index)
                low = middle;
            else
                high = middle - 1;
        }
        return low;
    }

    int statementStart(int index) const
    {
        const DocumentOutline::Chain &chain = old.chains[chainOf(index)];
        return index == chain.firstStatement ? chain.open + 2 : old.statementEnds[index - 1] + 2;
    }

    // The first changed statement at or after index in the old chain, or
    // the chain's end.
    int nextChanged(int index, int chainEnd) const
    {
        const auto found = std::lower_bound(dirtyOld.begin(), dirtyOld.end(), index);
        return found == dirtyOld.end() ? chainEnd : qMin(*found, chainEnd);
    }

    // The pieces of the chain from block on to stopAt (a statement kept
    // after them, not included) or to its end. head: the chain's head,
    // written with its position, when it is among them.
    bool walk(CodeBlock *block, CodeBlock *stopAt, CodeBlock *head, QVector<Piece> *pieces)
    {
        int previous = -1; // the old index of the statement before, when known
        int steps = 0;
        while (block && block != stopAt) {
            if (++steps > maxChainLength)
                return false;
            if (block == head || dirty.contains(block)) {
                pieces->append({block, -1, -1});
                previous = dirtyIndex.value(block, -1);
                if (block == head && previous < 0 && !dirty.contains(block))
                    previous = headIndex(block);
                block = block->next;
                continue;
            }
            // Unchanged, so linked as it was: it follows the statement before
            // in the old document as well.
            if (previous < 0)
                return false;
            const int first = previous + 1;
            const DocumentOutline::Chain &chain = old.chains[chainOf(previous)];
            const int chainEnd = chain.firstStatement + chain.statementCount;
            if (first >= chainEnd || oldBlocks.statements[first] != block)
                return false;
            const int last = nextChanged(first, chainEnd) - 1;
            pieces->append({nullptr, first, last});
            block = last + 1 < chainEnd ? oldBlocks.statements[last + 1] : nullptr;
            // That one changed: it is alive, and the walk goes on with it.
            previous = last;
        }
        return true;
    }

    // The old index of an unchanged head of an old chain, or -1.
    int headIndex(CodeBlock *head) const
    {
        for (int c = 0; c < oldBlocks.chains.size(); ++c) {
            if (isWrittenHead(head, c))
                return old.chains[c].firstStatement;
        }
        return -1;
    }

    // Writes the pieces after text, each after a separator unless it is the
    // first and firstBare; text starts at textStart in the new document.
    // Notes their statements in the outline and the blocks.
    void writePieces(QByteArray &text,
                     int textStart,
                     const QVector<Piece> &pieces,
                     bool firstBare,
                     CodeBlock *head,
                     QPoint position)
    {
        for (int i = 0; i < pieces.size(); ++i) {
            if (!firstBare || i > 0)
                text += separator;
            const Piece &piece = pieces[i];
            if (piece.statement) {
                BlockJson::appendStatement(
                    text, piece.statement, piece.statement == head ? &position : nullptr);
                out.outline.statementEnds.append(textStart + text.size());
                out.written.statements.append(piece.statement);
                out.written.ids.append(piece.statement->id());
                continue;
            }
            const int start = statementStart(piece.first);
            const int moved = textStart + text.size() - start;
            text.append(document.constData() + start, old.statementEnds[piece.last] - start);
            appendStatements(piece.first, piece.last + 1, moved);
        }
    }

    // Old chain c, whose head is still head, with the statements that
    // changed written again.
    bool keepChain(int c, CodeBlock *head)
    {
        const DocumentOutline::Chain &chain = old.chains[c];
        const int first = chain.firstStatement;
        const int count = chain.statementCount;
        const int end = first + count;
        const int *ends = old.statementEnds.constData();
        const QPoint position = head->position - pan;
        const bool moved = position != oldBlocks.chains[c].position;
        const auto firstChanged = std::lower_bound(dirtyOld.begin(), dirtyOld.end(), first);
        const bool anyChanged = firstChanged != dirtyOld.end() && *firstChanged < end;

        DocumentOutline::Chain made;
        made.open = chain.open + delta;
        made.firstStatement = out.outline.statementEnds.size();
        if (!anyChanged && !moved) {
            appendStatements(first, end, delta);
            made.close = chain.close + delta;
            made.statementCount = count;
            out.outline.chains.append(made);
            out.written.chains.append(oldBlocks.chains[c]);
            return true;
        }
        // Statements [first, from) and [keptFrom, end) stay as they are.
        const int from = moved || !anyChanged ? first : *firstChanged;
        const int lastChanged =
            anyChanged ? *(std::lower_bound(dirtyOld.begin(), dirtyOld.end(), end) - 1) : first;
        const int keptFrom = lastChanged + 1;
        CodeBlock *stopAt = keptFrom < end ? oldBlocks.statements[keptFrom] : nullptr;
        QVector<Piece> pieces;
        CodeBlock *start = from == first ? head : oldBlocks.statements[from];
        if (!walk(start, stopAt, moved ? head : nullptr, &pieces))
            return false;
        // A walk that left the chain before the kept statements: they left
        // it too, with the statement before them, which changed.
        const bool keepsEnd = stopAt && lastBlock(pieces) && lastBlock(pieces)->next == stopAt;
        const int replacedTo = keepsEnd ? keptFrom : end;

        appendStatements(first, from, delta);
        int startByte = 0;
        int endByte = 0;
        if (from > first) {
            startByte = ends[from - 1];
            endByte = replacedTo > from ? ends[replacedTo - 1] : startByte;
        } else {
            // The head is written again, and a chain is never empty.
            startByte = chain.open + 2;
            endByte = ends[replacedTo - 1];
            if (pieces.isEmpty() || pieces.first().statement != head)
                return false;
        }
        QByteArray text;
        writePieces(text, startByte + delta, pieces, from == first, head, position);
        edit(startByte, endByte, text);
        appendStatements(replacedTo, end, delta);
        made.close = out.outline.statementEnds.last() + 1 + chainIndent.size();
        made.statementCount = out.outline.statementEnds.size() - made.firstStatement;
        out.outline.chains.append(made);
        out.written.chains.append({head, head->id(), position});
        return true;
    }

    CodeBlock *lastBlock(const QVector<Piece> &pieces) const
    {
        if (pieces.isEmpty())
            return nullptr;
        const Piece &piece = pieces.last();
        return piece.statement ? piece.statement : oldBlocks.statements[piece.last];
    }

    // Old statements [from, to), their ends moved by shift: copied a run at
    // a time, as most of a large program is.
    void appendStatements(int from, int to, int shift)
    {
        const int count = to - from;
        if (count <= 0)
            return;
        QVector<int> &ends = out.outline.statementEnds;
        const int at = ends.size();
        ends.resize(at + count);
        int *made = ends.data() + at;
        const int *was = old.statementEnds.constData() + from;
        for (int i = 0; i < count; ++i)
            made[i] = was[i] + shift;
        QVector<CodeBlock *> &statements = out.written.statements;
        statements.resize(at + count);
        std::copy_n(oldBlocks.statements.constData() + from, count, statements.data() + at);
        QVector<quint32> &ids = out.written.ids;
        ids.resize(at + count);
        std::copy_n(oldBlocks.ids.constData() + from, count, ids.data() + at);
    }

    // Old chains [from, to) replaced by the chains of heads.
    bool replaceChains(int from, int to, const QVector<CodeBlock *> &heads)
    {
        if (from == to && heads.isEmpty())
            return true;
        const auto chainStart = [&](int c) { return old.chains[c].open - chainIndent.size(); };
        const auto chainEnd = [&](int c) { return old.chains[c].close + 1; };
        int start = 0;
        int end = 0;
        bool separatorFirst = true;
        bool separatorLast = false;
        if (from > 0) {
            start = chainEnd(from - 1);
            end = to > from ? chainEnd(to - 1) : start;
        } else {
            start = chainStart(0);
            separatorFirst = false;
            if (to == 0) {
                // Before the first chain kept.
                end = start;
                separatorLast = true;
            } else if (heads.isEmpty()) {
                // The first chains go, and the separator after them.
                end = chainStart(to);
            } else {
                end = chainEnd(to - 1);
            }
        }
        const int newStart = start + delta;
        QByteArray text;
        for (int i = 0; i < heads.size(); ++i) {
            if (separatorFirst || i > 0)
                text += separator;
            if (!writeChain(text, newStart, heads[i]))
                return false;
        }
        if (separatorLast)
            text += separator;
        edit(start, end, text);
        return true;
    }

    bool writeChain(QByteArray &text, int textStart, CodeBlock *head)
    {
        const QPoint position = head->position - pan;
        QVector<Piece> pieces;
        if (!walk(head, nullptr, head, &pieces))
            return false;
        DocumentOutline::Chain chain;
        text += chainIndent;
        chain.open = textStart + text.size();
        text += "[\n";
        chain.firstStatement = out.outline.statementEnds.size();
        writePieces(text, textStart, pieces, true, head, position);
        text += '\n';
        text += chainIndent;
        chain.close = textStart + text.size();
        text += ']';
        chain.statementCount = out.outline.statementEnds.size() - chain.firstStatement;
        out.outline.chains.append(chain);
        out.written.chains.append({head, head->id(), position});
        return true;
    }

    CodeField *field;
    const QByteArray &document;
    const DocumentOutline &old;
    const WrittenBlocks &oldBlocks;
    const QPoint pan;
    SplicedDocument &out;
    // The statements changed since the last document was written, and the
    // old indices of those it holds.
    QSet<CodeBlock *> dirty;
    QHash<CodeBlock *, int> dirtyIndex;
    QVector<int> dirtyOld;
    // How far the bytes after the last edit moved.
    int delta = 0;
};

} // namespace

bool WrittenBlocks::take(const QList<CodeBlock *> &heads,
                         QPoint pan,
                         const DocumentOutline &outline)
{
    clear();
    chains.reserve(outline.chains.size());
    statements.reserve(outline.statementEnds.size());
    ids.reserve(outline.statementEnds.size());
    int c = 0;
    for (CodeBlock *head : heads) {
        if (!head)
            continue;
        if (c >= outline.chains.size()) {
            clear();
            return false;
        }
        const int count = outline.chains[c++].statementCount;
        chains.append({head, head->id(), head->position - pan});
        CodeBlock *block = head;
        for (int i = 0; i < count && block; ++i, block = block->next) {
            statements.append(block);
            ids.append(block->id());
        }
        // A chain the writer cut short runs in a circle.
        if (block) {
            clear();
            return false;
        }
    }
    if (c != outline.chains.size() || statements.size() != outline.statementEnds.size()) {
        clear();
        return false;
    }
    return true;
}

bool WrittenBlocks::followChange(const DocumentOutline &before,
                                 const DocumentOutline &after,
                                 int c,
                                 int first,
                                 int goneEnd,
                                 int added,
                                 CodeBlock *head,
                                 QPoint pan)
{
    if (c < 0 || c >= chains.size() || chains.size() != before.chains.size() ||
        before.chains.size() != after.chains.size() ||
        statements.size() != before.statementEnds.size() || !head) {
        clear();
        return false;
    }
    const int base = before.chains[c].firstStatement;
    const int count = before.chains[c].statementCount;
    if (first < 0 || goneEnd < first || goneEnd > count ||
        after.chains[c].statementCount != count - (goneEnd - first) + added ||
        after.statementEnds.size() != statements.size() - (goneEnd - first) + added) {
        clear();
        return false;
    }
    QVector<CodeBlock *> addedBlocks;
    QVector<quint32> addedIds;
    CodeBlock *block = first > 0 ? statements[base + first - 1]->next : head;
    for (int i = 0; i < added; ++i, block = block->next) {
        if (!block) {
            clear();
            return false;
        }
        addedBlocks.append(block);
        addedIds.append(block->id());
    }
    if (block != (goneEnd < count ? statements[base + goneEnd] : nullptr)) {
        clear();
        return false;
    }
    statements.erase(statements.begin() + base + first, statements.begin() + base + goneEnd);
    ids.erase(ids.begin() + base + first, ids.begin() + base + goneEnd);
    for (int i = 0; i < added; ++i) {
        statements.insert(base + first + i, addedBlocks[i]);
        ids.insert(base + first + i, addedIds[i]);
    }
    if (first == 0)
        chains[c] = {head, head->id(), head->position - pan};
    return true;
}

bool spliceProgram(CodeField *field,
                   const QByteArray &document,
                   const DocumentOutline &outline,
                   const WrittenBlocks &written,
                   const QVector<CodeBlock *> &changed,
                   SplicedDocument *spliced)
{
    *spliced = SplicedDocument();
    Splicer splicer(field, document, outline, written, spliced);
    return splicer.splice(changed);
}

void applyEdits(QByteArray &document, const QVector<DocumentEdit> &edits)
{
    // From the last edit back, so that the places of those before stay; each
    // moves only the bytes after it.
    for (int i = edits.size() - 1; i >= 0; --i) {
        const DocumentEdit &edit = edits[i];
        const int grow = edit.text.size() - (edit.end - edit.start);
        const int size = document.size();
        if (grow > 0)
            document.resize(size + grow);
        char *bytes = document.data();
        if (grow != 0)
            memmove(bytes + edit.end + grow, bytes + edit.end, size_t(size - edit.end));
        memcpy(bytes + edit.start, edit.text.constData(), size_t(edit.text.size()));
        if (grow < 0)
            document.resize(size + grow);
    }
}
