/*
 * Paints one side panel on a surface it is handed and keeps the panel's widgets in step with its
 * open state. The constructor scales the ticket and the default width once and takes the height
 * from the surface. Later changes to openWidth or to the surface height reach the painted body
 * only through resize(), so that has to run before render(). The destructor deletes the widgets
 * that are still alive.
 */
#include "ui_panel.h"

#include "surface.h"

#include <QIcon>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

float UI_Panel::uiScaleFactor = 1.0f;

namespace {

const int ticketSize = 50;
const int defaultOpenWidth = 200;
const int openAlpha = 200;
const int closedAlpha = 100;

// The fraction is cut off, not rounded: at a factor of 1.25 a size of 50 becomes 62.
int scaled(int size)
{
    return int(float(size) * UI_Panel::uiScaleFactor);
}

} // namespace

UI_Panel::UI_Panel(Surface *surface,
                   QLayout *layout,
                   const QString &iconPath,
                   const QSize &iconSize,
                   const QPoint &iconOffset,
                   int ticketTop)
    : iconOffset(iconOffset), panelLayout(layout), surface(surface)
{
    ticketWidth = scaled(ticketSize);
    ticketHeight = scaled(ticketSize);
    this->ticketTop = scaled(ticketTop);
    openWidth = scaled(defaultOpenWidth);
    panelWidth = openWidth;
    panelHeight = surfaceHeight();
    // A missing icon file gives a null pixmap, which draws nothing.
    icon = QIcon(iconPath).pixmap(iconSize, QIcon::Normal, QIcon::Off);
}

UI_Panel::~UI_Panel()
{
    for (const QPointer<QWidget> &widget : qAsConst(widgets)) {
        // A widget destroyed elsewhere reads as null here, which keeps it from being deleted
        // twice.
        if (widget.isNull())
            continue;
        if (!panelLayout.isNull())
            panelLayout->removeWidget(widget);
        delete widget.data();
    }
    widgets.clear();
}

int UI_Panel::surfaceHeight() const
{
    return surface != nullptr ? surface->height() : 0;
}

void UI_Panel::setPanelColors(const QColor &color)
{
    currentColor = color;
    openColor = color;
    openColor.setAlpha(openAlpha);
    closedColor = color;
    closedColor.setAlpha(closedAlpha);
}

void UI_Panel::addWidget(QWidget *widget)
{
    widgets.append(widget);
    if (!panelLayout.isNull())
        panelLayout->addWidget(widget);
}

void UI_Panel::resize()
{
    panelWidth = openWidth;
    panelHeight = surfaceHeight();
}

void UI_Panel::render()
{
    currentColor = opened ? openColor : closedColor;
    if (surface != nullptr && surface->painter != nullptr) {
        QPainter *painter = surface->painter;
        painter->save();
        painter->setBrush(QBrush(currentColor, Qt::SolidPattern));
        // The pen is fully transparent, so the shapes get no outline.
        painter->setPen(QPen(QColor(0, 0, 0, 0), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter->setRenderHint(QPainter::Antialiasing, true);

        // The ticket: a tab from x = 9 to its width with a point at x = 2.
        const int w = ticketWidth;
        const int h = ticketHeight;
        const int t = ticketTop;
        QPainterPath ticket;
        ticket.moveTo(w, t);
        ticket.lineTo(9, t);
        ticket.lineTo(2, t + h / 2);
        ticket.lineTo(9, t + h);
        ticket.lineTo(w, t + h);
        ticket.closeSubpath();
        painter->drawPath(ticket);

        const int iconX = (w - icon.width()) / 2 + ticketX + iconOffset.x();
        const int iconY = t + (h - icon.height()) / 2 + iconOffset.y();
        painter->drawPixmap(iconX, iconY, icon);

        // QRect counts both corners as inside, hence the - 1: with a ticket of 50 and a panel of
        // 200 the body covers x = 50 to 199.
        if (opened)
            painter->drawRect(QRect(QPoint(w, 0), QPoint(panelWidth - 1, panelHeight - 1)));
        painter->restore();
    }
    // This runs even without a painter, so visibility follows opened when nothing can be drawn.
    for (const QPointer<QWidget> &widget : qAsConst(widgets)) {
        if (!widget.isNull())
            widget->setVisible(opened);
    }
}
