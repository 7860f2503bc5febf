// The shapes the flight view draws: round axis steps and their numbers in the
// interface's locale, the path from above cut down to the stretches between
// pixels (each once while few, every one rasterised when a scribble), and the
// side view's line kept to a few points a pixel column.
#include "ui/flightviewshapes.h"

#include <QLocale>
#include <QtTest>

using namespace FlightViewShapes;

class tst_FlightViewShapes : public QObject
{
    Q_OBJECT

private slots:
    void axisStepIsRound_data();
    void axisStepIsRound();
    void tickNumbersFollowTheLocale_data();
    void tickNumbersFollowTheLocale();
    void repeatedStretchesAreStrokedOnce();
    void aScribbleIsRasterisedWhole();
    void sideLineKeepsTheExtremesOfEachColumn();
};

void tst_FlightViewShapes::axisStepIsRound_data()
{
    QTest::addColumn<double>("atLeast");
    QTest::addColumn<double>("minStep");
    QTest::addColumn<double>("step");
    QTest::newRow("below the smallest step: the smallest") << 0.3 << 1.0 << 1.0;
    QTest::newRow("just past one: two") << 1.3 << 1.0 << 2.0;
    QTest::newRow("past two: five") << 3.0 << 1.0 << 5.0;
    QTest::newRow("past five: ten") << 7.0 << 1.0 << 10.0;
    QTest::newRow("exactly two stays two") << 2.0 << 1.0 << 2.0;
    QTest::newRow("tenths of a metre") << 0.13 << 0.1 << 0.2;
    QTest::newRow("a long flight: hundreds") << 130.0 << 1.0 << 200.0;
    QTest::newRow("no number: the smallest") << qQNaN() << 1.0 << 1.0;
}

void tst_FlightViewShapes::axisStepIsRound()
{
    QFETCH(double, atLeast);
    QFETCH(double, minStep);
    QFETCH(double, step);
    QCOMPARE(roundStep(atLeast, minStep), step);
}

void tst_FlightViewShapes::tickNumbersFollowTheLocale_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::addColumn<double>("step");
    QTest::addColumn<QStringList>("texts");
    const int ru = QLocale::Russian;
    const int en = QLocale::English;
    QTest::newRow("whole metres around the start, no -0")
        << ru << -2.3 << 2.3 << 1.0 << QStringList{"-2", "-1", "0", "1", "2"};
    QTest::newRow("half metres in Russian: decimal comma")
        << ru << -0.1 << 1.6 << 0.5 << QStringList{"0,0", "0,5", "1,0", "1,5"};
    QTest::newRow("half metres in English: decimal point")
        << en << -0.1 << 1.6 << 0.5 << QStringList{"0.0", "0.5", "1.0", "1.5"};
    QTest::newRow("thousands without a separator")
        << ru << 900.0 << 2100.0 << 500.0 << QStringList{"1000", "1500", "2000"};
    QTest::newRow("an empty range has none") << ru << 2.0 << 1.0 << 1.0 << QStringList();
    QTest::newRow("no number has none") << ru << qQNaN() << 1.0 << 1.0 << QStringList();
}

void tst_FlightViewShapes::tickNumbersFollowTheLocale()
{
    QFETCH(int, language);
    QFETCH(double, from);
    QFETCH(double, to);
    QFETCH(double, step);
    QFETCH(QStringList, texts);
    QLocale locale{QLocale::Language(language)};
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    QStringList seen;
    for (const double value : ticks(from, to, step))
        seen << tickText(value, step, locale);
    QCOMPARE(seen, texts);
}

void tst_FlightViewShapes::repeatedStretchesAreStrokedOnce()
{
    // A 20-pixel square flown a thousand times, with a hover in each corner
    // that stays within the corner's pixel.
    const QPointF start(100, 100);
    const QVector<QPointF> corners{{120, 100}, {120, 120}, {100, 120}, {100, 100}};
    QVector<QPointF> points;
    for (int lap = 0; lap < 1000; ++lap) {
        for (const QPointF &corner : corners)
            points << corner << corner + QPointF(0.2, -0.2);
    }
    const TopPath path = topPath(start, points, 500, 400);
    QVERIFY(path.stroked);
    QCOMPARE(path.segments.size(), 4);
    QCOMPARE(path.dots.size(), 4);
    for (const QLineF &segment : path.segments)
        QCOMPARE(segment.length(), 20.0);
}

void tst_FlightViewShapes::aScribbleIsRasterisedWhole()
{
    // 600 different stretches along a staircase: more than may be stroked.
    QVector<QPointF> points;
    for (int i = 1; i <= 600; ++i)
        points << QPointF(10 + i / 2 + i % 2, 10 + i / 2);
    const TopPath path = topPath(QPointF(10, 10), points, 500, 400);
    QVERIFY(!path.stroked);
    QCOMPARE(path.segments.size(), 600);
    QVERIFY(path.dots.isEmpty());

    // Every pixel the stretches cross is inked, two pixels thick, and a
    // stretch leaving the picture is cut at its edge.
    const QColor ink(30, 90, 200);
    QVector<QLineF> stretches = path.segments;
    stretches << QLineF(300, 5, 500, 5);
    const QImage image = rasterised(stretches, QRect(0, 0, 320, 320), ink);
    for (const QPointF &point : qAsConst(points)) {
        const QPoint pixel = point.toPoint();
        QCOMPARE(image.pixelColor(pixel), ink);
        QCOMPARE(image.pixelColor(pixel + QPoint(1, 1)), ink);
    }
    QCOMPARE(image.pixelColor(319, 6), ink);
    QCOMPARE(image.pixelColor(5, 300).alpha(), 0);

    // The picture of an area starts at the area's corner.
    const QImage part = rasterised({QLineF(50, 50, 60, 50)}, QRect(40, 40, 30, 30), ink);
    QCOMPARE(part.size(), QSize(30, 30));
    QCOMPARE(part.pixelColor(10, 10), ink);
    QCOMPARE(part.pixelColor(20, 11), ink);
    QCOMPARE(part.pixelColor(10, 12).alpha(), 0);
}

void tst_FlightViewShapes::sideLineKeepsTheExtremesOfEachColumn()
{
    // A thousand altitudes in each of three columns, up and down.
    QVector<QPointF> vertices;
    for (int column = 0; column < 3; ++column) {
        for (int i = 0; i < 1000; ++i)
            vertices << QPointF(column + i / 2500.0, 50 + 40 * std::sin(i * 0.1 + column));
    }
    const QPolygonF line = columnDecimated(vertices);
    QVERIFY2(line.size() <= 12, qPrintable(QString::number(line.size())));
    QCOMPARE(line.first(), vertices.first());
    QCOMPARE(line.last(), vertices.last());
    double top = 1e9, bottom = -1e9;
    for (const QPointF &vertex : qAsConst(vertices)) {
        top = qMin(top, vertex.y());
        bottom = qMax(bottom, vertex.y());
    }
    double lineTop = 1e9, lineBottom = -1e9;
    for (const QPointF &vertex : line) {
        lineTop = qMin(lineTop, vertex.y());
        lineBottom = qMax(lineBottom, vertex.y());
    }
    QCOMPARE(lineTop, top);
    QCOMPARE(lineBottom, bottom);
}

QTEST_MAIN(tst_FlightViewShapes)
#include "tst_flightviewshapes.moc"
