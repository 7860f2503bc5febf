#include "history/edithistory.h"

#include "blocks/codeblock.h"
#include "blocks/statementchanges.h"
#include "blocks/variable.h"
#include "editor/codefield.h"
#include "history/documentchange.h"
#include "history/programpatch.h"
#include "library/blockslibrary.h"
#include "storage/assumptionsjson.h"
#include "storage/codesaver.h"

#include <QEvent>
#include <QSet>
#include <QTimer>
#include <QUndoCommand>

// One change to the program's document.
class DocumentStep : public QUndoCommand
{
public:
    DocumentStep(EditHistory *history, DocumentChange change)
        : history(history), change(std::move(change))
    {}
    DocumentStep(EditHistory *history,
                 const QByteArray &before,
                 const QByteArray &after,
                 const QVector<int> &beforeCuts,
                 const QVector<int> &afterCuts)
        : history(history), change(before, after, beforeCuts, afterCuts)
    {}

    void undo() override
    {
        history->restore(change.before(history->current, std::move(history->spare)), &change);
    }
    void redo() override
    {
        // Pushing a step that has already happened changes nothing.
        if (pushed)
            history->restore(change.after(history->current, std::move(history->spare)), &change);
        pushed = true;
    }

    EditHistory *history;
    const DocumentChange change;
    bool pushed = false;
};

namespace {

// Moves every chain by delta.
void shiftHeads(CodeField *field, QPoint delta)
{
    if (delta.isNull())
        return;
    for (CodeBlock *head : qAsConst(*field->codeBlocks))
        head->position += delta;
}

} // namespace

#ifdef NDEBUG
bool EditHistory::checkUnwrittenRecords = false;
#else
bool EditHistory::checkUnwrittenRecords = true;
#endif

EditHistory::EditHistory(CodeField *field, CodeSaver *saver, QObject *parent)
    : QObject(parent), field(field), saver(saver)
{
    stack.setUndoLimit(stepLimit);
    // The canvas and the palette bracket their operations in this history.
    field->setEditHistory(this);
    if (field->library)
        field->library->setEditHistory(this);
}

QByteArray EditHistory::programDocument()
{
    shiftHeads(field, -field->panTotal);
    // Moving the spare room in leaves spare empty.
    const QByteArray document = CodeSaver::projectBytes(field, &outline, std::move(spare));
    shiftHeads(field, field->panTotal);
    takeWrittenBlocks();
    return document;
}

void EditHistory::takeCurrent(const QByteArray &document)
{
    // The document left is written over by the next one.
    spare = current;
    current = document;
}

void EditHistory::reset(bool saved)
{
    stack.clear();
    // Taken when the user first presses a button or key: opening a project
    // pays nothing for it, and nothing can change the program before that.
    current.clear();
    spare.clear();
    outlineHolds = false;
    writtenHolds = false;
    broken = false;
    baselinePending = true;
    // Brackets still open belong to the program replaced.
    openSteps = 0;
    ++generation;
    if (saved)
        stack.setClean();
    else
        stack.resetClean();
}

bool EditHistory::record()
{
    recordPending = false;
    if (openSteps > 0)
        return false;
    return recordStep(Write::WhenStampChanged);
}

int EditHistory::beginStep()
{
    // The program before the operation is the state the step starts from.
    if (openSteps++ == 0 && !restoring)
        takeBaseline();
    return generation;
}

void EditHistory::endStep(int generation)
{
    if (generation != this->generation || openSteps == 0 || --openSteps > 0)
        return;
    // The operation said it may have changed the program: a change no stamp
    // would see is a step of its own, not part of the next one.
    recordStep(Write::Always);
}

void EditHistory::cancelStep(int generation)
{
    if (generation != this->generation || openSteps == 0 || --openSteps > 0 || current.isNull())
        return;
    // The program is no longer the one of current, so the outline written
    // with it is not current's either.
    const QByteArray now = programDocument();
    outlineHolds = false;
    if (now == current) {
        spare = now;
        return;
    }
    restoring = true;
    const QPoint pan = field->panTotal;
    ProgramPatch patch;
    if (planPatch(*field->codeBlocks, now, current, pan, &patch))
        field->applyPatch(patch);
    else if (saver->restoreProject(field, current))
        shiftHeads(field, pan);
    restoring = false;
    followCleanState();
    emit restored();
}

bool EditHistory::recordStep(Write write)
{
    if (restoring || field->editedSlot)
        return false;
    if (takeBaseline())
        return false;
    Stamp now = programStamp();
    if (write == Write::WhenStampChanged && programUnchanged(now))
        return false;
    bool recorded = false;
    if (recordSpliced(now, write, &recorded))
        return recorded;
    const QVector<int> currentCuts = outlineHolds ? headsCuts() : QVector<int>();
    const QByteArray document = programDocument();
    stamp = std::move(now);
    outlineHolds = true;
    if (document == current) {
        spare = document;
        return false;
    }
    stack.push(new DocumentStep(this, current, document, currentCuts, headsCuts()));
    takeCurrent(document);
    // Whatever made the change (a palette entry, a variable), the program
    // now differs from the saved one.
    followCleanState();
    return true;
}

bool EditHistory::recordSpliced(Stamp &now, Write write, bool *recorded)
{
    *recorded = false;
    SplicedDocument spliced;
    QVector<CodeBlock *> changed;
    if (!outlineHolds || !writtenHolds || current.isNull() || !StatementChanges::listed(&changed) ||
        !spliceProgram(field, current, outline, written, changed, &spliced))
        return false;
    // An operation that changed nothing the blocks reported may still have
    // changed the program behind their backs: it is written whole.
    if (write == Write::Always && spliced.edits.isEmpty())
        return false;
    StatementChanges::restart();
    stamp = std::move(now);
    DocumentChange change = DocumentChange::ofEdits(current, spliced.edits);
    *recorded = !change.isEmpty();
    if (*recorded)
        stack.push(new DocumentStep(this, std::move(change)));
    applyEdits(current, spliced.edits);
    outline = std::move(spliced.outline);
    written = spliced.written;
    if (checkUnwrittenRecords) {
        const DocumentOutline spliceOutline = outline;
        const QByteArray document = programDocument();
        if (document != current)
            qFatal("EditHistory: the program written by its changes differs from byte %d",
                   alikeEnds(current, document).start);
        if (outline != spliceOutline)
            qFatal("EditHistory: the outline of the program written by its changes is wrong");
        if (written.statements != spliced.written.statements ||
            written.ids != spliced.written.ids ||
            written.chains.size() != spliced.written.chains.size())
            qFatal("EditHistory: the blocks of the program written by its changes are wrong");
        for (int c = 0; c < written.chains.size(); ++c) {
            if (written.chains[c].head != spliced.written.chains[c].head ||
                written.chains[c].position != spliced.written.chains[c].position)
                qFatal("EditHistory: the heads of the program written by its changes are wrong");
        }
        spare = document;
    }
    if (*recorded)
        followCleanState();
    return true;
}

void EditHistory::checkWrittenBlocks()
{
    WrittenBlocks taken;
    if (!taken.take(*field->codeBlocks, field->panTotal, outline) ||
        taken.statements != written.statements || taken.ids != written.ids ||
        taken.chains.size() != written.chains.size())
        qFatal("EditHistory: the blocks followed through the undo are not the program's");
    for (int c = 0; c < taken.chains.size(); ++c) {
        if (taken.chains[c].head != written.chains[c].head ||
            taken.chains[c].position != written.chains[c].position)
            qFatal("EditHistory: the heads followed through the undo are not the program's");
    }
}

void EditHistory::takeWrittenBlocks()
{
    StatementChanges::restart();
    writtenHolds = written.take(*field->codeBlocks, field->panTotal, outline);
}

QVector<int> EditHistory::headsCuts() const
{
    // The heads apart from what lies before them (the function headers) and
    // after them (the variables): a function added changes the headers and
    // the last chains, and the chains between stay out of the step.
    return {outline.headsOpen, outline.headsEnd};
}

EditHistory::Stamp EditHistory::programStamp() const
{
    Stamp stamp;
    stamp.blockChanges = CodeBlock::contentChangeCount();
    stamp.pan = field->panTotal;
    stamp.assumptions = field->flightAssumptions;
    const QList<CodeBlock *> &heads = *field->codeBlocks;
    stamp.heads.reserve(heads.size());
    stamp.positions.reserve(heads.size());
    for (const CodeBlock *head : heads) {
        stamp.heads.append(head ? head->id() : 0);
        stamp.positions.append(head ? head->position : QPoint());
    }
    if (field->library) {
        for (const Variable *variable : qAsConst(field->library->variables)) {
            Stamp::KeptVariable kept;
            if (variable) {
                kept.name = variable->name;
                kept.type = int(variable->type);
                kept.color = variable->color.rgba();
            }
            stamp.variables.append(kept);
        }
        for (const CodeBlock *entry :
             qAsConst(field->library->tabBlocks[BlocksLibrary::userBlocksTabIndex]))
            stamp.userFunctions.append(entry ? entry->id() : 0);
    }
    return stamp;
}

bool EditHistory::programUnchanged(const Stamp &now)
{
    // Writing a large program costs milliseconds, and a record follows every
    // release of a button or key: most change nothing.
    if (!outlineHolds || current.isNull() || !(now == stamp))
        return false;
    if (checkUnwrittenRecords) {
        const DocumentOutline followed = outline;
        const QByteArray document = programDocument();
        if (document != current)
            qFatal("EditHistory: the program changed without its stamp, from byte %d",
                   alikeEnds(current, document).start);
        if (outline != followed)
            qFatal("EditHistory: the outline followed through the undo is not the program's");
        spare = document;
    }
    return true;
}

bool EditHistory::undo()
{
    record(); // a change not recorded yet is the step that goes first
    if (!stack.canUndo())
        return false;
    stack.undo();
    return followRestore();
}

bool EditHistory::redo()
{
    record();
    if (!stack.canRedo())
        return false;
    stack.redo();
    return followRestore();
}

void EditHistory::markSaved()
{
    record();
    // A save in the middle of an operation or a slot edit wrote a program no
    // step reaches yet: no point of the history is known to be the file.
    if (openSteps > 0 || field->editedSlot) {
        stack.resetClean();
        field->codeModified = true;
        return;
    }
    stack.setClean();
    followCleanState();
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
    qint64 bytes = current.size();
    if (!spare.isSharedWith(current))
        bytes += spare.capacity();
    for (int i = 0; i < stack.count(); ++i)
        bytes += stepBytes(i);
    return bytes;
}

qint64 EditHistory::newestStepBytes() const
{
    return stack.count() > 0 ? stepBytes(stack.count() - 1) : 0;
}

qint64 EditHistory::stepBytes(int index) const
{
    return static_cast<const DocumentStep *>(stack.command(index))->change.heldBytes();
}

void EditHistory::restore(const QByteArray &document, const DocumentChange *change)
{
    const bool known = outlineHolds;
    const bool blocksKnown = known && writtenHolds;
    outlineHolds = false;
    writtenHolds = false;
    if (document.isNull()) {
        broken = true;
        return;
    }
    restoring = true;
    const QPoint pan = field->panTotal;
    // Most steps change a few statements: only those are read, the rest of
    // the program stays as it is.
    ProgramPatch patch;
    KnownDocuments documents;
    DocumentOutline next;
    if (known) {
        documents.from = &outline;
        documents.blocks = blocksKnown ? &written.statements : nullptr;
        // The step knows where the documents differ: they are not compared.
        if (!change || !change->alike(&documents.alike))
            documents.alike = alikeEnds(current, document);
        next = outline;
        if (next.follow(document, current.size(), documents.alike))
            documents.to = &next;
    }
    bool made =
        planPatch(*field->codeBlocks, current, document, pan, &patch, known ? &documents : nullptr);
    if (made) {
        field->applyPatch(patch);
        // The patch puts blocks right; the assumed sensor values lie beside
        // the chains, and few programs hold any.
        if (!field->flightAssumptions.isEmpty() || AssumptionsJson::mayHold(document))
            field->flightAssumptions = AssumptionsJson::readDocument(document);
    } else if ((made = saver->restoreProject(field, document)))
        shiftHeads(field, pan);
    // A program made from the document writes it again: the next record
    // need not write it to know. One that was not made is written.
    if (made && documents.to) {
        const ProgramPatch::OneChain &one = patch.oneChain;
        // A change inside one chain is followed in the blocks as well; any
        // other takes them from the program.
        if (blocksKnown && one.chain >= 0) {
            StatementChanges::restart();
            writtenHolds = written.followChange(outline,
                                                next,
                                                one.chain,
                                                one.first,
                                                one.goneEnd,
                                                one.added,
                                                patch.heads.value(one.chain),
                                                pan);
        }
        outline = std::move(next);
        outlineHolds = true;
        stamp = programStamp();
        if (!writtenHolds)
            takeWrittenBlocks();
        else if (checkUnwrittenRecords)
            checkWrittenBlocks();
    }
    // Taken even when it could not be read, so that the steps still lead
    // from one document to the next: the next record finds what the program
    // holds instead.
    takeCurrent(document);
    restoring = false;
    emit restored();
}

bool EditHistory::followRestore()
{
    if (broken) {
        // A step that does not fit the document it is applied to can only
        // come from a fault; the program stays as it is and the history
        // starts again from it.
        qWarning("EditHistory: the history no longer matches the program; it starts anew");
        reset(!field->codeModified);
        return false;
    }
    followCleanState();
    return true;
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
    takeCurrent(programDocument());
    stamp = programStamp();
    outlineHolds = true;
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
