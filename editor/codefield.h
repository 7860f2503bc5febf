#pragma once

#include "editor/blocksdrawer.h"
#include "editor/codelinemap.h"
#include "history/editstep.h"
#include "preview/flightassumptions.h"
#include "toolchain/sourcecodeerror.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSet>
#include <QString>
#include <Qt>

#include <functional>

class ArgLineEdit;
class BlocksLibrary;
class CodeBlock;
class CodeSaver;
class EditHistory;
struct ProgramPatch;
class QLayout;
class QPainter;

// The canvas model and all of its pointer logic. It keeps the program as a list
// of chain heads, takes copies out of the palette, drags blocks and chains,
// snaps them under, above and into other blocks, pulls them out again, selects
// with a rubber band, pans, and releases what is dropped back on the palette.
// It paints nothing: the canvas renderer paints the chains, and that paint
// leaves in every block the position, size and connection points read here.
//
// Blocks on the canvas belong to the field: a chain that leaves the program is
// released, and the destructor releases whatever is still on the canvas.
class CodeField : public QObject
{
    Q_OBJECT

public:
    // Squared-pixel thresholds: closer than 15 px attaches, farther than 15 px
    // pulls an attached block away, within about 10 px a press and release on
    // a slot count as a click.
    static constexpr int snapDistanceSqr = 224;
    // How far a connection point may lie outside its block's rectangle: the
    // connection offsets, and a slot that grew a frame before its block did.
    static constexpr int attractionRectMargin = 512;
    static constexpr int pullAwayDistanceSqr = 225;
    static constexpr int slotClickDistanceSqr = 99;
    // Deepest slot nesting searched for a free slot; a sane program never
    // comes near it, a damaged one must not overflow the stack.
    static constexpr int maxSlotDepth = 64;

    // Attraction modes besides a slot index + 2.
    enum AttractionMode { NoAttraction = -1, AttachBelow = 0, AttachAbove = 1, FirstSlotMode = 2 };

    CodeField(QPainter *libraryPainter, QPoint overlayPos, QPoint fieldOrigin, QLayout *layout);
    ~CodeField() override;

    void resetState();
    // The history the operations below bracket their undo steps in (see
    // EditStep); none until a history takes the field.
    void setEditHistory(EditHistory *history);
    EditHistory *editHistory() const;
    void putNewStartBlock();
    void addNewCodeBlock(CodeBlock *block);
    CodeBlock *getStartBlock();
    QList<CodeBlock *> getFunctionHeaders();
    bool isFunctionHeaderExist(CodeBlock *block);
    bool isFieldEmpty();
    bool isCodeModified();
    bool isSelecting();
    QPoint getMouseDownPos();
    QPoint getCurrentMousePos();
    QList<int> *getClipboardCounts();
    bool isMouseOnLibrary(QPoint p);
    void scrollContent(float amount);
    void resetBlocksSelection();
    // Selects every block of every chain on the canvas.
    void selectAllChains();
    // Releases the selected runs of blocks, as dropping them on the palette
    // does; nothing while a slot is being edited.
    void deleteSelection();
    // Moves every chain by delta, as a right-button drag does.
    void panCanvas(QPoint delta);

    // Releases every chain on the canvas and forgets every pointer into them
    // (selection, clipboard, slot edit, dragged block); used before a project
    // is opened or a whole document restored. Emits programReplaced.
    void clearCodeBlocks();
    // Makes the program the one the patch plans, from the program it was
    // planned on; the patch's blocks become the program's. Selection, error
    // marks and the canvas state end as after reading a program anew. Emits
    // programReplaced.
    void applyPatch(ProgramPatch &patch);

    CodeBlock *searchCatchedObject(QList<CodeBlock *> *list, QPoint p);
    CodeBlock *checkTopBottomAttraction(CodeBlock *target, CodeBlock *dragged, int &mode);
    CodeBlock *checkArgumentsAttraction(CodeBlock *target, CodeBlock *dragged, int &mode);
    CodeBlock *checkBlockAttraction(CodeBlock *target, CodeBlock *dragged, int &mode);
    CodeBlock *doAttraction(CodeBlock *dragged);
    void removeObjectConnection(CodeBlock *block);
    void deleteBlocks(CodeBlock *head);

    void mouseDown(QPoint p, Qt::MouseButton button);
    void mouseMove(QPoint p);
    void mouseUp(QPoint p);
    CodeBlock *checkClickToSlot(QPoint p);
    // Makes the slot the one being edited, remembering its text so the edit
    // can be checked against it or taken back.
    void beginSlotEdit(CodeBlock *slot);
    // The slot a value can be typed into that comes step slots after (or,
    // for a negative step, before) the given one in the same block; null
    // when there is none in that direction.
    static CodeBlock *typedSlotBeside(const CodeBlock *slot, int step);
    bool isSlotEdited();
    // Finishes a slot edit in progress as a click elsewhere would; false when
    // none was running.
    // kept, when given, is false when a check refused the typed text.
    bool endSlotEdit(bool *kept = nullptr);
    // Set by the canvas renderer: stores what a slot edit just finished shows
    // and closes its step. A press that ends an edit calls it before it takes
    // any block, so the edit stays a step of its own.
    std::function<void()> storeFinishedSlotEdit;
    // Lets go of what a button still held has taken, as if it had never been
    // pressed: held blocks go back where they were (a palette copy goes), a
    // rubber band or a pan stops, and the release to come does nothing. The
    // program is as the last finished operation left it. False when no
    // button was held.
    bool cancelHeldPointer();
    // How far pans and wheel steps have moved every chain since the start.
    QPoint panTotal;

    // Ending a slot edit: hardware names, number check, then the name check.
    bool addNewVariableAction();
    bool checkNumberInputString();
    bool checkIdentifierInputString();

    // Copying and undo.
    QList<CodeBlock *> *getClipboardList();
    void undoShortcut();

    // The clipboard is a partial project file ("clipboard." and the project
    // extension) in the build folder. Copying writes the selected runs of
    // blocks to it; pasting adds its chains to the canvas with the top-left
    // one at the pointer position p (in the coordinates pointer events arrive
    // in). Both return false when the file cannot be written or read.
    static QString clipboardFilePath(const QString &buildFolder);
    bool copyToClipboard(CodeSaver *saver, const QString &clipboardPath);
    bool pasteFromClipboard(CodeSaver *saver, const QString &clipboardPath, QPoint p);

    // Wide enough for points far apart on the canvas of a long program.
    static qint64 lengthSqr(QPoint a, QPoint b);

    // Canvas pixels per block unit. Blocks keep their positions and sizes in
    // block units; pointer positions are divided by the zoom, and the
    // thresholds above are screen distances, so they shrink as it grows.
    double zoom = 1.0;
    // How far the zoomed picture of the canvas is shifted left and up, in
    // canvas pixels. Zooming around a point moves only this, never a block:
    // positions stay in block units, so zooming alone changes no saved file.
    // Kept exact so that zooming back with the same anchor restores the view.
    QPointF viewShift;
    QPoint viewOffset() const { return viewShift.toPoint(); }
    // Sets the zoom keeping the block-unit point under anchor (in canvas
    // pixels) where it is on screen.
    void zoomAround(double newZoom, QPointF anchor);
    // The block-unit point under an overlay point.
    QPoint toField(QPoint overlayPoint) const;
    // Where a block-unit point is shown, in canvas pixels.
    QPoint toCanvasPixels(QPoint fieldPoint) const;
    // A squared screen distance in squared block units.
    int onScreen(int distanceSqr) const;

    // Between blocks and the sketch lines they make, and the error marks.
    CodeLineMap &lineMap() { return codeLineMap; }
    // Selects the block alone, or a compound block with its body.
    void selectCompound(CodeBlock *block);
    // Selects the chains pasted from this head on, and only them.
    void selectPastedChains(int firstPastedHead);
    // The block last pressed and released without moving anything; null
    // after a drag, a press on the palette or on empty canvas.
    CodeBlock *clickedBlock = nullptr;

    BlocksLibrary *library = nullptr;
    QList<CodeBlock *> *codeBlocks = nullptr;
    QList<CodeBlock *> *selectedBlocks = nullptr;
    QList<CodeBlock *> *clipboardBlocks = nullptr;
    QList<int> *clipboardCounts = nullptr;
    QLayout *layout = nullptr;
    QPoint fieldOrigin;
    CodeBlock *catchedBlock = nullptr;
    CodeBlock *catchedEnd = nullptr;
    bool isAttached = false;
    QPoint mouseDownPos;
    QPoint currentMousePos;
    QPoint dragOffset;
    bool mousePressed = false;
    QPoint lastMousePos;
    int mouseButton = 0;
    CodeBlock *clickedSlot = nullptr;
    bool selecting = false;
    bool selectionEmpty = true;
    bool codeModified = false;
    // What the flight preview assumes the sensors read: saved with the
    // program and undone with it, though no block holds it.
    FlightAssumptions flightAssumptions;
    // Set once the held block moved, snapped or came loose since the press.
    bool dragChanged = false;
    // The press did nothing (its slot check showed a message, or Ctrl+Z let
    // go of what it held): its release does nothing either.
    bool releaseIgnored = false;
    CodeBlock *pressedBlock = nullptr;
    CodeBlock *editedSlot = nullptr;
    QString editedSlotText;
    QList<CodeBlock *> functionHeaders;
    // Grows whenever error marks are set or taken away.
    quint64 marksRevision = 0;
    ArgLineEdit *argLineEdit = nullptr;
    // Set by the canvas renderer: the record of a chain's last layout while it
    // still holds, or null. Snapping reads the blocks' rectangles from it.
    std::function<const BlocksDrawer::ChainLayout *(const CodeBlock *head)> laidOutChain;

private:
    CodeBlock *checkBlockAttractionAt(CodeBlock *target, CodeBlock *dragged, int &mode, int depth);
    CodeBlock *
    checkArgumentsAttractionAt(CodeBlock *target, CodeBlock *dragged, int &mode, int depth);
    void applyAttraction(CodeBlock *target, CodeBlock *dragged, int mode);
    void takeFromPalette(QPoint p);
    // The step of the drag running now: from the first change it makes to
    // the release.
    void beginDragStep();
    void pressOnCanvas(QPoint c, bool slotEditRunning);
    // Runs the checks of the edit's end; false when one refused the text
    // with a message.
    bool finishSlotEdit();
    // The press that ends an edit: checked and stored before anything else.
    bool endSlotEditByPress();
    void moveDraggedBlock(QPoint c);
    void moveOtherSelectedBlocks(QPoint delta, CodeBlock *except);
    void cutAfterSelectedRun(CodeBlock *block);
    void updateRubberBandSelection();
    // Takes block out of its slot; the slots of an assignment or comparison
    // take the types its operands allow now.
    void takeOutOfSlot(CodeBlock *block);
    void forgetBlocks(const QSet<CodeBlock *> &gone);
    // Drops every reference to a block of the program but the heads list.
    void forgetAllBlocks();
    bool isHead(CodeBlock *block) const;
    // Every block of the chain from head with everything standing in its slots.
    static QSet<CodeBlock *> collectChainBlocks(CodeBlock *head);

    // Takes the head off each chain pasted from this head on that would be a
    // second Start or a second definition of a function; their blocks stay,
    // loose. Returns how many heads went.
    int loosenRepeatedHeads(int firstPastedHead);

    // Removing a palette entry whose cross was clicked, with the blocks that use it.
    void removePaletteEntry(int index);
    QList<CodeBlock *> blocksUsing(const CodeBlock *entry) const;
    // Takes one use out of the program and releases it; returns the blocks released.
    QSet<CodeBlock *> removeUse(CodeBlock *use);

    // Releases every chain on the canvas, for clearCodeBlocks and the destructor.
    void releaseChains();

    QPoint unusedOverlayPos;
    QPointer<EditHistory> history;
    EditStep dragStep;
    CodeLineMap codeLineMap{this};

signals:
    // The program was replaced as a whole: an undo or a redo patched it in
    // place, or the canvas was cleared for a project or a document read anew
    // (the new blocks follow). Every block pointer kept from before is void:
    // what outlives the program keeps block ids and looks them up again.
    void programReplaced();
};
