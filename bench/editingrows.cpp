/*
 * Times editing actions on the opened program and hands the results to the report as figures with
 * one sample per run. measure starts a fresh history, then runs the rows one after another on the
 * same live canvas, so a row works on whatever the rows before it left there. Several rows
 * alternate an action with its reverse, the even runs doing it and the odd runs taking it back.
 * Where a figure includes the frame, the clock stops only after the watcher has seen a paint event
 * or given up waiting.
 */
#include "bench/editingrows.h"

#include "bench/benchreport.h"
#include "bench/benchsupport.h"
#include "blocks/codeblock.h"
#include "editor/codefield.h"
#include "history/edithistory.h"
#include "library/blockslibrary.h"
#include "library/palettesearchcontroller.h"
#include "ui/surface.h"
#include "ui/ui_manager.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace {

// The statement after which a chain can be cut or a run taken without
// parting a bar from its opener: the first at or past index whose run from
// the chain's start closes every opener; null when there is none.
CodeBlock *balancedPointPast(CodeBlock *from, int index)
{
    int open = 0;
    int at = 0;
    for (CodeBlock *block = from; block && block->next; block = block->next, ++at) {
        if (isCompoundOpener(block->type))
            ++open;
        else if (block->type == EndBlock)
            --open;
        // For the chain A, opener, B, EndBlock, C and index 1, the count is 1 at the opener and at
        // B and back to 0 at EndBlock, which is returned because C is no bar. The chain's last
        // block is not a candidate, since nothing follows it to cut off.
        if (open == 0 && at >= index && !isBarType(block->next->type))
            return block;
    }
    return nullptr;
}

int chainLength(CodeBlock *head)
{
    int length = 0;
    for (CodeBlock *block = head; block; block = block->next)
        ++length;
    return length;
}

// A plain statement about the middle of the chain, and a slot of one
// there that takes typed text.
CodeBlock *plainStatementPast(CodeBlock *head, int index)
{
    int at = 0;
    for (CodeBlock *block = head; block; block = block->next, ++at) {
        // A call without arguments moves as a single block. The block after it must exist because
        // recordRows starts its search for the new place there.
        if (at >= index && block->type == CallBlock && block->getArgsCount() == 0 && block->next &&
            !isBarType(block->next->type))
            return block;
    }
    // qFatal ends the program, so callers use the result without a null check; typedSlotPast does
    // the same.
    qFatal("kivora-bench: the Start chain holds no plain block");
}

CodeBlock *typedSlotPast(CodeBlock *head, int index)
{
    int at = 0;
    for (CodeBlock *block = head; block; block = block->next, ++at) {
        // The index test sits in the inner condition, so earlier blocks are counted but their
        // arguments are not looked at.
        for (int i = 0; at >= index && i < block->getArgsCount(); ++i) {
            if (block->getArgBlock(i)->type == ArgSlotBlock)
                return block->getArgBlock(i);
        }
    }
    qFatal("kivora-bench: no slot to type into");
}

} // namespace

// Both run counts are odd, so the median is one real sample and not the mean of two. The pointers
// and the report are borrowed and must outlive this object.
EditingRows::EditingRows(UI_Manager *ui, PaintWatcher *canvasWatcher, Report &report, bool quick)
    : ui(ui), canvasWatcher(canvasWatcher), report(report), runs(quick ? 5 : 21)
{}

void EditingRows::measure(int chainBlocks)
{
    ui->history->reset(true);
    ui->history->record(); // the state the steps start from
    recordRows(chainBlocks);
    undoRows(chainBlocks);
    clipboardRows(chainBlocks);
    zoomRow(chainBlocks);
    searchRow(chainBlocks);
    ui->history->reset(true);
}

void EditingRows::recordRows(int chainBlocks)
{
    EditHistory *history = ui->history;
    CodeField *field = ui->codeField;
    CodeBlock *start = field->getStartBlock();
    const int middle = chainLength(start) / 2;

    // A drop: a plain statement from the middle of the Start chain put a few
    // statements further on, and back.
    Figure drop(QStringLiteral("record a step after a drop, a typed slot or a paste (drop)"),
                chainBlocks,
                QStringLiteral("ms"));
    CodeBlock *moved = plainStatementPast(start, middle);
    // Both targets are fixed before the first move. Index 0 of the search is the block after the
    // moved one, so away lies at least four statements past it.
    CodeBlock *home = moved->prev;
    CodeBlock *away = balancedPointPast(moved->next, 3);
    for (int run = 0; run < runs; ++run) {
        const int generation = history->beginStep();
        moved->unlink();
        moved->linkAfter(run % 2 == 0 ? away : home, moved);
        // The clock starts after the relinking, so the sample holds only the work of endStep.
        QElapsedTimer timer;
        timer.start();
        history->endStep(generation);
        drop.add(msSince(timer));
    }
    report.add(drop);

    Figure typed(QStringLiteral("record a step after a drop, a typed slot or a paste (typed slot)"),
                 chainBlocks,
                 QStringLiteral("ms"));
    CodeBlock *slot = typedSlotPast(start, middle);
    for (int run = 0; run < runs; ++run) {
        const int generation = history->beginStep();
        // The text differs in every run (7, 8, 9 and so on), so each step has a real change to
        // record.
        slot->lineEditUpdated(slot->size, QString::number(run + 7));
        QElapsedTimer timer;
        timer.start();
        history->endStep(generation);
        typed.add(msSince(timer));
    }
    report.add(typed);
    // The loops above draw nothing themselves. Rendering here, outside the clock, keeps the next
    // row from paying for their edits.
    ui->renderPixmaps();
    canvasWatcher->waitForPaint();
}

void EditingRows::undoRows(int chainBlocks)
{
    EditHistory *history = ui->history;
    CodeField *field = ui->codeField;
    CodeBlock *start = field->getStartBlock();

    // Undo and redo samples share one figure, each including its frame. The caller must have
    // recorded the step just before, as the first run undoes it.
    const auto undoOrRedo = [&](Figure &figure) {
        for (int run = 0; run < runs; ++run) {
            QElapsedTimer timer;
            timer.start();
            if (run % 2 == 0)
                ui->undoShortcut();
            else
                ui->redoShortcut();
            canvasWatcher->waitForPaint();
            figure.add(msSince(timer));
        }
    };

    Figure typed(QStringLiteral("undo or redo of a typed slot"), chainBlocks, QStringLiteral("ms"));
    CodeBlock *slot = typedSlotPast(start, chainLength(start) / 2);
    slot->lineEditUpdated(slot->size, QStringLiteral("42"));
    history->record();
    undoOrRedo(typed);
    report.add(typed);

    Figure pull(QStringLiteral("undo or redo of pulling off half the Start chain"),
                chainBlocks,
                QStringLiteral("ms"));
    // Fetched again, so that no block pointer is carried across the undos and redos just made.
    start = field->getStartBlock();
    CodeBlock *point = balancedPointPast(start, chainLength(start) / 2);
    // Without a balanced point past the middle there is nothing to cut, and this figure is left
    // out of the report.
    if (!point)
        return;
    const int generation = history->beginStep();
    CodeBlock *rest = point->cutAfter();
    // The cut-off half becomes a chain of its own: it gets a position 1,200 to the right of Start
    // and an entry in codeBlocks. The cut and both changes fall inside one step, so a single undo
    // reverses them together.
    rest->position = start->position + QPoint(1200, 0);
    field->codeBlocks->append(rest);
    history->endStep(generation);
    ui->renderPixmaps();
    canvasWatcher->waitForPaint();
    undoOrRedo(pull);
    report.add(pull);
    // An even number of runs leaves the pull undone.
    if (runs % 2 == 1)
        ui->undoShortcut();
    canvasWatcher->waitForPaint();
}

void EditingRows::clipboardRows(int chainBlocks)
{
    EditHistory *history = ui->history;
    CodeField *field = ui->codeField;
    CodeBlock *start = field->getStartBlock();
    // A run of 1,000 statements (all of a smaller program's) after Start.
    CodeBlock *last = balancedPointPast(start->next, 998);
    // Null means the chain is too short or has no balanced point that far on, for example with 600
    // blocks; the run then reaches to the chain's end.
    if (!last)
        last = start->getLast();
    field->resetBlocksSelection();
    for (CodeBlock *block = start->next; block; block = block->next) {
        // The selection is held in three places, the block's flag, the field's list and its empty
        // flag, and all three have to agree.
        block->selected = true;
        field->selectedBlocks->append(block);
        field->selectionEmpty = false;
        if (block == last)
            break;
    }
    ui->copyShortcut();
    field->resetBlocksSelection();
    // Pasted right of the program.
    ui->lastMousePos = ui->canvasSurface->pos() + QPoint(900, 200);

    Figure paste(
        QStringLiteral("paste of 1,000 blocks, with its frame"), chainBlocks, QStringLiteral("ms"));
    Figure remove(QStringLiteral("delete of a 1,000-block selection, with its frame"),
                  chainBlocks,
                  QStringLiteral("ms"));
    Figure record(QStringLiteral("record a step after a drop, a typed slot or a paste (paste)"),
                  chainBlocks,
                  QStringLiteral("ms"));
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        ui->pasteShortcut();
        canvasWatcher->waitForPaint();
        paste.add(msSince(timer));

        timer.start();
        // Nothing here selects the pasted blocks; the delete relies on the paste having left them
        // selected.
        ui->deleteSelection();
        canvasWatcher->waitForPaint();
        remove.add(msSince(timer));

        // The record alone: the paste inside a bracket that ends after it.
        const int generation = history->beginStep();
        field->pasteFromClipboard(
            ui->saver, CodeField::clipboardFilePath(ui->buildFolder), QPoint(900, 200));
        // Restarted after the paste, so reading the clipboard file and building the blocks stay
        // out of this sample.
        timer.start();
        history->endStep(generation);
        record.add(msSince(timer));
        // Removes the second paste too, so the program does not grow from run to run.
        ui->deleteSelection();
        canvasWatcher->waitForPaint();
    }
    report.add(paste);
    report.add(remove);
    report.add(record);
}

void EditingRows::zoomRow(int chainBlocks)
{
    Figure zoom(QStringLiteral("one zoom step, with its frame"), chainBlocks, QStringLiteral("ms"));
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        ui->zoomByKeys(run % 2 == 0 ? -1 : 1);
        canvasWatcher->waitForPaint();
        zoom.add(msSince(timer));
    }
    // With 21 runs there are eleven steps of -1 and ten of +1, so one more +1 restores the zoom.
    if (runs % 2 == 1)
        ui->zoomByKeys(1);
    canvasWatcher->waitForPaint();
    report.add(zoom);
}

void EditingRows::searchRow(int chainBlocks)
{
    BlocksLibrary *library = ui->codeField->library;
    ui->openPaletteSearch();
    QLineEdit *edit = library->search->edit();
    // The result of a keystroke shows in the palette, so its surface is watched here and not the
    // canvas.
    PaintWatcher paletteWatcher(ui->librarySurface);
    Figure keystroke(
        QStringLiteral("one palette search keystroke"), chainBlocks, QStringLiteral("ms"));
    // A letter typed and taken back, in turn.
    for (int run = 0; run < runs; ++run) {
        const bool typing = run % 2 == 0;
        // The line edit inserts the event's text, so the letter needs no real key code; Backspace
        // works by its key and carries no text.
        QKeyEvent press(QEvent::KeyPress,
                        typing ? Qt::Key_unknown : Qt::Key_Backspace,
                        Qt::NoModifier,
                        typing ? QStringLiteral("в") : QString());
        QElapsedTimer timer;
        timer.start();
        // sendEvent returns once the edit has handled the key, so the wait that follows covers
        // only what is left until the palette paints.
        QCoreApplication::sendEvent(edit, &press);
        paletteWatcher.waitForPaint();
        keystroke.add(msSince(timer));
    }
    library->closeSearch();
    report.add(keystroke);
}
