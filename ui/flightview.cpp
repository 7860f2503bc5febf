/*
 * Draws one flight as a plan seen from above and a graph of height against time, with a legend
 * over them and the aircraft at a chosen moment. A flight comes in through setFlight, which keeps
 * its finite points and measures their bounds; layOut then turns the widget's size and those
 * bounds into the two areas and the scale that toTop and toSide use for every conversion from
 * metres and seconds to pixels. What stays the same between moments is painted once into a cached
 * pixmap, so setMoment, called after setFlight, costs only a copy of it and a fresh aircraft.
 * Clicks in the plan go out as step numbers.
 */
#include "flightview.h"

#include "app/interfacelocale.h"
#include "flightviewshapes.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {

const QColor viewBackground(250, 250, 246);
const QColor gridColor(218, 218, 210);
// The legend and the views draw the fence and the ceiling with the same two colours, so a symbol
// keeps matching its line when a colour is changed here.
const QColor fenceColor(40, 150, 60);
const QColor ceilingColor(215, 40, 40);
const QColor pathColor(30, 90, 200);
const QColor aircraftColor(240, 120, 0);
const QColor textColor(60, 60, 60);
// Pixels kept free at the widget's edges, under the legend and between the two views.
const int margin = 6;
// Room around the flight and its limits, in metres.
const double boundsMargin = 0.5;
// A click this close to a point of the path picks it, in pixels.
const double pickRadius = 12.0;
// Numbers along an axis stand at least this far apart, in pixels.
const double minAcrossTicks = 36.0;
// The side view gets this share of the height under the legend.
const double sideShare = 0.38;
// The points the path stops at are drawn while there are no more than this.
const int maxPathDots = 400;
// Up to this many stretches the path is stroked smoothly; more are a scribble
// that would take longer than a frame to stroke, so they are drawn pixel by
// pixel.
const int maxStrokedSegments = 500;
// The legend's symbols are this wide, with this gap after each entry.
const double legendSymbolWidth = 18.0;
const double legendGap = 10.0;

// Prints the fewest digits that still give the same value, so 10.0 reads as 10 and 2.5 keeps its
// one decimal.
QString shortNumber(double value)
{
    return interfaceLocale().toString(value, 'g', QLocale::FloatingPointShortest);
}

void drawStart(QPainter &painter, const QPointF &centre)
{
    painter.setPen(QPen(textColor, 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, 5, 5);
    painter.drawLine(centre + QPointF(-8, 0), centre + QPointF(8, 0));
    painter.drawLine(centre + QPointF(0, -8), centre + QPointF(0, 8));
}

void drawAircraft(QPainter &painter, const QPointF &centre, double radius)
{
    painter.setBrush(aircraftColor);
    painter.setPen(QPen(Qt::white, 1.5));
    painter.drawEllipse(centre, radius, radius);
}

void drawFrame(QPainter &painter, const QRectF &area)
{
    painter.setPen(QPen(gridColor.darker(130), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(area);
}

double lerp(double from, double to, double share)
{
    return from + (to - from) * share;
}

// Turns go the short way round.
double lerpDegrees(double from, double to, double share)
{
    // Adding 540 and taking 180 off again brings the difference into the half turn either side of
    // zero: from 350 to 10 gives fmod(200, 360) - 180 = 20, not -340. The result may run past 360,
    // which the sine and cosine in paintAircraft do not mind. An exact half turn comes out as
    // -180.
    const double turn = std::fmod(to - from + 540.0, 360.0) - 180.0;
    return from + turn * share;
}

// One NaN or infinite value would spread through the bounds into the scale and so displace the
// whole drawing, hence setFlight drops such a point entirely.
bool isFinite(const FlightView::Point &point)
{
    return std::isfinite(point.t) && std::isfinite(point.seconds) && std::isfinite(point.x) &&
           std::isfinite(point.y) && std::isfinite(point.z) && std::isfinite(point.yaw);
}

} // namespace

// Setting an empty flight runs layOut once, so the legend, the areas and the scale hold usable
// values before the first paint or click.
FlightView::FlightView(QWidget *parent) : QWidget(parent)
{
    setMinimumSize(160, 260);
    setFlight({}, 0, ceiling, fence);
}

// The points must come in order of both start time and step number, because placeAt and
// topViewPosition search them by halving. The moment goes back to zero with no current command, so
// the caller sets the moment again afterwards.
void FlightView::setFlight(const QVector<Point> &path,
                           double flightSeconds,
                           double ceilingMetres,
                           double fenceSideMetres)
{
    points.clear();
    points.reserve(path.size());
    for (const Point &point : path) {
        if (isFinite(point))
            points.append(point);
    }
    seconds = std::isfinite(flightSeconds) && flightSeconds > 0 ? flightSeconds : 0.0;
    ceiling = ceilingMetres;
    fence = fenceSideMetres;
    // Screen metres: y to the right, x upwards. (A rectangle's union would
    // pass over the points: they have no size.)
    const double half = fence / 2.0;
    // The bounds start as the fence square around the start and only grow. With a fence of 10 m
    // and a point 7 m to the right they span -5 to 7 across, then -5.5 to 7.5 with the margin. An
    // empty path leaves the fence alone in view.
    double left = -half, right = half, top = -half, bottom = half;
    // The side view is scaled by this height, so both the ceiling line and a flight above the
    // ceiling fit in it.
    highest = ceiling;
    for (const Point &point : qAsConst(points)) {
        left = qMin(left, point.y);
        right = qMax(right, point.y);
        top = qMin(top, -point.x);
        bottom = qMax(bottom, -point.x);
        highest = qMax(highest, point.z);
    }
    topBounds = QRectF(QPointF(left, top), QPointF(right, bottom))
                    .adjusted(-boundsMargin, -boundsMargin, boundsMargin, boundsMargin);
    momentSeconds = 0;
    commandFrom = commandTo = -1;
    // Comes after the limits and topBounds are set: the legend quotes the limits, and the scale is
    // worked out from the bounds.
    layOut();
    update();
}

void FlightView::setMoment(double at, double from, double to)
{
    // Held within the time axis so that the aircraft cannot leave the side view; a moment that is
    // not finite counts as the beginning.
    momentSeconds = std::isfinite(at) ? qBound(0.0, at, timeSpan()) : 0.0;
    // A negative start means that no command is current, and paintAircraft then leaves out the
    // band.
    commandFrom = from;
    commandTo = to;
    update();
}

// A point holds where its command ends, so the place during a command lies between the previous
// point and its own. A command begun at 2 s that takes 4 s and moves x from 0 to 8 has x = 2 at 3
// s, its share being 0.25. Before the first command the aircraft is at the start, and between
// commands it stays where the last one left it.
FlightView::Place FlightView::placeAt(double at) const
{
    // The last command begun by then.
    const auto after = std::upper_bound(
        points.cbegin(), points.cend(), at, [](double t, const Point &p) { return t < p.t; });
    if (after == points.cbegin())
        return Place();
    const Point &to = *(after - 1);
    const Place end{to.x, to.y, to.z, to.yaw};
    // Also catches a command that takes no time, which would otherwise divide by zero below.
    if (!(to.seconds > 0) || at >= to.t + to.seconds)
        return end;
    const Place start =
        after - 1 == points.cbegin()
            ? Place()
            : Place{(after - 2)->x, (after - 2)->y, (after - 2)->z, (after - 2)->yaw};
    const double share = (at - to.t) / to.seconds;
    return Place{lerp(start.x, end.x, share),
                 lerp(start.y, end.y, share),
                 lerp(start.z, end.z, share),
                 lerpDegrees(start.yaw, end.yaw, share)};
}

// The length of the time axis, which can exceed the flight's own seconds: it reaches the end of
// the last command and is at least 1, so toSide never divides by zero.
double FlightView::timeSpan() const
{
    double span = qMax(1.0, seconds);
    if (!points.isEmpty())
        span = qMax(span, points.constLast().t + points.constLast().seconds);
    return span;
}

// Measures the entries as well as naming them, because layOut puts the views under the last row.
// The width counted for an entry is the symbol, a gap of 4 and the text, the same split
// paintLegend draws with.
QVector<FlightView::LegendEntry> FlightView::legend() const
{
    QVector<LegendEntry> entries{
        {LegendEntry::Symbol::Start, tr("старт"), QRectF()},
        {LegendEntry::Symbol::Fence, tr("ограждение %1 × %1 м").arg(shortNumber(fence)), QRectF()},
        {LegendEntry::Symbol::Ceiling, tr("потолок %1 м").arg(shortNumber(ceiling)), QRectF()},
    };
    // Entries flow in rows across the width.
    const QFontMetricsF metrics(font());
    const double rowHeight = metrics.height() + 4;
    QPointF at(margin, margin);
    for (LegendEntry &entry : entries) {
        const double width = legendSymbolWidth + 4 + metrics.horizontalAdvance(entry.text);
        // The first entry of a row stays there even when it is too wide, or it would only leave an
        // empty row behind. In a widget 160 wide, entries of 82 start at 6 and 98; the second
        // would end at 180, beyond 154, and so moves down a row.
        if (at.x() > margin && at.x() + width > this->width() - margin)
            at = QPointF(margin, at.y() + rowHeight);
        entry.rect = QRectF(at, QSizeF(width, rowHeight));
        at.rx() += width + legendGap;
    }
    return entries;
}

// Everything painted or clicked relies on the values set here, so it has to run after each change
// of size, limits or bounds.
void FlightView::layOut()
{
    legendEntries = legend();
    const QFontMetricsF metrics(font());
    const double row = metrics.height() + 2;
    // Sample text for the widest number expected on the vertical axes; both views share this
    // column, so their left edges line up.
    const double axisWidth = metrics.horizontalAdvance(QStringLiteral("-00,0")) + 4;
    const double top = legendEntries.constLast().rect.bottom() + margin;
    // Each view needs a row above for its title and one below for its numbers. With a height of
    // 400, a top of 32 and rows of 16, the share is 362 * 0.62 = 224.4, which leaves 192.4 for the
    // plan and about 99.6 for the side view.
    const double share = (height() - top - margin) * (1.0 - sideShare);
    topArea = QRectF(margin + axisWidth,
                     top + row,
                     qMax(1.0, width() - 2 * margin - axisWidth),
                     qMax(1.0, share - 2 * row));
    const double sideTop = topArea.bottom() + row + margin + row;
    // In a low widget this height can reach zero or less; the code that draws or labels the side
    // view checks for that first.
    sideArea = QRectF(topArea.left(), sideTop, topArea.width(), height() - margin - row - sideTop);
    // Pixels per metre, the smaller of the two ratios so that the bounds fit both ways and squares
    // stay square: an area of 300 by 200 for bounds of 11 by 11 gives 18.2. The tiny lower limit
    // keeps divisions by the scale finite.
    scale = 1.0;
    if (topBounds.width() > 0 && topBounds.height() > 0)
        scale = qMax(
            1e-9, qMin(topArea.width() / topBounds.width(), topArea.height() / topBounds.height()));
    // The cached pixmap was drawn with the old geometry and texts, so the next paint has to render
    // it again.
    backgroundValid = false;
}

void FlightView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOut();
}

// Takes x forward and y to the right, in metres. Forward is up, hence the minus: with the bounds
// centred on the start, a scale of 20 and the area's centre at (200, 150), x = 2 and y = 1 land on
// (220, 110).
QPointF FlightView::toTop(double x, double y) const
{
    return topArea.center() + (QPointF(y, -x) - topBounds.center()) * scale;
}

// A step without a point of its own gets the last point before it: with points for steps 1 and 4,
// step 3 gives the point of step 1, and step 0 gives the start.
QPointF FlightView::topViewPosition(int step) const
{
    const auto after = std::upper_bound(
        points.cbegin(), points.cend(), step, [](int s, const Point &p) { return s < p.step; });
    if (after == points.cbegin())
        return toTop(0, 0);
    return toTop((after - 1)->x, (after - 1)->y);
}

QPointF FlightView::toSide(double t, double z) const
{
    const QRectF &area = sideArea;
    // The ground sits a little above the bottom so a dive below it shows.
    const double ground = area.bottom() - area.height() * 0.1;
    // The remaining nine tenths hold 1.15 times the greatest height, which leaves air above it. In
    // an area 100 high with a greatest height of 10 m, a metre is 7.8 pixels and the 10 m line
    // runs about 12 pixels below the top.
    const double perMetre = area.height() * 0.9 / (highest * 1.15);
    return QPointF(area.left() + area.width() * t / timeSpan(), ground - z * perMetre);
}

// Turns the area's edges back into metres, the reverse of toTop. The edges are used rather than
// topBounds because the area is usually wider or higher than the bounds, and the grid has to fill
// it. At a scale of 18 the 36 pixels between numbers are 2 m.
FlightView::Axis FlightView::topAcross() const
{
    const double step = FlightViewShapes::roundStep(minAcrossTicks / scale, 1.0);
    const double centre = topArea.center().x();
    return {step,
            FlightViewShapes::ticks(topBounds.center().x() + (topArea.left() - centre) / scale,
                                    topBounds.center().x() + (topArea.right() - centre) / scale,
                                    step)};
}

FlightView::Axis FlightView::topForward() const
{
    // The same step both ways: the grid is of squares.
    const double step = topAcross().step;
    const double centre = topArea.center().y();
    // Forward is minus the screen's y, so the bottom edge gives the low end of the range and the
    // top edge the high one.
    return {step,
            FlightViewShapes::ticks(-(topBounds.center().y() + (topArea.bottom() - centre) / scale),
                                    -(topBounds.center().y() + (topArea.top() - centre) / scale),
                                    step)};
}

FlightView::Axis FlightView::sideTime() const
{
    const double perSecond = sideArea.width() / timeSpan();
    const double step = FlightViewShapes::roundStep(minAcrossTicks / perSecond, 0.1);
    return {step, FlightViewShapes::ticks(0, timeSpan(), step)};
}

// Numbers here stand one above another, so a text row is the spacing asked for. The metre is
// measured through toSide to follow its formula, and the range begins below zero because the area
// reaches under the ground. Callers make sure first that the side area has a height.
FlightView::Axis FlightView::sideHeight() const
{
    const double row = QFontMetricsF(font()).height() + 2;
    const double ground = toSide(0, 0).y();
    const double perMetre = ground - toSide(0, 1).y();
    const double step = FlightViewShapes::roundStep(row / perMetre, 0.1);
    return {step,
            FlightViewShapes::ticks((ground - sideArea.bottom()) / perMetre,
                                    (ground - sideArea.top()) / perMetre,
                                    step)};
}

QVector<FlightView::Text> FlightView::topViewTexts() const
{
    using namespace FlightViewShapes;
    const QLocale locale = interfaceLocale();
    const QFontMetricsF metrics(font());
    const double row = metrics.height() + 2;
    const double axisWidth = topArea.left() - margin;
    const Axis across = topAcross();
    const double step = across.step;
    QVector<Text> texts;

    const QString title = tr("Вид сверху, сетка %1 м").arg(tickText(step, step, locale));
    const QRectF titleRow(topArea.left(), topArea.top() - row, topArea.width(), row);
    texts.append({titleRow, title, Qt::AlignLeft | Qt::AlignVCenter});
    const QString directions = tr("↑ вперёд, → вправо");
    // The directions share the title's row and are left out when the two would come closer than 8
    // pixels.
    if (metrics.horizontalAdvance(title) + metrics.horizontalAdvance(directions) + 8 <
        titleRow.width())
        texts.append({titleRow, directions, Qt::AlignRight | Qt::AlignVCenter});
    texts.append({QRectF(margin, titleRow.top(), axisWidth - 4, row),
                  tr("м"),
                  Qt::AlignRight | Qt::AlignVCenter});

    // Metres to the right along the bottom, forward up the left side.
    const QRectF unitRight(topArea.right() - 12, topArea.bottom() + 1, 12, row);
    texts.append({unitRight, tr("м"), Qt::AlignRight | Qt::AlignTop});
    for (const double value : across.values) {
        const QRectF rect(toTop(0, value).x() - 20, topArea.bottom() + 1, 40, row);
        // Numbers that would touch the unit in the corner are skipped. With the right edge at 300
        // the reserved strip begins at 284, so a number 40 wide is dropped when its centre is
        // beyond 264.
        if (!rect.intersects(unitRight.adjusted(-4, 0, 0, 0)))
            texts.append({rect, tickText(value, step, locale), Qt::AlignHCenter | Qt::AlignTop});
    }
    for (const double value : topForward().values) {
        texts.append({QRectF(margin, toTop(value, 0).y() - row / 2, axisWidth - 4, row),
                      tickText(value, step, locale),
                      Qt::AlignRight | Qt::AlignVCenter});
    }
    return texts;
}

QVector<FlightView::Text> FlightView::sideViewTexts() const
{
    using namespace FlightViewShapes;
    const QLocale locale = interfaceLocale();
    const QFontMetricsF metrics(font());
    const double row = metrics.height() + 2;
    const double axisWidth = sideArea.left() - margin;
    QVector<Text> texts;
    if (sideArea.height() <= 0)
        return texts;

    const QRectF titleRow(sideArea.left(), sideArea.top() - row, sideArea.width(), row);
    // Quotes the flight's own length, not the axis: a flight of 0.5 s says so over an axis that
    // runs for at least 1 s.
    texts.append({titleRow,
                  tr("Высота за время полёта: %1 с").arg(locale.toString(seconds, 'f', 1)),
                  Qt::AlignLeft | Qt::AlignVCenter});
    texts.append({QRectF(margin, titleRow.top(), axisWidth - 4, row),
                  tr("м"),
                  Qt::AlignRight | Qt::AlignVCenter});
    const double ceilingY = toSide(0, ceiling).y();
    texts.append({QRectF(sideArea.left(), ceilingY - row, sideArea.width() - 4, row),
                  tr("потолок %1 м").arg(shortNumber(ceiling)),
                  Qt::AlignRight | Qt::AlignVCenter});

    // Seconds along the bottom, metres up the left side.
    const QRectF unitRight(sideArea.right() - 12, sideArea.bottom() + 1, 12, row);
    texts.append({unitRight, tr("с"), Qt::AlignRight | Qt::AlignTop});
    const Axis time = sideTime();
    for (const double value : time.values) {
        const QRectF rect(toSide(value, 0).x() - 20, sideArea.bottom() + 1, 40, row);
        if (!rect.intersects(unitRight.adjusted(-4, 0, 0, 0)))
            texts.append(
                {rect, tickText(value, time.step, locale), Qt::AlignHCenter | Qt::AlignTop});
    }
    const Axis altitude = sideHeight();
    for (const double value : altitude.values) {
        texts.append({QRectF(margin, toSide(0, value).y() - row / 2, axisWidth - 4, row),
                      tickText(value, altitude.step, locale),
                      Qt::AlignRight | Qt::AlignVCenter});
    }
    return texts;
}

// Gives the words without painting: legend entries as the last layOut left them, then the texts of
// both views from the same methods that painting uses.
QStringList FlightView::texts() const
{
    QStringList all;
    for (const LegendEntry &entry : legendEntries)
        all << entry.text;
    for (const Text &text : topViewTexts() + sideViewTexts())
        all << text.text;
    return all;
}

void FlightView::paintEvent(QPaintEvent *)
{
    const qreal ratio = devicePixelRatioF();
    // The pixmap is measured in device pixels, so a widget of 400 by 300 at a ratio of 1.5 needs
    // 600 by 450. Comparing sizes also catches a change of ratio, which need not come with a
    // resize.
    if (!backgroundValid || background.size() != size() * ratio)
        renderBackground();
    QPainter painter(this);
    painter.drawPixmap(0, 0, background);
    painter.setRenderHint(QPainter::Antialiasing, true);
    paintAircraft(painter);
}

void FlightView::renderBackground()
{
    const qreal ratio = devicePixelRatioF();
    background = QPixmap(size() * ratio);
    // Set before the painter is made, so that the painting below works in the widget's own
    // coordinates.
    background.setDevicePixelRatio(ratio);
    background.fill(viewBackground);
    QPainter painter(&background);
    // A painter on a pixmap does not take the widget's font by itself, and the layout was measured
    // with that font.
    painter.setFont(font());
    painter.setRenderHint(QPainter::Antialiasing, true);
    paintLegend(painter);
    paintTopView(painter);
    paintSideView(painter);
    backgroundValid = true;
}

void FlightView::paintTexts(QPainter &painter, const QVector<Text> &texts) const
{
    painter.setPen(textColor);
    for (const Text &text : texts)
        painter.drawText(text.rect, text.flags, text.text);
}

void FlightView::paintLegend(QPainter &painter) const
{
    for (const LegendEntry &entry : legendEntries) {
        const QRectF symbol(
            entry.rect.left(), entry.rect.top(), legendSymbolWidth, entry.rect.height());
        const double y = symbol.center().y();
        switch (entry.symbol) {
        case LegendEntry::Symbol::Start:
            drawStart(painter, symbol.center());
            break;
        case LegendEntry::Symbol::Fence:
            painter.setPen(QPen(fenceColor, 2, Qt::DashLine));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(symbol.adjusted(2, 4, -2, -4));
            break;
        case LegendEntry::Symbol::Ceiling:
            painter.setPen(QPen(ceilingColor, 1.5, Qt::DashLine));
            painter.drawLine(QPointF(symbol.left(), y), QPointF(symbol.right(), y));
            break;
        }
        // Each symbol leaves its own pen behind, so the text colour is set anew for every entry.
        painter.setPen(textColor);
        painter.drawText(entry.rect.adjusted(legendSymbolWidth + 4, 0, 0, 0),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         entry.text);
    }
}

void FlightView::paintTopView(QPainter &painter) const
{
    using namespace FlightViewShapes;
    const QRectF &area = topArea;
    painter.save();
    painter.setClipRect(area);

    // The grid has a line at every number of the axes.
    painter.setPen(QPen(gridColor, 1));
    for (const double value : topAcross().values) {
        const double x = toTop(0, value).x();
        painter.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
    }
    for (const double value : topForward().values) {
        const double y = toTop(value, 0).y();
        painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
    }

    const double half = fence / 2.0;
    painter.setPen(QPen(fenceColor, 2, Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
    // The corners are the forward left and the backward right ones, which are the top left and the
    // bottom right on the screen.
    painter.drawRect(QRectF(toTop(half, -half), toTop(-half, half)));
    drawStart(painter, toTop(0, 0));

    if (!points.isEmpty()) {
        QVector<QPointF> onScreen;
        onScreen.reserve(points.size());
        // The same result as toTop for each point, with the part that does not change worked out
        // once. The start is passed to topPath separately because the points hold only the ends of
        // commands.
        const QPointF origin = toTop(0, 0);
        for (const Point &point : points)
            onScreen.append(origin + QPointF(point.y, -point.x) * scale);
        const TopPath path = topPath(origin, onScreen, maxStrokedSegments, maxPathDots);
        if (path.stroked) {
            painter.setPen(QPen(pathColor, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.drawLines(path.segments);
        } else {
            // The image covers whole pixels and can stick out of the area by a fraction; the clip
            // set above trims it.
            const QRect pixels = area.toAlignedRect();
            painter.drawImage(pixels.topLeft(), rasterised(path.segments, pixels, pathColor));
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(pathColor);
        for (const QPointF &dot : path.dots)
            painter.drawEllipse(dot, 2.5, 2.5);
    }
    // Lifts the clip before the frame and the numbers, since the numbers lie outside the area.
    painter.restore();
    drawFrame(painter, area);
    paintTexts(painter, topViewTexts());
}

void FlightView::paintSideView(QPainter &painter) const
{
    using namespace FlightViewShapes;
    const QRectF &area = sideArea;
    if (area.height() <= 0)
        return;
    painter.save();
    painter.setClipRect(area);

    painter.setPen(QPen(gridColor, 1));
    for (const double value : sideTime().values) {
        const double x = toSide(value, 0).x();
        painter.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
    }
    for (const double value : sideHeight().values) {
        const double y = toSide(0, value).y();
        painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
    }

    const QPointF groundLeft = toSide(0, 0);
    painter.setPen(QPen(textColor, 1));
    painter.drawLine(QPointF(area.left(), groundLeft.y()), QPointF(area.right(), groundLeft.y()));
    const double ceilingY = toSide(0, ceiling).y();
    painter.setPen(QPen(ceilingColor, 1.5, Qt::DashLine));
    painter.drawLine(QPointF(area.left(), ceilingY), QPointF(area.right(), ceilingY));

    if (!points.isEmpty()) {
        // Each command takes the aircraft from the altitude it found to its
        // own over its own time; between commands it holds.
        QVector<QPointF> vertices;
        // Two vertices for each command, plus the ground at the beginning and the hold at the end.
        vertices.reserve(2 * points.size() + 2);
        vertices.append(groundLeft);
        // toSide, worked out once for the whole path.
        const double perSecond = toSide(1, 0).x() - groundLeft.x();
        const double perMetre = groundLeft.y() - toSide(0, 1).y();
        double z = 0;
        for (const Point &point : points) {
            // The first vertex keeps the old altitude until the command begins, the second has the
            // new one when it ends. A take-off to 2 m begun at 1 s and taking 3 s adds (1 s, 0 m)
            // and (4 s, 2 m), and the next command starts from 2 m.
            const double from = groundLeft.x() + point.t * perSecond;
            vertices.append(QPointF(from, groundLeft.y() - z * perMetre));
            z = point.z;
            vertices.append(
                QPointF(from + point.seconds * perSecond, groundLeft.y() - z * perMetre));
        }
        vertices.append(toSide(timeSpan(), z));
        const QPolygonF line = columnDecimated(vertices);
        // The limit applies to what columnDecimated returns, not to the number of commands.
        if (line.size() <= maxStrokedSegments) {
            painter.setPen(QPen(pathColor, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.setBrush(Qt::NoBrush);
            painter.drawPolyline(line);
        } else {
            QVector<QLineF> segments;
            segments.reserve(line.size());
            for (int i = 1; i < line.size(); ++i)
                segments.append(QLineF(line.at(i - 1), line.at(i)));
            const QRect pixels = area.toAlignedRect();
            painter.drawImage(pixels.topLeft(), rasterised(segments, pixels, pathColor));
        }
    }
    painter.restore();
    drawFrame(painter, area);
    paintTexts(painter, sideViewTexts());
}

void FlightView::paintAircraft(QPainter &painter) const
{
    const Place place = placeAt(momentSeconds);
    painter.save();
    painter.setClipRect(topArea);
    const QPointF centre = toTop(place.x, place.y);
    // A yaw of 0 puts the nose at (0, -14), straight up, and 90 puts it at (14, 0), to the right;
    // the cosine is negated because the screen's y grows downwards.
    const double heading = qDegreesToRadians(place.yaw);
    // Yaw turns clockwise seen from above, x up the screen.
    const QPointF nose(std::sin(heading) * 14, -std::cos(heading) * 14);
    painter.setPen(QPen(aircraftColor, 3, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(centre, centre + nose);
    drawAircraft(painter, centre, 6);
    painter.restore();

    if (sideArea.height() <= 0)
        return;
    painter.save();
    painter.setClipRect(sideArea);
    if (commandFrom >= 0 && commandTo >= commandFrom) {
        // The band of time the current command takes.
        const double from = toSide(commandFrom, 0).x();
        const double to = toSide(commandTo, 0).x();
        QColor band = aircraftColor;
        band.setAlpha(50);
        // At least a pixel wide, so a command that takes no time still shows, and painted before
        // the aircraft so that it stays underneath.
        painter.fillRect(QRectF(from, sideArea.top(), qMax(1.0, to - from), sideArea.height()),
                         band);
    }
    drawAircraft(painter, toSide(momentSeconds, place.z), 5);
    painter.restore();
}

void FlightView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !topArea.contains(event->localPos())) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Stands for no point within reach, in which case the click does nothing.
    int nearest = -1;
    // Points at one spot (a take-off, then a turn) give the earliest.
    double nearestDistance = pickRadius;
    for (const Point &point : qAsConst(points)) {
        const QPointF offset = toTop(point.x, point.y) - event->localPos();
        const double distance = std::hypot(offset.x(), offset.y());
        // Strictly nearer, so among equal distances the first point wins, and one exactly 12
        // pixels away is not picked.
        if (distance < nearestDistance) {
            // The step number is sent, not the place in points, because steps without a point and
            // dropped points make the two differ.
            nearest = point.step;
            nearestDistance = distance;
        }
    }
    if (nearest != -1)
        emit stepClicked(nearest);
}
