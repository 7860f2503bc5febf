#include "blocks/codeblock.h"
#include "editor/arglineedit.h"
#include "editor/blocksdrawer.h"
#include "editor/codeblocksdrawtheme.h"
#include "toolchain/sourcecodeerror.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QtTest>

using Theme = CodeBlocksDrawTheme;

namespace {

const QColor startColour(230, 150, 20);
const QColor moveColour(40, 90, 200);
const QColor ifColour(200, 60, 160);
const QColor bodyColour(20, 140, 60);
const QColor valueColour(120, 40, 40);
const QColor slotColour(100, 142, 228);

CodeBlock *makeBlock(ObjectType type, const QString &signature, QColor colour)
{
    return new CodeBlock(type, QPoint(0, 0), signature, QString(), colour);
}

void typeInto(CodeBlock *slot, const QString &text)
{
    ArgLineEdit field(text);
    field.block = slot;
    field.resizeWithoutRefresh();
}

int indent()
{
    return Theme::controlLineWidth + Theme::controlTabWidth;
}

QPoint middleLeft(const CodeBlock *block, int dx = 0)
{
    return QPoint(block->position.x() + dx, block->position.y() + block->size.height() / 2);
}

} // namespace

// A small program: a start block, a move with a typed distance, and an if-else
// whose condition compares the height sensor, with one statement per branch.
class tst_BlocksDrawer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void chainPositionsIndentBodiesAndBars();
    void sizesFollowLabelsAndArguments();
    void connectionPointsLineUpForSnapping();
    void paintedPictureShowsBarsIndentAndTab();
    void errorMarkWinsOverSelection();
    void emptySlotsBoolHexagonAndNumberField();
    void minimumWidths_data();
    void minimumWidths();
    void nestedExpressionGrowsEachLevel();
    void veryLongChainIsPaintedWithoutRecursion();
    void circularChainStops();
    void absurdSlotNestingStops();

private:
    // Sizes reach one slot level further out with each paint; the deepest
    // nesting here is two levels, so three paints settle every size.
    void paint(int times = 3);

    BlocksDrawer drawer;
    QImage picture;
    const QPoint origin = QPoint(20, 20);

    CodeBlock *start = nullptr;
    CodeBlock *move = nullptr;
    CodeBlock *ifElse = nullptr;
    CodeBlock *compare = nullptr;
    CodeBlock *height = nullptr;
    CodeBlock *thenBody = nullptr;
    CodeBlock *elseBar = nullptr;
    CodeBlock *elseBody = nullptr;
    CodeBlock *endBar = nullptr;
    QSize chainAdvance;
};

void tst_BlocksDrawer::initTestCase()
{
    QTest::ignoreMessage(QtDebugMsg, "Default textHeight = 16");
    Theme::computeThemeSizes(10);
}

void tst_BlocksDrawer::init()
{
    start = makeBlock(StartBlock, QStringLiteral("void: Старт      "), startColour);
    move = makeBlock(CallBlock, QStringLiteral("void:Вперед на %int см"), moveColour);
    typeInto(move->getArgBlock(0), QStringLiteral("50"));
    ifElse = makeBlock(IfElseBlock, QStringLiteral("void:Если %bool то:"), ifColour);
    elseBar = ifElse->next;
    endBar = elseBar->next;
    compare = makeBlock(CompareBlock, QStringLiteral("bool:%n  >  %n"), valueColour);
    height = makeBlock(CallBlock, QStringLiteral("int:Высота"), valueColour);
    height->placeInSlot(compare, 0);
    compare->placeInSlot(ifElse, 0);
    thenBody = makeBlock(CallBlock, QStringLiteral("void:Ждать %int"), bodyColour);
    elseBody = makeBlock(CallBlock, QStringLiteral("void:Сесть"), bodyColour);

    move->linkAfter(start);
    ifElse->linkAfter(move);
    thenBody->linkAfter(ifElse);
    elseBody->linkAfter(elseBar);
    paint();
}

void tst_BlocksDrawer::cleanup()
{
    CodeBlock::deleteChain(start);
    start = nullptr;
}

void tst_BlocksDrawer::paint(int times)
{
    QPixmap canvas(500, 300);
    for (int i = 0; i < times; ++i) {
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        chainAdvance = drawer.drawBlocksList(start, &painter, origin);
    }
    picture = canvas.toImage();
}

void tst_BlocksDrawer::chainPositionsIndentBodiesAndBars()
{
    QCOMPARE(ifElse->getLast(), endBar);
    const int x0 = origin.x();
    const int gap = Theme::verticalSpaceBetweenBlocks;
    QCOMPARE(start->position, origin);
    QCOMPARE(move->position, QPoint(x0, start->position.y() + start->size.height() + gap));
    QCOMPARE(ifElse->position, QPoint(x0, move->position.y() + move->size.height() + gap));
    QCOMPARE(thenBody->position,
             QPoint(x0 + indent(), ifElse->position.y() + ifElse->size.height() + gap));
    // The else bar sits at the body indentation, painted a control line further left.
    QCOMPARE(elseBar->position,
             QPoint(x0 + Theme::controlTabWidth,
                    thenBody->position.y() + thenBody->size.height() + gap));
    QCOMPARE(elseBody->position,
             QPoint(x0 + indent(), elseBar->position.y() + elseBar->size.height() + gap));
    QCOMPARE(endBar->position, QPoint(x0, elseBody->position.y() + elseBody->size.height() + gap));

    // The chain ends back at the left edge, just below the end bar.
    QCOMPARE(chainAdvance.width(), 0);
    QCOMPARE(chainAdvance.height(),
             endBar->position.y() + endBar->size.height() + gap - origin.y());

    // Painting from the head's own position gives the same layout.
    QPixmap again(500, 300);
    QPainter painter(&again);
    QCOMPARE(drawer.drawBlocksList(start, &painter), chainAdvance);
    QCOMPARE(endBar->position.x(), x0);
}

void tst_BlocksDrawer::sizesFollowLabelsAndArguments()
{
    const int h = Theme::defaultBlockHeight;
    const int tail = Theme::codeBlockTailWidth;
    const int space = Theme::argsSpace;

    QCOMPARE(start->size, QSize(start->theme->labelsTotalWidth + tail, h));

    // The typed number widens the move block by the field's width; a field as
    // tall as a block leaves no room for the borders, so the block grows.
    const CodeBlock *distance = move->getArgBlock(0);
    QVERIFY(distance->size.width() > Theme::argDefaultSize.width());
    QCOMPARE(distance->size, distance->theme->lineEditPixmapSize);
    QCOMPARE(move->size,
             QSize(move->theme->labelsTotalWidth + distance->size.width() + space + tail,
                   distance->size.height() + 2 * Theme::borderSize));

    // The sensor value sits in the comparison, which grows around it; the
    // comparison makes the if block taller in turn.
    QCOMPARE(height->size, QSize(height->theme->labelsTotalWidth + tail, h));
    const CodeBlock *rightOperand = compare->getArgBlock(1);
    QCOMPARE(rightOperand->size, Theme::argDefaultSize);
    QCOMPARE(compare->size,
             QSize(height->size.width() + space + rightOperand->size.width() + space +
                       compare->theme->labelsTotalWidth + tail,
                   h + 2 * Theme::borderSize));
    QCOMPARE(ifElse->size,
             QSize(compare->size.width() + space + ifElse->theme->labelsTotalWidth + tail,
                   compare->size.height() + 2 * Theme::borderSize));

    // Bars are low; the end bar is as wide as its opener.
    QCOMPARE(elseBar->size.height(), Theme::elseAndEndHeight);
    QCOMPARE(endBar->size, QSize(ifElse->size.width(), Theme::elseAndEndHeight));

    // Arguments are centred vertically and laid out after the label text.
    QCOMPARE(compare->position.y(),
             ifElse->position.y() + (ifElse->size.height() - compare->size.height()) / 2);
    QCOMPARE(compare->position.x(),
             ifElse->position.x() + Theme::namePosX + ifElse->theme->labelsWidth.at(0));
    QCOMPARE(height->position.x(), compare->position.x() + Theme::namePosX);
}

void tst_BlocksDrawer::connectionPointsLineUpForSnapping()
{
    const int offset = Theme::slotOffsetX;
    QCOMPARE(start->theme->bottomConnectionPoint,
             QPoint(start->position.x() + offset, start->position.y() + start->size.height()));
    QCOMPARE(move->theme->topConnectionPoint, move->position + QPoint(offset, 0));

    // The first body block hangs at the indented bottom point of its opener.
    QCOMPARE(ifElse->theme->bottomConnectionPoint.x(), thenBody->theme->topConnectionPoint.x());
    QCOMPARE(ifElse->theme->bottomConnectionPoint.y(),
             ifElse->position.y() + ifElse->size.height());
    // The end bar hangs below the last, indented, body block.
    QCOMPARE(endBar->theme->topConnectionPoint.x(), elseBody->theme->bottomConnectionPoint.x());
    // The else bar keeps its unshifted points although it is painted further left.
    QCOMPARE(elseBar->theme->topConnectionPoint.x(), origin.x() + indent() + offset);

    // A comparison plugs into its slot at its vertical middle.
    QCOMPARE(
        compare->theme->topConnectionPoint,
        QPoint(compare->position.x() + offset, compare->position.y() + compare->size.height() / 2));
}

void tst_BlocksDrawer::paintedPictureShowsBarsIndentAndTab()
{
    const QColor white(Qt::white);
    const int x0 = origin.x();
    const int bodyMiddle = middleLeft(thenBody).y();

    // The control bar runs down the left edge in the opener's colour; the
    // indented body leaves a white gap beside it.
    QCOMPARE(picture.pixelColor(x0 + 1, bodyMiddle), ifColour);
    QCOMPARE(picture.pixelColor(x0 + Theme::controlLineWidth + 1, bodyMiddle), white);
    QCOMPARE(picture.pixelColor(thenBody->position.x() + 3, bodyMiddle), bodyColour);
    // The else bar reaches into that gap.
    QCOMPARE(picture.pixelColor(x0 + Theme::controlLineWidth + 1, middleLeft(elseBar).y()),
             ifColour);
    // The end bar is joined to the opener by the control bar.
    QCOMPARE(picture.pixelColor(x0 + 1, endBar->position.y() + 2), ifColour);
    QCOMPARE(picture.pixelColor(x0 + 1, ifElse->position.y() + ifElse->size.height()), ifColour);
    // Nothing is painted to the left of the chain.
    QCOMPARE(picture.pixelColor(x0 - 2, bodyMiddle), white);

    // The start block has no notch; its tab fills the notch of the move block.
    const QPoint tab = start->theme->bottomConnectionPoint;
    QCOMPARE(picture.pixelColor(tab.x(), start->position.y() + 1), startColour);
    QCOMPARE(picture.pixelColor(tab.x(), move->position.y() + 1), startColour);
    QCOMPARE(picture.pixelColor(tab.x() - 3 * Theme::defaultCodeSlotHeight, move->position.y() + 1),
             moveColour);

    // Label text is painted in white over the body.
    int whitePixels = 0;
    const int labelEnd = move->position.x() + Theme::namePosX + move->theme->labelsWidth.at(0);
    for (int x = move->position.x() + Theme::namePosX; x < labelEnd; ++x) {
        for (int y = move->position.y() + 2; y < move->position.y() + move->size.height() - 2; ++y)
            whitePixels += picture.pixelColor(x, y) == white ? 1 : 0;
    }
    QVERIFY(whitePixels > 10);
    // The typed number shows as the white field image inside the move block.
    const CodeBlock *distance = move->getArgBlock(0);
    QCOMPARE(picture.pixelColor(distance->position + QPoint(2, 2)), white);
}

void tst_BlocksDrawer::errorMarkWinsOverSelection()
{
    thenBody->selected = true;
    elseBody->selected = true;
    SourceCodeError error;
    error.line = 12;
    error.message = QStringLiteral("expected ';'");
    elseBody->setCodeError(error);
    paint();

    QCOMPARE(picture.pixelColor(middleLeft(thenBody)), Theme::selectedBorderColor);
    QCOMPARE(picture.pixelColor(middleLeft(thenBody, 1)), bodyColour);
    // The error outline is red and three pixels wide.
    QCOMPARE(picture.pixelColor(middleLeft(elseBody, -1)), Theme::errorBorderColor);
    QCOMPARE(picture.pixelColor(middleLeft(elseBody)), Theme::errorBorderColor);
    QCOMPARE(picture.pixelColor(middleLeft(elseBody, 1)), Theme::errorBorderColor);
    QCOMPARE(picture.pixelColor(middleLeft(elseBody, 2)), bodyColour);
}

void tst_BlocksDrawer::emptySlotsBoolHexagonAndNumberField()
{
    CodeBlock *loop = makeBlock(WhileBlock, QStringLiteral("void:Пока %bool"), ifColour);
    CodeBlock *wait = makeBlock(CallBlock, QStringLiteral("void:Ждать %int"), bodyColour);
    wait->linkAfter(loop);
    QPixmap canvas(300, 200);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        drawer.drawBlocksList(loop, &painter, QPoint(10, 10));
    }
    const QImage image = canvas.toImage();

    const CodeBlock *condition = loop->getArgBlock(0);
    QCOMPARE(condition->size, QSize(Theme::defaultBoolSlotWidth, Theme::elseAndEndHeight));
    const QPoint centre =
        condition->position + QPoint(condition->size.width() / 2, condition->size.height() / 2);
    QCOMPARE(image.pixelColor(centre), slotColour);
    // The hexagon's corners are cut away down to its middle.
    QCOMPARE(image.pixelColor(condition->position + QPoint(1, 1)), ifColour);

    const CodeBlock *number = wait->getArgBlock(0);
    QCOMPARE(number->size, Theme::argDefaultSize);
    QCOMPARE(image.pixelColor(number->position +
                              QPoint(number->size.width() / 2, number->size.height() / 2)),
             QColor(Qt::white));
    CodeBlock::deleteChain(loop);
}

void tst_BlocksDrawer::minimumWidths_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("signature");
    QTest::addColumn<int>("width");
    QTest::newRow("block without labels is 30 wide") << int(CallBlock) << "void:" << 30;
    QTest::newRow("short value block is 30 wide") << int(CallBlock) << "int:x" << 30;
    QTest::newRow("function header is 50 wide") << int(FunctionHeaderBlock) << "void:f" << 50;
    QTest::newRow("end bar without opener is 30 wide") << int(EndBlock) << "void:" << 30;
}

void tst_BlocksDrawer::minimumWidths()
{
    QFETCH(int, type);
    QFETCH(QString, signature);
    QFETCH(int, width);
    CodeBlock *block = makeBlock(ObjectType(type), signature, bodyColour);
    drawer.updateSizes(block);
    QCOMPARE(block->size.width(), width);
    const int expectedHeight = type == FunctionHeaderBlock ? Theme::defaultHeaderBlockHeight
                               : type == EndBlock          ? Theme::elseAndEndHeight
                                                           : Theme::defaultBlockHeight;
    QCOMPARE(block->size.height(), expectedHeight);
    CodeBlock::deleteChain(block);
}

void tst_BlocksDrawer::nestedExpressionGrowsEachLevel()
{
    CodeBlock *wait = makeBlock(CallBlock, QStringLiteral("void:Ждать %n"), bodyColour);
    CodeBlock *levels[3];
    CodeBlock *holder = wait;
    for (CodeBlock *&level : levels) {
        level = makeBlock(ArithmeticBlock, QStringLiteral("n:%n  +  %n"), valueColour);
        level->placeInSlot(holder, 0);
        holder = level;
    }
    QPixmap canvas(400, 100);
    QPainter painter(&canvas);
    // Each paint lets sizes travel one level outwards.
    for (int i = 0; i < 4; ++i)
        drawer.drawBlocksList(wait, &painter, QPoint(0, 0));

    const int grow = 2 * Theme::borderSize;
    const int innermost = Theme::defaultBlockHeight + grow;
    QCOMPARE(levels[2]->size.height(), innermost);
    QCOMPARE(levels[1]->size.height(), innermost + grow);
    QCOMPARE(levels[0]->size.height(), innermost + 2 * grow);
    QCOMPARE(wait->size.height(), innermost + 3 * grow);
    QVERIFY(levels[0]->size.width() > levels[1]->size.width());
    QVERIFY(levels[1]->size.width() > levels[2]->size.width());
    CodeBlock::deleteTree(wait);
}

void tst_BlocksDrawer::veryLongChainIsPaintedWithoutRecursion()
{
    const int count = 100000;
    CodeBlock *head = makeBlock(StartBlock, QStringLiteral("void:"), startColour);
    CodeBlock *last = head;
    for (int i = 1; i < count; ++i) {
        CodeBlock *block = makeBlock(CallBlock, QStringLiteral("void:"), bodyColour);
        block->linkAfter(last);
        last = block;
    }
    QImage canvas(40, 40, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&canvas);
    const QSize advance = drawer.drawBlocksList(head, &painter, QPoint(0, 0));
    painter.end();
    const int step = Theme::defaultBlockHeight + Theme::verticalSpaceBetweenBlocks;
    QCOMPARE(advance, QSize(0, count * step));
    QCOMPARE(last->position, QPoint(0, (count - 1) * step));
    CodeBlock::deleteChain(head);
}

void tst_BlocksDrawer::circularChainStops()
{
    CodeBlock *a = makeBlock(CallBlock, QStringLiteral("void:a"), bodyColour);
    CodeBlock *b = makeBlock(CallBlock, QStringLiteral("void:b"), bodyColour);
    CodeBlock *c = makeBlock(CallBlock, QStringLiteral("void:c"), bodyColour);
    // Raw links on purpose: no link operation makes a circle.
    a->next = b;
    b->next = c;
    c->next = a;
    QPixmap canvas(100, 100);
    QPainter painter(&canvas);
    QTest::ignoreMessage(QtDebugMsg,
                         "EXCEPTION: block chain links run in a circle; painting stopped");
    const QSize advance = drawer.drawBlocksList(a, &painter, QPoint(0, 0));
    // Painting ends after a few rounds at most, with the blocks laid out.
    QVERIFY(advance.height() > 0);
    QVERIFY(advance.height() < 3 * 3 * (Theme::defaultBlockHeight + 1));
    QCOMPARE(b->size.height(), Theme::defaultBlockHeight);

    CodeBlock *self = makeBlock(CallBlock, QStringLiteral("void:d"), bodyColour);
    self->next = self;
    QTest::ignoreMessage(QtDebugMsg,
                         "EXCEPTION: block chain links run in a circle; painting stopped");
    drawer.drawBlocksList(self, &painter, QPoint(0, 0));
    painter.end();
    CodeBlock::deleteChain(a);
    CodeBlock::deleteChain(self);
}

void tst_BlocksDrawer::absurdSlotNestingStops()
{
    CodeBlock *top = makeBlock(CallBlock, QStringLiteral("void:Ждать %n"), bodyColour);
    CodeBlock *holder = top;
    for (int i = 0; i < 5000; ++i) {
        CodeBlock *level = makeBlock(ArithmeticBlock, QStringLiteral("n:-%n"), valueColour);
        level->placeInSlot(holder, 0);
        holder = level;
    }
    QPixmap canvas(100, 100);
    QPainter painter(&canvas);
    drawer.drawBlocksList(top, &painter, QPoint(0, 0));
    drawer.drawBlocksList(top, &painter, QPoint(0, 0));
    painter.end();
    // The outer levels are still laid out inside their holders.
    const CodeBlock *first = top->getArgBlock(0);
    QCOMPARE(first->position.x(),
             top->position.x() + Theme::namePosX + top->theme->labelsWidth.at(0));
    CodeBlock::deleteTree(top);
}

// QTEST_MAIN would force 96 dpi; blocks are measured at the platform's own
// resolution, as in the studio.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    tst_BlocksDrawer test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_blocksdrawer.moc"
