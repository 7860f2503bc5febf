// Editing at a zoom other than 100 % in the real window: a slot typed into
// keeps a picture at the canvas's own scale, and zooming never moves a block
// in the saved file.
#define QTEST_QPA_MOUSE_HANDLING

#include "app/mainwindow.h"
#include "blocks/codeblock.h"
#include "editor/arglineedit.h"
#include "editor/codeblocksdrawtheme.h"
#include "editor/codefield.h"
#include "editor/codefieldrenderer.h"
#include "storage/codesaver.h"
#include "support/wholefile.h"
#include "support/windowdriver.h"
#include "ui/surface.h"
#include "ui/ui_manager.h"

#include <QApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <memory>

class tst_ZoomedEditing : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void slotTypedAtZoomKeepsThePictureOfItsScale_data();
    void slotTypedAtZoomKeepsThePictureOfItsScale();
    void zoomingAloneLeavesTheSavedFileAlone_data();
    void zoomingAloneLeavesTheSavedFileAlone();
    void dragAtZoomStoresCanvasUnits_data();
    void dragAtZoomStoresCanvasUnits();

private:
    UI_Manager *ui() const { return window->uiManager; }
    CodeField *field() const { return ui()->codeField; }
    CodeBlock *start() const { return field()->getStartBlock(); }
    ArgLineEdit *slotField() const { return &ui()->codeRenderer->argLineEdit; }
    // Ctrl and the wheel over a window point, steps notches away from the user.
    void ctrlWheel(QPoint at, int steps);
    // Opens the slot's field, types text and leaves the field open.
    bool startTyping(CodeBlock *slot, const QString &text);
    // How far the block's picture reaches to the right on screen, along the
    // row through its middle: up to the first stretch of canvas background.
    int paintedWidth(const CodeBlock *block);
    // Share of the pixels of the two blocks' pictures on screen, laid one on
    // the other at their top-left corners, that differ clearly.
    double differingShare(const CodeBlock *a, const CodeBlock *b);
    // Pans with the arrow keys until the block is well inside the canvas.
    void bringIntoView(const CodeBlock *block);
    // Start's position as the project file holds it.
    static QPoint savedStartPosition(const QByteArray &project);

    std::unique_ptr<MainWindow> window;
    QTemporaryDir dir;
};

void tst_ZoomedEditing::init()
{
    windowdriver::startAfresh();
}

void tst_ZoomedEditing::cleanup()
{
    window.reset();
}

void tst_ZoomedEditing::ctrlWheel(QPoint at, int steps)
{
    windowdriver::hover(window.get(), at);
    QWheelEvent event(at,
                      window->mapToGlobal(at),
                      QPoint(),
                      QPoint(0, 120 * steps),
                      Qt::NoButton,
                      Qt::ControlModifier,
                      Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(window.get(), &event);
}

bool tst_ZoomedEditing::startTyping(CodeBlock *slot, const QString &text)
{
    windowdriver::click(
        window.get(),
        windowdriver::blockToWindow(window.get(),
                                    slot->position +
                                        QPoint(slot->size.width() / 2, slot->size.height() / 2)));
    if (!slotField()->isVisible() || slotField()->block != slot)
        return false;
    QTest::keyClicks(slotField(), text);
    return true;
}

int tst_ZoomedEditing::paintedWidth(const CodeBlock *block)
{
    ui()->repaintProgram();
    const QImage canvas = ui()->canvasSurface->pixmap->toImage();
    const QRgb background = ui()->codeRenderer->backgroundColor.rgb();
    const QPoint left =
        field()->toCanvasPixels(block->position + QPoint(0, block->size.height() / 2));
    int lastPainted = left.x() - 1;
    for (int x = qMax(0, left.x()), gap = 0; x < canvas.width() && gap < 12; ++x) {
        if ((canvas.pixel(x, left.y()) & 0xffffff) == (background & 0xffffff)) {
            ++gap;
        } else {
            gap = 0;
            lastPainted = x;
        }
    }
    return lastPainted - left.x() + 1;
}

double tst_ZoomedEditing::differingShare(const CodeBlock *a, const CodeBlock *b)
{
    ui()->repaintProgram();
    const QImage canvas = ui()->canvasSurface->pixmap->toImage();
    const QPoint atA = field()->toCanvasPixels(a->position);
    const QPoint atB = field()->toCanvasPixels(b->position);
    const QPoint far =
        field()->toCanvasPixels(a->position + QPoint(a->size.width(), a->size.height()));
    int differing = 0;
    int all = 0;
    for (int y = 0; y < far.y() - atA.y(); ++y) {
        for (int x = 0; x < far.x() - atA.x(); ++x) {
            const QColor pa = canvas.pixelColor(atA + QPoint(x, y));
            const QColor pb = canvas.pixelColor(atB + QPoint(x, y));
            const int diff = qMax(qAbs(pa.red() - pb.red()),
                                  qMax(qAbs(pa.green() - pb.green()), qAbs(pa.blue() - pb.blue())));
            differing += diff > 64;
            ++all;
        }
    }
    return all == 0 ? 1.0 : double(differing) / all;
}

void tst_ZoomedEditing::bringIntoView(const CodeBlock *block)
{
    const QRect canvas(QPoint(40, 40), ui()->canvasSurface->size() / 2);
    for (int i = 0; i < 200; ++i) {
        const QPoint at = field()->toCanvasPixels(block->position);
        if (canvas.contains(at))
            return;
        Qt::Key key = at.x() < canvas.left()    ? Qt::Key_Left
                      : at.x() > canvas.right() ? Qt::Key_Right
                      : at.y() < canvas.top()   ? Qt::Key_Up
                                                : Qt::Key_Down;
        QTest::keyClick(window.get(), key);
    }
}

QPoint tst_ZoomedEditing::savedStartPosition(const QByteArray &project)
{
    const QJsonObject start = QJsonDocument::fromJson(project)
                                  .object()
                                  .value(QStringLiteral("heads"))
                                  .toArray()
                                  .first()
                                  .toArray()
                                  .first()
                                  .toObject();
    return QPoint(start.value(QStringLiteral("Position_x")).toInt(-1),
                  start.value(QStringLiteral("Position_y")).toInt(-1));
}

void tst_ZoomedEditing::slotTypedAtZoomKeepsThePictureOfItsScale_data()
{
    QTest::addColumn<int>("wheelSteps");
    QTest::addColumn<int>("percent");
    QTest::newRow("50 %: the box was drawn half size") << -4 << 50;
    QTest::newRow("125 %: the box covered the cm label") << 2 << 125;
    QTest::newRow("200 %: a small and a large box at once") << 5 << 200;
}

// Two Forward blocks get the same number, one typed at 100 %, the other at the
// zoom: the second must be laid out and painted exactly as the first.
void tst_ZoomedEditing::slotTypedAtZoomKeepsThePictureOfItsScale()
{
    QFETCH(int, wheelSteps);
    QFETCH(int, percent);
    const double zoom = percent / 100.0;
    windowdriver::reopen(window, QString());
    CodeBlock *atDefault = windowdriver::dragForwardBlockBelowStart(window.get());
    CodeBlock *zoomed = windowdriver::dragForwardBlockBelowStart(window.get());
    QVERIFY(atDefault && zoomed && zoomed != atDefault && zoomed->next == atDefault);
    CodeBlock *defaultSlot = atDefault->args->first();
    CodeBlock *zoomedSlot = zoomed->args->first();
    const QString number = QStringLiteral("123456");
    QVERIFY(windowdriver::typeIntoSlot(window.get(), defaultSlot, number));
    ui()->repaintProgram();
    const int unitWidth = atDefault->size.width();
    const QSize unitSlot = defaultSlot->size;
    const int shownAtDefault = paintedWidth(atDefault);
    QVERIFY2(
        qAbs(shownAtDefault - unitWidth) <= 1,
        qPrintable(QStringLiteral("%1 painted, %2 laid out").arg(shownAtDefault).arg(unitWidth)));

    // Zoomed around the pointer over the blocks, so they stay in view.
    ctrlWheel(windowdriver::blockToWindow(window.get(), zoomed->position + QPoint(4, 4)),
              wheelSteps);
    QCOMPARE(ui()->zoomPercent(), percent);

    QVERIFY(startTyping(zoomedSlot, number));
    // While the field is open its slot's picture lies under it, at the
    // canvas's scale: no second, larger box shows beside the field.
    const CodeBlocksDrawTheme *theme = zoomedSlot->theme;
    QCOMPARE(theme->lineEditPixmap->size(), theme->lineEditPixmapSize);
    QVERIFY(qAbs(slotField()->width() - zoomedSlot->size.width() * zoom) <= 1);
    // Scrolled by the wheel, the field stays over its slot.
    windowdriver::wheel(
        window.get(), windowdriver::canvasToWindow(window.get(), QPoint(300, 300)), -240);
    for (int i = 0; i < 1000 && ui()->scrollTimer->isActive(); ++i)
        ui()->smoothScrollUpdate();
    QVERIFY(field()->panTotal != QPoint());
    ui()->repaintProgram();
    const QPoint fieldOffSlot = slotField()->mapTo(window.get(), QPoint(0, 0)) -
                                windowdriver::blockToWindow(window.get(), zoomedSlot->position);
    QVERIFY2(fieldOffSlot.manhattanLength() <= 1,
             qPrintable(QStringLiteral("%1, %2").arg(fieldOffSlot.x()).arg(fieldOffSlot.y())));

    // A press on empty canvas ends the edit.
    const QSize canvas = ui()->canvasSurface->size();
    windowdriver::click(window.get(),
                        windowdriver::canvasToWindow(
                            window.get(), QPoint(canvas.width() / 2, canvas.height() - 30)));
    QVERIFY(!slotField()->isVisible());
    QCOMPARE(zoomedSlot->lineEditText, number);
    QCOMPARE(theme->lineEditPixmap->size(), theme->lineEditPixmapSize);
    QCOMPARE(zoomedSlot->size, unitSlot);
    QCOMPARE(zoomed->size.width(), unitWidth);
    const int shownZoomed = paintedWidth(zoomed);
    QVERIFY2(qAbs(shownZoomed - unitWidth * zoom) <= 2,
             qPrintable(QStringLiteral("%1 painted at %2 %, %3 expected")
                            .arg(shownZoomed)
                            .arg(percent)
                            .arg(unitWidth * zoom)));
    // Box and label look as in the block typed at 100 %, shown at the same
    // zoom: an oversized box covers the label (a fifth of the pixels or more
    // differ), while resampling at other places alone stays near 2 %.
    const double differing = differingShare(zoomed, atDefault);
    QVERIFY2(differing < 0.08,
             qPrintable(QStringLiteral("%1 of the pixels differ").arg(differing)));

    QTest::keyClick(window.get(), Qt::Key_0, Qt::ControlModifier);
    QCOMPARE(ui()->zoomPercent(), 100);
    bringIntoView(zoomed);
    QCOMPARE(zoomed->size.width(), unitWidth);
    QCOMPARE(theme->lineEditPixmap->size(), unitSlot);
    QVERIFY(qAbs(paintedWidth(zoomed) - shownAtDefault) <= 1);
    QVERIFY(qAbs(paintedWidth(atDefault) - shownAtDefault) <= 1);
}

void tst_ZoomedEditing::zoomingAloneLeavesTheSavedFileAlone_data()
{
    // Gestures: "+" and "-" a zoom key step, "0" Ctrl+0, "w+N"/"w-N" N wheel
    // notches with Ctrl over the canvas point "@X,Y" that follows.
    QTest::addColumn<QStringList>("gestures");
    QTest::newRow("keys in and back out (100, 100 came back as 98, 98)")
        << QStringList{"+", "+", "+", "-", "-", "-"};
    QTest::newRow("keys out and back in") << QStringList{"-", "-", "-", "-", "+", "+", "+", "+"};
    QTest::newRow("keys in, Ctrl+0") << QStringList{"+", "+", "+", "+", "+", "0"};
    QTest::newRow("keys out, Ctrl+0") << QStringList{"-", "-", "0"};
    QTest::newRow("saved while zoomed") << QStringList{"+", "+", "-", "+", "+"};
    QTest::newRow("wheel in and out at one point") << QStringList{"w+3@130,170", "w-3@130,170"};
    QTest::newRow("wheel at two points, then keys")
        << QStringList{"w+2@50,60", "w-4@400,300", "+", "+", "0"};
}

void tst_ZoomedEditing::zoomingAloneLeavesTheSavedFileAlone()
{
    QFETCH(QStringList, gestures);
    const QString project = windowdriver::copyOfWorkedExample(dir.path());
    windowdriver::reopen(window, project);
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    const QByteArray before = readWholeFile(project);
    QCOMPARE(savedStartPosition(before), QPoint(100, 100));

    for (const QString &gesture : gestures) {
        if (gesture.startsWith(QLatin1Char('w'))) {
            const QStringList parts = gesture.mid(1).split(QLatin1Char('@'));
            const QStringList xy = parts.at(1).split(QLatin1Char(','));
            ctrlWheel(windowdriver::canvasToWindow(window.get(),
                                                   QPoint(xy.at(0).toInt(), xy.at(1).toInt())),
                      parts.at(0).toInt());
        } else {
            const Qt::Key key = gesture == QLatin1String("+")   ? Qt::Key_Equal
                                : gesture == QLatin1String("-") ? Qt::Key_Minus
                                                                : Qt::Key_0;
            QTest::keyClick(window.get(), key, Qt::ControlModifier);
        }
        ui()->repaintProgram();
    }
    QVERIFY(!ui()->isCodeModified());
    QCOMPARE(savedStartPosition(CodeSaver::projectBytes(field())), QPoint(100, 100));
    QCOMPARE(CodeSaver::projectBytes(field()), before);
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(readWholeFile(project), before);
}

void tst_ZoomedEditing::dragAtZoomStoresCanvasUnits_data()
{
    QTest::addColumn<int>("wheelSteps");
    QTest::addColumn<int>("percent");
    QTest::addColumn<QPoint>("onScreen");
    QTest::addColumn<QPoint>("inUnits");
    QTest::newRow("50 %") << -4 << 50 << QPoint(60, 30) << QPoint(120, 60);
    QTest::newRow("150 %") << 3 << 150 << QPoint(60, 45) << QPoint(40, 30);
    QTest::newRow("200 %") << 5 << 200 << QPoint(60, -40) << QPoint(30, -20);
}

void tst_ZoomedEditing::dragAtZoomStoresCanvasUnits()
{
    QFETCH(int, wheelSteps);
    QFETCH(int, percent);
    QFETCH(QPoint, onScreen);
    QFETCH(QPoint, inUnits);
    const QString project = windowdriver::copyOfWorkedExample(dir.path());
    windowdriver::reopen(window, project);
    // Zoomed around a point away from Start, so the view is shifted too.
    ctrlWheel(windowdriver::canvasToWindow(window.get(), QPoint(170, 150)), wheelSteps);
    QCOMPARE(ui()->zoomPercent(), percent);

    const QPoint grip = windowdriver::blockToWindow(window.get(), start()->position + QPoint(6, 8));
    windowdriver::drag(window.get(),
                       {grip, grip + onScreen / 3, grip + onScreen * 2 / 3, grip + onScreen});
    QCOMPARE(start()->position, QPoint(100, 100) + inUnits);
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(savedStartPosition(readWholeFile(project)), QPoint(100, 100) + inUnits);
}

QTEST_MAIN(tst_ZoomedEditing)
#include "tst_zoomedediting.moc"
