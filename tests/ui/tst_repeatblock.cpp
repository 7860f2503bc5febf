// The repeat loop in the real window: dragged out of the Conditions tab it
// comes with its end bar, takes a count and a body like the while loop beside
// it, and the sketch counts its turns with a counter of its own.
#define QTEST_QPA_MOUSE_HANDLING

#include "app/mainwindow.h"
#include "blocks/codeblock.h"
#include "editor/codeblocksdrawtheme.h"
#include "editor/codefield.h"
#include "library/blockslibrary.h"
#include "support/windowdriver.h"
#include "ui/ui_manager.h"

#include <QTest>

#include <memory>

using windowdriver::canvasToWindow;

namespace {

const char *const repeatSignature = "void:Повторить %int раз";

} // namespace

class tst_RepeatBlock : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void dragFromThePaletteMakesALoopWithItsEndBar();

private:
    CodeBlock *dragEntryBelow(CodeBlock *target, int tab, const QString &signature);

    std::unique_ptr<MainWindow> window;
};

void tst_RepeatBlock::init()
{
    windowdriver::startAfresh();
    windowdriver::reopen(window);
}

void tst_RepeatBlock::cleanup()
{
    window.reset();
}

// Drags the palette entry so that it snaps right under target; returns the
// block under target afterwards.
CodeBlock *tst_RepeatBlock::dragEntryBelow(CodeBlock *target, int tab, const QString &signature)
{
    windowdriver::click(window.get(), windowdriver::tabCentre(window.get(), tab));
    CodeBlock *entry = windowdriver::paletteEntry(window.get(), tab, signature);
    if (entry == nullptr || target == nullptr)
        return nullptr;
    const QPoint grip(8, entry->size.height() / 2);
    const QPoint pressAt = entry->position + grip;
    const QPoint dropAt = canvasToWindow(window.get(),
                                         target->theme->bottomConnectionPoint -
                                             QPoint(entry->theme->topConnectionOffsetX, 0)) +
                          grip;
    windowdriver::drag(window.get(),
                       {pressAt, (pressAt + dropAt) / 2, dropAt + QPoint(2, 3), dropAt});
    return target->next;
}

void tst_RepeatBlock::dragFromThePaletteMakesALoopWithItsEndBar()
{
    CodeBlock *start = window->uiManager->codeField->getStartBlock();
    QVERIFY(start);
    CodeBlock *loop = dragEntryBelow(start, 2, QString::fromUtf8(repeatSignature));
    QVERIFY(loop);
    QCOMPARE(loop->type, RepeatBlock);
    CodeBlock *end = loop->next;
    QVERIFY(end);
    QCOMPARE(end->type, EndBlock);
    QCOMPARE(end->condParent, loop);
    QVERIFY(!end->next);
    // A copy of the palette entry, not the entry itself.
    QVERIFY(windowdriver::paletteEntry(window.get(), 2, QString::fromUtf8(repeatSignature)) !=
            loop);

    QVERIFY(windowdriver::typeIntoSlot(window.get(), loop->getArgBlock(0), "3"));
    CodeBlock *forward =
        dragEntryBelow(loop, 0, QString::fromUtf8(windowdriver::forwardSignature()));
    QVERIFY(forward);
    QCOMPARE(forward->signature, QString::fromUtf8(windowdriver::forwardSignature()));
    QCOMPARE(forward->next, end); // inside the body
    QVERIFY(windowdriver::typeIntoSlot(window.get(), forward->getArgBlock(0), "20"));

    const QString sketch = windowdriver::sketchText(window.get());
    QVERIFY2(sketch.contains("{\n"
                             "    for (int povtor$1 = 3; povtor$1 > 0; povtor$1--) {\n"
                             "        vantor.moveForward(20 * 0.01f);\n"
                             "    }\n"
                             "}\n"),
             qPrintable(sketch));
}

QTEST_MAIN(tst_RepeatBlock)
#include "tst_repeatblock.moc"
