#pragma once

#include <QByteArray>
#include <QObject>
#include <QPoint>
#include <QUndoStack>

#include "storage/programpatch.h"

class CodeField;
class CodeSaver;

// The edit history behind Ctrl+Z and Ctrl+Shift+Z. The program is kept as a
// project document, the form saving writes, so an undo gives back exactly
// what was there: chains, positions, slot texts, variables and functions.
// Each step holds the bytes one change made differ between the documents
// before and after it; the history keeps the current document whole and goes
// back and forth from it.
//
// A step is whatever changed the program between two records; the window
// records after every release of a button or key. Pans and wheel steps move
// every chain but change no program: documents are kept as if the canvas had
// never been panned and are shifted by the current pan when restored.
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
    // recorded while a slot is being edited: the finished edit is one step.
    bool record();
    bool undo();
    bool redo();
    // The program as it is now is what was just saved.
    void markSaved();

    bool canUndo() const;
    bool canRedo() const;
    int count() const;
    // Bytes held by the steps, the current document and the room kept for
    // the next one.
    qint64 heldBytes() const;

signals:
    // The program was replaced by an undo or a redo.
    void restored();

protected:
    // Records after every button or key release anywhere in the studio, so
    // that changes made through the palette's own widgets are steps too.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class EditStep;
    // The document of the program as it is now, positions without the pan;
    // notes where its statements lie in outline.
    QByteArray programDocument();
    // Makes the program the one of the document, which becomes the current
    // one: reading and writing give back the bytes a document was written
    // with, so it is not written again. A null document, one a step could
    // not make, changes nothing and marks the history broken.
    void restore(const QByteArray &document);
    void takeCurrent(const QByteArray &document);
    // After a step was undone or redone: the modified state follows, or a
    // step that found the history apart from the program starts it anew.
    bool followRestore();
    // Takes the document of the program as the state the history starts
    // from, if reset left that for later; true when it did.
    bool takeBaseline();
    void followCleanState();

    CodeField *field;
    CodeSaver *saver;
    QUndoStack stack;
    // The program's document at the last record or restore: a record that
    // finds no change (one after every release) costs writing the document
    // and one compare.
    QByteArray current;
    // Where the statements of current lie, when it holds: it does right
    // after a record wrote the program, and tells the undo that follows what
    // a change touched.
    DocumentOutline outline;
    bool outlineHolds = false;
    // A document no longer needed, whose room the next one is written in.
    QByteArray spare;
    // Set by a step that found the history apart from the program.
    bool broken = false;
    bool recordPending = false;
    bool baselinePending = false;
    bool restoring = false;
};
