#pragma once

#include "blocks/slotobjecttype.h"

#include <QFont>
#include <QLineEdit>
#include <QPixmap>

class CodeBlock;
class RendererInterface;

// The input field through which a value is typed into an argument slot. It
// grows with its text and, while it stands for a slot, keeps the slot's field
// image and size in step with what is typed.
class ArgLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    // Keys that end typing in a slot: Enter keeps the text, Tab and
    // Shift+Tab keep it and go on to the next or previous slot of the block,
    // Escape gives the slot back the text it had when the edit began.
    enum class FinishKey { Keep, KeepAndNext, KeepAndPrevious, TakeBack };

    ArgLineEdit();
    explicit ArgLineEdit(QString text);
    ~ArgLineEdit() override;

    // Fits the field to its text and, when it stands for a slot, hands the
    // slot a fresh image of the field together with the field's size and text.
    void resizeWithoutRefresh();
    // What the slot keeps of the field: its size in block units and its
    // picture at that size, as the canvas paints every block picture at its
    // own scale. At any zoom the picture is the one the field gives at 100 %.
    QSize slotSize() const;
    QPixmap slotPicture();

    static void setRenderer(RendererInterface *newRenderer);

    // A number slot takes a base-10 integer, a number with "." as decimal
    // point, or nothing at all.
    static bool isNumberOrEmpty(const QString &text, int slotType = SlotType::N);

    // Background colours: white while typing, red while a rejected value is
    // being reported.
    void applyWhiteBackground();
    void applyRejectedBackground();

    // Colour of the typed text in every colour group; red marks a name the
    // palette refused, black is the normal state.
    void setTextColor(const QColor &color);
    QColor textColor() const;

    // resize() below would otherwise hide QWidget's own overloads.
    using QWidget::resize;

    // Screen pixels per block unit: the field is shown zoomed over its slot,
    // while the slot keeps its size in block units.
    void setZoom(double newZoom);
    double zoom = 1.0;
    // The field's size in block units.
    QSize unitSize() const;

    // Narrowest field in pixels; a fixed number so an empty slot stays clickable.
    int minWidth = 14;
    CodeBlock *block = nullptr;
    static RendererInterface *renderer;

signals:
    void finishedByKey(ArgLineEdit::FinishKey key);

protected:
    // Tab and Shift+Tab are taken here, before the widget would move the
    // keyboard focus with them.
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QFont unzoomedFont;

public slots:
    // Fits the field to its text and has the canvas repainted twice, so the
    // blocks around the slot follow its new size.
    void resize();
};
