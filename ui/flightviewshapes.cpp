#include "flightviewshapes.h"

#include <QLocale>
#include <QPoint>
#include <QSet>

#include <cmath>

namespace FlightViewShapes {

namespace {

// No axis gets more marks than this, whatever the numbers.
const int maxTicks = 200;

// Pixels stay well inside 16 bits: the view is never that large.
quint32 packed(QPoint p)
{
    return (quint32(quint16(qint16(p.x()))) << 16) | quint16(qint16(p.y()));
}

quint64 segmentKey(QPoint a, QPoint b)
{
    quint32 first = packed(a);
    quint32 second = packed(b);
    if (first > second)
        std::swap(first, second);
    return (quint64(first) << 32) | second;
}

QPoint snapped(QPointF p)
{
    const double limit = 30000.0;
    return QPoint(int(std::lround(qBound(-limit, p.x(), limit))),
                  int(std::lround(qBound(-limit, p.y(), limit))));
}

} // namespace

double roundStep(double atLeast, double minStep)
{
    if (!(atLeast > minStep) || !std::isfinite(atLeast))
        return minStep;
    const double power = std::pow(10.0, std::floor(std::log10(atLeast)));
    for (const double factor : {1.0, 2.0, 5.0}) {
        if (factor * power >= atLeast * (1 - 1e-9))
            return factor * power;
    }
    return 10.0 * power;
}

QVector<double> ticks(double from, double to, double step)
{
    QVector<double> values;
    if (!std::isfinite(from) || !std::isfinite(to) || !(step > 0) || to < from)
        return values;
    const double first = std::ceil(from / step - 1e-9);
    for (int i = 0; i < maxTicks; ++i) {
        const double value = (first + i) * step;
        if (value > to + step * 1e-9)
            break;
        // No "-0" under the start.
        values.append(std::fabs(value) < step * 1e-6 ? 0.0 : value);
    }
    return values;
}

QString tickText(double value, double step, const QLocale &locale)
{
    int decimals = 0;
    while (decimals < 3 && step * std::pow(10.0, decimals) < 0.999)
        ++decimals;
    return locale.toString(value, 'f', decimals);
}

TopPath topPath(QPointF start, const QVector<QPointF> &points, int maxDots)
{
    TopPath path;
    QSet<quint64> seenSegments;
    QSet<quint32> seenDots;
    QPoint last = snapped(start);
    bool tooManyDots = false;
    for (const QPointF &point : points) {
        const QPoint at = snapped(point);
        if (!tooManyDots && !seenDots.contains(packed(at))) {
            seenDots.insert(packed(at));
            path.dots.append(at);
            tooManyDots = path.dots.size() > maxDots;
        }
        if (at == last)
            continue;
        const quint64 key = segmentKey(last, at);
        if (!seenSegments.contains(key)) {
            seenSegments.insert(key);
            path.segments.append(QLineF(last, at));
        }
        last = at;
    }
    if (tooManyDots)
        path.dots.clear();
    return path;
}

QPolygonF columnDecimated(const QVector<QPointF> &vertices)
{
    QPolygonF line;
    int i = 0;
    while (i < vertices.size()) {
        const long column = std::lround(vertices.at(i).x());
        const QPointF enter = vertices.at(i);
        QPointF lowest = enter, highest = enter, leave = enter;
        int lowestAt = i, highestAt = i;
        for (++i; i < vertices.size() && std::lround(vertices.at(i).x()) == column; ++i) {
            leave = vertices.at(i);
            if (leave.y() > lowest.y()) {
                lowest = leave;
                lowestAt = i;
            }
            if (leave.y() < highest.y()) {
                highest = leave;
                highestAt = i;
            }
        }
        line.append(enter);
        // The extremes in the order the flight reached them.
        if (lowestAt <= highestAt) {
            line.append(lowest);
            line.append(highest);
        } else {
            line.append(highest);
            line.append(lowest);
        }
        line.append(leave);
    }
    return line;
}

} // namespace FlightViewShapes
