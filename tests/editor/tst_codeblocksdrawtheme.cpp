/*
 * Checks the shared measurements, fonts and colours that blocks are drawn with, and the theme
 * objects and line edits that depend on them. computeThemeSizes() writes static values seen by the
 * whole process, so a test that switches to label size 20 returns to 10 for the tests after it. A
 * theme object takes its empty field image from the sizes in force when it is built. A line edit
 * tied to a slot block passes its text, size and image on to that block and asks the renderer for
 * a refresh when the text changes. Expected sizes are plain numbers at label size 10 and formulas
 * over the measured text height at 20.
 */
#include "app/rendererinterface.h"
#include "blocks/codeblock.h"
#include "blocks/identifiers.h"
#include "editor/arglineedit.h"
#include "editor/codeblocksdrawtheme.h"
#include "editor/thememanager.h"

#include <QFontMetrics>
#include <QPixmap>
#include <QtTest>

#include <memory>

using Theme = CodeBlocksDrawTheme;

namespace {

// Lets a unique_ptr release a block through deleteTree() instead of a plain delete, also when a
// check fails and the test returns early.
struct TreeDeleter
{
    void operator()(CodeBlock *block) const { CodeBlock::deleteTree(block); }
};
using BlockPtr = std::unique_ptr<CodeBlock, TreeDeleter>;

// Stands behind the line edits and counts refreshCode() calls. The other callbacks do nothing, so
// the count reflects canvas refreshes alone.
class CountingRenderer : public RendererInterface
{
public:
    void mouseMoveOverride(QPoint) override {}
    void renderCodeField() override {}
    void renderLibraryField() override {}
    void refreshCode() override { ++refreshes; }
    int refreshes = 0;
};

} // namespace

class tst_CodeBlocksDrawTheme : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sizesAtLabelSizeTen_data();
    void sizesAtLabelSizeTen();
    void sizesFollowMeasuredTextHeight();
    void colours();
    void fontsFollowTheLabelSize();
    void typeColours_data();
    void typeColours();
    void newThemeHasEmptyFieldImageAndNeutralPoints();
    void emptyFieldImageIsRenderedOnceAndShared();
    void setLineEditPixmapReplacesImage();
    void labelWidthsMeasureEachPiece();
    void lineEditMinimumAndGrowth();
    void lineEditUpdatesItsSlot();
    void lineEditTypingRefreshesCanvasTwice();
};

void tst_CodeBlocksDrawTheme::initTestCase()
{
    // Must come before the call that prints. QtTest also fails the test if the message does not
    // appear, so this pins the text height of 16 on which the size table rests.
    QTest::ignoreMessage(QtDebugMsg, "Default textHeight = 16");
    Theme::computeThemeSizes(10);
}

// The rows copy the static sizes when the table is built, which happens after initTestCase() has
// computed them for label size 10.
void tst_CodeBlocksDrawTheme::sizesAtLabelSizeTen_data()
{
    QTest::addColumn<int>("actual");
    QTest::addColumn<int>("expected");
    QTest::newRow("labelsFontSize") << Theme::labelsFontSize << 10;
    QTest::newRow("editFontSize") << Theme::editFontSize << 10;
    QTest::newRow("textHeight") << Theme::textHeight << 16;
    // Text height plus 2, so 16 gives 18. Several of the rows below follow from this height.
    QTest::newRow("defaultBlockHeight") << Theme::defaultBlockHeight << 18;
    // One and a half block heights: 18 * 1.5 = 27.
    QTest::newRow("defaultHeaderBlockHeight") << Theme::defaultHeaderBlockHeight << 27;
    QTest::newRow("elseAndEndHeight") << Theme::elseAndEndHeight << 15;
    QTest::newRow("argDefaultSize width") << Theme::argDefaultSize.width() << 18;
    QTest::newRow("argDefaultSize height") << Theme::argDefaultSize.height() << 18;
    // 18 * 1.05 is 18.9, and the fraction is cut off rather than rounded.
    QTest::newRow("defaultBoolSlotWidth") << Theme::defaultBoolSlotWidth << 18;
    QTest::newRow("slotOffsetX") << Theme::slotOffsetX << 20;
    QTest::newRow("defaultBodyChamferSize") << Theme::defaultBodyChamferSize << 2;
    QTest::newRow("defaultCodeSlotHeight") << Theme::defaultCodeSlotHeight << 4;
    QTest::newRow("verticalSpaceBetweenBlocks") << Theme::verticalSpaceBetweenBlocks << 1;
    QTest::newRow("argsSpace") << Theme::argsSpace << 4;
    QTest::newRow("borderSize") << Theme::borderSize << 4;
    // Half the block height less one: 18 / 2 - 1 = 8.
    QTest::newRow("controlLineWidth") << Theme::controlLineWidth << 8;
    QTest::newRow("namePosX") << Theme::namePosX << 7;
    // 18 / 1.5 = 12.
    QTest::newRow("codeBlockTailWidth") << Theme::codeBlockTailWidth << 12;
    QTest::newRow("controlTabWidth") << Theme::controlTabWidth << 3;
}

void tst_CodeBlocksDrawTheme::sizesAtLabelSizeTen()
{
    QFETCH(int, actual);
    QFETCH(int, expected);
    QCOMPARE(actual, expected);
    QCOMPARE(Theme::labelsFontFamily, QStringLiteral("Arial"));
    QCOMPARE(Theme::editFontFamily, QStringLiteral("Arial"));
}

void tst_CodeBlocksDrawTheme::sizesFollowMeasuredTextHeight()
{
    Theme::computeThemeSizes(20);
    // Measured here with the same font rather than written as a number, so the expectations hold
    // at whatever resolution the platform reports.
    const int text = QFontMetrics(QFont("Arial", 20)).height();
    const int h = text + 2;
    QCOMPARE(Theme::textHeight, text);
    QCOMPARE(Theme::defaultBlockHeight, h);
    // The conversions to int truncate, as the theme does. Rounding instead would put some sizes
    // off by one pixel.
    QCOMPARE(Theme::defaultHeaderBlockHeight, int(h * 1.5));
    QCOMPARE(Theme::defaultBoolSlotWidth, int(h * 1.05));
    QCOMPARE(Theme::codeBlockTailWidth, int(h / 1.5));
    QCOMPARE(Theme::controlLineWidth, h / 2 - 1);
    QCOMPARE(Theme::argDefaultSize, QSize(h, h));
    // A block made at this scale gets an empty field of this scale.
    CodeBlocksDrawTheme theme(Qt::red);
    QCOMPARE(theme.lineEditPixmapSize, QSize(h, h));

    // The sizes are static, so the later tests depend on this return to 10. The theme built next
    // shows that the empty field image follows the change back as well.
    Theme::computeThemeSizes(10);
    CodeBlocksDrawTheme again(Qt::red);
    QCOMPARE(again.lineEditPixmapSize, QSize(18, 18));
}

void tst_CodeBlocksDrawTheme::colours()
{
    // The normal border is mostly transparent with an alpha of 50, while the selection and error
    // borders are opaque.
    QCOMPARE(Theme::defaultBorderColor, QColor(50, 50, 50, 50));
    QCOMPARE(Theme::selectedBorderColor, QColor(200, 200, 200, 255));
    QCOMPARE(Theme::defaultBlockTextColor, QColor(255, 255, 255, 255));
    QCOMPARE(Theme::errorBorderColor, QColor(255, 20, 20, 255));
}

void tst_CodeBlocksDrawTheme::fontsFollowTheLabelSize()
{
    const QFont label = ThemeManager::getBlockLabelFont();
    QCOMPARE(label.family(), QStringLiteral("Arial"));
    QCOMPARE(label.pointSize(), 10);
    QVERIFY(!label.italic());
    const QFont edit = ThemeManager::getLineEditFont();
    QCOMPARE(edit.family(), QStringLiteral("Arial"));
    QCOMPARE(edit.pointSize(), 10);
}

// Numbers, bool and String have colours of their own. The other types listed, including None,
// share the teal.
void tst_CodeBlocksDrawTheme::typeColours_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("float is grey") << int(SlotType::Float) << QColor(130, 120, 120);
    QTest::newRow("any number is grey") << int(SlotType::N) << QColor(130, 120, 120);
    QTest::newRow("bool is green") << int(SlotType::Bool) << QColor(22, 97, 58);
    QTest::newRow("String is ochre") << int(SlotType::String) << QColor(188, 141, 10);
    QTest::newRow("int is teal") << int(SlotType::Int) << QColor(98, 178, 175);
    QTest::newRow("void is teal") << int(SlotType::Void) << QColor(98, 178, 175);
    QTest::newRow("any type is teal") << int(SlotType::A) << QColor(98, 178, 175);
    QTest::newRow("char is teal") << int(SlotType::Char) << QColor(98, 178, 175);
    QTest::newRow("hardware is teal") << int(SlotType::Servo) << QColor(98, 178, 175);
    QTest::newRow("unknown is teal") << int(SlotType::None) << QColor(98, 178, 175);
}

void tst_CodeBlocksDrawTheme::typeColours()
{
    QFETCH(int, type);
    QFETCH(QColor, colour);
    const QColor actual = ThemeManager::getTypeColor(type);
    QCOMPARE(actual, colour);
    QCOMPARE(actual.alpha(), 255);
}

void tst_CodeBlocksDrawTheme::newThemeHasEmptyFieldImageAndNeutralPoints()
{
    CodeBlocksDrawTheme theme(QColor(1, 2, 3));
    QCOMPARE(theme.getBodyColor(), QColor(1, 2, 3));
    QVERIFY(theme.labelsWidth.isEmpty());
    QCOMPARE(theme.labelsTotalWidth, 0);
    QCOMPARE(theme.topConnectionPoint, QPoint(0, 0));
    QCOMPARE(theme.bottomConnectionPoint, QPoint(0, 0));
    QVERIFY(theme.lineEditPixmap);
    QCOMPARE(theme.lineEditPixmapSize, Theme::argDefaultSize);
    QCOMPARE(theme.lineEditPixmap->size(), Theme::argDefaultSize);
    // The field is drawn with a white background.
    const QImage image = theme.lineEditPixmap->toImage();
    // Sampled in the centre, well away from the border drawn around the field.
    const QColor middle = image.pixelColor(image.width() / 2, image.height() / 2);
    QCOMPARE(middle, QColor(Qt::white));
}

void tst_CodeBlocksDrawTheme::emptyFieldImageIsRenderedOnceAndShared()
{
    CodeBlocksDrawTheme first(Qt::red);
    CodeBlocksDrawTheme second(Qt::blue);
    // Each theme has its own QPixmap object, so one can be replaced without affecting the other.
    // Equal cache keys show that the pixels behind them are shared and were not drawn twice.
    QVERIFY(first.lineEditPixmap != second.lineEditPixmap);
    // Both images share one rendered pixel buffer.
    QCOMPARE(first.lineEditPixmap->cacheKey(), second.lineEditPixmap->cacheKey());
}

void tst_CodeBlocksDrawTheme::setLineEditPixmapReplacesImage()
{
    CodeBlocksDrawTheme first(Qt::red);
    CodeBlocksDrawTheme second(Qt::red);
    // The theme keeps this very pointer and not a copy, so the test does not delete the image
    // after handing it over.
    auto *image = new QPixmap(40, 18);
    image->fill(Qt::green);
    first.setLineEditPixmap(image, QSize(40, 18));
    QCOMPARE(first.lineEditPixmap, image);
    QCOMPARE(first.lineEditPixmapSize, QSize(40, 18));
    // The other block keeps the empty field.
    QCOMPARE(second.lineEditPixmapSize, Theme::argDefaultSize);
    QCOMPARE(second.lineEditPixmap->size(), Theme::argDefaultSize);
}

void tst_CodeBlocksDrawTheme::labelWidthsMeasureEachPiece()
{
    CodeBlocksDrawTheme theme(Qt::red);
    // The empty piece in the middle measures 0 but keeps its place, so indices into labelsWidth
    // match those of the label list.
    QList<QString> labels{QStringLiteral("Вперед на "), QString(), QStringLiteral("см")};
    const QFont font = ThemeManager::getBlockLabelFont();
    const int first = getStringWidth(labels.at(0), font);
    const int last = getStringWidth(labels.at(2), font);
    QVERIFY(first > 0 && last > 0);
    QCOMPARE(theme.initLabelsWidth(&labels), first + last);
    QCOMPARE(theme.labelsWidth, QList<int>({first, 0, last}));
    QCOMPARE(theme.labelsTotalWidth, first + last);

    // Measuring again replaces the old widths.
    QList<QString> shorter{QStringLiteral("см")};
    QCOMPARE(theme.initLabelsWidth(&shorter), last);
    QCOMPARE(theme.labelsWidth, QList<int>({last}));

    // Widths are remembered per label list, but a new block size measures anew.
    Theme::computeThemeSizes(20);
    const QFont bigFont = ThemeManager::getBlockLabelFont();
    const int bigFirst = getStringWidth(labels.at(0), bigFont);
    const int bigTotal = bigFirst + getStringWidth(labels.at(2), bigFont);
    // The result is stored and size 10 restored before anything is checked, because a failing
    // check leaves the function at once and would leave size 20 behind for later tests.
    const int measured = theme.initLabelsWidth(&labels);
    Theme::computeThemeSizes(10);
    // Makes sure the two sizes really measure differently. With equal widths, a stale remembered
    // value would go unnoticed.
    QVERIFY(bigFirst > first);
    QCOMPARE(measured, bigTotal);
    QCOMPARE(theme.labelsWidth.first(), bigFirst);
}

void tst_CodeBlocksDrawTheme::lineEditMinimumAndGrowth()
{
    // Braces are needed: with round brackets this line would declare a function instead of an
    // object.
    ArgLineEdit empty{QString()};
    QCOMPARE(empty.minWidth, 14);
    QCOMPARE(empty.size(), QSize(14, Theme::argDefaultSize.height()));
    QCOMPARE(empty.styleSheet(), QStringLiteral("QLineEdit { background: rgb(255, 255, 255); }"));

    ArgLineEdit number(QStringLiteral("12345"));
    // The width is the text's advance plus 6 pixels, while the height stays that of a default
    // argument.
    const int expected =
        QFontMetrics(ThemeManager::getLineEditFont()).horizontalAdvance("12345") + 6;
    QCOMPARE(number.font().family(), QStringLiteral("Arial"));
    QCOMPARE(number.size(), QSize(expected, Theme::argDefaultSize.height()));
    QVERIFY(number.block == nullptr);
}

void tst_CodeBlocksDrawTheme::lineEditUpdatesItsSlot()
{
    BlockPtr move(new CodeBlock(
        CallBlock, QPoint(0, 0), QStringLiteral("void:Вперед на %int см"), "", Qt::blue));
    CodeBlock *slot = move->getArgBlock(0);
    QVERIFY(slot);
    QCOMPARE(slot->type, ArgSlotBlock);

    ArgLineEdit field(QStringLiteral("250"));
    // Tying the field to the slot is what lets the next call write text, size and image into that
    // block. The field constructed above had no block yet.
    field.block = slot;
    field.resizeWithoutRefresh();
    QCOMPARE(slot->lineEditText, QStringLiteral("250"));
    QCOMPARE(slot->size, field.size());
    QCOMPARE(slot->theme->lineEditPixmapSize, field.size());
    QCOMPARE(slot->theme->lineEditPixmap->size(), field.size());
    // Shows that the field outgrew the default, so the equal sizes above are not just two
    // untouched defaults.
    QVERIFY(field.width() > Theme::argDefaultSize.width());
}

void tst_CodeBlocksDrawTheme::lineEditTypingRefreshesCanvasTwice()
{
    CountingRenderer renderer;
    // The renderer pointer is static and refers to a local object, so it is reset at the end of
    // the test before that object goes away.
    ArgLineEdit::setRenderer(&renderer);
    BlockPtr wait(
        new CodeBlock(CallBlock, QPoint(0, 0), QStringLiteral("void:Ждать %int"), "", Qt::blue));
    // Declared after the block it will point to, so it is destroyed first.
    ArgLineEdit field;
    field.setFont(ThemeManager::getLineEditFont());
    field.block = wait->getArgBlock(0);
    field.setText(QStringLiteral("7"));
    // One text change causes two refreshes. The key press below adds two more, which makes 4.
    QCOMPARE(renderer.refreshes, 2);
    QCOMPARE(field.block->lineEditText, QStringLiteral("7"));
    // setText() left the cursor at the end, so typing 5 after 7 gives 75.
    QTest::keyClick(&field, Qt::Key_5);
    QCOMPARE(renderer.refreshes, 4);
    QCOMPARE(field.block->lineEditText, QStringLiteral("75"));
    ArgLineEdit::setRenderer(nullptr);
}

// QTEST_MAIN would force 96 dpi; blocks are measured at the platform's own
// resolution, as in the studio.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    tst_CodeBlocksDrawTheme test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_codeblocksdrawtheme.moc"
