/*
 * Builds a reproducible flight path and times how long a FlightView takes to draw it into an
 * offscreen image, so no window or event loop is involved. For each recording length the same view
 * and image serve all runs. Each run hands the flight over again, draws it, then moves the
 * playback moment and draws once more, so the second figure depends on the first having been
 * taken.
 */
#include "bench/previewdrawing.h"

#include "bench/benchsupport.h"
#include "ui/flightview.h"

#include <QElapsedTimer>
#include <QImage>
#include <QLocale>
#include <QPainter>

#include <cmath>

namespace {

// The preview's size in the panel on a full-HD screen.
const QSize viewSize(340, 620);

// The painter is opened and closed inside the timed span, and the image is not cleared between
// calls.
double renderMs(FlightView &view, QImage &image)
{
    QElapsedTimer timer;
    timer.start();
    QPainter painter(&image);
    view.render(&painter);
    painter.end();
    return msSince(timer);
}

} // namespace

QVector<FlightView::Point> wanderingFlight(int commands)
{
    QVector<FlightView::Point> points;
    points.reserve(commands);
    // A fixed seed gives the same path on each call, which keeps figures comparable between runs.
    quint32 seed = 20261218;
    double x = 0, y = 0;
    for (int i = 0; i < commands; ++i) {
        seed = seed * 1664525u + 1013904223u;
        // The low bits of such a generator repeat quickly, so only the upper 24 are used, giving a
        // heading from 0 up to but excluding a full turn.
        const double heading = double(seed >> 8) / double(1u << 24) * 2 * M_PI;
        x = qBound(-2.0, x + 0.1 * std::cos(heading), 2.0);
        y = qBound(-2.0, y + 0.1 * std::sin(heading), 2.0);
        const double z = 1.0 + 0.5 * std::sin(i * 0.01);
        points.append({i * commandSeconds, commandSeconds, x, y, z, 0.0, i});
    }
    return points;
}

QList<Figure> measurePreviewDrawing(bool quick)
{
    QList<Figure> figures;
    FlightView view;
    view.resize(viewSize);
    QImage image(viewSize, QImage::Format_ARGB32_Premultiplied);
    const int runs = quick ? 3 : 11;
    for (const int commands : {500, 5000, 50000}) {
        const QVector<FlightView::Point> flight = wanderingFlight(commands);
        const double seconds = commands * commandSeconds;
        Figure first(QStringLiteral("drawing the preview of a %1-command recording")
                         .arg(QLocale(QLocale::English).toString(commands)),
                     commands,
                     QStringLiteral("ms"));
        Figure frame(QStringLiteral("a playback frame of the preview, %1 commands")
                         .arg(QLocale(QLocale::English).toString(commands)),
                     commands,
                     QStringLiteral("ms"));
        for (int run = 0; run < runs; ++run) {
            // A new recording: its picture is built on the first frame.
            QElapsedTimer timer;
            timer.start();
            view.setFlight(flight, seconds, 2.5, 4.0);
            const double handOver = msSince(timer);
            // The hand-over counts too, so work done in setFlight is not lost from the figure.
            first.add(handOver + renderMs(view, image));
            // Stays strictly inside the recording: three runs over 5 seconds give 1.25, 2.5 and
            // 3.75.
            view.setMoment(seconds * (run + 1) / (runs + 1), 0, seconds);
            frame.add(renderMs(view, image));
        }
        figures << first << frame;
    }
    return figures;
}
