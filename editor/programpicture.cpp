#include "editor/programpicture.h"

#include "blocks/codeblock.h"
#include "editor/blocksdrawer.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QSvgGenerator>

namespace {

// Sizes of nested blocks follow their arguments one paint later.
const int layoutPasses = 2;

// Draws the run alone: the chain is cut after its last block while it is drawn.
void drawRun(BlocksDrawer &drawer, CodeBlock *first, CodeBlock *last, QPainter *painter)
{
    CodeBlock *after = last->next;
    last->next = nullptr;
    drawer.drawBlocksList(first, painter, first->position);
    last->next = after;
}

} // namespace

ProgramPicture::ProgramPicture(const QList<CodeBlock *> &heads, bool selectedOnly)
{
    for (CodeBlock *head : heads) {
        if (!selectedOnly) {
            if (head)
                runs.append(Run{head, head->getLast()});
            continue;
        }
        for (CodeBlock *block = head; block; block = block->next) {
            if (!block->selected)
                continue;
            CodeBlock *last = block;
            while (last->next && last->next->selected)
                last = last->next;
            runs.append(Run{block, last});
            block = last;
        }
    }
    // Lay out on a scratch image: a program read from a file was never painted.
    QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&scratch);
    BlocksDrawer drawer;
    for (int pass = 0; pass < layoutPasses; ++pass) {
        for (const Run &run : qAsConst(runs))
            drawRun(drawer, run.first, run.last, &painter);
    }
    // A run drawn alone may be laid out unlike its chain: the canvas lays
    // every chain out anew rather than trust what it laid out before.
    CodeBlock::invalidateAllLayouts();
    for (const Run &run : qAsConst(runs)) {
        for (CodeBlock *block = run.first; block; block = block->next) {
            blocksExtent |= QRect(block->position, block->size);
            if (block == run.last)
                break;
        }
    }
}

QSize ProgramPicture::canvasSize() const
{
    if (isEmpty())
        return QSize();
    return blocksExtent.size() + QSize(2 * margin, 2 * margin);
}

void ProgramPicture::paint(QPainter *painter) const
{
    painter->translate(QPoint(margin, margin) - blocksExtent.topLeft());
    // The selection border is the editor's, not the program's.
    QList<CodeBlock *> selected;
    for (const Run &run : runs) {
        for (CodeBlock *block = run.first; block; block = block->next) {
            if (block->selected) {
                selected.append(block);
                block->selected = false;
            }
            if (block == run.last)
                break;
        }
    }
    BlocksDrawer drawer;
    for (const Run &run : runs)
        drawRun(drawer, run.first, run.last, painter);
    for (CodeBlock *block : qAsConst(selected))
        block->selected = true;
    CodeBlock::invalidateAllLayouts();
}

bool ProgramPicture::write(const QString &path, Format format, const QColor &background) const
{
    if (isEmpty())
        return false;
    const QSize size = canvasSize();
    if (format == Format::Svg) {
        // A generator that cannot open its file paints into nothing and says
        // nothing, so the file is tried first.
        QFile probe(path);
        if (!probe.open(QIODevice::WriteOnly))
            return false;
        probe.close();
        QSvgGenerator svg;
        svg.setFileName(path);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setTitle(QStringLiteral("Kivora Studio"));
        QPainter painter;
        if (!painter.begin(&svg))
            return false;
        painter.fillRect(QRect(QPoint(0, 0), size), background);
        paint(&painter);
        return painter.end();
    }
    QImage image(size * pngScale, QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.scale(pngScale, pngScale);
        paint(&painter);
    }
    return image.save(path, "PNG");
}

ProgramPicture::Format ProgramPicture::formatOf(const QString &path)
{
    return path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive) ? Format::Svg : Format::Png;
}
