#include "editor/edithistory.h"

#include "blocks/codeblock.h"
#include "editor/codefield.h"
#include "storage/codesaver.h"
#include "storage/programpatch.h"

#include <QEvent>
#include <QSet>
#include <QTimer>
#include <QUndoCommand>

// One change: the documents before and after it.
class EditStep : public QUndoCommand
{
public:
    EditStep(EditHistory *history, QByteArray before, QByteArray after)
        : history(history), before(std::move(before)), after(std::move(after))
    {}

    void undo() override { history->restore(before); }
    void redo() override
    {
        // Pushing a step that has already happened changes nothing.
        if (pushed)
            history->restore(after);
        pushed = true;
    }

    EditHistory *history;
    const QByteArray before;
    const QByteArray after;
    bool pushed = false;
};

namespace {

// Fast compression: a step is taken after every release.
const int compressionLevel = 1;

// Moves every chain by delta.
void shiftHeads(CodeField *field, QPoint delta)
{
    if (delta.isNull())
        return;
    for (CodeBlock *head : qAsConst(*field->codeBlocks))
        head->position += delta;
}

} // namespace

EditHistory::EditHistory(CodeField *field, CodeSaver *saver, QObject *parent)
    : QObject(parent), field(field), saver(saver)
{
    stack.setUndoLimit(stepLimit);
}

QByteArray EditHistory::programDocument() const
{
    shiftHeads(field, -field->panTotal);
    const QByteArray document = CodeSaver::projectBytes(field);
    shiftHeads(field, field->panTotal);
    return document;
}

void EditHistory::takeCurrent(const QByteArray &plain, const QByteArray &compressed)
{
    leftPlain = currentPlain;
    left = current;
    currentPlain = plain;
    current = compressed;
}

void EditHistory::reset(bool saved)
{
    stack.clear();
    // Taken when the user first presses a button or key: opening a project
    // pays nothing for it, and nothing can change the program before that.
    current.clear();
    currentPlain.clear();
    left.clear();
    leftPlain.clear();
    baselinePending = true;
    if (saved)
        stack.setClean();
    else
        stack.resetClean();
}

bool EditHistory::record()
{
    recordPending = false;
    if (restoring || field->editedSlot)
        return false;
    if (takeBaseline())
        return false;
    const QByteArray document = programDocument();
    if (document == currentPlain)
        return false;
    const QByteArray compressed = qCompress(document, compressionLevel);
    stack.push(new EditStep(this, current, compressed));
    takeCurrent(document, compressed);
    return true;
}

bool EditHistory::undo()
{
    record(); // a change not recorded yet is the step that goes first
    if (!stack.canUndo())
        return false;
    stack.undo();
    followCleanState();
    return true;
}

bool EditHistory::redo()
{
    record();
    if (!stack.canRedo())
        return false;
    stack.redo();
    followCleanState();
    return true;
}

void EditHistory::markSaved()
{
    record();
    stack.setClean();
}

bool EditHistory::canUndo() const
{
    return stack.canUndo();
}

bool EditHistory::canRedo() const
{
    return stack.canRedo();
}

int EditHistory::count() const
{
    return stack.count();
}

qint64 EditHistory::heldBytes() const
{
    QSet<const char *> counted;
    qint64 bytes = 0;
    auto add = [&](const QByteArray &document) {
        if (!counted.contains(document.constData())) {
            counted.insert(document.constData());
            bytes += document.size();
        }
    };
    add(current);
    add(currentPlain);
    add(left);
    add(leftPlain);
    for (int i = 0; i < stack.count(); ++i) {
        const auto *step = static_cast<const EditStep *>(stack.command(i));
        add(step->before);
        add(step->after);
    }
    return bytes;
}

void EditHistory::restore(const QByteArray &compressed)
{
    restoring = true;
    // Undoing the step just recorded, or redoing the one just undone, goes
    // back to the program just left: its document needs no unpacking.
    const QByteArray plain = left.isSharedWith(compressed) ? leftPlain : qUncompress(compressed);
    const QPoint pan = field->panTotal;
    // Most steps change a few statements: only those are read, the rest of
    // the program stays as it is.
    ProgramPatch patch;
    if (saver->planPatch(*field->codeBlocks, currentPlain, plain, pan, &patch)) {
        field->applyPatch(patch);
        takeCurrent(plain, compressed);
    } else if (saver->restoreProject(field, plain)) {
        shiftHeads(field, pan);
        takeCurrent(plain, compressed);
    }
    restoring = false;
    emit restored();
}

void EditHistory::followCleanState()
{
    // Back at the saved program it is unmodified again; anywhere else it is not.
    field->codeModified = !stack.isClean();
}

bool EditHistory::takeBaseline()
{
    if (!baselinePending)
        return false;
    baselinePending = false;
    const QByteArray document = programDocument();
    takeCurrent(document, qCompress(document, compressionLevel));
    return true;
}

bool EditHistory::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // Before the press is delivered the program is still as it was.
    if (type == QEvent::MouseButtonPress || type == QEvent::KeyPress)
        takeBaseline();
    if ((type == QEvent::MouseButtonRelease || type == QEvent::KeyRelease) && !recordPending) {
        recordPending = true;
        QTimer::singleShot(0, this, [this] {
            if (recordPending)
                record();
        });
    }
    return QObject::eventFilter(watched, event);
}
