#pragma once

#include <QPointF>
#include <QRectF>
#include <QVector>
#include <QWidget>

// The recorded flight drawn twice: from above (x forward and up the screen,
// y to the right, a metre grid, the start point and the fence square) and
// from the side (altitude over time with the ceiling). Both are scaled so the
// whole flight and its limits fit. The current step is drawn as the aircraft.
class FlightView : public QWidget
{
    Q_OBJECT

public:
    struct Point
    {
        double t = 0;
        double x = 0, y = 0, z = 0;
        double yaw = 0;
    };

    explicit FlightView(QWidget *parent = nullptr);

    // Each point is where a command began (t) and where it left the aircraft;
    // the last one ends at seconds.
    void setFlight(const QVector<Point> &points,
                   double seconds,
                   double ceilingMetres,
                   double fenceSideMetres);
    void setCurrent(int index);
    int current() const { return currentIndex; }

    // Widget position of a step in the top view; the top view's area.
    QPointF topViewPosition(int index) const;
    QRectF topViewArea() const;

signals:
    // A click in the top view near the path: the nearest step.
    void stepClicked(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QRectF sideViewArea() const;
    // Metres to widget pixels in the top view: the flight, the fence and the
    // start all inside, one scale for both axes.
    double topScale() const;
    QPointF topCentre() const;
    QPointF toTop(double x, double y) const;
    QPointF toSide(double t, double z) const;
    double flightSeconds() const;
    // When the command of the step was carried out: the next one's start.
    double endOf(int index) const;
    double highestMetres() const;
    void paintTopView(QPainter &painter);
    void paintSideView(QPainter &painter);

    QVector<Point> points;
    double seconds = 0;
    double ceiling = 2.5;
    double fence = 4.0;
    int currentIndex = -1;
    // Bounds of the path and the fence in metres, centred on their middle.
    QRectF topBounds;
};
