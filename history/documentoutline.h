#pragma once

#include <QByteArray>
#include <QVector>

struct AlikeEnds;

// Where the chains and statements of a project document lie, noted by its
// writer: an undo finds the statements a change touched from the bytes that
// differ, without reading the rest of the document.
struct DocumentOutline
{
    struct Chain
    {
        int open = 0;  // the chain's '['
        int close = 0; // its ']'
        int firstStatement = 0;
        int statementCount = 0;

        bool operator==(const Chain &other) const
        {
            return open == other.open && close == other.close &&
                   firstStatement == other.firstStatement && statementCount == other.statementCount;
        }
    };
    // In the order the heads were written.
    QVector<Chain> chains;
    // The byte after each statement's '}', chain after chain.
    QVector<int> statementEnds;
    // The heads array: its '[' and the byte after its ']'.
    int headsOpen = 0;
    int headsEnd = 0;

    void clear()
    {
        chains.clear();
        statementEnds.clear();
        headsOpen = 0;
        headsEnd = 0;
    }

    bool operator==(const DocumentOutline &other) const
    {
        return headsOpen == other.headsOpen && headsEnd == other.headsEnd &&
               chains == other.chains && statementEnds == other.statementEnds;
    }
    bool operator!=(const DocumentOutline &other) const { return !(*this == other); }

    // Makes this outline, of a document of fromSize bytes, the outline of
    // `to`, which has the document's bytes at both ends (alike, as
    // alikeEnds() found them): only the bytes around the change are read,
    // from the last statement or chain that ends before it to the first one
    // after it that ends where it did. False, with the outline left as it
    // was, when the change reaches outside the heads or `to` is not written
    // as the writer writes.
    bool follow(const QByteArray &to, int fromSize, AlikeEnds alike);
};
