// In the real window: what a paste leaves selected, and what a press on a
// panel's ticket does to a slot edit still running.
#define QTEST_QPA_MOUSE_HANDLING

#include "app/mainwindow.h"
#include "blocks/codeblock.h"
#include "editor/arglineedit.h"
#include "editor/codefield.h"
#include "editor/codefieldrenderer.h"
#include "support/messagesink.h"
#include "support/windowdriver.h"
#include "ui/runpanel.h"
#include "ui/ui_manager.h"
#include "ui/ui_panel.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// UTF-8 bytes, so callers convert with QString::fromUtf8 before looking up the palette entry or
// comparing chains.
const char *backSignature()
{
    return "void:Назад на %int см";
}

} // namespace

// The tests act on the window through mouse and key events and then read the result from the code
// field, the renderer and the panels. Each test gets its own window, so block pointers must not be
// kept from one test to the next.
class tst_PasteAndTickets : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pastedCopyIsTheSelection_data();
    void pastedCopyIsTheSelection();
    void ticketPressEndsSlotEditWithItsCheck_data();
    void ticketPressEndsSlotEditWithItsCheck();
    void runButtonEndsSlotEditWithItsCheck_data();
    void runButtonEndsSlotEditWithItsCheck();

private:
    UI_Manager *ui() const { return window->uiManager; }
    CodeBlock *dragEntryBelowStart(const QString &signature);
    QStringList startChain() const;
    // Clicks the slot open and types into it, leaving the edit running.
    void openSlotAndType(const CodeBlock *slot, const QString &typed);
    void rubberBandAround(const CodeBlock *first, const CodeBlock *last);

    std::unique_ptr<MainWindow> window;
};

void tst_PasteAndTickets::init()
{
    windowdriver::startAfresh();
    windowdriver::reopen(window);
}

void tst_PasteAndTickets::cleanup()
{
    // Destroys the window with all its blocks before the next init starts afresh.
    window.reset();
}

// Drags the Motion entry so that it snaps right under Start.
CodeBlock *tst_PasteAndTickets::dragEntryBelowStart(const QString &signature)
{
    CodeBlock *entry = windowdriver::paletteEntry(window.get(), 0, signature);
    CodeBlock *start = ui()->codeField->getStartBlock();
    // Null makes the caller's QVERIFY fail at the drag instead of crashing on a missing block.
    if (entry == nullptr || start == nullptr)
        return nullptr;
    // The same offset is used for press and drop, so the block's top left corner lands where the
    // drop point is meant to put it: at the lower left corner of Start.
    const QPoint grip(8, entry->size.height() / 2);
    const QPoint pressAt = entry->position + grip;
    const QPoint dropAt = windowdriver::canvasToWindow(
                              window.get(), start->position + QPoint(0, start->size.height())) +
                          grip;
    // The pointer goes halfway, then (2, 3) past the target, and ends on it, so the release
    // follows real moves near the snapping place.
    windowdriver::drag(window.get(),
                       {pressAt, (pressAt + dropAt) / 2, dropAt + QPoint(2, 3), dropAt});
    // A block dropped while Start already has one goes in between, so the latest drag comes first
    // in the chain. Under a bare Start, null means that nothing snapped.
    return start->next;
}

// The signatures of the blocks under Start, in order.
QStringList tst_PasteAndTickets::startChain() const
{
    QStringList chain;
    CodeBlock *start = ui()->codeField->getStartBlock();
    // Start itself is left out. Without a Start block the list is empty.
    for (CodeBlock *block = start ? start->next : nullptr; block; block = block->next)
        chain << block->signature;
    return chain;
}

void tst_PasteAndTickets::openSlotAndType(const CodeBlock *slot, const QString &typed)
{
    windowdriver::click(
        window.get(),
        windowdriver::canvasToWindow(window.get(),
                                     slot->position +
                                         QPoint(slot->size.width() / 2, slot->size.height() / 2)));
    // The renderer's own member serves as the edit, so the pointer stays good after an edit ends
    // and only its visibility tells whether one runs.
    ArgLineEdit *edit = &ui()->codeRenderer->argLineEdit;
    // If the click opened nothing, nothing is typed; callers check isVisible themselves to report
    // that.
    if (edit->isVisible())
        QTest::keyClicks(edit, typed);
}

// A rubber band from empty canvas left of the first block to below the last.
void tst_PasteAndTickets::rubberBandAround(const CodeBlock *first, const CodeBlock *last)
{
    // The blocks may differ in width, so the band reaches past the wider one.
    const int right =
        qMax(first->position.x() + first->size.width(), last->position.x() + last->size.width());
    const QPoint from = windowdriver::canvasToWindow(window.get(), first->position - QPoint(10, 3));
    const QPoint to = windowdriver::canvasToWindow(
        window.get(), QPoint(right + 10, last->position.y() + last->size.height() + 6));
    windowdriver::drag(window.get(), {from, (from + to) / 2, to});
}

void tst_PasteAndTickets::pastedCopyIsTheSelection_data()
{
    QTest::addColumn<QString>("then");
    QTest::addColumn<int>("extraHeads"); // loose chains beside Start afterwards
    // A head is the first block of a chain. The pasted chain adds one, which Delete and undo take
    // away again, while a drag onto empty canvas leaves it loose.
    QTest::newRow("Delete removes the copy, not the originals") << "delete" << 0;
    QTest::newRow("a drag moves the copy, not the originals") << "drag" << 1;
    QTest::newRow("Ctrl+Z takes the whole paste back") << "undo" << 0;
}

void tst_PasteAndTickets::pastedCopyIsTheSelection()
{
    QFETCH(QString, then);
    QFETCH(int, extraHeads);
    // Back goes first because Forward is then dropped between it and Start, which gives the order
    // Forward, Back.
    QVERIFY(dragEntryBelowStart(QString::fromUtf8(backSignature())));
    CodeBlock *forward = dragEntryBelowStart(QString::fromUtf8(windowdriver::forwardSignature()));
    QVERIFY(forward && forward->next);
    CodeBlock *back = forward->next;
    const QStringList program = startChain();
    QCOMPARE(program,
             QStringList({QString::fromUtf8(windowdriver::forwardSignature()),
                          QString::fromUtf8(backSignature())}));
    // Counted before the paste; the two copied blocks hang together, so the paste may add only one
    // head.
    const int heads = ui()->codeField->codeBlocks->size();

    rubberBandAround(forward, back);
    QVERIFY(forward->selected && back->selected);
    // The band begins just 3 pixels above the first block, close to Start, which must stay out of
    // the selection and so out of the copy.
    QVERIFY(!ui()->codeField->getStartBlock()->selected);
    QTest::keyClick(window.get(), Qt::Key_C, Qt::ControlModifier);
    windowdriver::hover(window.get(), windowdriver::canvasToWindow(window.get(), QPoint(420, 360)));
    QTest::keyClick(window.get(), Qt::Key_V, Qt::ControlModifier);

    // The copy, and only the copy, is selected.
    QCOMPARE(ui()->codeField->codeBlocks->size(), heads + 1);
    CodeBlock *copy = ui()->codeField->codeBlocks->last();
    QVERIFY(copy && copy->next);
    QVERIFY(copy->selected && copy->next->selected);
    QVERIFY(!forward->selected && !back->selected);
    // The selection is kept both as a flag on each block and as this list. The count of 2 shows
    // that no original stayed in the list after its flag was cleared.
    QCOMPARE(ui()->codeField->selectedBlocks->size(), 2);

    if (then == QLatin1String("delete")) {
        QTest::keyClick(window.get(), Qt::Key_Delete);
    } else if (then == QLatin1String("undo")) {
        QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
    } else {
        // Only this branch still reads copy; after a delete or an undo the block may be gone. The
        // grip is worked out in window coordinates, and the drop is 60 right and 80 down from it.
        const QPoint grip = windowdriver::canvasToWindow(
            window.get(), copy->position + QPoint(8, copy->size.height() / 2));
        const QPoint to = grip + QPoint(60, 80);
        windowdriver::drag(window.get(), {grip, grip + QPoint(20, 20), to + QPoint(1, 1), to});
    }
    QCOMPARE(ui()->codeField->codeBlocks->size(), heads + extraHeads);
    // Signatures are compared rather than pointers, since an undo may build the blocks anew.
    QCOMPARE(startChain(), program);

    if (then == QLatin1String("delete")) {
        // The copy deleted comes back with one undo, the originals untouched.
        QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(ui()->codeField->codeBlocks->size(), heads + 1);
        QCOMPARE(startChain(), program);
    }
}

void tst_PasteAndTickets::ticketPressEndsSlotEditWithItsCheck_data()
{
    // An index into ui()->panels, which ticketCentre takes as well: 0 sketch, 1 files, 2 run.
    QTest::addColumn<int>("ticket");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("refused");
    QTest::newRow("letters refused at the run ticket") << 2 << "abc" << true;
    QTest::newRow("letters refused at the sketch ticket") << 0 << "abc" << true;
    QTest::newRow("letters refused at the files ticket") << 1 << "abc" << true;
    QTest::newRow("a number kept at the run ticket") << 2 << "25" << false;
}

void tst_PasteAndTickets::ticketPressEndsSlotEditWithItsCheck()
{
    QFETCH(int, ticket);
    QFETCH(QString, typed);
    QFETCH(bool, refused);
    CodeBlock *forward = dragEntryBelowStart(QString::fromUtf8(windowdriver::forwardSignature()));
    QVERIFY(forward);
    CodeBlock *slot = forward->getArgBlock(0);
    QVERIFY(slot);
    // Has to exist before the ticket is pressed, as the refusal is counted from the messages it
    // records.
    RecordingMessageSink user;
    ArgLineEdit *edit = &ui()->codeRenderer->argLineEdit;
    openSlotAndType(slot, typed);
    QVERIFY(edit->isVisible());

    windowdriver::click(window.get(), windowdriver::ticketCentre(window.get(), ticket));
    // The edit is over, checked as a press anywhere else would check it...
    QVERIFY(!edit->isVisible());
    QVERIFY(!ui()->codeField->isSlotEdited());
    // One message for a refused text, not one for each letter, and none for an accepted number.
    QCOMPARE(user.messages.size(), refused ? 1 : 0);
    // Refused letters do not stay in the slot: "abc" leaves it empty, while "25" is stored as
    // typed.
    QCOMPARE(slot->lineEditText, refused ? QString() : typed);
    // ...and the ticket still opens its panel, with the block left in place.
    QVERIFY(ui()->panels.at(ticket)->opened);
    QCOMPARE(startChain(), QStringList{QString::fromUtf8(windowdriver::forwardSignature())});
    windowdriver::hover(window.get(), windowdriver::canvasToWindow(window.get(), QPoint(400, 300)));
    // The sketch has to agree with the slot: "25" appears in it and "abc" does not.
    QCOMPARE(windowdriver::sketchText(window.get()).contains(typed), !refused);
}

// With the run panel open, Compile or Flash pressed while a slot is still
// being edited: the typed text is checked first, and a refused one starts
// nothing, so the build never gets letters where a number belongs.
void tst_PasteAndTickets::runButtonEndsSlotEditWithItsCheck_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("refused");
    QTest::newRow("letters refused by Compile") << "compile"
                                                << "abc" << true;
    QTest::newRow("letters refused by Flash") << "flash"
                                              << "abc" << true;
    QTest::newRow("a number kept by Compile") << "compile"
                                              << "25" << false;
}

void tst_PasteAndTickets::runButtonEndsSlotEditWithItsCheck()
{
    QFETCH(QString, button);
    QFETCH(QString, typed);
    QFETCH(bool, refused);
    CodeBlock *forward = dragEntryBelowStart(QString::fromUtf8(windowdriver::forwardSignature()));
    QVERIFY(forward);
    CodeBlock *slot = forward->getArgBlock(0);
    QVERIFY(slot);
    // Looked up by the panel itself, so this test does not depend on the order of the panels.
    const int runTicket = ui()->panels.indexOf(ui()->runPanel());
    // The panel is opened before the slot edit begins, because a press on a ticket would end the
    // edit and leave nothing for the button to check.
    windowdriver::click(window.get(), windowdriver::ticketCentre(window.get(), runTicket));
    QVERIFY(ui()->panels.at(runTicket)->opened);
    RecordingMessageSink user;
    ArgLineEdit *edit = &ui()->codeRenderer->argLineEdit;
    openSlotAndType(slot, typed);
    QVERIFY(edit->isVisible());

    RunPanel *run = ui()->runPanel();
    // Connected before the press, since a spy records only signals emitted after it is made.
    QSignalSpy compiles(run, &RunPanel::compileStarted);
    QSignalSpy uploads(run, &RunPanel::uploadStarted);
    QPushButton *pressed =
        button == QLatin1String("compile") ? run->compileButton : run->uploadButton;
    QVERIFY(pressed->isVisible());
    QTest::mouseClick(pressed, Qt::LeftButton);
    // Checked straight after the click with no waiting, so the edit has to end while the press is
    // handled, not at some later event.
    QVERIFY(!ui()->codeField->isSlotEdited());
    QCOMPARE(slot->lineEditText, refused ? QString() : typed);
    if (refused) {
        QCOMPARE(user.messages.size(), 1);
        // Both signals are summed, so a refused text must start neither a compile nor an upload,
        // whichever button was pressed.
        QCOMPARE(compiles.size() + uploads.size(), 0);
    } else {
        // The accepted number lets exactly one compile start, and the sketch already holds the
        // typed value.
        QCOMPARE(compiles.size(), 1);
        QVERIFY(windowdriver::sketchText(window.get()).contains(typed));
    }
}

QTEST_MAIN(tst_PasteAndTickets)
#include "tst_pasteandtickets.moc"
