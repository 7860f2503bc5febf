// What a Compile or a Flash shows in the real window while the pointer rests:
// the error marks on the canvas and the flash progress bar.
#define QTEST_QPA_MOUSE_HANDLING

#include "app/mainwindow.h"
#include "blocks/codeblock.h"
#include "editor/codeblocksdrawtheme.h"
#include "editor/codefield.h"
#include "support/fakebuildscript.h"
#include "support/messagesink.h"
#include "support/windowdriver.h"
#include "toolchain/programcompiler.h"
#include "toolchain/programuploader.h"
#include "ui/runpanel.h"
#include "ui/surface.h"
#include "ui/ui_manager.h"

#include <QImage>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

const int runTimeout = 30000;

// A script that reports a compiler error on the line and fails as the build
// script does.
QByteArray failingOnLine(int line)
{
    return "sys.stdout.write(\"sketch.ino: In function 'void flightScript()':\\n"
           "sketch.ino:" +
           QByteArray::number(line) +
           ":3: error: 'liftUp' was not declared in this scope\\n"
           "exit status 1\\nerror code: 1\\n\")\n"
           "sys.stdout.flush()\n"
           "sys.exit(1)\n";
}

// A flash: what the script prints before the firmware goes (compiler output),
// then, a moment later, the start mark with the given number of marks.
QByteArray flashScript(int marks, int exitCode)
{
    return "sys.stdout.write('Building the sketch\\n')\n"
           "sys.stdout.flush()\n"
           "time.sleep(0.4)\n"
           "sys.stdout.write('start_upload_firmware\\n' + '.*#' * " +
           QByteArray::number(marks) +
           ")\n"
           "sys.stdout.flush()\n"
           "sys.exit(" +
           QByteArray::number(exitCode) + ")\n";
}

} // namespace

class tst_RunFeedback : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void errorMarksArePaintedAsTheyChange_data();
    void errorMarksArePaintedAsTheyChange();
    void everyFlashCountsFromZero_data();
    void everyFlashCountsFromZero();

private:
    UI_Manager *ui() const { return window->uiManager; }
    // Opens the run panel on a window whose runs use the scripts' folder.
    [[nodiscard]] RunPanel *openRunPanel();
    // Clicks the button the way the user does; the pointer stays on it.
    void press(QPushButton *button);
    // Pixels on screen in the block's outline drawn in the error colour.
    int errorPixelsOf(const CodeBlock *block) const;

    std::unique_ptr<MainWindow> window;
    std::unique_ptr<QTemporaryDir> scripts;
};

void tst_RunFeedback::init()
{
    windowdriver::startAfresh();
    scripts.reset(new QTemporaryDir);
    QVERIFY(scripts->isValid());
    windowdriver::reopen(window);
}

void tst_RunFeedback::cleanup()
{
    window.reset();
    ProgramCompiler::getInstance()->setScriptFolder(QString());
    scripts.reset();
}

RunPanel *tst_RunFeedback::openRunPanel()
{
    ui()->uploader->setScriptFolder(scripts->path());
    ProgramCompiler::getInstance()->setScriptFolder(scripts->path());
    RunPanel *run = ui()->runPanel();
    run->portLister = [] { return QStringList(); };
    windowdriver::click(window.get(),
                        windowdriver::ticketCentre(window.get(), UI_Manager::RunIndex));
    return run->opened ? run : nullptr;
}

void tst_RunFeedback::press(QPushButton *button)
{
    windowdriver::click(window.get(), button->mapTo(window.get(), button->rect().center()));
}

int tst_RunFeedback::errorPixelsOf(const CodeBlock *block) const
{
    const QImage shown = ui()->canvasSurface->grab().toImage();
    const QRect outline = QRect(block->position, block->size).adjusted(-3, -3, 3, 3);
    int count = 0;
    for (int y = outline.top(); y <= outline.bottom(); ++y) {
        for (int x = outline.left(); x <= outline.right(); ++x) {
            if (shown.valid(x, y) &&
                shown.pixelColor(x, y) == CodeBlocksDrawTheme::errorBorderColor)
                ++count;
        }
    }
    return count;
}

void tst_RunFeedback::errorMarksArePaintedAsTheyChange_data()
{
    QTest::addColumn<bool>("compile"); // else flash
    QTest::newRow("compile") << true;
    QTest::newRow("flash") << false;
}

void tst_RunFeedback::errorMarksArePaintedAsTheyChange()
{
    QFETCH(bool, compile);
    CodeBlock *forward = windowdriver::dragForwardBlockBelowStart(window.get());
    QVERIFY(forward);
    // A distance in its slot: a program that compiles, so the run starts.
    QVERIFY(windowdriver::typeIntoSlot(window.get(), forward->getArgBlock(0), "50"));
    windowdriver::moveTo(window.get(), QPoint(400, 300)); // the sketch is generated again
    const int line = forward->getSourceCodeLine();
    QVERIFY(line > 0);
    RunPanel *run = openRunPanel();
    QVERIFY(run);
    QPushButton *button = compile ? run->compileButton : run->uploadButton;
    QSignalSpy ends(run,
                    compile ? &RunPanel::compileFinishedSignal : &RunPanel::uploadFinishedSignal);
    RecordingMessageSink user(UserMessages::Answer::Yes);
    QCOMPARE(errorPixelsOf(forward), 0);

    // The failed run marks the block, on screen, with the pointer resting on the button.
    QVERIFY(writeFakeScript(scripts->path(), failingOnLine(line)));
    press(button);
    QTRY_COMPARE_WITH_TIMEOUT(ends.count(), 1, runTimeout);
    QVERIFY(forward->getCodeError());
    QVERIFY(errorPixelsOf(forward) > 0);

    // The block fixed, the next run takes the mark off as it starts.
    QVERIFY(writeFakeScript(scripts->path(), "time.sleep(0.3)\nsys.exit(0)\n"));
    press(button);
    QVERIFY(!forward->getCodeError());
    QCOMPARE(errorPixelsOf(forward), 0);
    QTRY_COMPARE_WITH_TIMEOUT(ends.count(), 2, runTimeout);
    QCOMPARE(errorPixelsOf(forward), 0);
}

void tst_RunFeedback::everyFlashCountsFromZero_data()
{
    QTest::addColumn<int>("firstMarks");
    QTest::addColumn<int>("firstExit");

    QTest::newRow("after a complete flash") << 100 << 0;
    QTest::newRow("after a flash that stopped halfway") << 50 << 5;
    QTest::newRow("after a flash that ended at 80 percent") << 80 << 0;
}

void tst_RunFeedback::everyFlashCountsFromZero()
{
    QFETCH(int, firstMarks);
    QFETCH(int, firstExit);
    RunPanel *run = openRunPanel();
    QVERIFY(run);
    QSignalSpy ends(run, &RunPanel::uploadFinishedSignal);
    RecordingMessageSink user(UserMessages::Answer::Yes);

    QVERIFY(writeFakeScript(scripts->path(), flashScript(firstMarks, firstExit)));
    press(run->uploadButton);
    QTRY_COMPARE_WITH_TIMEOUT(ends.count(), 1, runTimeout);

    // The second flash: the bar shows what this run sent, from 0.
    QList<int> shown;
    connect(run->uploadProgressBar, &QProgressBar::valueChanged, this, [&](int value) {
        shown << value;
    });
    QVERIFY(writeFakeScript(scripts->path(), flashScript(30, 0)));
    press(run->uploadButton);
    QCOMPARE(run->uploadProgressBar->value(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(ends.count(), 2, runTimeout);
    shown.removeAll(0);
    QCOMPARE(shown, QList<int>{30});
    QCOMPARE(run->uploadProgressBar->value(), 30);
}

QTEST_MAIN(tst_RunFeedback)
#include "tst_runfeedback.moc"
