// The outlines that must read at a glance on a busy canvas: the selected
// blocks (among them the block the flight preview is showing) and the blocks
// the preview's findings blame. They are painted after every chain, so that
// no later block, end bar or loop body covers them, with a pen of fixed
// screen width, so that they stay as strong at 50 % as at 200 %, and with a
// contrasting halo, so that they read over any block colour.
#include "editor/blocksdrawer.h"

#include "blocks/codeblock.h"
#include "preview/previewmarks.h"

#include <QPainter>
#include <QPen>
#include <QSet>

#include <algorithm>

namespace {

struct OutlineStyle
{
    QColor line;
    QColor halo;
    Qt::PenStyle lineStyle;
    double gap; // screen pixels between the block's edge and the outline
};

// Dashed amber close around the block, solid blue outside it: both may show
// on one block, and neither is taken for the compiler's solid red border on
// the body itself.
const OutlineStyle selectionOutline{QColor(0, 110, 255), QColor(255, 255, 255), Qt::SolidLine, 7.0};
const OutlineStyle findingOutline{QColor(255, 170, 0), QColor(70, 40, 0), Qt::DashLine, 3.0};
const double outlineWidth = 3.0;
const double haloWidth = 5.0;

QPen outlinePen(const QColor &color, double width, Qt::PenStyle style)
{
    QPen pen(color, width, style, Qt::FlatCap, Qt::MiterJoin);
    pen.setCosmetic(true);
    return pen;
}

// Draws the outline around the block, in block units on the painter.
void drawOutline(const CodeBlock *block, const OutlineStyle &style, QPainter *painter)
{
    if (block->size.isEmpty())
        return;
    // The painter works in block units; the gap is wanted in screen pixels.
    const double scale = std::max(0.01, painter->transform().m11());
    const double gap = style.gap / scale;
    const QRectF around = QRectF(block->position, block->size).adjusted(-gap, -gap, gap, gap);
    painter->setPen(outlinePen(style.halo, haloWidth, Qt::SolidLine));
    painter->drawRect(around);
    painter->setPen(outlinePen(style.line, outlineWidth, style.lineStyle));
    painter->drawRect(around);
}

} // namespace

const QColor &BlocksDrawer::selectionOutlineColor()
{
    return selectionOutline.line;
}

const QColor &BlocksDrawer::findingOutlineColor()
{
    return findingOutline.line;
}

void BlocksDrawer::paintHighlights(const QList<CodeBlock *> &heads,
                                   const QList<CodeBlock *> &selected,
                                   QPainter *painter,
                                   const CodeBlock *held)
{
    // The held chain is painted elsewhere, and moves without this picture
    // being painted again: its outlines must not stay behind here.
    QSet<const CodeBlock *> heldChain;
    if (held && heads.contains(const_cast<CodeBlock *>(held))) {
        for (const CodeBlock *block = held; block && !heldChain.contains(block);
             block = block->next)
            heldChain.insert(block);
    }
    painter->save();
    painter->setBrush(Qt::NoBrush);
    painter->setRenderHint(QPainter::Antialiasing, false);
    for (const CodeBlock *block : selected) {
        if (block->selected && !heldChain.contains(block) && isBlockInPaintArea(block))
            drawOutline(block, selectionOutline, painter);
    }
    if (shownMarks && !shownMarks->isEmpty()) {
        for (const CodeBlock *head : heads) {
            if (!heldChain.contains(head))
                outlineMarkedChain(head, painter);
        }
    }
    painter->restore();
}

void BlocksDrawer::outlineMarkedChain(const CodeBlock *head, QPainter *painter)
{
    // A chain whose links run in a circle is walked once round.
    QSet<const CodeBlock *> seen;
    for (const CodeBlock *block = head; block && !seen.contains(block); block = block->next) {
        seen.insert(block);
        outlineMarkedTree(block, painter, 0);
    }
}

void BlocksDrawer::outlineMarkedTree(const CodeBlock *block, QPainter *painter, int depth)
{
    if (isPreviewMarked(block) && isBlockInPaintArea(block))
        drawOutline(block, findingOutline, painter);
    if (!block->args || depth >= maxArgsDepth)
        return;
    for (const CodeBlock *arg : qAsConst(*block->args)) {
        if (arg && arg->type != ArgSlotBlock)
            outlineMarkedTree(arg, painter, depth + 1);
    }
}
