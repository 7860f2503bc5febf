#pragma once

#include <QColor>
#include <QPoint>
#include <QSize>
#include <QString>

class CodeBlock;
class QPainter;

// Measures, lays out and paints blocks. It keeps no state: every paint
// recomputes the size and position of each painted block and writes them back
// into the block, where the editing code finds them for hit tests and snapping.
class BlocksDrawer
{
public:
    // Argument slots nested deeper than this are neither measured nor painted;
    // a sane program never comes near it, a damaged one must not overflow the stack.
    static const int maxArgsDepth = 64;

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
    void drawLabelsAndArgsAtDepth(CodeBlock *block, QPainter *painter, int depth);
    void drawControlBar(CodeBlock *endBlock, QPainter *painter);
};
