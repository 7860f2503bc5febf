/*
 * Lays out and paints chains of blocks in one walk, so blocks out of view still get their
 * positions and sizes. drawBlocksList() sizes and places each block, and drawCodeBlock() paints
 * it, places its arguments recursively and returns how far the next block moves. Sizes come from
 * the arguments' current sizes, so a change deep inside may need another layout; noteMove()
 * gathers such changes in layoutChange until takeLayoutChange() fetches them. A ChainLayout
 * recorded on the way lets paintLaidOutChain() repaint the visible part later without a new
 * layout. A null paintArea means that everything is in view.
 */
#include "editor/blocksdrawer.h"

#include "blocks/codeblock.h"
#include "editor/codeblocksdrawtheme.h"
#include "preview/previewmarks.h"

#include <QDebug>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QTextOption>
#include <QVector>

#include <algorithm>

using Theme = CodeBlocksDrawTheme;

namespace {

bool opensBody(const CodeBlock *block)
{
    return isCompoundOpener(block->type);
}

// Boolean-valued blocks are hexagons and plug in at their vertical middle.
bool isConditionShaped(const CodeBlock *block)
{
    return block->type == CompareBlock || block->type == LogicBlock || block->type == ReservedBlock;
}

bool isBoolSlot(const CodeBlock *block)
{
    return block->type == ArgSlotBlock && block->resultType == SlotType::Bool;
}

bool isFieldSlot(const CodeBlock *block)
{
    return block->type == ArgSlotBlock && block->resultType != SlotType::Bool;
}

int bodyIndent()
{
    return Theme::controlLineWidth + Theme::controlTabWidth;
}

// How far painting may reach beyond a block's own rectangle: the tab below
// it, the error outline, the else bar drawn further left.
int paintOverhang()
{
    return Theme::defaultCodeSlotHeight + Theme::controlLineWidth + 4;
}

} // namespace

// Each argument brings its own gap, as the cursor in drawLabelsAndArgsAtDepth() moves: widths of
// 40 and 60 give 100 plus two gaps. Empty places add nothing, and the tallest argument sets the
// height.
QSize BlocksDrawer::computeArgsSize(CodeBlock *block)
{
    if (!block->isArgsNotNull())
        return QSize(0, 0);
    int width = 0;
    int height = 0;
    const int count = block->getArgsCount();
    for (int i = 0; i < count; ++i) {
        const CodeBlock *arg = block->getArgBlock(i);
        if (!arg)
            continue;
        width += arg->size.width() + Theme::argsSpace;
        height = std::max(height, arg->size.height());
    }
    return QSize(width, height);
}

// Reads the arguments' sizes as they are now and does not update them, so they must be sized first
// for a result that holds at once.
void BlocksDrawer::updateSizes(CodeBlock *block)
{
    if (!block->theme)
        return;
    int height = 0;
    int argsWidth = 0;
    if (block->type == EndBlock || block->type == ElseBlock || block->type == ArgSlotBlock) {
        height = Theme::elseAndEndHeight;
    } else {
        const QSize args = computeArgsSize(block);
        argsWidth = args.width();
        const int base = block->type == FunctionHeaderBlock ? Theme::defaultHeaderBlockHeight
                                                            : Theme::defaultBlockHeight;
        // The block grows only when its tallest argument does not fit between the borders. With a
        // base of 30 and borders of 2, for example, 26 are free: an argument of 20 leaves 30, one
        // of 32 gives 36.
        height = base - 2 * Theme::borderSize < args.height()
                     ? args.height() + 2 * Theme::borderSize
                     : base;
    }
    int width = argsWidth + block->theme->labelsTotalWidth + Theme::codeBlockTailWidth;

    if (block->type == EndBlock) {
        // An end bar takes the width its opener has at this moment, so the opener has to be sized
        // earlier in the pass.
        if (block->condParent)
            width = block->condParent->size.width();
        width = std::max(width, Theme::minBlockWidth);
    } else if (block->type == ArgSlotBlock) {
        if (isBoolSlot(block)) {
            block->setSize(QSize(Theme::defaultBoolSlotWidth, height));
            return;
        }
        block->setSize(block->theme->lineEditPixmapSize);
        return;
    } else {
        width = std::max(width, Theme::minBlockWidth);
        if (block->type == FunctionHeaderBlock)
            width = std::max(width, Theme::minFunctionHeaderWidth);
    }
    block->setSize(QSize(width, height));
}

// The points are absolute, so they must be set again after every move. A condition block gets only
// a top point, at half its height, and a block in a slot keeps its bottom point unchanged.
void BlocksDrawer::updateConnectionPoints(CodeBlock *block)
{
    CodeBlocksDrawTheme *theme = block->theme;
    if (!theme)
        return;
    const QPoint pos = block->position;
    const QSize size = block->size;
    if (isConditionShaped(block)) {
        theme->topConnectionPoint =
            QPoint(pos.x() + theme->topConnectionOffsetX, pos.y() + size.height() / 2);
        return;
    }
    theme->topConnectionPoint = QPoint(pos.x() + theme->topConnectionOffsetX, pos.y());
    if (!block->inSlot)
        theme->bottomConnectionPoint =
            QPoint(pos.x() + theme->bottomConnectionOffsetX, pos.y() + size.height());
}

// Builds the outline from the top left corner down, along the bottom, up the right side and back
// along the top. The tab and the notch sit at the theme's connection points, so
// updateConnectionPoints() must run first. Both are 4 * s wide at the edge, 2 * s at the far end
// and s deep, so they fit when the points of two blocks line up.
void BlocksDrawer::drawChamferedBody(QPainter *painter, CodeBlock *block, int chamfer)
{
    const int x = block->position.x();
    const int y = block->position.y();
    const int w = block->size.width();
    const int bottom = y + block->size.height();
    const int c = chamfer;
    const int s = Theme::defaultCodeSlotHeight;
    const int topX = block->theme ? block->theme->topConnectionPoint.x() : x;
    const int bottomX = block->theme ? block->theme->bottomConnectionPoint.x() : x;

    QVector<QPoint> outline;
    outline << QPoint(x, y + c) << QPoint(x, bottom - c) << QPoint(x + c, bottom);
    if (block->bottomSlotVisible) {
        // The tab hangs below the bottom edge and fits the notch of the next block.
        outline << QPoint(bottomX - 2 * s, bottom) << QPoint(bottomX - s, bottom + s)
                << QPoint(bottomX + s, bottom + s) << QPoint(bottomX + 2 * s, bottom);
    }
    outline << QPoint(x + w - c, bottom) << QPoint(x + w, bottom - c) << QPoint(x + w, y + c)
            << QPoint(x + w - c, y);
    if (block->topSlotVisible) {
        outline << QPoint(topX + 2 * s, y) << QPoint(topX + s, y + s) << QPoint(topX - s, y + s)
                << QPoint(topX - 2 * s, y);
    }
    outline << QPoint(x + c, y);

    QPainterPath path;
    path.moveTo(outline.first());
    for (int i = 1; i < outline.size(); ++i)
        path.lineTo(outline.at(i));
    path.closeSubpath();
    painter->drawPath(path);
}

bool BlocksDrawer::isInPaintArea(const QRect &rect) const
{
    return paintArea.isNull() || rect.intersects(paintArea);
}

bool BlocksDrawer::isBlockInPaintArea(const CodeBlock *block) const
{
    return isBlockInPaintArea(block->position, block->size);
}

bool BlocksDrawer::isBlockInPaintArea(QPoint position, QSize size) const
{
    if (paintArea.isNull())
        return true;
    const int margin = paintOverhang();
    return QRect(position, size).adjusted(-margin, -margin, margin, margin).intersects(paintArea);
}

// A resize outranks a move: once Resized is noted, a later move does not lower it, and Moved is
// only set over None.
void BlocksDrawer::noteMove(const CodeBlock *block, QPoint oldPosition, QSize oldSize)
{
    if (block->size != oldSize)
        layoutChange = LayoutChange::Resized;
    else if (block->position != oldPosition && layoutChange == LayoutChange::None)
        layoutChange = LayoutChange::Moved;
}

BlocksDrawer::LayoutChange BlocksDrawer::takeLayoutChange()
{
    // Reading clears the note, so a second call without a layout between gives None.
    const LayoutChange change = layoutChange;
    layoutChange = LayoutChange::None;
    return change;
}

// A block never laid out (a new one, or one read from a file) is sized from
// its arguments up before it is placed; otherwise its size would follow
// theirs one layout late, and the chain would need a second one.
void BlocksDrawer::sizeNewTree(CodeBlock *block, int depth)
{
    // The depth limit ends a damaged tree whose arguments lead back to themselves. laidOut is not
    // set here; the callers set it when they place a block.
    if (depth < maxArgsDepth) {
        const int count = block->getArgsCount();
        for (int i = 0; i < count; ++i) {
            if (CodeBlock *arg = block->getArgBlock(i))
                sizeNewTree(arg, depth + 1);
        }
    }
    updateSizes(block);
}

const QFont &BlocksDrawer::labelFont()
{
    // Built once per family and size, not once per label piece.
    if (cachedLabelSize != Theme::labelsFontSize || cachedLabelFamily != Theme::labelsFontFamily) {
        cachedLabelFont = QFont(Theme::labelsFontFamily, Theme::labelsFontSize);
        cachedLabelFamily = Theme::labelsFontFamily;
        cachedLabelSize = Theme::labelsFontSize;
    }
    return cachedLabelFont;
}

QSize BlocksDrawer::drawString(QPainter *painter, QString text, int width, QPoint point)
{
    painter->setFont(labelFont());
    painter->setPen(Theme::defaultBlockTextColor);
    painter->drawText(
        QRectF(point.x(), point.y(), width + 1, Theme::textHeight + 1), text, QTextOption());
    return QSize(width, 0);
}

void BlocksDrawer::drawBlockBody(
    CodeBlock *block, QPainter *painter, QColor fillColor, QColor borderColor, int penWidth)
{
    // Half the height brings the two corners of each side together, which makes a hexagon: at
    // height 20 and chamfer 10 both lie 10 below the top.
    const int chamfer = isConditionShaped(block) || isBoolSlot(block)
                            ? block->size.height() / 2
                            : Theme::defaultBodyChamferSize;
    // Must come before the body is drawn, which reads the points, and before the else bar is
    // shifted, or its tab and notch would shift with it.
    updateConnectionPoints(block);
    // The else bar reaches back over the control line; its connection points
    // stay where the body blocks hang.
    if (block->type == ElseBlock)
        block->position.setX(block->position.x() - Theme::controlLineWidth);
    painter->setBrush(QBrush(fillColor, Qt::SolidPattern));
    painter->setPen(
        QPen(QBrush(borderColor), penWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    drawChamferedBody(painter, block, chamfer);
}

void BlocksDrawer::drawLabelsAndArgs(CodeBlock *block, QPainter *painter)
{
    drawLabelsAndArgsAtDepth(block, painter, 0, true);
}

// An empty label marks the place of the next argument, other labels are text: a text, an empty one
// and a text give text, argument 0, text. With paint off the text is skipped, but the cursor moves
// and the arguments are still laid out.
void BlocksDrawer::drawLabelsAndArgsAtDepth(CodeBlock *block,
                                            QPainter *painter,
                                            int depth,
                                            bool paint)
{
    if (!block->theme)
        return;
    const QList<int> &widths = block->theme->labelsWidth;
    const int x = block->position.x();
    const int y = block->position.y();
    const int h = block->size.height();
    const int argsCount = block->getArgsCount();
    int cursor = x + Theme::namePosX;
    int argIndex = 0;
    for (int i = 0; i < block->labels.size(); ++i) {
        const QString &piece = block->labels.at(i);
        if (!piece.isEmpty()) {
            const int width = widths.value(i, 0);
            if (paint)
                drawString(painter, piece, width, QPoint(cursor, y + (h - Theme::textHeight) / 2));
            cursor += width;
            continue;
        }
        // Goes on instead of stopping, as text labels may follow the missing argument.
        if (argIndex >= argsCount)
            continue;
        CodeBlock *arg = block->getArgBlock(argIndex++);
        if (!arg)
            continue;
        if (!arg->laidOut && depth < maxArgsDepth)
            sizeNewTree(arg, depth + 1);
        arg->laidOut = true;
        const QPoint oldPosition = arg->position;
        const QSize oldSize = arg->size;
        // Centred with the size from before updateSizes(). If that call changes the size, the
        // place is right only after another layout, and noteMove() records Resized.
        arg->position = QPoint(cursor, y + (h - arg->size.height()) / 2);
        int advance = arg->size.width();
        if (depth < maxArgsDepth) {
            updateSizes(arg);
            advance = drawCodeBlockAtDepth(arg, painter, depth + 1).width();
        }
        noteMove(arg, oldPosition, oldSize);
        cursor += advance + Theme::argsSpace;
    }
}

void BlocksDrawer::drawControlBar(CodeBlock *endBlock, QPainter *painter)
{
    const CodeBlock *opener = endBlock->condParent;
    if (!opener || !opener->theme)
        return;
    const QColor color = opener->theme->getBodyColor();
    painter->setPen(QPen(color, 1));
    painter->setBrush(QBrush(color, Qt::SolidPattern));
    // The bar reaches borderSize into the opener and into the end block, so no gap shows at either
    // join.
    const QPoint from(opener->position.x(),
                      opener->position.y() + opener->size.height() - Theme::borderSize);
    const QPoint to(endBlock->position.x() + Theme::controlLineWidth,
                    endBlock->position.y() + Theme::borderSize);
    // A stroked rectangle covers one pixel more than its size; shrink it so
    // both corners are the last pixels painted.
    const QRect bar = QRect(from, to).normalized();
    if (!isInPaintArea(bar.adjusted(-2, -2, 2, 2)))
        return;
    painter->drawRect(bar.adjusted(0, 0, -1, -1));
}

// End and else bars carry no mark: they are part of the block they close.
bool BlocksDrawer::isPreviewMarked(const CodeBlock *block) const
{
    return shownMarks != nullptr && !isBarType(block->type) && shownMarks->isMarked(block->id());
}

QSize BlocksDrawer::drawCodeBlock(CodeBlock *block, QPainter *painter)
{
    return drawCodeBlockAtDepth(block, painter, 0);
}

QSize BlocksDrawer::drawCodeBlockAtDepth(CodeBlock *block, QPainter *painter, int depth)
{
    if (!block->theme)
        return QSize(0, 0);
    QColor border = block->selected ? Theme::selectedBorderColor : Theme::defaultBorderColor;
    int penWidth = 1;
    // On a block that is both selected and faulty, the error border replaces the selection border.
    if (block->getCodeError()) {
        border = Theme::errorBorderColor;
        penWidth = 3;
    }

    // Out of view the block is only laid out: the same positions, sizes and
    // connection points as a paint would leave.
    const bool paint = isBlockInPaintArea(block);
    if (isFieldSlot(block)) {
        updateConnectionPoints(block);
        if (paint && block->theme->lineEditPixmap)
            painter->drawPixmap(block->position, *block->theme->lineEditPixmap);
    } else if (paint) {
        drawBlockBody(block, painter, block->theme->getBodyColor(), border, penWidth);
    } else {
        // Repeats the side effects of drawBlockBody(), so the two must change together; otherwise
        // the layout would depend on what is in view.
        updateConnectionPoints(block);
        if (block->type == ElseBlock)
            block->position.setX(block->position.x() - Theme::controlLineWidth);
    }
    // Outside the paint check, as the bar can cross the view while its end block lies below it.
    if (block->type == EndBlock)
        drawControlBar(block, painter);
    drawLabelsAndArgsAtDepth(block, painter, depth, paint);

    if (block->inSlot)
        return QSize(block->size.width(), 0);
    // With an indent of 20, an opener at 100 puts its body at 120, and the block before the end
    // bar returns -20, so the bar is back at 100. For an empty body both apply to the opener and
    // cancel out.
    int advanceX = opensBody(block) ? bodyIndent() : 0;
    if (block->next && block->next->type == EndBlock)
        advanceX -= bodyIndent();
    return QSize(advanceX, block->size.height());
}

QSize BlocksDrawer::drawBlocksList(CodeBlock *block,
                                   QPainter *painter,
                                   QPoint start,
                                   ChainLayout *record)
{
    if (record) {
        record->blocks.clear();
        record->rects.clear();
        record->ends.clear();
    }
    int x = start.x();
    int y = start.y();
    // Chains can be very long, so they are walked with a loop. A second
    // pointer moving at half speed catches a chain whose links run in a
    // circle, which would otherwise never end.
    CodeBlock *slow = block;
    bool moveSlow = false;
    for (CodeBlock *current = block; current; current = current->next) {
        if (!current->laidOut)
            sizeNewTree(current, 0);
        current->laidOut = true;
        const QPoint oldPosition = current->position;
        const QSize oldSize = current->size;
        current->position = QPoint(x, y);
        updateSizes(current);
        if (record) {
            // Taken before the append, so it is the end block's own index: 2 for the third block.
            if (current->type == EndBlock)
                record->ends.append(record->blocks.size());
            record->blocks.append(current);
            // Recorded before drawCodeBlock() shifts an else bar left. paintLaidOutChain() puts
            // this position back first; starting from the shifted one would move the bar further
            // left at every repaint.
            record->rects.append(QRect(current->position, current->size));
        }
        const QSize advance = drawCodeBlock(current, painter);
        // Has to follow the drawing: an else bar's old position is the shifted one, so comparing
        // earlier would report a move every time.
        noteMove(current, oldPosition, oldSize);
        y += advance.height() + Theme::verticalSpaceBetweenBlocks;
        x += advance.width();

        // In a circle of two blocks A and B the walk stops after A, B, A, where the next block is
        // the slow pointer's B. In an open chain the slow pointer stays behind and is never met.
        if (moveSlow)
            slow = slow->next;
        moveSlow = !moveSlow;
        if (current->next && current->next == slow) {
            qDebug() << "EXCEPTION: block chain links run in a circle; painting stopped";
            break;
        }
    }
    return QSize(x - start.x(), y - start.y());
}

QSize BlocksDrawer::drawBlocksList(CodeBlock *block, QPainter *painter, ChainLayout *record)
{
    if (!block)
        return QSize(0, 0);
    return drawBlocksList(block, painter, block->position, record);
}

// The record must still match the chain: it holds the blocks by pointer and their places from the
// last layout.
void BlocksDrawer::paintLaidOutChain(const ChainLayout &layout, QPainter *painter)
{
    // Blocks out of view were only laid out last time, and their layout
    // still holds; of them only an end bar's control line may reach into
    // view. Bars are painted in the order a layout paints them, each with its
    // end block or, out of view, where that block would have been painted.
    const int count = layout.blocks.size();
    int nextEnd = 0;
    for (int i = 0; i < count; ++i) {
        const QRect &rect = layout.rects.at(i);
        const bool inView = isBlockInPaintArea(rect.topLeft(), rect.size());
        const bool isEnd = nextEnd < layout.ends.size() && layout.ends.at(nextEnd) == i;
        if (isEnd)
            ++nextEnd;
        if (inView) {
            CodeBlock *block = layout.blocks.at(i);
            block->position = rect.topLeft();
            updateSizes(block);
            drawCodeBlock(block, painter);
        } else if (isEnd) {
            drawControlBar(layout.blocks.at(i), painter);
        }
    }
}
