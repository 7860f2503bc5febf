#include "flightview.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <cmath>

namespace {

const QColor viewBackground(250, 250, 246);
const QColor gridColor(218, 218, 210);
const QColor fenceColor(40, 150, 60);
const QColor ceilingColor(215, 40, 40);
const QColor pathColor(30, 90, 200);
const QColor aircraftColor(240, 120, 0);
const QColor textColor(60, 60, 60);
const int margin = 6;
const int titleHeight = 16;
// Room around the flight and its limits, in metres.
const double boundsMargin = 0.5;
// A click this close to a point of the path picks it, in pixels.
const double pickRadius = 12.0;
// Grid lines closer than this go to the next power of ten of metres.
const double minGridPixels = 6.0;
// The side view gets this share of the height.
const double sideShare = 0.35;

// The title above the view; painting then stays inside it until endView.
void beginView(QPainter &painter, const QRectF &area, const QString &title)
{
    painter.setPen(textColor);
    painter.drawText(QRectF(area.left(), area.top() - titleHeight, area.width(), titleHeight),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     title);
    painter.save();
    painter.setClipRect(area);
}

void endView(QPainter &painter, const QRectF &area)
{
    painter.restore();
    painter.setPen(QPen(gridColor.darker(130), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(area);
}

void drawAircraft(QPainter &painter, const QPointF &centre, double radius)
{
    painter.setBrush(aircraftColor);
    painter.setPen(QPen(Qt::white, 1.5));
    painter.drawEllipse(centre, radius, radius);
}

} // namespace

FlightView::FlightView(QWidget *parent) : QWidget(parent)
{
    setMinimumSize(120, 200);
    setFlight({}, 0, ceiling, fence);
}

void FlightView::setFlight(const QVector<Point> &flight,
                           double flightSeconds,
                           double ceilingMetres,
                           double fenceSideMetres)
{
    points = flight;
    seconds = flightSeconds;
    ceiling = ceilingMetres;
    fence = fenceSideMetres;
    currentIndex = points.isEmpty() ? -1 : qBound(0, currentIndex, points.size() - 1);
    // Screen metres: y to the right, x upwards.
    const double half = fence / 2.0;
    QRectF bounds(QPointF(-half, -half), QPointF(half, half));
    for (const Point &point : qAsConst(points))
        bounds |= QRectF(QPointF(point.y, -point.x), QSizeF(0, 0)).normalized();
    // A path wider than tall still shows a few metres of depth.
    topBounds = bounds.adjusted(-boundsMargin, -boundsMargin, boundsMargin, boundsMargin);
    update();
}

void FlightView::setCurrent(int index)
{
    const int bounded = points.isEmpty() ? -1 : qBound(0, index, points.size() - 1);
    if (bounded == currentIndex)
        return;
    currentIndex = bounded;
    update();
}

QRectF FlightView::topViewArea() const
{
    const double height = (this->height() - 2 * margin) * (1.0 - sideShare);
    return QRectF(margin, margin + titleHeight, width() - 2 * margin, height - titleHeight);
}

QRectF FlightView::sideViewArea() const
{
    const QRectF top = topViewArea();
    const double y = top.bottom() + margin + titleHeight;
    return QRectF(margin, y, width() - 2 * margin, height() - margin - y);
}

double FlightView::topScale() const
{
    const QRectF area = topViewArea();
    if (topBounds.width() <= 0 || topBounds.height() <= 0)
        return 1.0;
    return qMax(1e-6, qMin(area.width() / topBounds.width(), area.height() / topBounds.height()));
}

QPointF FlightView::topCentre() const
{
    return topViewArea().center();
}

QPointF FlightView::toTop(double x, double y) const
{
    const double scale = topScale();
    return topCentre() + (QPointF(y, -x) - topBounds.center()) * scale;
}

QPointF FlightView::topViewPosition(int index) const
{
    if (index < 0 || index >= points.size())
        return QPointF();
    return toTop(points.at(index).x, points.at(index).y);
}

double FlightView::flightSeconds() const
{
    return points.isEmpty() ? 1.0 : qMax(1.0, endOf(points.size() - 1));
}

double FlightView::endOf(int index) const
{
    if (index + 1 < points.size())
        return points.at(index + 1).t;
    return qMax(seconds, points.at(index).t);
}

double FlightView::highestMetres() const
{
    double highest = ceiling;
    for (const Point &point : qAsConst(points))
        highest = qMax(highest, point.z);
    return highest * 1.15;
}

QPointF FlightView::toSide(double t, double z) const
{
    const QRectF area = sideViewArea();
    // The ground sits a little above the bottom so a dive below it shows.
    const double ground = area.bottom() - area.height() * 0.1;
    const double perMetre = area.height() * 0.9 / highestMetres();
    return QPointF(area.left() + area.width() * t / flightSeconds(), ground - z * perMetre);
}

void FlightView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), viewBackground);
    painter.setRenderHint(QPainter::Antialiasing, true);
    paintTopView(painter);
    paintSideView(painter);
}

void FlightView::paintTopView(QPainter &painter)
{
    const QRectF area = topViewArea();
    // A line every metre, or every 10, 100... metres when a long flight
    // would pack them closer than a few pixels.
    const double scale = topScale();
    double metresPerLine = 1;
    while (scale * metresPerLine < minGridPixels)
        metresPerLine *= 10;
    const double spacing = scale * metresPerLine;
    beginView(painter, area, tr("Вид сверху, сетка %1 м").arg(metresPerLine));

    painter.setPen(QPen(gridColor, 1));
    const QPointF origin = toTop(0, 0);
    for (double px = origin.x() - std::floor((origin.x() - area.left()) / spacing) * spacing;
         px <= area.right();
         px += spacing)
        painter.drawLine(QPointF(px, area.top()), QPointF(px, area.bottom()));
    for (double py = origin.y() - std::floor((origin.y() - area.top()) / spacing) * spacing;
         py <= area.bottom();
         py += spacing)
        painter.drawLine(QPointF(area.left(), py), QPointF(area.right(), py));

    const double half = fence / 2.0;
    painter.setPen(QPen(fenceColor, 2, Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(toTop(half, -half), toTop(-half, half)));

    // The start: a small cross in a circle.
    painter.setPen(QPen(textColor, 1.5));
    painter.drawEllipse(origin, 5, 5);
    painter.drawLine(origin + QPointF(-8, 0), origin + QPointF(8, 0));
    painter.drawLine(origin + QPointF(0, -8), origin + QPointF(0, 8));

    if (!points.isEmpty()) {
        QPainterPath path(origin);
        for (const Point &point : qAsConst(points))
            path.lineTo(toTop(point.x, point.y));
        painter.setPen(QPen(pathColor, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(path);
        painter.setPen(Qt::NoPen);
        painter.setBrush(pathColor);
        for (const Point &point : qAsConst(points))
            painter.drawEllipse(toTop(point.x, point.y), 2.5, 2.5);
    }
    if (currentIndex >= 0) {
        const Point &at = points.at(currentIndex);
        const QPointF centre = toTop(at.x, at.y);
        const double heading = qDegreesToRadians(at.yaw);
        // Yaw turns clockwise seen from above, x up the screen.
        const QPointF nose(std::sin(heading) * 14, -std::cos(heading) * 14);
        painter.setPen(QPen(aircraftColor, 3, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(centre, centre + nose);
        drawAircraft(painter, centre, 6);
    }
    endView(painter, area);
}

void FlightView::paintSideView(QPainter &painter)
{
    const QRectF area = sideViewArea();
    if (area.height() <= 0)
        return;
    beginView(painter, area, tr("Высота за время полёта: %1 с").arg(flightSeconds(), 0, 'f', 1));

    const QPointF groundLeft = toSide(0, 0);
    painter.setPen(QPen(textColor, 1));
    painter.drawLine(QPointF(area.left(), groundLeft.y()), QPointF(area.right(), groundLeft.y()));
    const double ceilingY = toSide(0, ceiling).y();
    painter.setPen(QPen(ceilingColor, 1.5, Qt::DashLine));
    painter.drawLine(QPointF(area.left(), ceilingY), QPointF(area.right(), ceilingY));
    painter.drawText(QRectF(area.left(), ceilingY - titleHeight, area.width() - 4, titleHeight),
                     Qt::AlignRight | Qt::AlignVCenter,
                     tr("потолок %1 м").arg(ceiling));

    if (currentIndex >= 0) {
        // The band of time the current command takes.
        const double from = toSide(points.at(currentIndex).t, 0).x();
        const double to = toSide(endOf(currentIndex), 0).x();
        QColor band = aircraftColor;
        band.setAlpha(50);
        painter.fillRect(QRectF(from, area.top(), qMax(1.0, to - from), area.height()), band);
    }
    if (!points.isEmpty()) {
        // A command keeps the altitude it found until it begins and has
        // brought the aircraft to its own by the time the next one begins.
        QPainterPath path(groundLeft);
        double z = 0;
        for (int i = 0; i < points.size(); ++i) {
            path.lineTo(toSide(points.at(i).t, z));
            z = points.at(i).z;
            path.lineTo(toSide(endOf(i), z));
        }
        painter.setPen(QPen(pathColor, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    }
    if (currentIndex >= 0) {
        drawAircraft(painter, toSide(endOf(currentIndex), points.at(currentIndex).z), 5);
    }
    endView(painter, area);
}

void FlightView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !topViewArea().contains(event->localPos())) {
        QWidget::mousePressEvent(event);
        return;
    }
    int nearest = -1;
    // Steps at one spot (a take-off, then a turn) give the earliest.
    double nearestDistance = pickRadius;
    for (int i = 0; i < points.size(); ++i) {
        const QPointF offset = topViewPosition(i) - event->localPos();
        const double distance = std::hypot(offset.x(), offset.y());
        if (distance < nearestDistance) {
            nearest = i;
            nearestDistance = distance;
        }
    }
    if (nearest != -1)
        emit stepClicked(nearest);
}
