#pragma once

#include <QColor>
#include <QImage>
#include <QLineF>
#include <QPointF>
#include <QPolygonF>
#include <QRect>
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

// The path seen from above, snapped to whole pixels. While it has no more
// than maxStroked different stretches between two pixels, segments holds
// each once, however often the flight went along it, to be stroked smoothly;
// past that it is a scribble, and segments holds every stretch in order, to
// be rasterised. dots are the pixels the path stops at, while there are no
// more than maxDots (more are too many to tell apart).
struct TopPath
{
    QVector<QLineF> segments;
    bool stroked = true;
    QVector<QPointF> dots;
};
TopPath topPath(QPointF start, const QVector<QPointF> &points, int maxStroked, int maxDots);

// Stretches drawn as a picture of the area (its top left at the area's): each
// pixel they cross marked once and thickened to two pixels, in colour; what
// lies outside the area is left out. For paths too long to stroke one stretch
// at a time within a frame; the cost grows with the pixels crossed, not with
// the strokes.
QImage rasterised(const QVector<QLineF> &segments, const QRect &area, const QColor &colour);

// A line through vertices in order of x, cut down to at most four vertices a
// pixel column (where it enters, its lowest, its highest, where it leaves),
// which draws the same picture.
QPolygonF columnDecimated(const QVector<QPointF> &vertices);

} // namespace FlightViewShapes
