// The code field's view: the zoom, the shift of the zoomed picture, and the
// mapping between pointer positions and block units.
#include "editor/codefield.h"

#include <cmath>

QPoint CodeField::toField(QPoint overlayPoint) const
{
    const QPoint c = overlayPoint - fieldOrigin + viewOffset();
    if (zoom == 1.0)
        return c;
    return QPoint(int(std::floor(c.x() / zoom)), int(std::floor(c.y() / zoom)));
}

QPoint CodeField::toCanvasPixels(QPoint fieldPoint) const
{
    if (zoom == 1.0)
        return fieldPoint - viewOffset();
    return QPoint(qRound(fieldPoint.x() * zoom), qRound(fieldPoint.y() * zoom)) - viewOffset();
}

void CodeField::zoomAround(double newZoom, QPointF anchor)
{
    const QPointF under = (anchor + viewShift) / zoom;
    zoom = newZoom;
    viewShift = under * newZoom - anchor;
}

int CodeField::onScreen(int distanceSqr) const
{
    return zoom == 1.0 ? distanceSqr : int(distanceSqr / (zoom * zoom));
}
