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

class Splicer
{
public:
    Splicer(CodeField *field,
            const QByteArray &document,
            const DocumentOutline &outline,
            const WrittenBlocks &written,
            quint64 writtenAt,
            SplicedDocument *spliced)
        : field(field), document(document), old(outline), oldBlocks(written), writtenAt(writtenAt),
          pan(field->panTotal), out(*spliced)
    {}

    bool splice()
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
    bool isWrittenHead(CodeBlock *head, int chain) const
    {
        return head == oldBlocks.chains[chain].head && head->id() == oldBlocks.chains[chain].headId;
    }

    bool isWrittenStatement(CodeBlock *block, int index) const
    {
        return block == oldBlocks.statements[index] && block->id() == oldBlocks.ids[index] &&
               block->lastContentChange <= writtenAt;
    }

    // Replaces the bytes unless they are the ones there; delta follows.
    void edit(int start, int end, const QByteArray &text)
    {
        if (sameBytes(document, start, end, text))
            return;
        out.edits.append({start, end, text});
        delta += text.size() - (end - start);
    }

    // Old chain c, whose head is still head, with the statements that
    // changed written again.
    bool keepChain(int c, CodeBlock *head)
    {
        const DocumentOutline::Chain &chain = old.chains[c];
        const int first = chain.firstStatement;
        const int count = chain.statementCount;
        const int *ends = old.statementEnds.constData() + first;
        const QPoint position = head->position - pan;
        const bool moved = position != oldBlocks.chains[c].position;

        // The statements alike at the start, then the rest of the chain.
        int alike = 0;
        CodeBlock *block = head;
        if (!moved) {
            while (block && alike < count && isWrittenStatement(block, first + alike)) {
                ++alike;
                block = block->next;
            }
        }
        QVector<CodeBlock *> rest;
        for (; block; block = block->next) {
            if (rest.size() >= maxChainLength)
                return false;
            rest.append(block);
        }
        // Alike at the end; the head is never among them when it changed,
        // and a block that was the head is not one now.
        const int kept = alike == 0 ? 1 : 0;
        int alikeAtEnd = 0;
        while (
            alikeAtEnd < rest.size() - kept && alikeAtEnd < count - alike - kept &&
            isWrittenStatement(rest[rest.size() - 1 - alikeAtEnd], first + count - 1 - alikeAtEnd))
            ++alikeAtEnd;
        const int keptFrom = count - alikeAtEnd; // the first statement kept at the end

        DocumentOutline::Chain made;
        made.open = chain.open + delta;
        made.firstStatement = out.outline.statementEnds.size();
        for (int i = 0; i < alike; ++i)
            appendStatement(ends[i] + delta, first + i);

        const int changed = rest.size() - alikeAtEnd;
        QByteArray text;
        int start = 0;
        int end = 0;
        if (alike > 0) {
            start = ends[alike - 1];
            end = keptFrom > alike ? ends[keptFrom - 1] : start;
        } else {
            // The head changed: it is written again, and keptFrom > 0.
            start = chain.open + 2;
            end = ends[keptFrom - 1];
        }
        const int newStart = start + delta;
        for (int i = 0; i < changed; ++i) {
            if (alike > 0 || i > 0)
                text += separator;
            CodeBlock *statement = rest[i];
            BlockJson::appendStatement(text, statement, alike == 0 && i == 0 ? &position : nullptr);
            out.outline.statementEnds.append(newStart + text.size());
            out.written.statements.append(statement);
            out.written.ids.append(statement->id());
        }
        edit(start, end, text);

        for (int i = keptFrom; i < count; ++i)
            appendStatement(ends[i] + delta, first + i);
        made.close = chain.close + delta;
        made.statementCount = alike + changed + alikeAtEnd;
        out.outline.chains.append(made);
        out.written.chains.append({head, head->id(), position});
        return true;
    }

    void appendStatement(int end, int index)
    {
        out.outline.statementEnds.append(end);
        out.written.statements.append(oldBlocks.statements[index]);
        out.written.ids.append(oldBlocks.ids[index]);
    }

    // Old chains [from, to) replaced by the chains of heads, written anew.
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
        DocumentOutline::Chain chain;
        text += chainIndent;
        chain.open = textStart + text.size();
        text += "[\n";
        chain.firstStatement = out.outline.statementEnds.size();
        int count = 0;
        for (CodeBlock *block = head; block; block = block->next, ++count) {
            if (count >= maxChainLength)
                return false;
            if (count > 0)
                text += separator;
            BlockJson::appendStatement(text, block, block == head ? &position : nullptr);
            out.outline.statementEnds.append(textStart + text.size());
            out.written.statements.append(block);
            out.written.ids.append(block->id());
        }
        text += '\n';
        text += chainIndent;
        chain.close = textStart + text.size();
        text += ']';
        chain.statementCount = count;
        out.outline.chains.append(chain);
        out.written.chains.append({head, head->id(), position});
        return true;
    }

    CodeField *field;
    const QByteArray &document;
    const DocumentOutline &old;
    const WrittenBlocks &oldBlocks;
    const quint64 writtenAt;
    const QPoint pan;
    SplicedDocument &out;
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

bool spliceProgram(CodeField *field,
                   const QByteArray &document,
                   const DocumentOutline &outline,
                   const WrittenBlocks &written,
                   quint64 writtenAt,
                   SplicedDocument *spliced)
{
    *spliced = SplicedDocument();
    Splicer splicer(field, document, outline, written, writtenAt, spliced);
    return splicer.splice();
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
