// One run at a time, through the real window: while a build or an upload
// runs, pressing Compile or Flash again is refused with a message, and the
// running one ends with its own progress, error list and block marks.
#define QTEST_QPA_MOUSE_HANDLING

#include "support/fakebuildscript.h"
#include "support/messagesink.h"
#include "support/windowdriver.h"

#include "blocks/codeblock.h"
#include "editor/codefield.h"
#include "toolchain/programcompiler.h"
#include "toolchain/programuploader.h"
#include "ui/runpanel.h"
#include "ui/ui_manager.h"

#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextEdit>

#include <memory>

namespace {

const int runTimeout = 30000;

// Notes its target in starts.txt, shows some progress, waits for the file
// "release" and then fails with a compiler error on the given line.
QByteArray heldRunScript(int errorLine)
{
    return "target = sys.argv[sys.argv.index('-t') + 1]\n"
           "with open('starts.txt', 'a') as starts:\n"
           "    starts.write(target + '\\n')\n"
           "sys.stdout.write('start_upload_firmware\\n.*#.*#.*#\\n')\n"
           "sys.stdout.flush()\n"
           "deadline = time.time() + 60\n"
           "while not os.path.exists('release') and time.time() < deadline:\n"
           "    time.sleep(0.02)\n"
           "sys.stdout.write(\"sketch.ino: In function 'void flightScript()':\\n"
           "sketch.ino:" +
           QByteArray::number(errorLine) +
           ":3: error: 'liftUp' was not declared in this scope\\n"
           "exit status 1\\nerror code: 1\\n\")\n"
           "sys.stdout.flush()\n"
           "sys.exit(1)\n";
}

} // namespace

class tst_OneRunAtATime : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void secondPressWhileRunningIsRefused_data();
    void secondPressWhileRunningIsRefused();

private:
    void press(QPushButton *button);

    std::unique_ptr<MainWindow> window;
};

void tst_OneRunAtATime::init()
{
    windowdriver::startAfresh();
    windowdriver::reopen(window);
}

void tst_OneRunAtATime::cleanup()
{
    window.reset();
    ProgramCompiler::getInstance()->setScriptFolder(QString());
}

void tst_OneRunAtATime::press(QPushButton *button)
{
    windowdriver::click(window.get(), button->mapTo(window.get(), button->rect().center()));
}

void tst_OneRunAtATime::secondPressWhileRunningIsRefused_data()
{
    QTest::addColumn<bool>("compileFirst"); // else Flash first
    QTest::addColumn<QString>("refusal");
    QTest::newRow("during a build")
        << true
        << QStringLiteral(
               "Программа ещё компилируется. Новый запуск возможен после окончания компиляции.");
    QTest::newRow("during an upload")
        << false
        << QStringLiteral(
               "Программа ещё загружается. Новый запуск возможен после окончания загрузки.");
}

void tst_OneRunAtATime::secondPressWhileRunningIsRefused()
{
    QFETCH(bool, compileFirst);
    QFETCH(QString, refusal);
    UI_Manager *ui = window->uiManager;
    CodeBlock *forward = windowdriver::dragForwardBlockBelowStart(window.get());
    QVERIFY(forward);
    // A distance in its slot: a program that compiles, so the run starts.
    QVERIFY(windowdriver::typeIntoSlot(window.get(), forward->getArgBlock(0), "50"));
    windowdriver::moveTo(window.get(), QPoint(400, 300)); // the sketch is generated again
    const int line = forward->getSourceCodeLine();
    QVERIFY(line > 0);

    QTemporaryDir scripts;
    QVERIFY(writeFakeScript(scripts.path(), heldRunScript(line)));
    ui->uploader->setScriptFolder(scripts.path());
    ProgramCompiler::getInstance()->setScriptFolder(scripts.path());
    const QString starts = scripts.filePath(QStringLiteral("starts.txt"));
    RunPanel *run = ui->runPanel();
    run->portLister = [] { return QStringList(); };
    QSignalSpy compileEnds(run, &RunPanel::compileFinishedSignal);
    QSignalSpy uploadEnds(run, &RunPanel::uploadFinishedSignal);
    // The forward block moves before any take-off: Flash asks first, and the
    // user flies anyway. A refused second press must not ask.
    RecordingMessageSink user(UserMessages::Answer::Yes);
    windowdriver::click(window.get(), windowdriver::ticketCentre(window.get(), 2));
    QVERIFY(run->opened);

    QProgressBar *firstBar = compileFirst ? run->compileProgressBar : run->uploadProgressBar;
    QProgressBar *otherBar = compileFirst ? run->uploadProgressBar : run->compileProgressBar;
    const int otherBarBefore = otherBar->value();
    press(compileFirst ? run->compileButton : run->uploadButton);
    const int questionsAsked = compileFirst ? 0 : 1;
    QCOMPARE(user.questions.size(), questionsAsked);
    QTRY_COMPARE_WITH_TIMEOUT(firstBar->value(), 3, runTimeout);
    QCOMPARE(readWholeFile(starts), QByteArray(compileFirst ? "build\n" : "upload\n"));

    // Both buttons are refused while it runs, and neither touches the run.
    press(run->uploadButton);
    press(run->compileButton);
    QCOMPARE(user.texts(UserMessages::Message::Kind::Information), QStringList({refusal, refusal}));
    QCOMPARE(user.titles(UserMessages::Message::Kind::Information),
             QStringList({QStringLiteral("Подождите"), QStringLiteral("Подождите")}));
    QCOMPARE(user.questions.size(), questionsAsked);
    QCOMPARE(firstBar->value(), 3);
    QCOMPARE(otherBar->value(), otherBarBefore);
    QCOMPARE(readWholeFile(starts), QByteArray(compileFirst ? "build\n" : "upload\n"));

    // The run ends with its own result, once.
    QFile release(scripts.filePath(QStringLiteral("release")));
    QVERIFY(release.open(QIODevice::WriteOnly));
    release.close();
    QSignalSpy &firstEnds = compileFirst ? compileEnds : uploadEnds;
    QTRY_COMPARE_WITH_TIMEOUT(firstEnds.count(), 1, runTimeout);
    QTest::qWait(200); // an extra end of a refused run would arrive now
    QCOMPARE(compileEnds.count() + uploadEnds.count(), 1);
    QCOMPARE(firstEnds.first().at(0).toInt(), 1);
    QVERIFY(forward->getCodeError());
    QCOMPARE(forward->getCodeError()->line, line);
    QVERIFY(run->showErrors);
    QVERIFY(
        run->errorText->toPlainText().contains(QStringLiteral("Имя «liftUp» здесь неизвестно")));
    QCOMPARE(user.texts(UserMessages::Message::Kind::Information).count(refusal), 2);

    // Once it has ended, the next press starts a run.
    QVERIFY(writeFakeScript(scripts.path(), "sys.exit(0)\n"));
    press(run->compileButton);
    QTRY_COMPARE_WITH_TIMEOUT(compileEnds.count(), compileFirst ? 2 : 1, runTimeout);
    QCOMPARE(user.texts(UserMessages::Message::Kind::Information).count(refusal), 2);
    QVERIFY(!forward->getCodeError());
}

QTEST_MAIN(tst_OneRunAtATime)
#include "tst_onerunatatime.moc"
