// The outlines that must be seen at a glance, in the real window at 50, 100
// and 200 %: the block the flight preview is showing and the amber outline of
// a block a finding blames, here a block inside a loop with the loop's bar to
// its left and another block right below it, which used to cover most of it.
#define QTEST_QPA_MOUSE_HANDLING

#include "app/mainwindow.h"
#include "blocks/codeblock.h"
#include "editor/blocksdrawer.h"
#include "editor/codefield.h"
#include "editor/codefieldrenderer.h"
#include "library/blockcatalogue.h"
#include "library/blockslibrary.h"
#include "preview/previewmarks.h"
#include "support/programfactory.h"
#include "support/windowdriver.h"
#include "ui/surface.h"
#include "ui/ui_manager.h"

#include <QApplication>
#include <QImage>
#include <QTest>

#include <memory>

namespace {

enum class Outline { CurrentStep, Finding };

bool isNear(QRgb pixel, const QColor &wanted)
{
    const int tolerance = 20;
    return qAbs(qRed(pixel) - wanted.red()) <= tolerance &&
           qAbs(qGreen(pixel) - wanted.green()) <= tolerance &&
           qAbs(qBlue(pixel) - wanted.blue()) <= tolerance;
}

} // namespace

class tst_Highlights : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void outlineShowsOnEverySide_data();
    void outlineShowsOnEverySide();

private:
    UI_Manager *ui() const { return window->uiManager; }
    CodeBlock *append(CodeBlock *after, int tab, const char *signature, const QString &typed);
    // Which sides of the block show the colour within a few pixels outside
    // its edge on the canvas: "top", "bottom", "left", "right".
    QStringList sidesShowing(const CodeBlock *block, const QColor &color) const;

    std::unique_ptr<MainWindow> window;
};

void tst_Highlights::init()
{
    windowdriver::startAfresh();
    windowdriver::reopen(window);
    // Room for the loop at 200 %.
    window->resize(1200, 900);
    QTRY_COMPARE(window->size(), QSize(1200, 900));
}

void tst_Highlights::cleanup()
{
    window.reset();
}

CodeBlock *
tst_Highlights::append(CodeBlock *after, int tab, const char *signature, const QString &typed)
{
    CodeBlock *block =
        ProgramParts::copyOf(*ui()->codeField->library, tab, QString::fromUtf8(signature));
    if (!block)
        return nullptr;
    if (!typed.isEmpty())
        ProgramParts::typeIn(block, 0, typed);
    block->linkAfter(after);
    return block;
}

QStringList tst_Highlights::sidesShowing(const CodeBlock *block, const QColor &color) const
{
    const QImage canvas = ui()->canvasSurface->pixmap->toImage();
    const double zoom = ui()->codeField->zoom;
    const QPoint topLeft = ui()->codeField->toCanvasPixels(block->position);
    const QRect shown(
        topLeft, QSize(qRound(block->size.width() * zoom), qRound(block->size.height() * zoom)));
    // A band along the middle of each side, from the edge to 12 pixels out,
    // wide enough to catch a dash.
    const int reach = 12;
    const int across = 10;
    const struct
    {
        const char *name;
        QRect band;
    } sides[] = {
        {"top", QRect(shown.center().x() - across, shown.top() - reach, 2 * across, reach)},
        {"bottom", QRect(shown.center().x() - across, shown.bottom() + 1, 2 * across, reach)},
        {"left", QRect(shown.left() - reach, shown.center().y() - 6, reach, 13)},
        {"right", QRect(shown.right() + 1, shown.center().y() - 6, reach, 13)},
    };
    QStringList found;
    for (const auto &side : sides) {
        const QRect band = side.band.intersected(canvas.rect());
        bool seen = false;
        for (int y = band.top(); y <= band.bottom() && !seen; ++y) {
            for (int x = band.left(); x <= band.right() && !seen; ++x)
                seen = isNear(canvas.pixel(x, y), color);
        }
        if (seen)
            found << QString::fromLatin1(side.name);
    }
    return found;
}

void tst_Highlights::outlineShowsOnEverySide_data()
{
    QTest::addColumn<int>("outline");
    QTest::addColumn<int>("percent");
    for (const int percent : {50, 100, 200}) {
        QTest::addRow("preview's current block at %d %%", percent)
            << int(Outline::CurrentStep) << percent;
        QTest::addRow("finding in a loop at %d %%", percent) << int(Outline::Finding) << percent;
    }
}

void tst_Highlights::outlineShowsOnEverySide()
{
    QFETCH(int, outline);
    QFETCH(int, percent);
    using namespace BlockCatalogue;

    CodeBlock *start = ui()->codeField->getStartBlock();
    CodeBlock *takeoff = append(start, MotionTab, "void:Автовзлет", QString());
    CodeBlock *loop = append(takeoff, ConditionTab, "void:Пока верно %bool выполнять:", QString());
    QVERIFY(loop);
    CodeBlock *inner = append(loop, MotionTab, "void:Вперед на %int см", QStringLiteral("20"));
    QVERIFY(append(inner, MotionTab, "void:Назад на %int см", QStringLiteral("20")));
    ui()->repaintProgram();
    ui()->setZoomPercent(percent, windowdriver::blockToWindow(window.get(), start->position));
    ui()->repaintProgram();
    QVERIFY(ui()->visibleCanvas().contains(QRect(inner->position, inner->size)));

    const QColor color = outline == int(Outline::Finding) ? BlocksDrawer::findingOutlineColor()
                                                          : BlocksDrawer::selectionOutlineColor();
    // Nothing around the block has the outline's colour of itself.
    QCOMPARE(sidesShowing(inner, color), QStringList());

    PreviewMarks marks;
    const PreviewMarks *panelMarks = ui()->codeRenderer->drawer.previewMarks();
    if (outline == int(Outline::Finding)) {
        FlightFinding finding;
        finding.blockId = inner->id();
        finding.line = inner->getSourceCodeLine();
        QVERIFY(marks.markFindings({finding}));
        ui()->codeRenderer->drawer.setPreviewMarks(&marks);
    } else {
        // What the preview does when its slider reaches the block's step.
        QVERIFY(inner->getSourceCodeLine() > 0);
        ui()->showBlockOfCodeLine(inner->getSourceCodeLine());
    }
    ui()->repaintProgram();
    const QStringList sides = sidesShowing(inner, color);
    ui()->codeRenderer->drawer.setPreviewMarks(panelMarks);
    QCOMPARE(sides, QStringList({"top", "bottom", "left", "right"}));
}

QTEST_MAIN(tst_Highlights)
#include "tst_highlights.moc"
