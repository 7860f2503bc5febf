#pragma once

// Pointer sequences for the palette and canvas tests: a workspace that paints
// the palette and the canvas into pixmaps after every event, as the studio
// does, and a pointer that presses, moves and releases over it the way a
// person does.

#include "blocks/codeblock.h"
#include "editor/blocksdrawer.h"
#include "editor/codeblocksdrawtheme.h"
#include "editor/codefield.h"
#include "library/blockslibrary.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <QPoint>
#include <QWidget>

#include <memory>

// Palette on the left (x 0 to paletteWidth), canvas to its right.
class CanvasWorkspace
{
public:
    static constexpr int paletteWidth = 300;
    static constexpr int height = 600;

    explicit CanvasWorkspace(int paletteHeight = height)
        : palettePixmap(paletteWidth, paletteHeight), canvasPixmap(800, paletteHeight)
    {
        CodeBlocksDrawTheme::computeThemeSizes(10);
        palettePixmap.fill(Qt::white);
        canvasPixmap.fill(Qt::white);
        palettePainter.begin(&palettePixmap);
        canvasPainter.begin(&canvasPixmap);
        layout = new QHBoxLayout(&host);
        field.reset(new CodeField(&palettePainter, QPoint(0, 0), origin(), layout));
        field->library->resize(&palettePainter);
        paint();
    }

    ~CanvasWorkspace()
    {
        field.reset();
        palettePainter.end();
        canvasPainter.end();
    }

    static QPoint origin() { return QPoint(paletteWidth, 0); }
    // Workspace point of a canvas point.
    static QPoint atCanvas(QPoint canvasPoint) { return canvasPoint + origin(); }

    // What the studio does after every event. Twice, because a block holding
    // other blocks takes their new sizes one paint later.
    void paint()
    {
        for (int pass = 0; pass < 2; ++pass) {
            field->library->redraw();
            canvasPainter.eraseRect(canvasPainter.window());
            for (CodeBlock *head : qAsConst(*field->codeBlocks))
                drawer.drawBlocksList(head, &canvasPainter);
        }
    }

    // Puts a block made from the signature straight on the canvas as a new chain.
    CodeBlock *place(ObjectType type, const QString &signature, QPoint canvasPos)
    {
        auto *block = new CodeBlock(type, canvasPos, signature, QString(), QColor(120, 120, 200));
        field->addNewCodeBlock(block);
        paint();
        return block;
    }

    // Hangs a new block under the last block of the chain of head.
    CodeBlock *append(CodeBlock *head, ObjectType type, const QString &signature)
    {
        auto *block =
            new CodeBlock(type, QPoint(0, 0), signature, QString(), QColor(120, 200, 120));
        CodeBlock *last = head->getLast();
        last->next = block;
        block->prev = last;
        paint();
        return block;
    }

    // A point inside block, left of its labels and slots, in workspace coordinates.
    static QPoint grip(const CodeBlock *block)
    {
        return atCanvas(block->position + QPoint(3, block->size.height() / 2));
    }

    // The same for a palette entry, whose coordinates are the workspace's.
    static QPoint paletteGrip(const CodeBlock *entry)
    {
        return entry->position + QPoint(3, entry->size.height() / 2);
    }

    QWidget host;
    QHBoxLayout *layout = nullptr;
    QPixmap palettePixmap;
    QPixmap canvasPixmap;
    QPainter palettePainter;
    QPainter canvasPainter;
    BlocksDrawer drawer;
    std::unique_ptr<CodeField> field;
};

// A hand on the mouse: every event is followed by the workspace's repaint.
class Pointer
{
public:
    explicit Pointer(CanvasWorkspace &workspace) : ws(workspace) {}

    void press(QPoint p, Qt::MouseButton button = Qt::LeftButton)
    {
        pos = p;
        ws.field->mouseDown(p, button);
        ws.paint();
    }

    // Moves in equal steps and ends with a second event on the spot, as a
    // hand that comes to rest does.
    void moveTo(QPoint p, int steps = 4)
    {
        const QPoint from = pos;
        for (int i = 1; i <= steps; ++i)
            step(from + (p - from) * i / steps);
        step(p);
    }

    void step(QPoint p)
    {
        pos = p;
        ws.field->mouseMove(p);
        ws.paint();
    }

    // The studio asks for a slot click right after the release.
    CodeBlock *release()
    {
        ws.field->mouseUp(pos);
        CodeBlock *slot = ws.field->checkClickToSlot(pos);
        ws.paint();
        return slot;
    }

    CodeBlock *click(QPoint p, Qt::MouseButton button = Qt::LeftButton)
    {
        press(p, button);
        return release();
    }

    void drag(QPoint from, QPoint to, int steps = 4)
    {
        press(from);
        moveTo(to, steps);
        release();
    }

    QPoint pos;

private:
    CanvasWorkspace &ws;
};
