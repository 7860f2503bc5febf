#pragma once

// The one workspace fixture of the editor, palette and storage tests: the
// palette and the code field as the studio builds them (StudioField), painted
// by the studio's renderer onto canvas and overlay pixmaps (Workspace), or by
// the block drawer after every event as the pointer tests want (CanvasWorkspace,
// driven by support/pointer.h). The host window holds its widgets with the
// studio's own ManualLayout, which leaves their geometry to the workspace.
// Blocks must be measured as in the studio, so the tests that paint run their
// own QApplication rather than QTEST_MAIN.

#include "blocks/codeblock.h"
#include "codegen/codegenerator.h"
#include "editor/blocksdrawer.h"
#include "editor/codeblocksdrawtheme.h"
#include "editor/codefield.h"
#include "editor/codefieldrenderer.h"
#include "library/blockslibrary.h"
#include "support/programfactory.h"
#include "ui/manuallayout.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <memory>

// A palette painting into a pixmap and a code field whose canvas starts right
// of it; the host window is not shown.
struct StudioField
{
    static constexpr int paletteWidth = 260;
    static constexpr int height = 600;

    explicit StudioField(QSize paletteSize = QSize(paletteWidth, height),
                         QColor paletteFill = QColor())
        : palettePixmap(paletteSize)
    {
        if (paletteFill.isValid())
            palettePixmap.fill(paletteFill);
        layout = new ManualLayout(&host);
        palettePainter.begin(&palettePixmap);
        field.reset(
            new CodeField(&palettePainter, QPoint(0, 0), QPoint(paletteSize.width(), 0), layout));
    }

    ~StudioField() { field.reset(); }

    BlocksLibrary &library() { return *field->library; }
    QList<CodeBlock *> &heads() { return *field->codeBlocks; }

    QString sketch(const QString &board = QStringLiteral("VANTOR_V8"))
    {
        CodeGenerator generator;
        QList<CodeBlock *> headers = field->getFunctionHeaders();
        return generator.generateCode(
            field->getStartBlock(), &headers, &field->library->variables, board);
    }

    // A canvas copy of the palette entry with exactly this signature.
    CodeBlock *copyOf(int tab, const QString &signature)
    {
        CodeBlock *copy = ProgramParts::copyOf(*field->library, tab, signature);
        if (!copy)
            qFatal("no palette entry %s", qPrintable(signature));
        return copy;
    }

    // A head block on the canvas at a canvas position.
    CodeBlock *addHead(ObjectType type, const QString &signature, QPoint position)
    {
        auto *block = new CodeBlock(type, position, signature, QString(), QColor(102, 138, 235));
        field->codeBlocks->append(block);
        return block;
    }

    static CodeBlock *makeBlock(ObjectType type, const QString &signature)
    {
        return new CodeBlock(type, QPoint(0, 0), signature, QString(), QColor(102, 138, 235));
    }

    // Links block (with its bars) after the block after; returns block.
    static CodeBlock *append(CodeBlock *after, CodeBlock *block)
    {
        block->linkAfter(after);
        return block;
    }

    QWidget host;
    ManualLayout *layout = nullptr;
    QPixmap palettePixmap;
    QPainter palettePainter;
    std::unique_ptr<CodeField> field;
};

// The studio's renderer over the field, painting canvas and overlay pixmaps,
// with the slot input field in a shown window.
struct Workspace : StudioField
{
    static constexpr int canvasWidth = 700;

    Workspace()
        : canvasPixmap(canvasWidth, height), overlayPixmap(paletteWidth + canvasWidth, height)
    {
        overlayPixmap.fill(Qt::transparent);
        host.resize(paletteWidth + canvasWidth, height);
        canvasPainter.begin(&canvasPixmap);
        overlayPainter.begin(&overlayPixmap);
        renderer.reset(new CodefieldRenderer(field.get(),
                                             &canvasPainter,
                                             &palettePainter,
                                             &overlayPainter,
                                             &overlayPixmap,
                                             QPoint(0, 0),
                                             canvasOffset(),
                                             layout,
                                             background()));
        host.show();
    }

    ~Workspace() { renderer.reset(); }

    static QPoint canvasOffset() { return QPoint(paletteWidth, 0); }
    static QColor background() { return QColor(40, 44, 52); }

    // The middle of a laid-out block in overlay coordinates.
    static QPoint pointerAt(const CodeBlock *block)
    {
        return block->position + canvasOffset() +
               QPoint(block->size.width() / 2, block->size.height() / 2);
    }

    void click(QPoint p)
    {
        renderer->mouseDown(p, Qt::LeftButton);
        renderer->mouseUp(p);
        renderer->redraw();
    }

    QPixmap canvasPixmap;
    QPixmap overlayPixmap;
    QPainter canvasPainter;
    QPainter overlayPainter;
    std::unique_ptr<CodefieldRenderer> renderer;
};

// Palette on the left (x 0 to paletteWidth), canvas to its right, both
// painted with the block drawer after every event, as the studio does.
class CanvasWorkspace : public StudioField
{
public:
    static constexpr int paletteWidth = 300;
    static constexpr int height = 600;

    explicit CanvasWorkspace(int paletteHeight = height)
        : StudioField(measuredPalette(paletteHeight), Qt::white), canvasPixmap(800, paletteHeight)
    {
        canvasPixmap.fill(Qt::white);
        canvasPainter.begin(&canvasPixmap);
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
        block->linkAfter(head->getLast());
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

    QPixmap canvasPixmap;
    QPainter canvasPainter;
    BlocksDrawer drawer;

private:
    // The palette lays itself out as the field is made: the theme sizes come first.
    static QSize measuredPalette(int paletteHeight)
    {
        CodeBlocksDrawTheme::computeThemeSizes(10);
        return QSize(paletteWidth, paletteHeight);
    }
};
