#pragma once

#include <QByteArray>
#include <QColor>
#include <QObject>
#include <QPoint>
#include <QUndoStack>
#include <QVector>

#include "history/documentsplice.h"
#include "history/editstep.h"
#include "history/programpatch.h"
#include "preview/flightassumptions.h"

class CodeBlock;
class CodeField;
class CodeSaver;

// The edit history behind Ctrl+Z and Ctrl+Shift+Z. The program is kept as a
// project document, the form saving writes, so an undo gives back exactly
// what was there: chains, positions, slot texts, variables and functions.
// Each step holds the bytes one change made differ between the documents
// before and after it; the history keeps the current document whole and goes
// back and forth from it. A record writes only the statements the block
// operations listed as changed since the last one (see spliceProgram).
//
// The operations of the canvas and the palette bracket their own steps (see
// EditStep): a step begins where an operation begins to change the program
// and is recorded where it ends. As a safety net for a change made outside
// any bracket, the window also records after every release of a button or
// key; such a record trusts a stamp of the program to skip the write when
// nothing changed. Pans and wheel steps move every chain but change no
// program: documents are kept as if the canvas had never been panned and are
// shifted by the current pan when restored.
class EditHistory : public QObject
{
    Q_OBJECT

public:
    // At least 200 steps are kept; older ones are dropped.
    static constexpr int stepLimit = 256;

    EditHistory(CodeField *field, CodeSaver *saver, QObject *parent = nullptr);

    // Starts a new history at the program as it is now. saved: it is what the
    // file holds, so undoing back to it leaves the program unmodified.
    void reset(bool saved);
    // Adds a step when the program changed since the last record. Nothing is
    // recorded while a step is open or a slot is being edited: the finished
    // operation is one step.
    bool record();
    // The brackets EditStep puts around an operation; the outermost end
    // records, writing the program whatever the stamp says. beginStep gives
    // the history's generation, which its end hands back: a bracket opened
    // before the history started anew (a project opened meanwhile) ends
    // nothing.
    int beginStep();
    void endStep(int generation);
    // Closes a bracket without recording it: when it was the outermost, the
    // program goes back to the one the history holds, as the operation found
    // it (emitting restored when that changed the program).
    void cancelStep(int generation);
    bool undo();
    bool redo();
    // The program as it is now is what was just saved: it is unmodified, as
    // it is again whenever an undo or a redo comes back to it.
    void markSaved();

    bool canUndo() const;
    bool canRedo() const;
    int count() const;
    // Bytes held by the steps, the current document and the room kept for
    // the next one.
    qint64 heldBytes() const;
    // Bytes held by the newest step; 0 when there is none.
    qint64 newestStepBytes() const;

    // A record that finds the program's stamp as it was takes it as
    // unchanged without writing it. Set, it writes it anyway and stops the
    // program if the document or its outline differ from the ones kept: on
    // in debug builds and in the tests.
    static bool checkUnwrittenRecords;

signals:
    // The program was replaced by an undo or a redo.
    void restored();

protected:
    // Records after every button or key release anywhere in the studio, so
    // that changes made through the palette's own widgets are steps too.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class DocumentStep;
    // The document of the program as it is now, positions without the pan;
    // notes where its statements lie in outline.
    QByteArray programDocument();
    // Makes the program the one of the document, which becomes the current
    // one: reading and writing give back the bytes a document was written
    // with, so it is not written again. A null document, one a step could
    // not make, changes nothing and marks the history broken.
    // change: the step that made the document from current, when known.
    void restore(const QByteArray &document, const DocumentChange *change = nullptr);
    void takeCurrent(const QByteArray &document);
    // Where the outline's document is cut into parts that change on their own.
    QVector<int> headsCuts() const;
    // After a step was undone or redone: the modified state follows, or a
    // step that found the history apart from the program starts it anew.
    bool followRestore();
    // Takes the document of the program as the state the history starts
    // from, if reset left that for later; true when it did.
    bool takeBaseline();
    void followCleanState();
    // What a record outside a bracket checks before writing the program: all
    // that can change its document without a block operation (heads, their
    // places, the pan, variables, the My blocks entries), and the count of
    // block operations. Heads and entries are kept by id: an undo frees
    // blocks whose addresses new ones may take.
    struct Stamp
    {
        struct KeptVariable
        {
            QString name;
            int type = 0;
            QRgb color = 0;

            bool operator==(const KeptVariable &other) const
            {
                return name == other.name && type == other.type && color == other.color;
            }
        };
        quint64 blockChanges = 0;
        QVector<quint32> heads;
        QVector<QPoint> positions;
        QVector<KeptVariable> variables;
        QVector<quint32> userFunctions;
        QPoint pan;
        FlightAssumptions assumptions;

        bool operator==(const Stamp &other) const
        {
            return blockChanges == other.blockChanges && pan == other.pan && heads == other.heads &&
                   positions == other.positions && variables == other.variables &&
                   assumptions == other.assumptions && userFunctions == other.userFunctions;
        }
    };
    Stamp programStamp() const;
    // True when the program, whose stamp is now, is the one of current.
    bool programUnchanged(const Stamp &now);
    // Adds a step when the program's document differs from current; written
    // whatever the stamp says when written is Always.
    enum class Write { WhenStampChanged, Always };
    bool recordStep(Write write);
    // Records the program's document made from current by the statements
    // that changed; false when it cannot be made that way, or when written
    // is Always and no statement reported a change.
    bool recordSpliced(Stamp &now, Write write, bool *recorded);
    // Takes the blocks of the program as those of current's outline.
    void takeWrittenBlocks();
    // Stops the program when the blocks followed through an undo are not
    // the program's (checkUnwrittenRecords).
    void checkWrittenBlocks();
    qint64 stepBytes(int index) const;

    CodeField *field;
    CodeSaver *saver;
    QUndoStack stack;
    // The program's document at the last record or restore.
    QByteArray current;
    // Where the statements of current lie, when it holds: it does after a
    // record wrote the program and is followed through each undo and redo,
    // and tells them what a change touched.
    DocumentOutline outline;
    bool outlineHolds = false;
    // The blocks current's statements were written from, when known: a
    // record then writes only the statements that changed.
    WrittenBlocks written;
    bool writtenHolds = false;
    // The program's stamp when current was taken or restored.
    Stamp stamp;
    // A document no longer needed, whose room the next one is written in.
    QByteArray spare;
    // Set by a step that found the history apart from the program.
    bool broken = false;
    bool recordPending = false;
    // Brackets open around the operation running now, and how often the
    // history started anew.
    int openSteps = 0;
    int generation = 0;
    bool baselinePending = false;
    bool restoring = false;
};
