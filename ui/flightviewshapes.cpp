/*
 * Turns axis ranges and path points into marks, line segments, pixels and polygons. The functions
 * are free of shared state, so each result depends on the arguments alone. For an axis, a round
 * step is chosen first, then the marks are placed at its multiples and written with decimals to
 * suit it. For the path from above, points are snapped to pixels and repeats dropped through sets
 * of packed integer keys. Long paths can instead be written straight into an image, and a line
 * ordered by x can be thinned column by column.
 */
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
    // Going through 16 bits keeps a negative x or y from spilling its sign bits into the other
    // half of the key.
    return (quint32(quint16(qint16(p.x()))) << 16) | quint16(qint16(p.y()));
}

// The smaller end goes first, so a stretch flown there and back gets one key.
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
    // Clamping comes before rounding, which keeps the int conversion in range and lets packed()
    // hold each coordinate in 16 bits.
    const double limit = 30000.0;
    return QPoint(int(std::lround(qBound(-limit, p.x(), limit))),
                  int(std::lround(qBound(-limit, p.y(), limit))));
}

} // namespace

double roundStep(double atLeast, double minStep)
{
    // Written as a negation so that NaN also ends here; the logarithm below needs a finite number.
    // minStep comes back as it is, not rounded to 1, 2 or 5.
    if (!(atLeast > minStep) || !std::isfinite(atLeast))
        return minStep;
    const double power = std::pow(10.0, std::floor(std::log10(atLeast)));
    for (const double factor : {1.0, 2.0, 5.0}) {
        // For 30 the power is 10, and 10 and 20 fall short, so the step is 50; 70 passes all three
        // and gets 100. The tolerance stops a rounding error just above 20 from jumping to 50.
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
    // The index of the first multiple of step inside the range: from -1.2 with step 0.5 gives -2,
    // so the marks start at -1. Multiplying the index each time avoids adding up rounding errors.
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
    // A step of 0.5 needs one decimal and 0.02 needs two. This suits steps of 1, 2 or 5 times a
    // power of ten; 0.25 would get only one.
    while (decimals < 3 && step * std::pow(10.0, decimals) < 0.999)
        ++decimals;
    return locale.toString(value, 'f', decimals);
}

TopPath topPath(QPointF start, const QVector<QPointF> &points, int maxStroked, int maxDots)
{
    TopPath path;
    QVector<QLineF> every;
    // Small sets only: each gives up once it passes its limit.
    QSet<quint64> stretches;
    QSet<quint32> stops;
    bool fewStops = true;
    QPoint last = snapped(start);
    for (const QPointF &point : points) {
        const QPoint at = snapped(point);
        // Tested before the skip below, so a stop on the start's own pixel still gets a dot.
        if (fewStops && !stops.contains(packed(at))) {
            stops.insert(packed(at));
            path.dots.append(at);
            fewStops = path.dots.size() <= maxDots;
        }
        if (at == last)
            continue;
        const QLineF stretch(last, at);
        every.append(stretch);
        if (path.stroked) {
            const quint64 key = segmentKey(last, at);
            if (!stretches.contains(key)) {
                stretches.insert(key);
                path.segments.append(stretch);
                path.stroked = path.segments.size() <= maxStroked;
            }
        }
        last = at;
    }
    // The set stopped filling at the limit, so the partial list is replaced by the full one.
    if (!path.stroked)
        path.segments = every;
    if (!fewStops)
        path.dots.clear();
    return path;
}

QImage rasterised(const QVector<QLineF> &segments, const QRect &area, const QColor &colour)
{
    const int width = area.width();
    const int height = area.height();
    QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (width <= 0 || height <= 0)
        return image;
    // Written over the pixel rather than blended, so crossings of a translucent colour don't get
    // darker.
    const QRgb ink = qPremultiply(colour.rgba());
    uchar *const bits = image.bits();
    const int bytesPerLine = image.bytesPerLine();
    auto mark = [&](int x, int y) {
        // Two pixels thick: the pixel, right of it and below it.
        for (int py = qMax(0, y); py < qMin(height, y + 2); ++py) {
            QRgb *line = reinterpret_cast<QRgb *>(bits + py * bytesPerLine);
            for (int px = qMax(0, x); px < qMin(width, x + 2); ++px)
                line[px] = ink;
        }
    };
    for (const QLineF &segment : segments) {
        // Bresenham's walk from one end to the other.
        int x = int(std::lround(segment.x1())) - area.left();
        int y = int(std::lround(segment.y1())) - area.top();
        const int toX = int(std::lround(segment.x2())) - area.left();
        const int toY = int(std::lround(segment.y2())) - area.top();
        const int stepX = x < toX ? 1 : -1;
        const int stepY = y < toY ? 1 : -1;
        const int across = std::abs(toX - x);
        // Kept negative, so one error term weighs both directions.
        const int down = -std::abs(toY - y);
        int error = across + down;
        for (;;) {
            mark(x, y);
            if (x == toX && y == toY)
                break;
            // Taken once for both tests, so one pass can move diagonally. From (0,0) to (3,1) the
            // walk marks (1,0), (2,1) and (3,1) after the start.
            const int twice = 2 * error;
            if (twice >= down) {
                error += down;
                x += stepX;
            }
            if (twice <= across) {
                error += across;
                y += stepY;
            }
        }
    }
    return image;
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
            // Screen y grows downwards, so the lowest point has the largest y.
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
