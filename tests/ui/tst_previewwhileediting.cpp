// The flight preview through the real window while a long flight is worked
// out (a loop that counts for ever spends the preview's whole budget, most
// of a second): a keystroke in a slot is handled within one frame, the flight
// shown at the end is the program as typed, and a flash waits for it.

#include "app/mainwindow.h"
#include "app/usermessages.h"
#include "blocks/codeblock.h"
#include "editor/arglineedit.h"
#include "editor/codefield.h"
#include "editor/codefieldrenderer.h"
#include "library/blockcatalogue.h"
#include "library/blockslibrary.h"
#include "support/messagesink.h"
#include "support/previewblocks.h"
#include "support/programfactory.h"
#include "support/windowdriver.h"
#include "support/workspacefixture.h"
#include "ui/flightpreviewpanel.h"
#include "ui/ui_manager.h"

#include <QElapsedTimer>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

using namespace PreviewBlocks;

// A frame of a 60 Hz screen. A sanitizer build runs everything several
// times slower; there a keystroke may take a few frames, still far below
// the most of a second a flight worked out on the event loop would hold it.
#if defined(__SANITIZE_ADDRESS__)
const double frameMs = 4 * 1000.0 / 60.0;
#else
const double frameMs = 1000.0 / 60.0;
#endif

} // namespace

class tst_PreviewWhileEditing : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void keystrokesAreHandledWithinAFrameWhileTheFlightIsWorkedOut();
    void aFlashWaitsForTheFlightUnderWay();
    void closingThePanelDropsTheFlightUnderWay();

private:
    UI_Manager *ui() const { return window->uiManager; }
    FlightPreviewPanel *panel() const { return ui()->flightPreviewPanel(); }
    CodeBlock *append(int tab, const char *signature, const QStringList &typed = {});
    // Take-off, a move forward with an empty slot, then a loop that counts
    // for ever. Returns the move.
    CodeBlock *buildEndlessCount();
    void openPanel();

    std::unique_ptr<MainWindow> window;
};

void tst_PreviewWhileEditing::init()
{
    windowdriver::startAfresh();
    windowdriver::reopen(window);
}

void tst_PreviewWhileEditing::cleanup()
{
    window.reset();
}

CodeBlock *tst_PreviewWhileEditing::append(int tab, const char *signature, const QStringList &typed)
{
    CodeField *field = ui()->codeField;
    CodeBlock *block = ProgramParts::copyOf(*field->library, tab, QString::fromUtf8(signature));
    for (int i = 0; i < typed.size(); ++i)
        ProgramParts::typeIn(block, i, typed.at(i));
    block->linkAfter(field->getStartBlock()->getLast());
    return block;
}

CodeBlock *tst_PreviewWhileEditing::buildEndlessCount()
{
    CodeField *field = ui()->codeField;
    field->library->addVariable(QStringLiteral("i"), SlotType::Int, Qt::darkGreen);
    append(BlockCatalogue::MotionTab, takeoffBlock);
    CodeBlock *forward = append(BlockCatalogue::MotionTab, forwardBlock);
    CodeBlock *loop = append(BlockCatalogue::ConditionTab, whileBlock, {"true"});
    CodeBlock *count = ProgramParts::copyOf(
        *field->library, BlockCatalogue::MathTab, QString::fromUtf8(assignBlock));
    ProgramParts::typeIn(count, 0, QStringLiteral("i"));
    CodeBlock *sum = ProgramParts::copyOf(
        *field->library, BlockCatalogue::MathTab, QString::fromUtf8(plusBlock));
    ProgramParts::typeIn(sum, 0, QStringLiteral("i"));
    ProgramParts::typeIn(sum, 1, QStringLiteral("1"));
    sum->placeInSlot(count, 1);
    count->linkAfter(loop);
    ui()->repaintProgram();
    return forward;
}

void tst_PreviewWhileEditing::openPanel()
{
    windowdriver::click(window.get(),
                        windowdriver::ticketCentre(window.get(), UI_Manager::FlightPreviewIndex));
    QVERIFY(panel()->opened);
}

void tst_PreviewWhileEditing::keystrokesAreHandledWithinAFrameWhileTheFlightIsWorkedOut()
{
    CodeBlock *forward = buildEndlessCount();
    openPanel();
    QVERIFY(panel()->isFlying());

    CodeBlock *slot = forward->args->first();
    windowdriver::click(
        window.get(),
        windowdriver::blockToWindow(window.get(),
                                    slot->position +
                                        QPoint(slot->size.width() / 2, slot->size.height() / 2)));
    ArgLineEdit *edit = &ui()->codeRenderer->argLineEdit;
    QVERIFY(edit->isVisible());

    // Each keystroke changes the program, so a new flight starts with it;
    // the typical one is held to a frame (a busy machine may hold up one or
    // two). Waiting for the flight would take most of a second.
    QVector<double> handledMs;
    for (const Qt::Key key : {Qt::Key_1, Qt::Key_2, Qt::Key_5, Qt::Key_Backspace, Qt::Key_5}) {
        QVERIFY(panel()->isFlying());
        QElapsedTimer timer;
        timer.start();
        QTest::keyClick(edit, key);
        handledMs << timer.nsecsElapsed() / 1e6;
        QVERIFY(panel()->isFlying());
    }
    QCOMPARE(edit->text(), QStringLiteral("125"));
    QStringList times;
    for (const double ms : qAsConst(handledMs))
        times << QString::number(ms, 'f', 1);
    std::sort(handledMs.begin(), handledMs.end());
    QVERIFY2(handledMs.at(handledMs.size() / 2) <= frameMs,
             qPrintable(QStringLiteral("keystrokes handled in ") + times.join(", ") +
                        QStringLiteral(" ms")));

    // The flight shown in the end is of the program as typed.
    panel()->waitForFlight();
    QVERIFY(!panel()->isFlying());
    const FlightRecord &flight = panel()->flight();
    QVERIFY(flight.steps.size() >= 2);
    QCOMPARE(flight.steps.at(1).blockId, forward->id());
    QCOMPARE(flight.steps.at(1).x, 1.25);
    QVERIFY(!flight.findings.isEmpty());
    QVERIFY(panel()->marks().isMarked(forward->next->id()));
}

void tst_PreviewWhileEditing::aFlashWaitsForTheFlightUnderWay()
{
    buildEndlessCount();
    openPanel();
    QVERIFY(panel()->isFlying());
    RecordingMessageSink user(UserMessages::Answer::No);
    QVERIFY(!panel()->confirmFlash());
    QVERIFY(!panel()->isFlying());
    QCOMPARE(user.questions.size(), 1);
    QVERIFY(!panel()->flight().findings.isEmpty());
}

void tst_PreviewWhileEditing::closingThePanelDropsTheFlightUnderWay()
{
    buildEndlessCount();
    openPanel();
    QVERIFY(panel()->isFlying());
    windowdriver::click(window.get(),
                        windowdriver::ticketCentre(window.get(), UI_Manager::FlightPreviewIndex));
    QVERIFY(!panel()->opened);
    QVERIFY(!panel()->isFlying());
    QTest::qWait(50);
    QVERIFY(panel()->flight().steps.isEmpty());
    QVERIFY(panel()->marks().isEmpty());
}

QTEST_MAIN(tst_PreviewWhileEditing)
#include "tst_previewwhileediting.moc"
