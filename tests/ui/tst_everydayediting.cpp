// Everyday editing in the real window: what a click, a ticket or a resize
// must not change, and what must count as unsaved work.
#define QTEST_QPA_MOUSE_HANDLING

#include "app/mainwindow.h"
#include "app/preferencesmanager.h"
#include "blocks/codeblock.h"
#include "editor/codefield.h"
#include "history/edithistory.h"
#include "library/blockslibrary.h"
#include "support/fakebuildscript.h"
#include "support/messagesink.h"
#include "support/windowdriver.h"
#include "toolchain/programcompiler.h"
#include "toolchain/programuploader.h"
#include "ui/autosaver.h"
#include "ui/runpanel.h"
#include "ui/saveloadpanel.h"
#include "ui/surface.h"
#include "ui/ui_manager.h"

#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class tst_EverydayEditing : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void ticketPressGoesToNoBlock();
    void openPanelStaysWithinShrinkingWindow();
    void paletteClickIsNoChange();
    void pasteIsUnsavedWork();
    void failedRunMarksBlocksUntilTheNextRun_data();
    void failedRunMarksBlocksUntilTheNextRun();

private:
    MainWindow *openWindow(const QString &projectPath = QString());
    UI_Manager *ui() const { return window->uiManager; }

    std::unique_ptr<MainWindow> window;
};

void tst_EverydayEditing::init()
{
    windowdriver::startAfresh();
}

void tst_EverydayEditing::cleanup()
{
    window.reset();
}

MainWindow *tst_EverydayEditing::openWindow(const QString &projectPath)
{
    return windowdriver::reopen(window, projectPath);
}

void tst_EverydayEditing::ticketPressGoesToNoBlock()
{
    openWindow();
    windowdriver::click(window.get(), windowdriver::ticketCentre(window.get(), 1));
    QVERIFY(ui()->saveLoadPanel()->opened);
    // A block lying on the canvas under the open panel's ticket.
    const QPoint ticket = windowdriver::ticketCentre(window.get(), 1);
    const QPoint underTicket = ticket - ui()->canvasSurface->pos() - QPoint(8, 8);
    auto *block = new CodeBlock(
        CallBlock, underTicket, QStringLiteral("void:Пауза"), QStringLiteral("p()"), Qt::blue);
    ui()->codeField->addNewCodeBlock(block);
    windowdriver::moveTo(window.get(), ticket + QPoint(-1, 0));
    QVERIFY(block->searchCatchedObject(ticket - ui()->canvasSurface->pos()) == block);
    // The block is part of the program the history knows, as if dragged in
    // and saved: a later record must not take it for a change of the drag.
    ui()->history->record();
    ui()->history->markSaved();
    QVERIFY(!ui()->codeField->isCodeModified());
    const int width = ui()->saveLoadPanel()->openWidth;

    // Pulling the ticket widens the panel and neither moves nor selects the block.
    windowdriver::drag(window.get(), {ticket, ticket - QPoint(20, 0), ticket - QPoint(40, 0)});
    QCOMPARE(ui()->saveLoadPanel()->openWidth, width + 40);
    QCOMPARE(block->position, underTicket);
    QVERIFY(!block->selected);
    QVERIFY(!ui()->codeField->catchedBlock);
    QVERIFY(!ui()->isCodeModified());

    // A click on the ticket closes the panel and leaves the block alone too.
    windowdriver::click(window.get(), windowdriver::ticketCentre(window.get(), 1));
    QVERIFY(!ui()->saveLoadPanel()->opened);
    QCOMPARE(block->position, underTicket);
    QVERIFY(!ui()->isCodeModified());
}

void tst_EverydayEditing::openPanelStaysWithinShrinkingWindow()
{
    openWindow();
    window->resize(1200, 700);
    QTRY_COMPARE(window->width(), 1200);
    SaveLoadPanel *panel = ui()->saveLoadPanel();
    windowdriver::click(window.get(), windowdriver::ticketCentre(window.get(), 1));
    QVERIFY(panel->opened);
    // Widened to the whole window.
    const QPoint from = windowdriver::ticketCentre(window.get(), 1);
    windowdriver::drag(window.get(), {from, from - QPoint(600, 0), from - QPoint(3000, 0)});
    QCOMPARE(panel->openWidth, 1200);

    window->resize(700, 700);
    QTRY_COMPARE(window->width(), 700);
    QVERIFY(panel->openWidth <= 700);
    QCOMPARE(ui()->stripWidth, panel->openWidth);
    const QPoint ticket = windowdriver::ticketCentre(window.get(), 1);
    QVERIFY(window->rect().contains(ticket));

    windowdriver::click(window.get(), ticket);
    QVERIFY(!panel->opened);
    QCOMPARE(ui()->openPanel, -1);
}

void tst_EverydayEditing::paletteClickIsNoChange()
{
    openWindow();
    CodeBlock *entry = windowdriver::paletteEntry(
        window.get(), 0, QString::fromUtf8(windowdriver::forwardSignature()));
    QVERIFY(entry);
    QVERIFY(!ui()->isCodeModified());
    windowdriver::click(window.get(), entry->position + QPoint(8, entry->size.height() / 2));
    QCOMPARE(ui()->codeField->codeBlocks->size(), 1); // Start only
    QVERIFY(!ui()->isCodeModified());

    // A real drag is a change.
    QVERIFY(windowdriver::dragForwardBlockBelowStart(window.get()));
    QVERIFY(ui()->isCodeModified());
}

void tst_EverydayEditing::pasteIsUnsavedWork()
{
    // A saved project, opened unchanged.
    QTemporaryDir dir;
    const QString path = dir.filePath("flight.kvsp");
    QVERIFY(QFile::copy(KIVORA_TEST_DATA "/storage/worked_example.kvsp", path));
    openWindow(path);
    QVERIFY(ui()->isProjectLoaded());
    QVERIFY(!ui()->isCodeModified());
    const int heads = ui()->codeField->codeBlocks->size();

    // Rubber band round the Start chain, Ctrl+C, then Ctrl+V over empty canvas.
    CodeBlock *start = ui()->codeField->getStartBlock();
    QVERIFY(start);
    const QPoint from = windowdriver::canvasToWindow(window.get(), start->position - QPoint(8, 8));
    const QPoint to = ui()->canvasSurface->pos() +
                      QPoint(ui()->canvasSurface->width(), ui()->canvasSurface->height()) -
                      QPoint(UI_Manager::rightTicketWidth + 5, 5);
    windowdriver::drag(window.get(), {from, (from + to) / 2, to});
    QVERIFY(start->selected);
    QTest::keyClick(window.get(), Qt::Key_C, Qt::ControlModifier);
    QVERIFY(!ui()->isCodeModified());
    windowdriver::hover(window.get(), to - QPoint(200, 200));
    QTest::keyClick(window.get(), Qt::Key_V, Qt::ControlModifier);
    QVERIFY(ui()->codeField->codeBlocks->size() > heads);
    QVERIFY(ui()->isCodeModified());

    // The autosave takes a copy, and closing asks; Cancel keeps the window.
    QVERIFY(ui()->autosaver->autosave());
    QVERIFY(QFile::exists(Autosaver::recoveryFilePath()));
    RecordingMessageSink user(UserMessages::Answer::Cancel);
    QVERIFY(!window->close());
    QCOMPARE(user.questions.size(), 1);
    QVERIFY(window->isVisible());
}

void tst_EverydayEditing::failedRunMarksBlocksUntilTheNextRun_data()
{
    QTest::addColumn<bool>("compile"); // else flash
    QTest::newRow("failed upload") << false;
    QTest::newRow("failed compile") << true;
}

void tst_EverydayEditing::failedRunMarksBlocksUntilTheNextRun()
{
    QFETCH(bool, compile);
    openWindow();
    CodeBlock *forward = windowdriver::dragForwardBlockBelowStart(window.get());
    QVERIFY(forward);
    // A distance in its slot: a program that compiles, so the run starts.
    QVERIFY(windowdriver::typeIntoSlot(window.get(), forward->getArgBlock(0), "50"));
    windowdriver::moveTo(window.get(), QPoint(400, 300)); // the sketch is generated again
    const int line = forward->getSourceCodeLine();
    QVERIFY(line > 0);

    // The build script reports a compiler error on the block's line.
    QTemporaryDir scripts;
    QVERIFY(writeFakeScript(scripts.path(),
                            "sys.stdout.write(\"sketch.ino: In function 'void flightScript()':\\n"
                            "sketch.ino:" +
                                QByteArray::number(line) +
                                ":3: error: 'liftUp' was not declared in this scope\\n"
                                "exit status 1\\nerror code: 1\\n\")\n"
                                "sys.stdout.flush()\n"
                                "sys.exit(1)\n"));
    ui()->uploader->setScriptFolder(scripts.path());
    ProgramCompiler::getInstance()->setScriptFolder(scripts.path());
    RunPanel *run = ui()->runPanel();
    run->portLister = [] { return QStringList(); };
    QSignalSpy ends(run,
                    compile ? &RunPanel::compileFinishedSignal : &RunPanel::uploadFinishedSignal);
    // The forward block moves before any take-off: each flash asks first, and
    // the user flies anyway.
    RecordingMessageSink user(UserMessages::Answer::Yes);
    windowdriver::click(window.get(), windowdriver::ticketCentre(window.get(), 2));
    QVERIFY(run->opened);
    QPushButton *button = compile ? run->compileButton : run->uploadButton;
    const QPoint onButton = button->mapTo(window.get(), button->rect().center());

    windowdriver::click(window.get(), onButton);
    QTRY_COMPARE_WITH_TIMEOUT(ends.count(), 1, 30000);
    QVERIFY(forward->getCodeError());
    QCOMPARE(forward->getCodeError()->line, line);
    QVERIFY(!ui()->codeField->getStartBlock()->getCodeError());
    QVERIFY(run->showErrors);

    // The next run starts with no marks, whatever it ends with.
    QVERIFY(writeFakeScript(scripts.path(), "sys.exit(0)\n"));
    windowdriver::click(window.get(), onButton);
    QVERIFY(!forward->getCodeError());
    QTRY_COMPARE_WITH_TIMEOUT(ends.count(), 2, 30000);
    QVERIFY(!forward->getCodeError());
    QCOMPARE(user.questions.size(), compile ? 0 : 2);
    ProgramCompiler::getInstance()->setScriptFolder(QString());
}

QTEST_MAIN(tst_EverydayEditing)
#include "tst_everydayediting.moc"
