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
enum class Mark { ChainOpen, StatementEnd, ChainClose, HeadsClose };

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

    DocumentOutline next;
    next.headsOpen = headsOpen;
    // Chains and statements noted before the change stay as they are.
    const int keptChains =
        int(std::partition_point(chains.begin(),
                                 chains.end(),
                                 [&](const Chain &chain) { return chain.close < changeStart; }) -
            chains.begin());
    next.chains = chains.mid(0, keptChains);
    const int keptStatements =
        keptChains < chains.size() ? chains[keptChains].firstStatement : statementEnds.size();
    next.statementEnds = statementEnds.mid(0, keptStatements);
    Chain open;
    bool inChain = false;
    int at = keptChains > 0 ? chains[keptChains - 1].close + 1 : headsOpen + 1;
    if (keptChains < chains.size() && chains[keptChains].open < changeStart) {
        const Chain &chain = chains[keptChains];
        inChain = true;
        open.open = chain.open;
        open.firstStatement = next.statementEnds.size();
        at = chain.open + 1;
        for (int k = 0; k < chain.statementCount; ++k) {
            const int end = statementEnds[chain.firstStatement + k];
            if (end > changeStart)
                break;
            next.statementEnds.append(end);
            at = end;
        }
    }

    // Past the change, a mark at the byte where the old document had the
    // same mark means the rest is the old outline, moved.
    const auto copyChainsFrom = [&](int first) {
        for (int j = first; j < chains.size(); ++j) {
            Chain chain = chains[j];
            const int *ends = statementEnds.constData() + chain.firstStatement;
            chain.open += delta;
            chain.close += delta;
            chain.firstStatement = next.statementEnds.size();
            for (int k = 0; k < chain.statementCount; ++k)
                next.statementEnds.append(ends[k] + delta);
            next.chains.append(chain);
        }
        next.headsEnd = headsEnd + delta;
    };
    const auto closeOpenChain = [&](int oldChain, int fromStatement) {
        const Chain &chain = chains[oldChain];
        const int last = chain.firstStatement + chain.statementCount;
        for (int k = fromStatement; k < last; ++k)
            next.statementEnds.append(statementEnds[k] + delta);
        open.close = chain.close + delta;
        open.statementCount = next.statementEnds.size() - open.firstStatement;
        next.chains.append(open);
        copyChainsFrom(oldChain + 1);
    };
    const auto chainWith = [&](int byte, int Chain::*field) {
        const auto found = std::lower_bound(
            chains.begin(), chains.end(), byte, [&](const Chain &chain, int value) {
                return chain.*field < value;
            });
        return found != chains.end() && (*found).*field == byte ? int(found - chains.begin()) : -1;
    };
    const auto rejoin = [&](Mark mark, int byte) {
        const int old = byte - delta;
        if (mark == Mark::StatementEnd) {
            const auto found =
                std::lower_bound(statementEnds.begin(), statementEnds.end(), old + 1);
            if (found == statementEnds.end() || *found != old + 1)
                return false;
            const int k = int(found - statementEnds.begin());
            const auto holder =
                std::partition_point(chains.begin(), chains.end(), [&](const Chain &chain) {
                    return chain.firstStatement + chain.statementCount <= k;
                });
            if (holder == chains.end() || holder->firstStatement > k)
                return false;
            closeOpenChain(int(holder - chains.begin()), k + 1);
            return true;
        }
        if (mark == Mark::ChainOpen) {
            const int j = chainWith(old, &Chain::open);
            if (j < 0)
                return false;
            closeOpenChain(j, chains[j].firstStatement);
            return true;
        }
        const int j = chainWith(old, &Chain::close);
        if (j < 0)
            return false;
        copyChainsFrom(j + 1);
        return true;
    };

    const char *bytes = to.constData();
    for (;;) {
        while (at < to.size() && isJsonSeparator(bytes[at]))
            ++at;
        if (at >= to.size())
            return false;
        const char c = bytes[at];
        Mark mark;
        int byte = at;
        if (!inChain && c == '[') {
            mark = Mark::ChainOpen;
            inChain = true;
            open = Chain();
            open.open = at;
            open.firstStatement = next.statementEnds.size();
        } else if (!inChain && c == ']') {
            next.headsEnd = at + 1;
            break;
        } else if (inChain && c == '{') {
            const int end = valueEnd(to, at);
            if (end < 0)
                return false;
            mark = Mark::StatementEnd;
            byte = end - 1;
            next.statementEnds.append(end);
        } else if (inChain && c == ']') {
            mark = Mark::ChainClose;
            inChain = false;
            open.close = at;
            open.statementCount = next.statementEnds.size() - open.firstStatement;
            next.chains.append(open);
        } else {
            return false;
        }
        if (byte >= changeEnd && rejoin(mark, byte))
            break;
        at = byte + 1;
    }
    *this = std::move(next);
    return true;
}
