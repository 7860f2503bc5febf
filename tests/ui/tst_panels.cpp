/*
 * Checks a panel's size, painting, colours and widget ownership, and a surface's pixmap and mouse
 * reports. The painting tests put a panel on a surface filled with a known colour, set the panel's
 * state, call render and read single pixels back. The mouse tests place a surface inside a window
 * instead and record what it tells its renderer. init and cleanup renew the window, its layout and
 * the scale factor around each test, and a panel made in a test has to go before cleanup frees the
 * surface and layout it was given.
 */
#include "app/rendererinterface.h"
#include "ui/surface.h"
#include "ui/ui_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

namespace {

class RecordingRenderer : public RendererInterface
{
public:
    void mouseMoveOverride(QPoint point) override { moves.append(point); }
    void renderCodeField() override {}
    void renderLibraryField() override {}
    void refreshCode() override {}

    // In order of arrival, so a test can compare the whole list or only the last point.
    QList<QPoint> moves;
};

// All four are opaque, so a painted pixel equals the colour exactly, with no blend of what lay
// below.
const QColor background(Qt::black);
const QColor openColour(200, 0, 0);
const QColor closedColour(0, 0, 200);
const QColor iconColour(0, 255, 0);

} // namespace

class tst_Panels : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void sizesFollowScale_data();
    void sizesFollowScale();
    void closedPanelPaintsTicketOnlyAndHidesWidgets();
    void openPanelPaintsBodyOverFullHeight();
    void iconCentredInTicketWithOffset();
    void unreadableIconLeavesTicketPlain();
    void panelColoursDeriveAlpha();
    void destructionDeletesWidgetsAndLeavesLayout();
    void widgetDestroyedFirstIsNotDeletedTwice();
    void mouseMoveReportsWindowPoint_data();
    void mouseMoveReportsWindowPoint();
    void pointerMoveOverSurfaceIsReported();
    void replacedPixmapIsPaintable();

private:
    Surface *makeSurface(const QSize &size);
    QColor pixel(int x, int y) const;

    QWidget *window = nullptr;
    QHBoxLayout *layout = nullptr;
    Surface *surface = nullptr;
    QTemporaryDir dir;
};

void tst_Panels::init()
{
    // Static, so a scale set by one test would otherwise carry over into the next.
    UI_Panel::uiScaleFactor = 1.0f;
    window = new QWidget;
    layout = new QHBoxLayout(window);
    surface = nullptr;
}

void tst_Panels::cleanup()
{
    // The surface from makeSurface has no parent, so deleting the window does not take it along.
    // Both pointers may be null here, which delete accepts.
    delete surface;
    surface = nullptr;
    delete window;
    window = nullptr;
}

Surface *tst_Panels::makeSurface(const QSize &size)
{
    surface = new Surface;
    surface->setFixedSize(size);
    // The painter is used only after this, because it has to draw on the pixmap of the new size.
    surface->replacePixmap(size);
    surface->painter->fillRect(QRect(QPoint(0, 0), size), background);
    return surface;
}

QColor tst_Panels::pixel(int x, int y) const
{
    return surface->pixmap->toImage().pixelColor(x, y);
}

void tst_Panels::sizesFollowScale_data()
{
    QTest::addColumn<float>("scale");
    QTest::addColumn<int>("ticket");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("openWidth");
    // At scale 1 the ticket is 50 square and the open panel 200 wide; the top is the 80 passed to
    // the constructor. At 1.5 these become 75, 300 and 120.
    QTest::newRow("scale 1") << 1.0f << 50 << 80 << 200;
    QTest::newRow("scale 1.5") << 1.5f << 75 << 120 << 300;
    QTest::newRow("scale 1.3 truncates") << 1.3f << 65 << 104 << 260;
}

void tst_Panels::sizesFollowScale()
{
    QFETCH(float, scale);
    QFETCH(int, ticket);
    QFETCH(int, top);
    QFETCH(int, openWidth);
    UI_Panel::uiScaleFactor = scale;
    makeSurface(QSize(400, 600));

    UI_Panel panel(surface, layout, QString(), QSize(30, 30), QPoint(2, 0), 80);

    QCOMPARE(panel.ticketWidth, ticket);
    QCOMPARE(panel.ticketHeight, ticket);
    QCOMPARE(panel.ticketTop, top);
    QCOMPARE(panel.ticketX, 0);
    QCOMPARE(panel.openWidth, openWidth);
    QCOMPARE(panel.panelWidth, openWidth);
    // The height is that of the surface and does not follow the scale.
    QCOMPARE(panel.panelHeight, 600);
    QVERIFY(!panel.opened);
    QVERIFY(!panel.openColor.isValid());
    QVERIFY(!panel.closedColor.isValid());
}

void tst_Panels::closedPanelPaintsTicketOnlyAndHidesWidgets()
{
    makeSurface(QSize(300, 600));
    UI_Panel panel(surface, layout, QString(), QSize(30, 30), QPoint(), 20);
    panel.openColor = openColour;
    panel.closedColor = closedColour;
    auto *widget = new QLabel("body");
    panel.addWidget(widget);
    window->show();
    // A widget never shown counts as hidden already, so it is shown first to make the isHidden
    // check below prove that render hid it.
    widget->show();

    panel.render();

    QCOMPARE(panel.currentColor, closedColour);
    // With top 20 and size 50 the ticket covers rows 20 to 69, so its middle row is 45.
    QCOMPARE(pixel(30, 45), closedColour); // middle of the ticket
    QCOMPARE(pixel(10, 21), closedColour); // near the top-left corner
    QCOMPARE(pixel(3, 20), background);    // left of the slanted edge
    QCOMPARE(pixel(30, 10), background);   // above the ticket
    QCOMPARE(pixel(100, 45), background);  // where the body would be
    QVERIFY(widget->isHidden());
}

void tst_Panels::openPanelPaintsBodyOverFullHeight()
{
    makeSurface(QSize(300, 600));
    UI_Panel panel(surface, layout, QString(), QSize(30, 30), QPoint(), 20);
    panel.openColor = openColour;
    panel.closedColor = closedColour;
    auto *widget = new QLabel("body");
    panel.addWidget(widget);
    // isVisible is true only when the parents are shown too, so the window has to be up.
    window->show();
    panel.opened = true;
    // The state is set by hand here, so resize is called to bring the geometry in line before
    // painting.
    panel.resize();

    panel.render();

    QCOMPARE(pixel(30, 45), openColour);
    QCOMPARE(pixel(50, 0), openColour);
    // The body runs from x = 50, right of the ticket, to x = 199, and down to the last row, 599.
    // The two background checks are one pixel outside it on either side.
    QCOMPARE(pixel(199, 599), openColour);
    QCOMPARE(pixel(49, 0), background);
    QCOMPARE(pixel(200, 300), background);
    QVERIFY(widget->isVisible());
}

void tst_Panels::iconCentredInTicketWithOffset()
{
    const QString iconPath = dir.filePath("icon.png");
    QImage image(20, 20, QImage::Format_ARGB32);
    image.fill(iconColour);
    QVERIFY(image.save(iconPath));
    makeSurface(QSize(300, 600));
    UI_Panel panel(surface, layout, iconPath, QSize(20, 20), QPoint(2, 1), 20);
    panel.closedColor = closedColour;

    panel.render();

    // (50 - 20) / 2 + 2 = 17 across, 20 + (50 - 20) / 2 + 1 = 36 down.
    QCOMPARE(pixel(17, 36), iconColour);
    // The last icon pixel: 17 + 20 - 1 = 36 across and 36 + 20 - 1 = 55 down. The three checks
    // after it lie just outside the icon.
    QCOMPARE(pixel(36, 55), iconColour);
    QCOMPARE(pixel(16, 36), closedColour);
    QCOMPARE(pixel(17, 35), closedColour);
    QCOMPARE(pixel(37, 56), closedColour);
}

void tst_Panels::unreadableIconLeavesTicketPlain()
{
    makeSurface(QSize(300, 600));
    UI_Panel panel(surface, layout, dir.filePath("missing.png"), QSize(20, 20), QPoint(), 20);
    panel.closedColor = closedColour;

    panel.render();

    // A failed load shows only as a null icon; the ticket keeps its size and colour.
    QVERIFY(panel.icon.isNull());
    QCOMPARE(pixel(25, 45), closedColour);
    QCOMPARE(panel.ticketWidth, 50);
}

void tst_Panels::panelColoursDeriveAlpha()
{
    makeSurface(QSize(300, 600));
    UI_Panel panel(surface, layout, QString(), QSize(), QPoint(), 0);

    panel.setPanelColors(QColor(108, 178, 55));

    QCOMPARE(panel.currentColor, QColor(108, 178, 55));
    // The given colour stays opaque as the current one, while open and closed take the same RGB
    // with alpha 200 and 100.
    QCOMPARE(panel.openColor, QColor(108, 178, 55, 200));
    QCOMPARE(panel.closedColor, QColor(108, 178, 55, 100));
}

void tst_Panels::destructionDeletesWidgetsAndLeavesLayout()
{
    makeSurface(QSize(300, 600));
    auto *panel = new UI_Panel(surface, layout, QString(), QSize(), QPoint(), 0);
    // QPointer turns null when the widget is destroyed, which lets the test see the deletion
    // without touching freed memory.
    QPointer<QWidget> widget = new QLabel("x");
    panel->addWidget(widget);
    QCOMPARE(layout->count(), 1);
    // Adding to the layout makes the window the parent, so both the window and the panel could
    // delete the widget.
    QCOMPARE(widget->parentWidget(), window);

    delete panel;

    QVERIFY(widget.isNull());
    QCOMPARE(layout->count(), 0);
}

void tst_Panels::widgetDestroyedFirstIsNotDeletedTwice()
{
    makeSurface(QSize(300, 600));
    auto *panel = new UI_Panel(surface, layout, QString(), QSize(), QPoint(), 0);
    panel->addWidget(new QLabel("x"));
    // This label has no parent, so it outlives the window and is still there when the panel goes.
    panel->widgets.append(new QLabel("y")); // subclasses may also append directly

    // The main window takes its children and its layout with it.
    delete window;
    // Keeps cleanup from deleting the window a second time.
    window = nullptr;
    panel->render();
    delete panel;
}

void tst_Panels::mouseMoveReportsWindowPoint_data()
{
    QTest::addColumn<QPointF>("local");
    QTest::addColumn<QPoint>("reported");
    QTest::newRow("fractions round to nearest") << QPointF(10.6, 3.2) << QPoint(311, 3);
    // The surface starts at x = 300, so 310.5 becomes 311 and 2.5 becomes 3.
    QTest::newRow("halves round up") << QPointF(10.5, 2.5) << QPoint(311, 3);
    QTest::newRow("whole pixels") << QPointF(0, 0) << QPoint(300, 0);
}

void tst_Panels::mouseMoveReportsWindowPoint()
{
    QFETCH(QPointF, local);
    QFETCH(QPoint, reported);
    RecordingRenderer renderer;
    auto *over = new Surface; // owned by the window
    over->setParent(window);
    over->renderer = &renderer;
    over->setGeometry(300, 0, 100, 100);
    // Without tracking, a move with no button held is not delivered to the widget.
    over->setMouseTracking(true);
    window->resize(500, 200);
    window->show();

    // The global position given is the surface's corner, not the pointer, so the expected points
    // can come only from the local position.
    QMouseEvent move(
        QEvent::MouseMove, local, over->mapToGlobal(QPoint()), Qt::NoButton, {}, Qt::NoModifier);
    QApplication::sendEvent(over, &move);

    QCOMPARE(renderer.moves, QList<QPoint>{reported});
}

void tst_Panels::pointerMoveOverSurfaceIsReported()
{
    RecordingRenderer renderer;
    auto *over = new Surface; // owned by the window
    over->setParent(window);
    over->renderer = &renderer;
    over->setGeometry(300, 0, 100, 100);
    over->setMouseTracking(true);
    window->resize(500, 200);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));

    QTest::mouseMove(over, QPoint(20, 30));

    // The move passes through the window system and may arrive late or with others, hence the wait
    // and the check of the last point only.
    QTRY_VERIFY(!renderer.moves.isEmpty());
    QCOMPARE(renderer.moves.last(), QPoint(320, 30));
}

void tst_Panels::replacedPixmapIsPaintable()
{
    Surface fresh;
    QCOMPARE(fresh.pixmap->size(), QSize(10, 10));
    QVERIFY(fresh.painter->isActive());
    QVERIFY(fresh.text().isEmpty());
    QVERIFY(fresh.parent() == nullptr);

    fresh.replacePixmap(QSize(64, 32));

    QCOMPARE(fresh.pixmap->size(), QSize(64, 32));
    QVERIFY(fresh.painter->isActive());
    // The painter has to move to the new pixmap; one left on the old would draw where nothing is
    // shown.
    QCOMPARE(fresh.painter->device(), fresh.pixmap);
}

QTEST_MAIN(tst_Panels)
#include "tst_panels.moc"
