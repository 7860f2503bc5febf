/*
 * Fits an input field to its text and passes the result on to the block slot it stands for. A
 * field from the default constructor runs resize() on every text change, which sets the field's
 * size, gives the slot its picture, size and text, and has the canvas repainted. On screen the
 * field follows the zoom, while the slot gets block units measured with the unzoomed font. Keys
 * that end typing leave as the finishedByKey signal.
 */
#include "editor/arglineedit.h"

#include "app/rendererinterface.h"
#include "blocks/codeblock.h"
#include "blocks/identifiers.h"
#include "editor/codeblocksdrawtheme.h"
#include "editor/thememanager.h"

#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPalette>
#include <QPixmap>

#include <algorithm>

RendererInterface *ArgLineEdit::renderer = nullptr;

ArgLineEdit::ArgLineEdit()
{
    applyWhiteBackground();
    connect(this, &QLineEdit::textChanged, this, qOverload<>(&ArgLineEdit::resize));
}

// Does not connect textChanged to resize(): the field is fitted once here, and the twin made in
// slotPicture() causes no repaint.
ArgLineEdit::ArgLineEdit(QString text)
{
    applyWhiteBackground();
    setFont(ThemeManager::getLineEditFont());
    setText(text);
    resizeWithoutRefresh();
}

ArgLineEdit::~ArgLineEdit() = default;

void ArgLineEdit::applyWhiteBackground()
{
    setStyleSheet(QStringLiteral("QLineEdit { background: rgb(255, 255, 255); }"));
}

void ArgLineEdit::applyRejectedBackground()
{
    setStyleSheet(QStringLiteral("QLineEdit { background: rgb(200, 120, 120); }"));
}

void ArgLineEdit::setTextColor(const QColor &color)
{
    QPalette colors = palette();
    colors.setColor(QPalette::All, QPalette::Text, color);
    setPalette(colors);
}

QColor ArgLineEdit::textColor() const
{
    return palette().color(QPalette::Text);
}

bool ArgLineEdit::isNumberOrEmpty(const QString &text, int slotType)
{
    const QString number = text.trimmed();
    return number.isEmpty() || isNumberLiteral(number, slotType);
}

void ArgLineEdit::setRenderer(RendererInterface *newRenderer)
{
    renderer = newRenderer;
}

void ArgLineEdit::resizeWithoutRefresh()
{
    const QSize units = unitSize();
    setFixedSize(zoom == 1.0 ? units : units * zoom);
    if (!block || !block->theme)
        return;
    block->theme->setLineEditPixmap(new QPixmap(slotPicture()), units);
    block->lineEditUpdated(units, text());
}

QSize ArgLineEdit::slotSize() const
{
    return zoom == 1.0 ? size() : unitSize();
}

QPixmap ArgLineEdit::slotPicture()
{
    if (zoom == 1.0)
        return grab(QRect(QPoint(0, 0), size()));
    // A hidden twin at 100 % with the same text and looks: the zoomed field
    // itself would be scaled a second time by the canvas.
    ArgLineEdit twin(text());
    twin.setFont(unzoomedFont);
    twin.setStyleSheet(styleSheet());
    twin.setPalette(palette());
    twin.setFixedSize(unitSize());
    return twin.grab(QRect(QPoint(0, 0), twin.size()));
}

QSize ArgLineEdit::unitSize() const
{
    const QFont &unitFont = zoom == 1.0 ? font() : unzoomedFont;
    // An empty text gives 0 + 6, raised to the default minWidth of 14; a text 30 wide gives 36.
    const int width = QFontMetrics(unitFont).horizontalAdvance(text()) + 6;
    return QSize(std::max(width, minWidth),
                 std::max(0, CodeBlocksDrawTheme::argDefaultSize.height()));
}

void ArgLineEdit::setZoom(double newZoom)
{
    // The base font is kept only when leaving 100 %, so zooms do not multiply: 10 points at 1.5
    // and then 2.0 become 15 and then 20, not 30. The field's size stays as it was until the next
    // fitting.
    if (zoom == 1.0)
        unzoomedFont = font();
    zoom = newZoom;
    QFont zoomed = unzoomedFont;
    zoomed.setPointSizeF(unzoomedFont.pointSizeF() * zoom);
    setFont(zoom == 1.0 ? unzoomedFont : zoomed);
}

bool ArgLineEdit::event(QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (plain && key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier)) {
            emit finishedByKey(FinishKey::KeepAndNext);
            return true;
        }
        // Qt usually reports Shift+Tab as Key_Backtab; Key_Tab with Shift is taken as well. With
        // Ctrl or Alt held, both go on to QLineEdit.
        if (plain && (key->key() == Qt::Key_Backtab || key->key() == Qt::Key_Tab)) {
            emit finishedByKey(FinishKey::KeepAndPrevious);
            return true;
        }
    }
    return QLineEdit::event(event);
}

void ArgLineEdit::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        emit finishedByKey(FinishKey::Keep);
        return;
    case Qt::Key_Escape:
        event->accept();
        emit finishedByKey(FinishKey::TakeBack);
        return;
    default:
        QLineEdit::keyPressEvent(event);
    }
}

void ArgLineEdit::resize()
{
    resizeWithoutRefresh();
    if (!renderer)
        return;
    renderer->refreshCode();
    // A block is sized before its arguments are laid out, so one pass can still use the slot's old
    // size; the second lets the block around it follow.
    renderer->refreshCode();
}
