// In the real window: the side panels after the window was shrunk to almost
// nothing and grown again.
#define QTEST_QPA_MOUSE_HANDLING

#include "app/mainwindow.h"
#include "support/windowdriver.h"
#include "ui/surface.h"
#include "ui/ui_manager.h"
#include "ui/ui_panel.h"

#include <QImage>
#include <QTest>

#include <memory>

class tst_ShrunkWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void panelsComeBackAfterTheWindowWasTiny_data();
    void panelsComeBackAfterTheWindowWasTiny();

private:
    UI_Manager *ui() const { return window->uiManager; }
    bool resizeWindow(QSize size);
    // Whether the ticket is painted where a click finds it.
    bool ticketShows(int panel) const;

    std::unique_ptr<MainWindow> window;
};

void tst_ShrunkWindow::init()
{
    windowdriver::startAfresh();
    windowdriver::reopen(window);
}

void tst_ShrunkWindow::cleanup()
{
    window.reset();
}

// The window system may apply a new size later, so this waits for it and gives false if the size
// does not come within the waiting time.
bool tst_ShrunkWindow::resizeWindow(QSize size)
{
    window->resize(size);
    return QTest::qWaitFor([&] { return window->size() == size; });
}

// Checks the bounds first, because QImage::pixel needs a point inside the image. The centre is in
// window coordinates and becomes an image point by taking off the surface's position; alpha 0
// there means nothing was painted.
bool tst_ShrunkWindow::ticketShows(int panel) const
{
    const QPoint centre = windowdriver::ticketCentre(window.get(), panel);
    if (!window->rect().contains(centre) || !ui()->panelSurface->geometry().contains(centre))
        return false;
    const QImage strip = ui()->panelSurface->pixmap->toImage();
    return qAlpha(strip.pixel(centre - ui()->panelSurface->pos())) != 0;
}

void tst_ShrunkWindow::panelsComeBackAfterTheWindowWasTiny_data()
{
    QTest::addColumn<int>("openDuringShrink"); // -1: none
    QTest::addColumn<int>("widenedBy");        // pixels the ticket was pulled before
    QTest::newRow("all closed") << -1 << 0;
    QTest::newRow("code browser open") << int(UI_Manager::CodeBrowserIndex) << 0;
    QTest::newRow("files panel open") << int(UI_Manager::SaveLoadIndex) << 0;
    QTest::newRow("run panel open") << int(UI_Manager::RunIndex) << 0;
    QTest::newRow("flight preview open") << int(UI_Manager::FlightPreviewIndex) << 0;
    QTest::newRow("files panel widened by hand") << int(UI_Manager::SaveLoadIndex) << 120;
}

void tst_ShrunkWindow::panelsComeBackAfterTheWindowWasTiny()
{
    QFETCH(int, openDuringShrink);
    QFETCH(int, widenedBy);
    const QSize normal(1000, 700);
    QVERIFY(resizeWindow(normal));
    if (openDuringShrink >= 0) {
        const QPoint ticket = windowdriver::ticketCentre(window.get(), openDuringShrink);
        windowdriver::click(window.get(), ticket);
        QVERIFY(ui()->panels.at(openDuringShrink)->opened);
        if (widenedBy > 0) {
            // The open panel's ticket stands at the left of its body.
            const QPoint from = windowdriver::ticketCentre(window.get(), openDuringShrink);
            // Pulled left in two steps, 60 and then 120 px for the row that widens, as the panels
            // sit at the right edge and grow that way.
            windowdriver::drag(
                window.get(), {from, from - QPoint(widenedBy / 2, 0), from - QPoint(widenedBy, 0)});
            QVERIFY(ui()->panels.at(openDuringShrink)->opened);
        }
    }
    // Taken after the widening and before the shrink, so the later checks want the width set by
    // hand back too.
    QVector<int> widths;
    for (const UI_Panel *panel : qAsConst(ui()->panels))
        widths << panel->openWidth;

    QVERIFY(resizeWindow(QSize(1, 1)));
    // Even at 1 by 1 pixel the panels must keep room for their ticket; a smaller width would not
    // hold the ticket a click has to find.
    for (const UI_Panel *panel : qAsConst(ui()->panels))
        QVERIFY(panel->openWidth >= panel->ticketWidth);
    QVERIFY(ui()->stripWidth >= UI_Manager::rightTicketWidth);

    QVERIFY(resizeWindow(normal));
    if (openDuringShrink >= 0) {
        // The panel left open shows its body at the width it had.
        const UI_Panel *open = ui()->panels.at(openDuringShrink);
        QVERIFY(open->opened);
        QCOMPARE(open->openWidth, widths.at(openDuringShrink));
        QCOMPARE(ui()->stripWidth, open->openWidth);
        // The strip ends at the window's right edge: in a window 1000 px wide, a 160 px panel
        // starts at x = 840.
        QCOMPARE(ui()->panelSurface->x(), normal.width() - open->openWidth);
        // Closes the panel, so the loop below starts with all of them closed and its first click
        // opens a panel instead of closing it.
        windowdriver::click(window.get(),
                            windowdriver::ticketCentre(window.get(), openDuringShrink));
        QVERIFY(!open->opened);
    }
    // Every ticket is back, and each opens its panel as wide as before.
    for (int i = 0; i < ui()->panels.size(); ++i)
        QVERIFY2(ticketShows(i), qPrintable(QStringLiteral("ticket %1 is not shown").arg(i)));
    for (int i = 0; i < ui()->panels.size(); ++i) {
        const UI_Panel *panel = ui()->panels.at(i);
        windowdriver::click(window.get(), windowdriver::ticketCentre(window.get(), i));
        QVERIFY(panel->opened);
        QCOMPARE(panel->openWidth, widths.at(i));
        QCOMPARE(ui()->panelSurface->x(), normal.width() - panel->openWidth);
        // A widget may be deleted while still in the list, where its QPointer turns null. One
        // visible widget with some width is enough; a panel without widgets passes.
        int shown = 0;
        for (const QPointer<QWidget> &widget : panel->widgets)
            shown += !widget.isNull() && widget->isVisible() && widget->width() > 0 ? 1 : 0;
        QVERIFY(panel->widgets.isEmpty() || shown > 0);
        windowdriver::click(window.get(), windowdriver::ticketCentre(window.get(), i));
        QVERIFY(!panel->opened);
    }
}

QTEST_MAIN(tst_ShrunkWindow)
#include "tst_shrunkwindow.moc"
