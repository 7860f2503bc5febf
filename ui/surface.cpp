/*
 * Keeps a pixmap and its open painter as a pair, swapped together, and draws the pixmap on screen
 * at paint events.
 */
#include "surface.h"

#include "app/rendererinterface.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QtMath>

Surface::Surface() : QLabel()
{
    pixmap = new QPixmap(10, 10);
    painter = new QPainter(pixmap);
    setText(QString());
}

Surface::~Surface()
{
    releasePixmap();
}

void Surface::releasePixmap()
{
    // The painter goes first, as a pixmap must outlive a painter active on it.
    if (painter != nullptr) {
        painter->end();
        delete painter;
        painter = nullptr;
    }
    delete pixmap;
    pixmap = nullptr;
}

void Surface::replacePixmap(const QSize &size)
{
    // Pointers to the old pair are invalid from here; holders need the new ones.
    releasePixmap();
    pixmap = new QPixmap(size);
    painter = new QPainter(pixmap);
}

void Surface::present()
{
    update();
}

void Surface::paintEvent(QPaintEvent *event)
{
    if (pixmap == nullptr)
        return;
    QPainter onScreen(this);
    const QRect area = event->rect();
    onScreen.drawPixmap(area, *pixmap, area);
}

void Surface::mouseMoveEvent(QMouseEvent *event)
{
    // Halves round up, so 10.5 and 10.6 both land on pixel 11.
    const QPointF local = event->localPos();
    // Flooring rounds halves up below zero too: -0.5 gives 0, -0.6 gives -1.
    const QPoint rounded(qFloor(local.x() + 0.5), qFloor(local.y() + 0.5));
    if (renderer != nullptr)
        renderer->mouseMoveOverride(rounded + pos());
}
