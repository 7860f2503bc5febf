#pragma once

#include <QColor>
#include <QList>
#include <QRect>
#include <QString>

class CodeBlock;

// A picture of a program for a worksheet: the chains of the canvas, or only
// their selected runs, drawn as the canvas draws them (without the selection
// border) and cropped to the blocks with a margin. PNG is drawn at twice the
// canvas size for print; SVG keeps the canvas size as its view box.
class ProgramPicture
{
public:
    enum class Format { Png, Svg };

    // Room around the blocks, in canvas pixels.
    static constexpr int margin = 20;
    // PNG pixels per canvas pixel.
    static constexpr int pngScale = 2;

    // heads: the canvas chains; selectedOnly: only the selected runs of them.
    ProgramPicture(const QList<CodeBlock *> &heads, bool selectedOnly);

    // True when there is nothing to draw.
    bool isEmpty() const { return runs.isEmpty(); }
    // The blocks' extent in canvas coordinates, without the margin.
    QRect extent() const { return blocksExtent; }
    // The picture's size in canvas pixels, margins included.
    QSize canvasSize() const;

    // Writes the picture on the background; false when nothing could be
    // written (no blocks, or the file cannot be created).
    bool write(const QString &path, Format format, const QColor &background) const;

    // The format a file name asks for by its extension; PNG unless ".svg".
    static Format formatOf(const QString &path);

private:
    struct Run
    {
        CodeBlock *first;
        CodeBlock *last;
    };
    void paint(class QPainter *painter) const;

    QList<Run> runs;
    QRect blocksExtent;
};
