// Finishing typing in a slot from the keyboard, in the real window: Enter
// keeps the text, Tab and Shift+Tab keep it and go on to the slot beside it,
// Escape gives the old value back. Each row starts with the middle slot of a
// three-slot block open and "7" typed over its old value "5".
#define QTEST_QPA_MOUSE_HANDLING

#include "app/mainwindow.h"
#include "blocks/codeblock.h"
#include "editor/arglineedit.h"
#include "editor/codefield.h"
#include "editor/codefieldrenderer.h"
#include "history/edithistory.h"
#include "library/blockslibrary.h"
#include "support/messagesink.h"
#include "support/programfactory.h"
#include "support/windowdriver.h"
#include "ui/ui_manager.h"

#include <QApplication>
#include <QTest>

#include <memory>

namespace {

const char *const ledSignature = "void:Передний светодиод R:%int G:%int B:%int";
const int controlsTab = 3;

} // namespace

class tst_SlotKeys : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void keyEndsTheEdit_data();
    void keyEndsTheEdit();
    void tabPassesOverSlotsHoldingABlock();
    void rejectedNumberIsReportedOnEnter();

private:
    UI_Manager *ui() const { return window->uiManager; }
    ArgLineEdit *edit() const { return &ui()->codeRenderer->argLineEdit; }
    // Start with the LED block below it, its slots holding "1", "5" and "9".
    CodeBlock *putLedBlock();
    void openSlot(CodeBlock *slot);

    std::unique_ptr<MainWindow> window;
    std::unique_ptr<RecordingMessageSink> sink;
};

void tst_SlotKeys::init()
{
    windowdriver::startAfresh();
    sink = std::make_unique<RecordingMessageSink>();
    windowdriver::reopen(window);
    // The whole block in view, well away from the panel tickets.
    window->resize(1100, 800);
    QTRY_COMPARE(window->size(), QSize(1100, 800));
}

void tst_SlotKeys::cleanup()
{
    window.reset();
    sink.reset();
}

CodeBlock *tst_SlotKeys::putLedBlock()
{
    CodeField *field = ui()->codeField;
    CodeBlock *led =
        ProgramParts::copyOf(*field->library, controlsTab, QString::fromUtf8(ledSignature));
    if (!led)
        return nullptr;
    ProgramParts::typeIn(led, 0, QStringLiteral("1"));
    ProgramParts::typeIn(led, 1, QStringLiteral("5"));
    ProgramParts::typeIn(led, 2, QStringLiteral("9"));
    led->linkAfter(field->getStartBlock());
    ui()->repaintProgram();
    return led;
}

void tst_SlotKeys::openSlot(CodeBlock *slot)
{
    windowdriver::click(window.get(),
                        windowdriver::blockToWindow(
                            window.get(), slot->position + QPoint(slot->size.width() / 2, 4)));
}

void tst_SlotKeys::keyEndsTheEdit_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("kept");   // what the middle slot holds afterwards
    QTest::addColumn<int>("openedSlot"); // slot whose field is open afterwards, -1 none
    QTest::addColumn<QString>("openedText");

    QTest::newRow("Enter keeps the typed value") << int(Qt::Key_Return) << 0 << "57" << -1 << "";
    QTest::newRow("keypad Enter keeps it too")
        << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "57" << -1 << "";
    QTest::newRow("Tab keeps it and opens the next slot")
        << int(Qt::Key_Tab) << 0 << "57" << 2 << "9";
    QTest::newRow("Shift+Tab keeps it and opens the previous slot")
        << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << "57" << 0 << "1";
    QTest::newRow("Escape gives back the old value") << int(Qt::Key_Escape) << 0 << "5" << -1 << "";
}

void tst_SlotKeys::keyEndsTheEdit()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, kept);
    QFETCH(int, openedSlot);
    QFETCH(QString, openedText);

    CodeBlock *led = putLedBlock();
    QVERIFY(led);
    openSlot(led->getArgBlock(1));
    QVERIFY(edit()->isVisible());
    QCOMPARE(edit()->block, led->getArgBlock(1));
    edit()->end(false);
    QTest::keyClicks(edit(), QStringLiteral("7"));
    const int stepsBefore = ui()->history->count();

    QTest::keyClick(edit(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));

    QCOMPARE(led->getArgBlock(1)->lineEditText, kept);
    // The sketch follows at once, without a click anywhere.
    QVERIFY2(
        windowdriver::sketchText(window.get()).contains(QStringLiteral("(1, %1, 9)").arg(kept)),
        qPrintable(windowdriver::sketchText(window.get())));
    // A value typed and kept is one step to undo; one given back is none.
    QTRY_COMPARE(ui()->history->count(), stepsBefore + (kept == QLatin1String("5") ? 0 : 1));
    if (openedSlot < 0) {
        QVERIFY(!edit()->isVisible());
        QVERIFY(!ui()->codeField->editedSlot);
        return;
    }
    QVERIFY(edit()->isVisible());
    QCOMPARE(edit()->block, led->getArgBlock(openedSlot));
    QCOMPARE(ui()->codeField->editedSlot, led->getArgBlock(openedSlot));
    QCOMPARE(edit()->text(), openedText);
    QVERIFY(edit()->hasFocus());
    // The slot opened by Tab takes typing and Enter like one opened by a click.
    QTest::keyClicks(edit(), QStringLiteral("0"));
    QTest::keyClick(edit(), Qt::Key_Return);
    QCOMPARE(led->getArgBlock(openedSlot)->lineEditText, openedText + QStringLiteral("0"));
    QVERIFY(!edit()->isVisible());
}

void tst_SlotKeys::tabPassesOverSlotsHoldingABlock()
{
    CodeBlock *led = putLedBlock();
    QVERIFY(led);
    // A value block in the middle slot: Tab from the first goes to the third.
    CodeBlock *height =
        ProgramParts::copyOf(*ui()->codeField->library, 1, QString::fromUtf8("int:Высота"));
    QVERIFY(height);
    height->placeInSlot(led, 1);
    ui()->repaintProgram();

    openSlot(led->getArgBlock(0));
    QVERIFY(edit()->isVisible());
    QTest::keyClick(edit(), Qt::Key_Tab);
    QCOMPARE(edit()->block, led->getArgBlock(2));
    QTest::keyClick(edit(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(edit()->block, led->getArgBlock(0));
    // Shift+Tab from the first slot has nowhere to go: the edit just ends.
    QTest::keyClick(edit(), Qt::Key_Backtab, Qt::ShiftModifier);
    QVERIFY(!edit()->isVisible());
    QVERIFY(!ui()->codeField->editedSlot);
}

void tst_SlotKeys::rejectedNumberIsReportedOnEnter()
{
    CodeBlock *led = putLedBlock();
    QVERIFY(led);
    openSlot(led->getArgBlock(2));
    QVERIFY(edit()->isVisible());
    edit()->selectAll();
    QTest::keyClicks(edit(), QStringLiteral("abc"));
    QTest::keyClick(edit(), Qt::Key_Return);
    // The same check as a click elsewhere: the message, then an empty slot.
    QCOMPARE(sink->messages.size(), 1);
    QCOMPARE(led->getArgBlock(2)->lineEditText, QString());
    QVERIFY(!edit()->isVisible());
}

QTEST_MAIN(tst_SlotKeys)
#include "tst_slotkeys.moc"
