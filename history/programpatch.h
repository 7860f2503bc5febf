#pragma once

#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QSet>
#include <QVector>

#include "history/documentchange.h"
#include "history/documentoutline.h"

class CodeBlock;

// What an undo or a redo changes on the canvas when most of the program
// stays: runs of statements that go from chains, with the statements that
// stand in their place, and the list of chain heads after the change. A
// statement that stands somewhere is read from the document, or, when it is
// written like one that goes, is that one, moved: a chain pulled off another
// and put back is not read again. Blocks read are not linked into the
// program until the patch is applied; otherwise they are deleted with it.
struct ProgramPatch
{
    ProgramPatch() = default;
    ~ProgramPatch() { discard(); }
    ProgramPatch(const ProgramPatch &) = delete;
    ProgramPatch &operator=(const ProgramPatch &) = delete;

    struct Run
    {
        CodeBlock *after = nullptr;     // the kept statement the run follows; null: the start
        CodeBlock *before = nullptr;    // the kept statement that follows the run; null: the end
        CodeBlock *firstGone = nullptr; // the statements that go, first and last; null: none
        CodeBlock *lastGone = nullptr;
        // In the order they stand, not linked to each other. With neither
        // after nor before nor statements that go, they are a new chain.
        QVector<CodeBlock *> added;
    };
    QVector<Run> runs;
    // Every statement that leaves the program, of runs and of whole chains.
    QVector<CodeBlock *> gone;
    // Those of them that stand again in a run.
    QSet<CodeBlock *> moved;
    // Every head afterwards, in order: kept ones and those the patch brings.
    QVector<CodeBlock *> heads;
    // The heads of the chains a run changes or builds: only their bars need
    // matching again.
    QVector<CodeBlock *> changedHeads;
    // A change inside one chain: statements [first, goneEnd) of chain
    // `chain` (in the outline's order) give way to `added` statements.
    struct OneChain
    {
        int chain = -1;
        int first = 0;
        int goneEnd = 0;
        int added = 0;
    };
    OneChain oneChain;

    // Deletes the blocks read and not applied.
    void discard();
};

// What the caller knows of the two documents a patch goes between: where the
// statements of from lie (and of to, when that outline could be followed
// there), and how many bytes the two share at each end.
struct KnownDocuments
{
    const DocumentOutline *from = nullptr;
    const DocumentOutline *to = nullptr;
    AlikeEnds alike;
    // The blocks of from's statements, in its outline's order, when known:
    // a change inside a long chain then finds its blocks without walking it.
    const QVector<CodeBlock *> *blocks = nullptr;
};

// Plans how the program of heads, whose document (as CodeSaver::projectBytes
// gives it) is from, becomes the program of the document to while keeping
// what both write alike; heads read anew are moved by shift. False, with
// nothing read, when the two cannot be matched that way (the variables or
// functions differ, the program is not the one of from): the caller then
// restores the document whole. Knowing the outline of from, a change within
// one chain is found from the bytes that differ alone; knowing the outline of
// to as well, only the statements read are parsed.
bool planPatch(const QList<CodeBlock *> &heads,
               const QByteArray &from,
               const QByteArray &to,
               QPoint shift,
               ProgramPatch *patch,
               const KnownDocuments *known = nullptr);
