#include "ui/errorlistview.h"

#include <QPushButton>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace {

const int buttonHeight = 24;
const int buttonGap = 2;

} // namespace

ErrorListView::ErrorListView(QWidget *parent) : QTextEdit(parent)
{
    button = new QPushButton(this);
    // The interface font, not the list's fixed-pitch one.
    button->setFont(QFont());
    button->setVisible(false);
    button->setFocusPolicy(Qt::NoFocus);
    connect(button, &QPushButton::clicked, this, [this] { setDetailsShown(!showingDetails); });
}

void ErrorListView::showReport(const QString &plainText, const QString &detailText)
{
    plain = plainText;
    details = detailText;
    showingDetails = false;
    // The button takes a strip below the text, so it never covers a line.
    const int strip = details.isEmpty() ? 0 : buttonHeight + 2 * buttonGap;
    setViewportMargins(0, 0, 0, strip);
    button->setVisible(!details.isEmpty());
    placeButton();
    showText();
}

void ErrorListView::setDetailsShown(bool shown)
{
    if (details.isEmpty())
        shown = false;
    showingDetails = shown;
    showText();
    if (shown) // the details start where the plain words end
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void ErrorListView::showText()
{
    button->setText(showingDetails ? tr("Скрыть") : tr("Подробнее"));
    setPlainText(showingDetails ? plain + QLatin1Char('\n') + details : plain);
    placeButton();
}

void ErrorListView::resizeEvent(QResizeEvent *event)
{
    QTextEdit::resizeEvent(event);
    placeButton();
}

void ErrorListView::placeButton()
{
    // Left of the scroll bar, which runs down the whole side.
    const int frame = frameWidth();
    const int room =
        width() - 2 * (frame + buttonGap) - style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    button->setGeometry(frame + buttonGap,
                        height() - frame - buttonGap - buttonHeight,
                        std::max(0, std::min(button->sizeHint().width(), room)),
                        buttonHeight);
}
