#pragma once

// The editing actions of a user on an opened program, each timed as the user
// meets it: recording a step after a drop, a typed slot and a paste; undo and
// redo of a typed slot and of half the Start chain pulled off; a paste of
// 1,000 blocks, the delete of such a selection and a zoom step, each with its
// frame; and one keystroke in the palette's search.

class PaintWatcher;
class Report;
class UI_Manager;

class EditingRows
{
public:
    EditingRows(UI_Manager *ui, PaintWatcher *canvasWatcher, Report &report, bool quick);

    // Measures every row on the program opened now, of chainBlocks blocks,
    // and leaves it as it found it.
    void measure(int chainBlocks);

private:
    void recordRows(int chainBlocks);
    void undoRows(int chainBlocks);
    void clipboardRows(int chainBlocks);
    void zoomRow(int chainBlocks);
    void searchRow(int chainBlocks);

    UI_Manager *ui;
    PaintWatcher *canvasWatcher;
    Report &report;
    int runs;
};
