// In the real window: a press whose slot check shows a message, and Ctrl+Z or
// Ctrl+Shift+Z while a button still holds blocks. Neither may leave a block
// following the pointer, behind the palette, or in the history.
#define QTEST_QPA_MOUSE_HANDLING

#include "app/mainwindow.h"
#include "blocks/codeblock.h"
#include "editor/arglineedit.h"
#include "editor/codefield.h"
#include "editor/codefieldrenderer.h"
#include "history/edithistory.h"
#include "storage/codesaver.h"
#include "support/messagesink.h"
#include "support/windowdriver.h"
#include "ui/surface.h"
#include "ui/ui_manager.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using windowdriver::canvasToWindow;

namespace {

const char *backSignature()
{
    return "void:Назад на %int см";
}

// Takes the next button release away from every window, as a modal message
// box does with the release of the press that opened it.
class ReleaseSwallower : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (armed && event->type() == QEvent::MouseButtonRelease) {
            armed = false;
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
    bool armed = false;
};

// Whether any pixel of the overlay, where held blocks and the rubber band
// are painted, is not fully transparent.
bool overlayShowsAnything(const UI_Manager *ui)
{
    const QImage image = ui->overlaySurface->pixmap->toImage();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) != 0)
                return true;
        }
    }
    return false;
}

} // namespace

class tst_HeldButton : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pressRefusedByTheNumberCheckTakesNothing_data();
    void pressRefusedByTheNumberCheckTakesNothing();
    void pressEndingAnAcceptedEditStillDrags();
    void historyShortcutLetsGoOfTheHeldBlocksFirst_data();
    void historyShortcutLetsGoOfTheHeldBlocksFirst();
    void blockDroppedOverThePaletteIsDeleted_data();
    void blockDroppedOverThePaletteIsDeleted();
    void releaseAfterAContextMenuLetsGo_data();
    void releaseAfterAContextMenuLetsGo();

private:
    UI_Manager *ui() const { return window->uiManager; }
    CodeBlock *start() const { return ui()->codeField->getStartBlock(); }
    QByteArray program() const { return CodeSaver::projectBytes(ui()->codeField); }
    // Drags the Motion entry by its left edge until that edge is at the
    // canvas point; returns the block dropped (the newest head, or the block
    // snapped under target when one is given).
    CodeBlock *dragEntryTo(const QString &signature, QPoint canvasPoint);
    CodeBlock *dragEntryBelow(const QString &signature, CodeBlock *target);
    // Start, Forward, Back; and a loose Back at (260, 260) on the canvas.
    void buildProgram();
    QPoint grip(const CodeBlock *block) const { return QPoint(8, block->size.height() / 2); }
    QPoint onCanvasBlock(const CodeBlock *block) const
    {
        return canvasToWindow(window.get(), block->position + grip(block));
    }
    QPoint emptyCanvas() const { return canvasToWindow(window.get(), QPoint(330, 30)); }
    void openSlotAndType(CodeBlock *slot, const QString &text);
    void shortcut(const QString &name);

    std::unique_ptr<MainWindow> window;
    CodeBlock *forward = nullptr;
    CodeBlock *back = nullptr;
    CodeBlock *loose = nullptr;
    QTemporaryDir dir;
};

void tst_HeldButton::init()
{
    EditHistory::checkUnwrittenRecords = true;
    windowdriver::startAfresh();
    windowdriver::reopen(window);
}

void tst_HeldButton::cleanup()
{
    window.reset();
}

CodeBlock *tst_HeldButton::dragEntryTo(const QString &signature, QPoint canvasPoint)
{
    CodeBlock *entry = windowdriver::paletteEntry(window.get(), 0, signature);
    if (entry == nullptr)
        return nullptr;
    const QPoint from = entry->position + grip(entry); // palette coordinates are window ones
    const QPoint to = canvasToWindow(window.get(), canvasPoint) + grip(entry);
    windowdriver::drag(window.get(), {from, (from + to) / 2, to + QPoint(2, 3), to});
    return ui()->codeField->codeBlocks->last();
}

CodeBlock *tst_HeldButton::dragEntryBelow(const QString &signature, CodeBlock *target)
{
    dragEntryTo(signature, target->position + QPoint(0, target->size.height()));
    return target->next;
}

void tst_HeldButton::buildProgram()
{
    forward = dragEntryBelow(QString::fromUtf8(windowdriver::forwardSignature()), start());
    QVERIFY(forward);
    back = dragEntryBelow(QString::fromUtf8(backSignature()), forward);
    QVERIFY(back);
    loose = dragEntryTo(QString::fromUtf8(backSignature()), QPoint(260, 260));
    QVERIFY(loose && loose != start() && !loose->prev);
    QCOMPARE(ui()->codeField->codeBlocks->size(), 2);
}

void tst_HeldButton::openSlotAndType(CodeBlock *slot, const QString &text)
{
    QVERIFY(slot);
    windowdriver::click(
        window.get(),
        canvasToWindow(window.get(),
                       slot->position + QPoint(slot->size.width() / 2, slot->size.height() / 2)));
    ArgLineEdit *edit = &ui()->codeRenderer->argLineEdit;
    QVERIFY(edit->isVisible());
    QTest::keyClicks(edit, text);
}

void tst_HeldButton::shortcut(const QString &name)
{
    if (name == QLatin1String("undo"))
        QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
    else
        QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
}

// ---- A press that ends a slot edit with a message ----

void tst_HeldButton::pressRefusedByTheNumberCheckTakesNothing_data()
{
    QTest::addColumn<QString>("pressOn");
    QTest::addColumn<bool>("releaseTakenByTheBox");
    for (const char *target : {"a block in a chain", "a loose block", "a palette entry"}) {
        QTest::addRow("%s, release taken by the box", target) << target << true;
        QTest::addRow("%s, release reaches the window", target) << target << false;
    }
}

void tst_HeldButton::pressRefusedByTheNumberCheckTakesNothing()
{
    QFETCH(QString, pressOn);
    QFETCH(bool, releaseTakenByTheBox);
    buildProgram();
    const QByteArray before = program();
    CodeBlock *slot = forward->getArgBlock(0);
    openSlotAndType(slot, QStringLiteral("abc"));

    QPoint pressAt;
    if (pressOn == QLatin1String("a block in a chain"))
        pressAt = onCanvasBlock(back);
    else if (pressOn == QLatin1String("a loose block"))
        pressAt = onCanvasBlock(loose);
    else {
        const CodeBlock *entry = windowdriver::paletteEntry(
            window.get(), 0, QString::fromUtf8(windowdriver::forwardSignature()));
        QVERIFY(entry);
        pressAt = entry->position + grip(entry);
    }

    ReleaseSwallower box;
    RecordingMessageSink user;
    user.whenShown = [&](const UserMessages::Message &) { box.armed = releaseTakenByTheBox; };
    qApp->installEventFilter(&box);
    windowdriver::press(window.get(), pressAt);
    windowdriver::release(window.get(), pressAt);
    qApp->removeEventFilter(&box);
    QCOMPARE(user.titles(), QStringList{QStringLiteral("Требуется число")});
    QCOMPARE(box.armed, false);

    // With no button held the pointer wanders over the canvas and the
    // palette, and then clicks on empty canvas and on the palette.
    QVERIFY(!ui()->codeRenderer->argLineEdit.isVisible());
    for (const QPoint to : {pressAt + QPoint(40, 30), emptyCanvas(), QPoint(120, 300)}) {
        windowdriver::moveTo(window.get(), to);
        QVERIFY(!ui()->codeField->catchedBlock);
    }
    QVERIFY(!overlayShowsAnything(ui()));
    windowdriver::click(window.get(), emptyCanvas());
    windowdriver::click(window.get(), QPoint(120, window->height() - 10));
    QVERIFY(!ui()->codeField->catchedBlock);
    QCOMPARE(slot->lineEditText, QString());
    QCOMPARE(program(), before);
}

void tst_HeldButton::pressEndingAnAcceptedEditStillDrags()
{
    buildProgram();
    CodeBlock *slot = forward->getArgBlock(0);
    openSlotAndType(slot, QStringLiteral("25"));
    const int steps = ui()->history->count();
    RecordingMessageSink user;

    // The press that ends the edit takes the loose block along.
    const QPoint from = onCanvasBlock(loose);
    windowdriver::drag(window.get(), {from, from + QPoint(20, 20), from + QPoint(40, 40)});
    QVERIFY(user.messages.isEmpty());
    QCOMPARE(slot->lineEditText, QStringLiteral("25"));
    QCOMPARE(loose->position, QPoint(300, 300));
    // The edit and the drag are two steps: undoing the drag keeps the number.
    QCOMPARE(ui()->history->count(), steps + 2);
    shortcut(QStringLiteral("undo"));
    QCOMPARE(ui()->codeField->codeBlocks->last()->position, QPoint(260, 260));
    QCOMPARE(start()->next->getArgBlock(0)->lineEditText, QStringLiteral("25"));
}

// ---- Ctrl+Z and Ctrl+Shift+Z with a button held ----

void tst_HeldButton::historyShortcutLetsGoOfTheHeldBlocksFirst_data()
{
    QTest::addColumn<QString>("held");
    QTest::addColumn<QString>("heldTo"); // "canvas" or "palette"
    QTest::addColumn<QString>("shortcut");
    QTest::newRow("a block pulled from its chain, then undo") << "chain"
                                                              << "canvas"
                                                              << "undo";
    QTest::newRow("a block pulled from its chain, then redo") << "chain"
                                                              << "canvas"
                                                              << "redo";
    QTest::newRow("a palette block held over the palette, then undo") << "palette"
                                                                      << "palette"
                                                                      << "undo";
    QTest::newRow("a palette block held over the palette, then redo") << "palette"
                                                                      << "palette"
                                                                      << "redo";
    QTest::newRow("a palette block held over the canvas, then undo") << "palette"
                                                                     << "canvas"
                                                                     << "undo";
    QTest::newRow("a loose block held over the palette, then undo") << "loose"
                                                                    << "palette"
                                                                    << "undo";
    QTest::newRow("a rubber band, then undo") << "band"
                                              << "canvas"
                                              << "undo";
}

void tst_HeldButton::historyShortcutLetsGoOfTheHeldBlocksFirst()
{
    QFETCH(QString, held);
    QFETCH(QString, heldTo);
    QFETCH(QString, shortcut);
    buildProgram();
    const QByteArray built = program();
    // One step back, so that there is a step to redo as well.
    this->shortcut(QStringLiteral("undo"));
    const QByteArray beforeLoose = program();
    QVERIFY(beforeLoose != built);
    this->shortcut(QStringLiteral("redo"));
    QCOMPARE(program(), built);
    if (shortcut == QLatin1String("redo"))
        this->shortcut(QStringLiteral("undo"));
    const QByteArray before = program();
    const QByteArray expected = shortcut == QLatin1String("undo") ? beforeLoose : built;
    // Looked up again: an undo may have read blocks anew.
    CodeBlock *pressed = held == QLatin1String("chain")   ? start()->next
                         : held == QLatin1String("loose") ? ui()->codeField->codeBlocks->last()
                                                          : nullptr;

    QPoint from;
    if (held == QLatin1String("palette")) {
        const CodeBlock *entry = windowdriver::paletteEntry(
            window.get(), 0, QString::fromUtf8(windowdriver::forwardSignature()));
        QVERIFY(entry);
        from = entry->position + grip(entry);
    } else if (held == QLatin1String("band")) {
        from = emptyCanvas();
    } else {
        from = onCanvasBlock(pressed);
    }
    const QPoint to = heldTo == QLatin1String("palette") ? QPoint(150, from.y() + 40)
                                                         : emptyCanvas() + QPoint(0, 120);
    windowdriver::press(window.get(), from);
    windowdriver::moveTo(window.get(), (from + to) / 2);
    windowdriver::moveTo(window.get(), to);
    if (held != QLatin1String("band")) {
        QVERIFY(ui()->codeField->catchedBlock);
        QVERIFY(program() != before);
    }
    QVERIFY(overlayShowsAnything(ui()));

    this->shortcut(shortcut);
    // The held blocks went back before the history moved: nothing is held,
    // nothing of them is painted, and the program is the step's.
    QVERIFY(!ui()->codeField->catchedBlock);
    QVERIFY(!overlayShowsAnything(ui()));
    QCOMPARE(program(), expected);

    // The rest of the gesture does nothing.
    windowdriver::moveTo(window.get(), to + QPoint(30, 30));
    windowdriver::release(window.get(), to + QPoint(30, 30));
    windowdriver::moveTo(window.get(), emptyCanvas());
    QVERIFY(!ui()->codeField->catchedBlock);
    QCOMPARE(program(), expected);
    for (const CodeBlock *head : qAsConst(*ui()->codeField->codeBlocks))
        QVERIFY2(head->position.x() > 0, "a block behind the palette");

    // The history is whole: the other way gives back the program held over.
    this->shortcut(shortcut == QLatin1String("undo") ? QStringLiteral("redo")
                                                     : QStringLiteral("undo"));
    QCOMPARE(program(), before);

    // What is saved is what is shown.
    const QString path = dir.filePath(QStringLiteral("held.kvsp"));
    QVERIFY(ui()->saver->saveCode(ui()->codeField, path));
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), before);
}

// ---- A drop over the palette ----

void tst_HeldButton::blockDroppedOverThePaletteIsDeleted_data()
{
    QTest::addColumn<QString>("held");
    QTest::newRow("a palette block") << "palette";
    QTest::newRow("a loose block") << "loose";
}

void tst_HeldButton::blockDroppedOverThePaletteIsDeleted()
{
    QFETCH(QString, held);
    buildProgram();
    QPoint from;
    if (held == QLatin1String("palette")) {
        const CodeBlock *entry = windowdriver::paletteEntry(
            window.get(), 0, QString::fromUtf8(windowdriver::forwardSignature()));
        QVERIFY(entry);
        from = entry->position + grip(entry);
    } else {
        from = onCanvasBlock(loose);
    }
    const int heads = ui()->codeField->codeBlocks->size();
    windowdriver::drag(window.get(), {from, QPoint(150, 200), QPoint(100, 220)});
    QVERIFY(!ui()->codeField->catchedBlock);
    QCOMPARE(ui()->codeField->codeBlocks->size(),
             held == QLatin1String("loose") ? heads - 1 : heads);
    for (const CodeBlock *head : qAsConst(*ui()->codeField->codeBlocks))
        QVERIFY2(head->position.x() > 0, "a block behind the palette");
}

// The right button opens the search field's context menu and stays down; a
// left press closes the menu, the next one takes a block. Qt then delivers
// the releases to no widget at all.
void tst_HeldButton::releaseAfterAContextMenuLetsGo_data()
{
    QTest::addColumn<QString>("held");
    QTest::newRow("a palette block, let go over the canvas") << "palette";
    QTest::newRow("a loose block, let go over the canvas") << "loose";
}

void tst_HeldButton::releaseAfterAContextMenuLetsGo()
{
    QFETCH(QString, held);
    buildProgram();
    QTest::keyClick(window.get(), Qt::Key_F, Qt::ControlModifier);
    auto *search = window->findChild<QLineEdit *>(QStringLiteral("paletteSearch"));
    QVERIFY(search && search->isVisible());
    const QPoint menuAt = search->mapTo(window.get(), search->rect().center());
    QTest::mouseMove(window.get(), menuAt);
    QTest::mousePress(window.get(), Qt::RightButton, Qt::NoModifier, menuAt);
    QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
    const QPoint elsewhere = emptyCanvas();
    QTest::mouseMove(window.get(), elsewhere);
    QTest::mousePress(window.get(), Qt::LeftButton, Qt::NoModifier, elsewhere);
    QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);

    QPoint from = onCanvasBlock(loose);
    if (held == QLatin1String("palette")) {
        const CodeBlock *entry = windowdriver::paletteEntry(
            window.get(), 0, QString::fromUtf8(windowdriver::forwardSignature()));
        QVERIFY(entry);
        from = entry->position + grip(entry);
    }
    QTest::mouseMove(window.get(), from);
    QTest::mousePress(window.get(), Qt::LeftButton, Qt::NoModifier, from);
    const QPoint to = canvasToWindow(window.get(), QPoint(300, 400));
    QTest::mouseMove(window.get(), to);
    QTest::mouseRelease(window.get(), Qt::LeftButton, Qt::NoModifier, to);
    QApplication::processEvents();
    QVERIFY2(!ui()->codeField->catchedBlock, "a block follows the pointer with no button down");
    QTest::mouseRelease(window.get(), Qt::RightButton, Qt::NoModifier, to);
    QApplication::processEvents();
    QVERIFY(!ui()->codeField->catchedBlock);
    for (const CodeBlock *head : qAsConst(*ui()->codeField->codeBlocks))
        QVERIFY2(head->position.x() > 0, "a block behind the palette");
}

QTEST_MAIN(tst_HeldButton)
#include "tst_heldbutton.moc"
