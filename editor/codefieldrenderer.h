#pragma once

#include "editor/arglineedit.h"
#include "editor/blocksdrawer.h"
#include "history/editstep.h"

#include <QColor>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <Qt>

class CodeBlock;
class CodeField;
class QLayout;
struct SourceCodeError;

// Connects the code field to the workspace: forwards pointer and wheel events
// to the code field and the palette, paints the canvas, keeps the dragged
// chain and the rubber band on a transparent overlay above palette and canvas,
// places the one input field used to type into argument slots, and shows a
// block's compiler error when the block is clicked.
//
// Pointer positions arrive relative to the overlay surface; the overlay
// painter is translated by the canvas offset so that it paints in canvas
// coordinates, like the canvas painter.
class CodefieldRenderer
{
public:
    CodefieldRenderer(CodeField *codeField,
                      QPainter *fieldPainter,
                      QPainter *libraryPainter,
                      QPainter *overlayPainter,
                      QPixmap *overlayPixmap,
                      QPoint overlayPos,
                      QPoint fieldOffset,
                      QLayout *layout,
                      QColor backgroundColor);
    ~CodefieldRenderer();
    CodefieldRenderer(const CodefieldRenderer &) = delete;
    CodefieldRenderer &operator=(const CodefieldRenderer &) = delete;

    void resize(QPainter *fieldPainter,
                QPainter *libraryPainter,
                QPainter *overlayPainter,
                QPixmap *overlayPixmap,
                QPoint overlayPos,
                QPoint fieldOffset);
    void redraw();
    // The frame of a pointer move: while a held block moves and nothing on
    // the canvas changed, only the overlay with the held blocks is painted
    // again; the canvas keeps its picture.
    void redrawAfterMove();

    void mouseDown(QPoint p, Qt::MouseButton button);
    void mouseMove(QPoint p);
    void mouseUp(QPoint p);
    void mouseScroll(float amount);
    // Paints the canvas at zoom canvas pixels per block unit, keeping the
    // block-unit point under anchor (in canvas pixels) in place; the palette
    // keeps its size. A slot edit in progress is finished first.
    void setZoom(double zoom, QPointF anchor);
    // Ends a slot edit in progress, keeping what was typed as a click would;
    // false when a check refused the text.
    bool endSlotEdit();
    // Lets go of what a button still held has taken (see
    // CodeField::cancelHeldPointer); false when no button was held.
    bool cancelHeldPointer();
    bool isMouseOnLibrary();

    // The message shown for a block's compiler error.
    static QString codeErrorText(const SourceCodeError &error);

    BlocksDrawer drawer;
    CodeField *codeField = nullptr;
    QPoint pressedBlockPos;
    QColor backgroundColor;
    QSize fieldSize = QSize(-1, -1);
    QPoint overlayPos;
    QLayout *layout = nullptr;
    QPainter *fieldPainter = nullptr;
    QPainter *libraryPainter = nullptr;
    QPainter *overlayPainter = nullptr;
    QPixmap *overlayPixmap = nullptr;
    QPoint fieldOffset;
    ArgLineEdit argLineEdit;
    QPoint lastMousePos;

private:
    // Wheel amounts are given in steps; one step moves 15 pixels.
    static constexpr double scrollPixelsPerStep = 15.0;
    // Extra room around a chain's last extent when deciding whether it may be
    // visible: nested sizes follow their arguments one paint late.
    static constexpr int visibilityMargin = 64;

    void clearOverlay();
    void paintHeldBlocks(const QRect &visible);
    // Whether the held chain is a head of its own, painted on the overlay
    // and nowhere on the canvas.
    bool isHeldOnOverlayOnly() const;
    // Everything a canvas picture shows besides the held blocks, cheap to
    // compare: what changed, where the chains stand, selection and marks.
    struct CanvasKey
    {
        quint64 changes = 0;
        quint64 epoch = 0;
        quint64 marks = 0;
        quint64 previewMarks = 0;
        quint64 chains = 0;
        quint64 selection = 0;
        double zoom = 0;
        QPoint view;
        QSize size;
        const CodeBlock *held = nullptr;
        bool operator==(const CanvasKey &other) const;
    };
    CanvasKey canvasKey() const;
    // The part of the program in view, in block units.
    QRect visibleArea() const;
    // The overlay painter paints in block units over the canvas.
    void placeOverlayPainter();
    struct CachedChain;
    void paintChain(CodeBlock *head, const QRect &visible, QHash<CodeBlock *, CachedChain> &next);
    bool isCachedLayoutCurrent(const CachedChain &cached, const CodeBlock *head) const;
    static QRect chainExtent(CodeBlock *head);
    void finishSlotEdit();
    // Enter, Tab, Shift+Tab or Escape in the input field: ends the edit as
    // the key says and, for Tab, opens the slot beside it.
    void finishSlotEditByKey(ArgLineEdit::FinishKey key);
    void openSlotEditor(CodeBlock *slot);
    // Puts the input field over its slot as the canvas shows it, with the
    // slot moved by slotMove block units.
    void placeSlotEditor(QPoint slotMove = QPoint());
    // A slot edit is one step, from the field shown to the text stored.
    EditStep slotEditStep;
    static void showCodeError(const SourceCodeError &error);

    // Chains lying wholly off the canvas are laid out here rather than painted,
    // so hit tests and snapping still find their current geometry.
    QPixmap layoutPixmap;
    QPainter layoutPainter;
    // What the last frame laid out of every chain. A chain that is settled
    // (its last layout moved nothing), unchanged since and not moved is
    // painted from here; every other chain is laid out again.
    struct CachedChain
    {
        BlocksDrawer::ChainLayout layout;
        QRect extent; // relative to the head
        QPoint headPosition;
        quint64 revision = 0;
        quint64 epoch = 0;
        bool laidOut = false;
        bool settled = false;
    };
    QHash<CodeBlock *, CachedChain> chains;
    // Set by a whole frame that a held chain's moves may keep: what it showed.
    CanvasKey paintedKey;
    bool canvasKept = false;

public:
    // Forgets every cached layout: the next frame lays out every chain.
    void dropCachedLayouts() { chains.clear(); }
    // For checks: lays out anew every chain that the next frame would paint
    // from the cache, and names the first whose blocks that moved; empty
    // when the cache holds.
    QString cachedLayoutMismatch();
    // Whether the last frame left every chain settled, so that a frame from
    // the cache and one laid out anew must paint the same pixels.
    bool isEveryChainSettled() const;
};
