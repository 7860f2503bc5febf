#pragma once

// A small workspace for editor tests: palette, canvas and overlay pixmaps with
// their painters, a code field with its renderer, and a window holding the
// slot input field. Blocks must be measured as in the studio, so the tests
// that use it run their own QApplication rather than QTEST_MAIN.

#include "blocks/codeblock.h"
#include "editor/codeblocksdrawtheme.h"
#include "editor/codefield.h"
#include "editor/codefieldrenderer.h"

#include <QApplication>
#include <QLayout>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <memory>

// Holds widgets without placing them: the workspace moves its widgets itself.
class FreeLayout : public QLayout
{
public:
    explicit FreeLayout(QWidget *parent) : QLayout(parent) {}
    ~FreeLayout() override
    {
        while (QLayoutItem *item = takeAt(0))
            delete item;
    }
    void addItem(QLayoutItem *item) override { items.append(item); }
    QLayoutItem *itemAt(int index) const override { return items.value(index); }
    QLayoutItem *takeAt(int index) override
    {
        return index >= 0 && index < items.size() ? items.takeAt(index) : nullptr;
    }
    int count() const override { return items.size(); }
    QSize sizeHint() const override { return QSize(960, 600); }
    void setGeometry(const QRect &rect) override { QLayout::setGeometry(rect); }

private:
    QList<QLayoutItem *> items;
};

struct Workspace
{
    static constexpr int paletteWidth = 260;
    static constexpr int canvasWidth = 700;
    static constexpr int height = 600;

    Workspace()
        : palettePixmap(paletteWidth, height), canvasPixmap(canvasWidth, height),
          overlayPixmap(paletteWidth + canvasWidth, height)
    {
        overlayPixmap.fill(Qt::transparent);
        window.resize(paletteWidth + canvasWidth, height);
        layout = new FreeLayout(&window);
        palettePainter.begin(&palettePixmap);
        canvasPainter.begin(&canvasPixmap);
        overlayPainter.begin(&overlayPixmap);
        field.reset(new CodeField(&palettePainter, QPoint(0, 0), canvasOffset(), layout));
        renderer.reset(new CodefieldRenderer(field.get(),
                                             &canvasPainter,
                                             &palettePainter,
                                             &overlayPainter,
                                             &overlayPixmap,
                                             QPoint(0, 0),
                                             canvasOffset(),
                                             layout,
                                             background()));
        window.show();
    }

    ~Workspace()
    {
        renderer.reset();
        field.reset();
    }

    static QPoint canvasOffset() { return QPoint(paletteWidth, 0); }
    static QColor background() { return QColor(40, 44, 52); }

    // A head block on the canvas at a canvas position.
    CodeBlock *addHead(ObjectType type, const QString &signature, QPoint position)
    {
        auto *block = new CodeBlock(type, position, signature, QString(), QColor(102, 138, 235));
        field->codeBlocks->append(block);
        return block;
    }

    static CodeBlock *append(CodeBlock *after, CodeBlock *block)
    {
        after->next = block;
        block->prev = after;
        return block;
    }

    static CodeBlock *makeBlock(ObjectType type, const QString &signature)
    {
        return new CodeBlock(type, QPoint(0, 0), signature, QString(), QColor(102, 138, 235));
    }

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

    QWidget window;
    FreeLayout *layout = nullptr;
    QPixmap palettePixmap;
    QPixmap canvasPixmap;
    QPixmap overlayPixmap;
    QPainter palettePainter;
    QPainter canvasPainter;
    QPainter overlayPainter;
    std::unique_ptr<CodeField> field;
    std::unique_ptr<CodefieldRenderer> renderer;
};
