#pragma once

#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QVector>

#include "history/documentchange.h"
#include "history/documentoutline.h"

class CodeBlock;
class CodeField;

// Which blocks the statements of a written document are, beside its outline:
// a record compares the program's chains with them and writes again only the
// statements that are not the ones written, or changed since.
struct WrittenBlocks
{
    struct Chain
    {
        CodeBlock *head = nullptr;
        quint32 headId = 0;
        QPoint position; // as written: without the pan
    };
    // As the outline's chains and statements. Blocks are compared by address
    // and id together: a block made at the address of a released one has
    // another id. Addresses are compared, never followed.
    QVector<Chain> chains;
    QVector<CodeBlock *> statements;
    QVector<quint32> ids;

    void clear()
    {
        chains.clear();
        statements.clear();
        ids.clear();
    }
    // Takes the program's chains as the ones the outline's document was
    // written from; false (and cleared) when their statements do not match
    // the outline's.
    bool take(const QList<CodeBlock *> &heads, QPoint pan, const DocumentOutline &outline);
    // Follows a change inside chain c, from the document of outline before
    // to that of after: its statements [first, goneEnd) gave way to `added`
    // statements, now linked after the statement before first (or heading
    // the chain, as head). False (and cleared) when they are not there.
    bool followChange(const DocumentOutline &before,
                      const DocumentOutline &after,
                      int c,
                      int first,
                      int goneEnd,
                      int added,
                      CodeBlock *head,
                      QPoint pan);
};

// The program's document made from the last one written: the bytes that
// changed, where they go, and the outline and blocks of the document they
// make.
struct SplicedDocument
{
    // Ascending and apart, in the bytes of the last document.
    QVector<DocumentEdit> edits;
    DocumentOutline outline;
    WrittenBlocks written;
};

// Works out how the document of the field's program differs from the one
// written last (document, with its outline and blocks), given the statements
// changed since (StatementChanges): every other statement is linked as it
// was. Only what stands before and after the chains, the changed statements
// and the heads that moved are written; runs of unchanged statements keep
// their bytes, and are copied only when they moved. False when the program
// cannot be lined up with the document that way (no chains before or after,
// a chain running in a circle): the caller writes it whole.
bool spliceProgram(CodeField *field,
                   const QByteArray &document,
                   const DocumentOutline &outline,
                   const WrittenBlocks &written,
                   const QVector<CodeBlock *> &changed,
                   SplicedDocument *spliced);

// Makes the document the one the edits give, in its own room where it can.
void applyEdits(QByteArray &document, const QVector<DocumentEdit> &edits);
