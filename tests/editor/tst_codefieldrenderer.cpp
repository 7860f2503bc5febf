/*
 * Drives the code field's renderer with synthetic pointer, wheel and key input and checks the
 * results in pixels, block positions and recorded messages. Each test builds its own Workspace,
 * sends events in overlay coordinates and usually calls redraw() before it looks, because layout
 * and painting happen there. Two coordinate systems meet: blocks on the canvas hold canvas
 * positions, while pointer events, the overlay and the slot field count from the palette's left
 * edge, 260 px further left. Recorded messages are the one state shared between tests, so they are
 * emptied before each.
 */
#include "blocks/codeblock.h"
#include "editor/codeblocksdrawtheme.h"
#include "library/blockslibrary.h"
#include "support/messagesink.h"
#include "support/workspacefixture.h"

#include <QImage>
#include <QtTest>

namespace {

// Must equal the colour Workspace gives the blocks it makes, since painted pixels are compared
// with it exactly.
const QColor blockColour(102, 138, 235);
// In overlay coordinates; this is canvas point (640, 550), far from the blocks the tests place at
// (100, 100).
const QPoint emptyCanvas(900, 550);

// Only context and message reach the text that the click test expects; file, line and column do
// not appear in it.
SourceCodeError compilerError()
{
    SourceCodeError error;
    error.file = "sketch.ino";
    error.line = 13;
    error.column = 9;
    error.context = "sketch.ino: In function 'void flightScript()':\n ";
    error.message = "'hieght' was not declared in this scope";
    return error;
}

// A point inside the body of a laid-out block, clear of its labels.
QPoint insideBody(const CodeBlock *block)
{
    return block->position + QPoint(4, block->size.height() / 2);
}

// Takes a canvas point and shifts it right by the palette width, so canvas (300, 300) is read at
// overlay pixel (560, 300).
bool overlayShows(const Workspace &workspace, QPoint canvasPoint)
{
    const QImage image = workspace.overlayPixmap.toImage();
    return qAlpha(image.pixel(canvasPoint + Workspace::canvasOffset())) > 0;
}

bool overlayIsClear(const Workspace &workspace)
{
    // The conversion guarantees 32-bit pixels, without which reading a scan line as QRgb would be
    // wrong.
    const QImage image = workspace.overlayPixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) != 0)
                return false;
        }
    }
    return true;
}

// Needs no offset, unlike overlayShows(), because the canvas pixmap has its own origin.
QColor canvasColourAt(const Workspace &workspace, QPoint canvasPoint)
{
    return workspace.canvasPixmap.toImage().pixelColor(canvasPoint);
}

} // namespace

// Routing of pointer events between palette and canvas, the overlay, the
// slot input field, error display and wheel scrolling.
class tst_CodefieldRenderer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void paletteDragTravelsOnOverlayOntoCanvas();
    void pointerSideFollowsMoves();
    void rubberBandIsDrawnOnOverlay();
    void clickOnMarkedBlockShowsItsError_data();
    void clickOnMarkedBlockShowsItsError();
    void blockWithoutErrorShowsNothing();
    void slotFieldOpensOverSlotAndFeedsIt();
    void wheelScrollsCanvasAndKeepsFieldOnSlot();
    void wheelOverPaletteLeavesCanvas();
    void chainsOffCanvasAreLaidOutAndPaintedOnceVisible();

private:
    // What the user is shown: a clicked block's compiler error.
    RecordingMessageSink user;
    QStringList shownErrors() const { return user.texts(); }
};

void tst_CodefieldRenderer::initTestCase()
{
    // Runs once before the first test, so the sizes are in place before any block is created.
    CodeBlocksDrawTheme::computeThemeSizes(10);
}

void tst_CodefieldRenderer::init()
{
    // The sink lives as long as the test object; without this, errors shown in one data row would
    // be counted in the next.
    user.clear();
}

void tst_CodefieldRenderer::paletteDragTravelsOnOverlayOntoCanvas()
{
    Workspace workspace;
    CodefieldRenderer *renderer = workspace.renderer.get();
    CodeField *field = workspace.field.get();
    BlocksLibrary *library = field->library;
    QVERIFY(!library->tabBlocks[0].isEmpty());
    CodeBlock *entry = library->tabBlocks[0].first();
    // Palette positions are pointer positions: the palette starts at the overlay's origin.
    const QPoint grip = entry->position + QPoint(entry->size.width() / 2, entry->size.height() / 2);

    // Pressing a palette entry puts a copy into the field's block list and catches it; the entry
    // itself stays in the library.
    renderer->mouseDown(grip, Qt::LeftButton);
    QCOMPARE(field->codeBlocks->size(), 1);
    CodeBlock *copy = field->codeBlocks->first();
    QCOMPARE(field->catchedBlock, copy);
    QCOMPARE(renderer->pressedBlockPos, copy->position);

    // A chain lying where the copy is dragged: the copy is painted above it.
    // The drop is 40 px to the side of the chain's tabs, too far to snap.
    CodeBlock *other = workspace.addHead(CallBlock, "void:Другой", QPoint(300, 300));
    // Overlay x 640 is canvas x 380, so the pointer has left the palette and the copy hangs over
    // the other block.
    const QPoint drop(640, 320);
    renderer->mouseMove(drop);
    renderer->redraw();
    QVERIFY(!renderer->isMouseOnLibrary());
    QVERIFY(overlayShows(workspace, insideBody(copy)));
    // A point 200 px lower must stay transparent, which shows that the overlay carries the dragged
    // copy and not a filled area.
    QVERIFY(!overlayShows(workspace, insideBody(other) + QPoint(0, 200)));

    renderer->mouseUp(drop);
    renderer->redraw();
    QVERIFY(overlayIsClear(workspace));
    QVERIFY(!field->catchedBlock);
    // The copy entered the list before the other block was appended, and dropping it must leave it
    // first.
    QCOMPARE(field->codeBlocks->first(), copy);
    QVERIFY(!copy->next && !copy->prev && !other->next);
    QCOMPARE(canvasColourAt(workspace, insideBody(copy)), entry->theme->getBodyColor());
    QCOMPARE(canvasColourAt(workspace, insideBody(other)), blockColour);
}

// The palette's edge belongs to the palette: x = 260 still counts as library, x = 261 is canvas.
void tst_CodefieldRenderer::pointerSideFollowsMoves()
{
    Workspace workspace;
    workspace.renderer->mouseMove(QPoint(100, 100));
    QVERIFY(workspace.renderer->isMouseOnLibrary());
    workspace.renderer->mouseMove(QPoint(Workspace::paletteWidth, 100));
    QVERIFY(workspace.renderer->isMouseOnLibrary());
    workspace.renderer->mouseMove(QPoint(Workspace::paletteWidth + 1, 100));
    QVERIFY(!workspace.renderer->isMouseOnLibrary());
    QCOMPARE(workspace.renderer->lastMousePos, QPoint(Workspace::paletteWidth + 1, 100));
}

void tst_CodefieldRenderer::rubberBandIsDrawnOnOverlay()
{
    Workspace workspace;
    CodeBlock *block = workspace.addHead(CallBlock, "void:Взлет", QPoint(100, 100));
    workspace.renderer->redraw();
    CodefieldRenderer *renderer = workspace.renderer.get();

    // The block's corner at canvas (100, 100) is overlay (360, 100). The press at (300, 50)
    // therefore hits empty canvas and starts a selection, and the band to (500, 200) reaches over
    // the block.
    renderer->mouseDown(QPoint(300, 50), Qt::LeftButton);
    renderer->mouseMove(QPoint(500, 200));
    renderer->redraw();
    QVERIFY(workspace.field->isSelecting());
    const QImage overlay = workspace.overlayPixmap.toImage();
    // One sample lies on the top edge and one on the left edge. The third, at (400, 120), is
    // inside the band and must be transparent, so the band is an outline only.
    QCOMPARE(overlay.pixelColor(QPoint(400, 50)), QColor(150, 150, 150));
    QCOMPARE(overlay.pixelColor(QPoint(300, 120)), QColor(150, 150, 150));
    QCOMPARE(qAlpha(overlay.pixel(QPoint(400, 120))), 0);
    QVERIFY(block->selected);

    renderer->mouseUp(QPoint(500, 200));
    // There is no redraw() in between, so mouseUp() itself has to wipe the band.
    QVERIFY(overlayIsClear(workspace));
}

void tst_CodefieldRenderer::clickOnMarkedBlockShowsItsError_data()
{
    QTest::addColumn<bool>("clickValueInSlot");
    QTest::addColumn<QPoint>("moveBy");
    QTest::addColumn<bool>("shown");
    QTest::newRow("click on the marked block") << false << QPoint(0, 0) << true;
    QTest::newRow("click on a value in its slot") << true << QPoint(0, 0) << true;
    QTest::newRow("one pixel of slack") << false << QPoint(1, 0) << true;
    // One pixel on each axis already counts as a drag, while (1, 0) does not, so the slack cannot
    // be checked for each axis separately.
    QTest::newRow("moved two pixels") << false << QPoint(1, 1) << false;
    QTest::newRow("pulled away") << false << QPoint(40, 30) << false;
}

void tst_CodefieldRenderer::clickOnMarkedBlockShowsItsError()
{
    QFETCH(bool, clickValueInSlot);
    QFETCH(QPoint, moveBy);
    QFETCH(bool, shown);

    Workspace workspace;
    CodeBlock *marked = workspace.addHead(CallBlock, "void:Вперед на %int см", QPoint(100, 100));
    CodeBlock *value = Workspace::makeBlock(ArithmeticBlock, "int:%int + %int");
    value->placeInSlot(marked, 0);
    marked->setCodeError(compilerError());
    workspace.renderer->redraw();
    workspace.renderer->redraw();

    // Both presses are in overlay coordinates: pointerAt() already includes the canvas offset,
    // while the value's own position needs it added.
    const QPoint press = clickValueInSlot ? value->position + Workspace::canvasOffset() +
                                                QPoint(3, value->size.height() / 2)
                                          : Workspace::pointerAt(marked) - QPoint(20, 0);
    CodefieldRenderer *renderer = workspace.renderer.get();
    renderer->mouseDown(press, Qt::LeftButton);
    // A zero offset sends no move event at all, so those rows cover a bare press and release.
    if (!moveBy.isNull()) {
        renderer->mouseMove(press + moveBy);
        renderer->redraw();
    }
    renderer->mouseUp(press + moveBy);

    const QString expected =
        "Ошибка в программе:\n\n" + compilerError().context + "\n" + compilerError().message;
    // Rows that count as a drag must leave the list empty, so a message with any other text fails
    // them too.
    QCOMPARE(shownErrors(), shown ? QStringList{expected} : QStringList());
    if (shown) {
        // Plain, without title, in a fixed-pitch font that keeps the source line's columns.
        QCOMPARE(user.messages.first().kind, UserMessages::Message::Kind::Plain);
        QCOMPARE(user.messages.first().title, QString());
        QVERIFY(user.messages.first().fixedPitch);
    }
    QVERIFY(overlayIsClear(workspace));
}

// Counterpart of the marked-block test: the same kind of click on a block without setCodeError()
// must stay silent.
void tst_CodefieldRenderer::blockWithoutErrorShowsNothing()
{
    Workspace workspace;
    CodeBlock *block = workspace.addHead(CallBlock, "void:Взлет", QPoint(100, 100));
    workspace.renderer->redraw();
    workspace.click(Workspace::pointerAt(block));
    QVERIFY(shownErrors().isEmpty());
}

void tst_CodefieldRenderer::slotFieldOpensOverSlotAndFeedsIt()
{
    Workspace workspace;
    CodeBlock *block = workspace.addHead(CallBlock, "void:Вперед на %int см", QPoint(100, 100));
    workspace.renderer->redraw();
    CodeBlock *slot = block->getArgBlock(0);
    ArgLineEdit &field = workspace.renderer->argLineEdit;
    QVERIFY(!field.isVisible());

    workspace.click(Workspace::pointerAt(slot));
    QVERIFY(field.isVisible());
    // The field is placed in window coordinates, which share their origin with the overlay, hence
    // the offset.
    QCOMPARE(field.pos(), slot->position + Workspace::canvasOffset());
    QCOMPARE(field.size(), slot->theme->lineEditPixmapSize);
    QCOMPARE(field.block, slot);
    QVERIFY(shownErrors().isEmpty());

    // The keys go straight to the widget and no redraw() follows, so text and size must reach the
    // slot as they are typed.
    QTest::keyClicks(&field, "250");
    QCOMPARE(slot->lineEditText, QString("250"));
    QCOMPARE(slot->size, field.size());
    QVERIFY(field.width() > CodeBlocksDrawTheme::argDefaultSize.width());

    // A click elsewhere closes the field and drops its link to the slot, but the slot keeps the
    // text and an image of the field's last size.
    workspace.click(emptyCanvas);
    QVERIFY(!field.isVisible());
    QVERIFY(!field.block);
    QCOMPARE(slot->lineEditText, QString("250"));
    QCOMPARE(slot->theme->lineEditPixmapSize, field.size());

    // Opening it again shows the slot's current text.
    workspace.click(Workspace::pointerAt(slot));
    QCOMPARE(field.text(), QString("250"));
}

void tst_CodefieldRenderer::wheelScrollsCanvasAndKeepsFieldOnSlot()
{
    Workspace workspace;
    CodeBlock *block = workspace.addHead(CallBlock, "void:Вперед на %int см", QPoint(100, 100));
    workspace.renderer->redraw();
    CodeBlock *slot = block->getArgBlock(0);
    workspace.click(Workspace::pointerAt(slot));
    ArgLineEdit &field = workspace.renderer->argLineEdit;
    QVERIFY(field.isVisible());

    // mouseScroll() receives no position; the last move decides whether the wheel acts on canvas
    // or palette, so the pointer has to be put over the canvas first.
    workspace.renderer->mouseMove(QPoint(600, 300));
    workspace.renderer->mouseScroll(1.5f);
    workspace.renderer->redraw();
    // A scroll of 1.5 moves the block down 22 whole pixels, from 100 to 122. The reverse scroll
    // must land on exactly 100 again, so rounding has to be the same in both directions.
    QCOMPARE(block->position, QPoint(100, 122));
    QCOMPARE(field.pos(), slot->position + Workspace::canvasOffset());

    workspace.renderer->mouseScroll(-1.5f);
    workspace.renderer->redraw();
    QCOMPARE(block->position, QPoint(100, 100));
    QCOMPARE(field.pos(), slot->position + Workspace::canvasOffset());
}

void tst_CodefieldRenderer::wheelOverPaletteLeavesCanvas()
{
    Workspace workspace;
    CodeBlock *block = workspace.addHead(CallBlock, "void:Взлет", QPoint(100, 100));
    // x = 120 is within the 260 px palette, so the wheel must not move the canvas blocks.
    workspace.renderer->mouseMove(QPoint(120, 300));
    workspace.renderer->mouseScroll(-3.0f);
    QCOMPARE(block->position, QPoint(100, 100));
}

void tst_CodefieldRenderer::chainsOffCanvasAreLaidOutAndPaintedOnceVisible()
{
    Workspace workspace;
    CodeBlock *head = workspace.addHead(CallBlock, "void:Взлет", QPoint(100, 100));
    CodeBlock *second = Workspace::append(head, Workspace::makeBlock(CallBlock, "void:Сесть"));
    workspace.renderer->redraw();
    // The second block was made at (0, 0) and append() only links it, so its place, and this gap,
    // come from the layout done in redraw().
    const int gap = second->position.y() - head->position.y();
    QVERIFY(gap > 0);

    // Far below the canvas the chain is still laid out for hit tests.
    head->position = QPoint(100, 5000);
    workspace.renderer->redraw();
    QCOMPARE(second->position, QPoint(100, 5000 + gap));
    // Moved again while still out of view, in x as well, to show that layout follows the head on
    // every redraw and not just when the chain leaves.
    head->position = QPoint(120, 7000);
    workspace.renderer->redraw();
    QCOMPARE(second->position, QPoint(120, 7000 + gap));
    // This pixel was inside the second block on the first redraw, so finding the background there
    // proves that the old picture was erased.
    QCOMPARE(canvasColourAt(workspace, QPoint(104, 100 + gap + 5)), Workspace::background());

    // Scrolled back into view it is painted again.
    head->position = QPoint(100, 100);
    workspace.renderer->redraw();
    QCOMPARE(canvasColourAt(workspace, insideBody(second)), blockColour);
}

int main(int argc, char **argv)
{
    // Created before the test object, as widgets and pixmaps need a running application.
    // QTEST_MAIN would also force 96 DPI, which alters text measurements.
    QApplication app(argc, argv);
    tst_CodefieldRenderer test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_codefieldrenderer.moc"
