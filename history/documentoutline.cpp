#include "history/documentoutline.h"

#include "history/documentchange.h"
#include "storage/jsonreader.h"

#include <algorithm>
#include <cstring>

namespace {

// The byte after the object or array that opens at `at`; -1 when the text
// ends first. Strings are passed with memchr: most of a statement is text.
int valueEnd(const QByteArray &text, int at)
{
    const char *bytes = text.constData();
    const char *end = bytes + text.size();
    int depth = 0;
    for (const char *p = bytes + at; p < end; ++p) {
        switch (*p) {
        case '"':
            // To the first quote no backslash escapes.
            for (;;) {
                p = static_cast<const char *>(memchr(p + 1, '"', size_t(end - p - 1)));
                if (!p)
                    return -1;
                int backslashes = 0;
                for (const char *q = p - 1; *q == '\\'; --q)
                    ++backslashes;
                if (backslashes % 2 == 0)
                    break;
            }
            break;
        case '{':
        case '[':
            ++depth;
            break;
        case '}':
        case ']':
            if (--depth == 0)
                return int(p - bytes) + 1;
            break;
        default:
            break;
        }
    }
    return -1;
}

// What the outline notes, each at one byte of the document.
enum class Mark { ChainOpen, StatementEnd, ChainClose };

// Builds the outline of a changed document from the old one: what lies before
// the change is kept, the bytes from there on are read mark by mark until a
// mark stands where the old document had the same one, moved by the change's
// size, and from that mark on the old outline is copied, moved.
class OutlineFollower
{
public:
    OutlineFollower(const DocumentOutline &old, const QByteArray &to, int delta)
        : old(old), to(to), delta(delta)
    {
        next.headsOpen = old.headsOpen;
    }

    // Keeps the chains and statements that end before the change; returns
    // the byte reading goes on from.
    int keepBefore(int changeStart);
    // Reads from at; false when the bytes are not written as the writer
    // writes or the text ends first.
    bool readFrom(int at, int changeEnd);

    DocumentOutline next;

private:
    using Chain = DocumentOutline::Chain;

    // The mark at `at`, noted in next; false when there is none there. byte:
    // the byte whose old place tells whether the rest is the old outline.
    bool noteMark(int at, Mark *mark, int *byte);
    // True, with next completed from the old outline, when the mark at byte
    // stands where the old document had it.
    bool rejoin(Mark mark, int byte);
    // The old chain whose member (open or close) is at byte; -1 when none is.
    int oldChainWith(int byte, int Chain::*member) const;
    void closeOpenChain(int oldChain, int fromStatement);
    void copyChainsFrom(int first);

    const DocumentOutline &old;
    const QByteArray &to;
    const int delta;
    // The chain being read: open since its '['.
    Chain open;
    bool inChain = false;
};

int OutlineFollower::keepBefore(int changeStart)
{
    const QVector<Chain> &chains = old.chains;
    const int keptChains =
        int(std::partition_point(chains.begin(),
                                 chains.end(),
                                 [&](const Chain &chain) { return chain.close < changeStart; }) -
            chains.begin());
    next.chains = chains.mid(0, keptChains);
    const int keptStatements =
        keptChains < chains.size() ? chains[keptChains].firstStatement : old.statementEnds.size();
    next.statementEnds = old.statementEnds.mid(0, keptStatements);
    if (keptChains == chains.size() || chains[keptChains].open >= changeStart)
        return keptChains > 0 ? chains[keptChains - 1].close + 1 : old.headsOpen + 1;

    // The change begins inside this chain: its statements before it stay.
    const Chain &chain = chains[keptChains];
    inChain = true;
    open.open = chain.open;
    open.firstStatement = next.statementEnds.size();
    int at = chain.open + 1;
    for (int k = 0; k < chain.statementCount; ++k) {
        const int end = old.statementEnds[chain.firstStatement + k];
        if (end > changeStart)
            break;
        next.statementEnds.append(end);
        at = end;
    }
    return at;
}

bool OutlineFollower::readFrom(int at, int changeEnd)
{
    const char *bytes = to.constData();
    for (;;) {
        while (at < to.size() && isJsonSeparator(bytes[at]))
            ++at;
        if (at >= to.size())
            return false;
        if (!inChain && bytes[at] == ']') {
            next.headsEnd = at + 1;
            return true;
        }
        Mark mark;
        int byte = at;
        if (!noteMark(at, &mark, &byte))
            return false;
        if (byte >= changeEnd && rejoin(mark, byte))
            return true;
        at = byte + 1;
    }
}

bool OutlineFollower::noteMark(int at, Mark *mark, int *byte)
{
    const char c = to[at];
    if (!inChain && c == '[') {
        *mark = Mark::ChainOpen;
        inChain = true;
        open = Chain();
        open.open = at;
        open.firstStatement = next.statementEnds.size();
        return true;
    }
    if (inChain && c == '{') {
        const int end = valueEnd(to, at);
        if (end < 0)
            return false;
        *mark = Mark::StatementEnd;
        *byte = end - 1;
        next.statementEnds.append(end);
        return true;
    }
    if (inChain && c == ']') {
        *mark = Mark::ChainClose;
        inChain = false;
        open.close = at;
        open.statementCount = next.statementEnds.size() - open.firstStatement;
        next.chains.append(open);
        return true;
    }
    return false;
}

bool OutlineFollower::rejoin(Mark mark, int byte)
{
    const int oldByte = byte - delta;
    if (mark == Mark::ChainOpen) {
        const int j = oldChainWith(oldByte, &Chain::open);
        if (j < 0)
            return false;
        closeOpenChain(j, old.chains[j].firstStatement);
        return true;
    }
    if (mark == Mark::ChainClose) {
        const int j = oldChainWith(oldByte, &Chain::close);
        if (j < 0)
            return false;
        copyChainsFrom(j + 1);
        return true;
    }
    const QVector<int> &ends = old.statementEnds;
    const auto found = std::lower_bound(ends.begin(), ends.end(), oldByte + 1);
    if (found == ends.end() || *found != oldByte + 1)
        return false;
    const int k = int(found - ends.begin());
    const auto holder =
        std::partition_point(old.chains.begin(), old.chains.end(), [&](const Chain &chain) {
            return chain.firstStatement + chain.statementCount <= k;
        });
    if (holder == old.chains.end() || holder->firstStatement > k)
        return false;
    closeOpenChain(int(holder - old.chains.begin()), k + 1);
    return true;
}

int OutlineFollower::oldChainWith(int byte, int Chain::*member) const
{
    const auto found = std::lower_bound(
        old.chains.begin(), old.chains.end(), byte, [&](const Chain &chain, int value) {
            return chain.*member < value;
        });
    return found != old.chains.end() && (*found).*member == byte ? int(found - old.chains.begin())
                                                                 : -1;
}

// The chain being read ends as the old chain did, with the old statements
// from fromStatement on.
void OutlineFollower::closeOpenChain(int oldChain, int fromStatement)
{
    const Chain &chain = old.chains[oldChain];
    const int last = chain.firstStatement + chain.statementCount;
    for (int k = fromStatement; k < last; ++k)
        next.statementEnds.append(old.statementEnds[k] + delta);
    open.close = chain.close + delta;
    open.statementCount = next.statementEnds.size() - open.firstStatement;
    next.chains.append(open);
    copyChainsFrom(oldChain + 1);
}

void OutlineFollower::copyChainsFrom(int first)
{
    for (int j = first; j < old.chains.size(); ++j) {
        Chain chain = old.chains[j];
        const int *ends = old.statementEnds.constData() + chain.firstStatement;
        chain.open += delta;
        chain.close += delta;
        chain.firstStatement = next.statementEnds.size();
        for (int k = 0; k < chain.statementCount; ++k)
            next.statementEnds.append(ends[k] + delta);
        next.chains.append(chain);
    }
    next.headsEnd = old.headsEnd + delta;
}

} // namespace

bool DocumentOutline::follow(const QByteArray &to, int fromSize, AlikeEnds alike)
{
    const int changeStart = alike.start;
    const int delta = to.size() - fromSize;
    // Bytes of `to` from here on are the old ones, moved by delta.
    const int changeEnd = to.size() - alike.end;
    if ((changeStart == fromSize && delta == 0) || changeStart >= headsEnd)
        return true; // the heads are as they were
    if (changeStart <= headsOpen)
        return false;
    OutlineFollower follower(*this, to, delta);
    if (!follower.readFrom(follower.keepBefore(changeStart), changeEnd))
        return false;
    *this = std::move(follower.next);
    return true;
}
