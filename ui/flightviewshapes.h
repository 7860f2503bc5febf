#pragma once

#include <QLineF>
#include <QPointF>
#include <QPolygonF>
#include <QString>
#include <QVector>

class QLocale;

// The shapes the flight view draws, worked out once per recording and size so
// that painting costs the same for a long recording as for a short one.
namespace FlightViewShapes {

// The step between the numbered marks of an axis: 1, 2 or 5 times a power of
// ten, at least atLeast and at least minStep.
double roundStep(double atLeast, double minStep);

// The marks over [from, to], a step apart (no more than a couple of hundred).
QVector<double> ticks(double from, double to, double step);

// A tick's number with as many decimals as its step needs, in the locale.
QString tickText(double value, double step, const QLocale &locale);

// The path seen from above, snapped to whole pixels: each stretch between two
// pixels once, however often the flight went along it, and the points the
// path stops at (none when there are more than maxDots: too many to tell apart).
struct TopPath
{
    QVector<QLineF> segments;
    QVector<QPointF> dots;
};
TopPath topPath(QPointF start, const QVector<QPointF> &points, int maxDots);

// A line through vertices in order of x, cut down to at most four vertices a
// pixel column (where it enters, its lowest, its highest, where it leaves),
// which draws the same picture.
QPolygonF columnDecimated(const QVector<QPointF> &vertices);

} // namespace FlightViewShapes
