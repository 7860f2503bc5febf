#pragma once

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVector>

#include <QList>

class CodeBlock;
class PreviewMarks;
class QPainter;

// Measures, lays out and paints blocks. A layout computes the size and
// position of each block and writes them back into the block, where the
// editing code finds them for hit tests and snapping. A chain laid out once
// can be painted again from its ChainLayout without laying it out, as long
// as nothing in it changed. The drawer itself keeps only the area worth
// painting, the label font and whether a layout moved anything.
class BlocksDrawer
{
public:
    // The blocks of one chain in order, each with the rectangle it was laid
    // out in (kept apart from the blocks, so that finding the few in view
    // reads one array instead of every block), and where the end bars are.
    struct ChainLayout
    {
        QVector<CodeBlock *> blocks;
        QVector<QRect> rects;
        QVector<int> ends;
    };

    // Blocks wholly outside this rectangle (painter coordinates) are laid out
    // but not painted, so a long program costs little beyond what is in view.
    // A null rectangle, the default, paints everything.
    void setPaintArea(const QRect &area) { paintArea = area; }
    QRect getPaintArea() const { return paintArea; }

    // The flight preview's marks, drawn on the blocks they name; null for none.
    void setPreviewMarks(const PreviewMarks *marks) { shownMarks = marks; }
    const PreviewMarks *previewMarks() const { return shownMarks; }

    // Argument slots nested deeper than this are neither measured nor painted;
    // a sane program never comes near it, a damaged one must not overflow the stack.
    static constexpr int maxArgsDepth = 64;

    QSize computeArgsSize(CodeBlock *block);
    void updateSizes(CodeBlock *block);
    void updateConnectionPoints(CodeBlock *block);
    void drawChamferedBody(QPainter *painter, CodeBlock *block, int chamfer);
    QSize drawString(QPainter *painter, QString text, int width, QPoint point);
    void drawBlockBody(
        CodeBlock *block, QPainter *painter, QColor fillColor, QColor borderColor, int penWidth);
    void drawLabelsAndArgs(CodeBlock *block, QPainter *painter);
    // Paints one block with its arguments; the result is how far the next
    // block of the chain moves (right, down), or (width, 0) for a block in a slot.
    QSize drawCodeBlock(CodeBlock *block, QPainter *painter);
    // Lays out and paints the chain that begins with block; returns the offset
    // from the start point to where a block after the chain would go.
    QSize drawBlocksList(CodeBlock *block,
                         QPainter *painter,
                         QPoint start,
                         ChainLayout *record = nullptr);
    QSize drawBlocksList(CodeBlock *block, QPainter *painter, ChainLayout *record = nullptr);
    // Paints a chain from the record of its last layout, which must still
    // hold: only what reaches into the paint area is visited, and the pixels
    // and block geometry are those a new layout would give.
    void paintLaidOutChain(const ChainLayout &layout, QPainter *painter);
    // What layouts since the last call changed: nothing, only positions, or
    // sizes. Positions follow sizes within one layout, so a chain whose
    // layout resized nothing is settled and stays as it is; one that resized
    // a block is laid out again, as a block's size follows its arguments'.
    enum class LayoutChange { None, Moved, Resized };
    LayoutChange takeLayoutChange();

    // Paints, above the laid-out chains, the outline of every selected block
    // and of every block the flight preview's findings blame (blocks in
    // slots included); only what reaches into the paint area is drawn. A
    // held chain standing on its own (held is its head) is left out.
    void paintHighlights(const QList<CodeBlock *> &heads,
                         const QList<CodeBlock *> &selected,
                         QPainter *painter,
                         const CodeBlock *held = nullptr);
    static const QColor &selectionOutlineColor();
    static const QColor &findingOutlineColor();

private:
    QSize drawCodeBlockAtDepth(CodeBlock *block, QPainter *painter, int depth);
    void drawLabelsAndArgsAtDepth(CodeBlock *block, QPainter *painter, int depth, bool paint);
    void drawControlBar(CodeBlock *endBlock, QPainter *painter);
    bool isPreviewMarked(const CodeBlock *block) const;
    void outlineMarkedChain(const CodeBlock *head, QPainter *painter);
    void outlineMarkedTree(const CodeBlock *block, QPainter *painter, int depth);
    bool isInPaintArea(const QRect &rect) const;
    bool isBlockInPaintArea(const CodeBlock *block) const;
    bool isBlockInPaintArea(QPoint position, QSize size) const;
    void noteMove(const CodeBlock *block, QPoint oldPosition, QSize oldSize);
    void sizeNewTree(CodeBlock *block, int depth);
    const QFont &labelFont();

    QRect paintArea;
    const PreviewMarks *shownMarks = nullptr;
    QFont cachedLabelFont;
    QString cachedLabelFamily;
    int cachedLabelSize = -1;
    LayoutChange layoutChange = LayoutChange::None;
};
