#pragma once

#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <QVector>
#include <QWidget>

class QPainter;

// The recorded flight drawn twice: from above (x forward and up the screen,
// y to the right, a numbered metre grid, the start point and the fence
// square) and from the side (altitude over time, both axes numbered, with the
// ceiling), under a legend of the start, the fence and the ceiling. Both are
// scaled so the whole flight and its limits fit. The aircraft is drawn where
// it is at the moment shown, part way through a command if need be.
//
// Everything but the aircraft and the band of the current command is drawn
// once per recording and size into a picture, so playing costs the same for a
// recording of 50,000 commands as for one of five.
class FlightView : public QWidget
{
    Q_OBJECT

public:
    // A command that moved or turned the aircraft: when it began (t), how long
    // it took, where it left the aircraft, and the index of its step.
    struct Point
    {
        double t = 0;
        double seconds = 0;
        double x = 0, y = 0, z = 0;
        double yaw = 0;
        int step = 0;
    };
    // Where the aircraft is at a moment, in metres and degrees.
    struct Place
    {
        double x = 0, y = 0, z = 0;
        double yaw = 0;
    };

    explicit FlightView(QWidget *parent = nullptr);

    // The path in time order; the flight took seconds. Points that are no
    // numbers are left out.
    void setFlight(const QVector<Point> &path,
                   double seconds,
                   double ceilingMetres,
                   double fenceSideMetres);
    // The moment shown, and the command under way then, from and to (seconds).
    void setMoment(double seconds, double commandFrom, double commandTo);
    double moment() const { return momentSeconds; }
    // How long the flight took, as the side view's title reads it.
    double flightSeconds() const { return seconds; }
    int pathSize() const { return points.size(); }
    // Where the aircraft is at a time: part way through a command, the share
    // of its time gone.
    Place placeAt(double seconds) const;

    // Widget position in the top view of where a step left the aircraft; the
    // top view's area.
    QPointF topViewPosition(int step) const;
    QRectF topViewArea() const { return topArea; }
    // Every text the view draws: titles, the numbers and units of the axes,
    // the legend.
    QStringList texts() const;

signals:
    // A click in the top view near the path: the step of the nearest point.
    void stepClicked(int step);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Text
    {
        QRectF rect;
        QString text;
        int flags;
    };
    struct LegendEntry
    {
        enum class Symbol { Start, Fence, Ceiling } symbol;
        QString text;
        QRectF rect; // the symbol and the text
    };

    // The numbers of an axis and the step between them.
    struct Axis
    {
        double step;
        QVector<double> values;
    };

    QVector<LegendEntry> legend() const;
    Axis topAcross() const;
    Axis topForward() const;
    Axis sideTime() const;
    Axis sideHeight() const;
    // Works out the legend, the areas and the top view's scale for the size
    // and the flight.
    void layOut();
    QPointF toTop(double x, double y) const;
    QPointF toSide(double t, double z) const;
    double timeSpan() const;
    QVector<Text> topViewTexts() const;
    QVector<Text> sideViewTexts() const;

    void renderBackground();
    void paintLegend(QPainter &painter) const;
    void paintTopView(QPainter &painter) const;
    void paintSideView(QPainter &painter) const;
    void paintTexts(QPainter &painter, const QVector<Text> &texts) const;
    void paintAircraft(QPainter &painter) const;

    QVector<Point> points;
    double seconds = 0;
    double ceiling = 2.5;
    double fence = 4.0;
    double highest = 2.5;
    double momentSeconds = 0;
    double commandFrom = 0, commandTo = 0;
    // Bounds of the path and the fence in screen metres (y right, x up).
    QRectF topBounds;
    QVector<LegendEntry> legendEntries;
    QRectF topArea, sideArea;
    // Metres to widget pixels in the top view: the flight, the fence and the
    // start all inside, one scale for both axes.
    double scale = 1.0;
    // Everything but the moment, drawn once per flight and size.
    QPixmap background;
    bool backgroundValid = false;
};
