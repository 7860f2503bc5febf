#pragma once

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class CodeBlock;
class QPainter;

// Measures, lays out and paints blocks. Every paint recomputes the size and
// position of each block and writes them back into the block, where the
// editing code finds them for hit tests and snapping. The only thing it keeps
// is the area worth painting and the label font.
class BlocksDrawer
{
public:
    // Blocks wholly outside this rectangle (painter coordinates) are laid out
    // but not painted, so a long program costs little beyond what is in view.
    // A null rectangle, the default, paints everything.
    void setPaintArea(const QRect &area) { paintArea = area; }
    QRect getPaintArea() const { return paintArea; }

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
    QSize drawBlocksList(CodeBlock *block, QPainter *painter, QPoint start);
    QSize drawBlocksList(CodeBlock *block, QPainter *painter);

private:
    QSize drawCodeBlockAtDepth(CodeBlock *block, QPainter *painter, int depth);
    void drawLabelsAndArgsAtDepth(CodeBlock *block, QPainter *painter, int depth, bool paint);
    void drawControlBar(CodeBlock *endBlock, QPainter *painter);
    void drawFlightFindingMark(const CodeBlock *block, QPainter *painter);
    bool isInPaintArea(const QRect &rect) const;
    bool isBlockInPaintArea(const CodeBlock *block) const;
    const QFont &labelFont();

    QRect paintArea;
    QFont cachedLabelFont;
    QString cachedLabelFamily;
    int cachedLabelSize = -1;
};
