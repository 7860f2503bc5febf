/*
 * Drives ProgramCompiler from the start of a build script to its end and checks what comes out:
 * signals, messages, error lists and log files. Some tests run a small Python script in a
 * temporary folder and wait for uploadFinished; others start a silent script and hand chunks
 * straight to parseBuildOutput, which makes the chunk borders exact. BuildBench ties together the
 * folder, a compiler of its own and the recorder of messages. Log text is collected and written at
 * intervals, so a test that reads a log in mid-run calls flushLogs first or waits for the write.
 */
#include "support/fakebuildscript.h"
#include "support/filesizelimit.h"

#include "app/resources.h"
#include "toolchain/programbuilder.h"
#include "toolchain/programcompiler.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

namespace {

// Source text of the message, which is what appears with no translator installed;
// failureMessageIsTranslated expects the English one instead. The wording has to match the
// program's text to the letter.
const QString buildFailedText =
    QStringLiteral("Программа не скомпилировалась: в ней есть ошибки. Блоки с ошибками "
                   "отмечены, а что в них не так, написано в панели запуска.");

// A build driver of its own for every test; the program shares one instance.
class FreshCompiler : public ProgramCompiler
{
public:
    FreshCompiler() {}
};

// One test's script folder with a build folder inside and a compiler that
// records what it would show while the bench lives.
struct BuildBench
{
    BuildBench()
    {
        // The build folder has to exist beforehand, because the log is put there;
        // unwritableLogIsReportedOncePerRun shows what a missing one leads to.
        QDir(dir.path()).mkdir("build");
        compiler.setScriptFolder(dir.path());
    }

    QString buildFolder() const { return dir.path() + "/build/"; }

    // Starts a run of a script that prints nothing, so a test can feed the
    // output chunk by chunk. False when the script could not be written.
    [[nodiscard]] bool startSilentRun()
    {
        if (!writeFakeScript(dir.path(), silentScript()))
            return false;
        compile();
        return true;
    }

    void compile(ProgramCompiler::ArduinoBoard board = ProgramCompiler::VANTOR_V8)
    {
        // The port given here does not turn up among the arguments that
        // startsTheScriptWithTheBuildArguments expects, so it is not passed on to the script.
        compiler.compileProgram(
            buildFolder(), "sketch", "/dev/ttyUSB0", board, ProgramCompiler::WIRELESS);
    }

    // The order of these members matters: they are destroyed from the last to the first, so the
    // compiler is gone before its temporary folder is removed.
    QTemporaryDir dir;
    FreshCompiler compiler;
    RecordingMessageSink messages;
};

} // namespace

class tst_ProgramCompiler : public QObject
{
    Q_OBJECT

private slots:
    void oneCompilerServesTheProgram();
    void startsTheScriptWithTheBuildArguments_data();
    void startsTheScriptWithTheBuildArguments();
    void crashedScriptEndsTheRunAsFailed_data();
    void crashedScriptEndsTheRunAsFailed();
    void unstartableScriptIsReported_data();
    void unstartableScriptIsReported();
    void progressFollowsTheOutput_data();
    void progressFollowsTheOutput();
    void failureIsShownOncePerRun();
    void failureIsAPlainMessageWithoutTitle();
    void parsesOnlyTheCurrentRunsErrors();
    void errorListIsReadyWhenTheFailureIsShown();
    void logKeepsEveryRunAndFailuresGetACopy();
    void unwritableLogIsReportedOncePerRun();
    void logIsWrittenAFewTimesASecondAndWholeAtTheEnd();
    void logFollowsARunThatGoesOn();
    void failureMessageIsTranslated();
    void timeLimitIsToldInPlainWords();
    void errorsInOtherFilesAreKeptApart_data();
    void errorsInOtherFilesAreKeptApart();
    void logAdditionThatCannotBeMadeIsReportedAndUndone_data();
    void logAdditionThatCannotBeMadeIsReportedAndUndone();
    void runawayOutputIsCutAtTheLimit();
    void cancelEndsTheRunWithoutAMessage();
};

void tst_ProgramCompiler::oneCompilerServesTheProgram()
{
    ProgramCompiler *compiler = ProgramCompiler::getInstance();
    QVERIFY(compiler);
    QCOMPARE(ProgramCompiler::getInstance(), compiler);
    ProgramBuilder builder;
    QCOMPARE(builder.compiler, compiler);
}

void tst_ProgramCompiler::startsTheScriptWithTheBuildArguments_data()
{
    QTest::addColumn<int>("board");
    QTest::addColumn<QString>("boardDefine");
    QTest::addColumn<int>("exitCode");

    // The numbers are cast to ArduinoBoard in the test: 0 and 1 are the two boards, and 7 is a
    // value outside them, which must still start a build, with UNDEF as the board.
    QTest::newRow("Vantor v8 builds for VANTOR_V8") << 0 << "VANTOR_V8" << 0;
    QTest::newRow("Vantor v7 builds for VANTOR_V7") << 1 << "VANTOR_V7" << 0;
    QTest::newRow("unknown board builds for UNDEF") << 7 << "UNDEF" << 0;
    QTest::newRow("script's exit code is handed on") << 0 << "VANTOR_V8" << 3;
}

void tst_ProgramCompiler::startsTheScriptWithTheBuildArguments()
{
    QFETCH(int, board);
    QFETCH(QString, boardDefine);
    QFETCH(int, exitCode);
    BuildBench bench;
    QVERIFY(writeFakeScript(bench.dir.path(), argumentRecordingScript(exitCode)));
    // The spy is connected before the start, so a run that ends quickly is not missed.
    QSignalSpy finished(&bench.compiler, &ProgramCompiler::uploadFinished);

    bench.compile(ProgramCompiler::ArduinoBoard(board));

    QVERIFY(finished.wait(30000));
    QCOMPARE(intArguments(finished), QList<int>{exitCode});
    // The list is compared whole, so the order counts too. The sketch is passed as one path made
    // of folder, name and .ino.
    const QStringList expected{"run-platformio.py",
                               "-i",
                               "127.0.0.1",
                               "-p",
                               "3333",
                               "-c",
                               "8266",
                               "-f",
                               bench.buildFolder() + "sketch.ino",
                               "-b",
                               boardDefine,
                               "-t",
                               "build"};
    QCOMPARE(recordedArguments(bench.dir.path()), expected);
    QVERIFY(bench.messages.messages.isEmpty());
}

void tst_ProgramCompiler::crashedScriptEndsTheRunAsFailed_data()
{
    QTest::addColumn<QByteArray>("ending");

    QTest::newRow("killed script") << QByteArray("os.kill(os.getpid(), signal.SIGKILL)\n");
    QTest::newRow("aborted script") << QByteArray("os.abort()\n");
}

void tst_ProgramCompiler::crashedScriptEndsTheRunAsFailed()
{
    QFETCH(QByteArray, ending);
    BuildBench bench;
    // The size check arrives first, so a success would already be on show.
    QVERIFY(writeFakeScript(bench.dir.path(),
                            "print('Checking size', flush=True)\ntime.sleep(0.2)\n" + ending));
    QSignalSpy progress(&bench.compiler, &ProgramCompiler::progressUpdated);
    QSignalSpy finished(&bench.compiler, &ProgramCompiler::uploadFinished);

    bench.compile();

    QVERIFY(finished.wait(30000));
    // The exact code of a killed script is left open; it just must not be 0, which would read as
    // success.
    QVERIFY(finished.at(0).at(0).toInt() != 0);
    // The 100 from the size check shows that the bar had been full, and the 0 after it that the
    // crash took that back. The pause in the script gives the output time to arrive before the
    // end.
    QVERIFY(intArguments(progress).contains(100));
    QCOMPARE(intArguments(progress).last(), 0);
}

void tst_ProgramCompiler::unstartableScriptIsReported_data()
{
    QTest::addColumn<bool>("writeScript");
    QTest::addColumn<QString>("interpreter");
    QTest::addColumn<QString>("namedInMessage");

    QTest::newRow("missing script names the script") << false << "python3"
                                                     << "run-platformio.py";
    QTest::newRow("missing interpreter names the interpreter")
        << true << "python3-not-installed-here"
        << "python3-not-installed-here";
}

void tst_ProgramCompiler::unstartableScriptIsReported()
{
    QFETCH(bool, writeScript);
    QFETCH(QString, interpreter);
    QFETCH(QString, namedInMessage);
    BuildBench bench;
    if (writeScript)
        QVERIFY(writeFakeScript(bench.dir.path(), silentScript()));
    bench.compiler.setInterpreter(interpreter);
    QSignalSpy progress(&bench.compiler, &ProgramCompiler::progressUpdated);
    QSignalSpy finished(&bench.compiler, &ProgramCompiler::uploadFinished);

    bench.compile();

    // The run can end inside compile() itself. wait() looks for a new signal from the moment it is
    // called, so it would sit out its 30 seconds after an end that came earlier; hence the count
    // is checked first.
    QVERIFY(finished.count() == 1 || finished.wait(30000));
    QCOMPARE(intArguments(finished), QList<int>{ProgramCompiler::runFailedExitCode});
    QCOMPARE(intArguments(progress).last(), 0);
    QCOMPARE(bench.messages.messages.size(), 1);
    QVERIFY2(bench.messages.messages.at(0).text.contains(namedInMessage),
             qPrintable(bench.messages.messages.at(0).text));
}

void tst_ProgramCompiler::progressFollowsTheOutput_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QList<int>>("progress");

    // A chunk counts once, whatever its length, and the fraction is cut off when the value is
    // sent: 3.5 gives 3, 7.0 gives 7 and 10.5 gives 10.
    QTest::newRow("every chunk adds three and a half percent")
        << QList<QByteArray>{"Compiling a", "Compiling b", "Compiling c"} << QList<int>{3, 7, 10};
    // The size check sets the count to 100 and adds nothing for its own chunk; the next chunk
    // makes 103.5, sent as 103. Whoever shows the value has to cope with more than 100.
    QTest::newRow("size check completes the bar and counting goes on past it")
        << QList<QByteArray>{"Linking", "Checking size .pio/build/firmware.elf", "Done"}
        << QList<int>{3, 100, 103};
    QTest::newRow("error drops the bar to zero for the rest of the run")
        << QList<QByteArray>{"Compiling", "sketch.ino:5:3: error: 'x' was not declared", "more"}
        << QList<int>{3, 0, 0};
    QTest::newRow("error beats the size check of the same chunk")
        << QList<QByteArray>{"sketch.ino:1:1: error: bad\nChecking size"} << QList<int>{0};
    QTest::newRow("script's last message announces nothing")
        << QList<QByteArray>{"Compiling", "upload_script_finished"} << QList<int>{3};
}

void tst_ProgramCompiler::progressFollowsTheOutput()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QList<int>, progress);
    BuildBench bench;
    QVERIFY(bench.startSilentRun());
    // Connected after the start, so that a signal sent by the start itself does not shift the
    // expected list.
    QSignalSpy spy(&bench.compiler, &ProgramCompiler::progressUpdated);

    for (const QByteArray &chunk : chunks)
        bench.compiler.parseBuildOutput(chunk);

    QCOMPARE(intArguments(spy), progress);
}

// Two errors and an exit status arrive in three chunks. The first error shows the message and the
// rest stay silent; a new run makes the message due again, so two failed runs give two messages.
void tst_ProgramCompiler::failureIsShownOncePerRun()
{
    BuildBench bench;
    QVERIFY(bench.startSilentRun());
    bench.compiler.parseBuildOutput("sketch.ino:5:3: error: first");
    bench.compiler.parseBuildOutput("sketch.ino:6:3: error: second");
    bench.compiler.parseBuildOutput("exit status 1");
    QCOMPARE(bench.messages.texts(), QStringList{buildFailedText});

    QVERIFY(bench.startSilentRun());
    bench.compiler.parseBuildOutput("sketch.ino:5:3: error: again");
    QCOMPARE(bench.messages.texts(), (QStringList{buildFailedText, buildFailedText}));
}

void tst_ProgramCompiler::failureIsAPlainMessageWithoutTitle()
{
    BuildBench bench;
    QVERIFY(bench.startSilentRun());

    bench.compiler.parseBuildOutput("sketch.ino:5:3: error: 'x' was not declared");

    QCOMPARE(bench.messages.messages.size(), 1);
    const UserMessages::Message message = bench.messages.messages.at(0);
    QCOMPARE(message.kind, UserMessages::Message::Kind::Plain);
    QCOMPARE(message.title, QString());
    QCOMPARE(message.text, buildFailedText);
}

void tst_ProgramCompiler::parsesOnlyTheCurrentRunsErrors()
{
    BuildBench bench;
    QVERIFY(bench.startSilentRun());
    bench.compiler.parseBuildOutput(readGccFixture("one_function.txt"));
    bench.compiler.parseBuildOutput("*** [firmware.elf] Error 1\nexit status 1\n");
    QCOMPARE(bench.compiler.getErrorList()->size(), 2);

    QVERIFY(bench.startSilentRun());
    // The list is cleared by the start and not by the first output. Otherwise the old run's 2
    // errors would still be there, and the new run could end with 3.
    QVERIFY(bench.compiler.getErrorList()->isEmpty());
    bench.compiler.parseBuildOutput(readGccFixture("warnings_and_error.txt"));
    bench.compiler.parseBuildOutput("*** [firmware.elf] Error 1\nexit status 1\n");

    QCOMPARE(bench.compiler.getErrorList()->size(), 1);
    QCOMPARE(bench.compiler.getErrorList()->at(0).line, 4);
    QCOMPARE(bench.compiler.getErrorList()->at(0).message,
             QStringLiteral("‘notDeclared’ was not declared in this scope"));
}

void tst_ProgramCompiler::errorListIsReadyWhenTheFailureIsShown()
{
    BuildBench bench;
    QVERIFY(bench.startSilentRun());
    // -1 tells a message that never came apart from one that came with an empty list, which would
    // leave 0.
    int errorsWhenShown = -1;
    bench.messages.whenShown = [&](const UserMessages::Message &) {
        errorsWhenShown = bench.compiler.getErrorList()->size();
    };

    // The whole failed build in one chunk: the end of the run may be handled
    // while the message is open, and the run panel then reads the list.
    bench.compiler.parseBuildOutput(readGccFixture("two_functions.txt") + "exit status 1\n");

    QCOMPARE(errorsWhenShown, 2);
}

void tst_ProgramCompiler::logKeepsEveryRunAndFailuresGetACopy()
{
    BuildBench bench;
    // A run's log starts with its command line, and no line break follows it: the first output
    // comes straight after the closing space, as in "build Compiling".
    const QByteArray arguments = "python.exe arguments: run-platformio.py -i 127.0.0.1 -p 3333 "
                                 "-c 8266 -f " +
                                 bench.buildFolder().toUtf8() + "sketch.ino -b VANTOR_V8 -t build ";
    QVERIFY(bench.startSilentRun());
    bench.compiler.parseBuildOutput("Compiling\n");
    bench.compiler.parseBuildOutput("Checking size\n");
    QVERIFY(filesStartingWith(bench.buildFolder(), "compile_failure_").isEmpty());

    QVERIFY(bench.startSilentRun());
    bench.compiler.parseBuildOutput("sketch.ino:1:1: error: bad\n");
    bench.compiler.flushLogs();

    const QByteArray log = readWholeFile(bench.buildFolder() + "compile_log.txt");
    QCOMPARE(log,
             arguments + "Compiling\nChecking size\n" + arguments + "sketch.ino:1:1: error: bad\n");
    const QStringList copies = filesStartingWith(bench.buildFolder(), "compile_failure_");
    QCOMPARE(copies.size(), 1);
    QVERIFY2(QRegularExpression("^compile_failure_\\d{4}-\\d\\d-\\d\\d-\\d\\d-\\d\\d-\\d\\d\\.txt$")
                 .match(copies.at(0))
                 .hasMatch(),
             qPrintable(copies.at(0)));
    // The copy holds the whole log, the healthy first run included, and not just the part of the
    // run that failed.
    QCOMPARE(readWholeFile(bench.buildFolder() + copies.at(0)), log);
}

void tst_ProgramCompiler::unwritableLogIsReportedOncePerRun()
{
    BuildBench bench;
    QVERIFY(writeFakeScript(bench.dir.path(), silentScript()));
    const QString missingFolder = bench.dir.path() + "/missing/";
    bench.compiler.compileProgram(
        missingFolder, "sketch", QString(), ProgramCompiler::VANTOR_V8, ProgramCompiler::WIRELESS);
    // Each round makes its own attempt to write, because flushLogs does not wait for the interval;
    // without it both chunks could go out in one attempt, and the test would prove nothing about
    // repeats.
    for (const QByteArray chunk : {"Compiling\n", "Linking\n"}) {
        bench.compiler.parseBuildOutput(chunk);
        bench.compiler.flushLogs();
    }

    QCOMPARE(bench.messages.messages.size(), 1);
    const UserMessages::Message message = bench.messages.messages.at(0);
    QCOMPARE(message.kind, UserMessages::Message::Kind::Information);
    QCOMPARE(message.title,
             QStringLiteral("Не удается открыть файл лога: ") + missingFolder + "compile_log.txt");
    QVERIFY(!message.text.isEmpty());
}

namespace {

// Counts the writes of each log file and lets them through.
struct LogWriteCounter
{
    LogWriteCounter()
    {
        // The hook takes the place of the write, so it has to write the data itself and report
        // whether all bytes went out. It keeps this object's address, so the counter must stay
        // where it was made.
        BuildScriptRunner::writeHook = [this](QSaveFile &file, const QByteArray &data) {
            // The time in a copy's name is dropped to count all copies under one key:
            // compile_failure_ plus a date becomes compile_failure, while compile_log.txt has a
            // single underscore and stays whole.
            ++writes[QFileInfo(file.fileName()).fileName().section('_', 0, 1)];
            return file.write(data) == data.size();
        };
    }
    // The hook is static and outlives this object; left in place, it would count into a counter
    // that is gone.
    ~LogWriteCounter() { BuildScriptRunner::writeHook = nullptr; }

    QMap<QString, int> writes; // by "compile_log.txt" and "compile_failure"
};

} // namespace

void tst_ProgramCompiler::logIsWrittenAFewTimesASecondAndWholeAtTheEnd()
{
    BuildBench bench;
    // About a second of output in three hundred writes, then a failure.
    QVERIFY(writeFakeScript(bench.dir.path(),
                            "for i in range(300):\n"
                            "    print('Compiling file %d' % i, flush=True)\n"
                            "    time.sleep(0.003)\n"
                            "print('sketch.ino:4:1: error: bad', flush=True)\n"
                            "for i in range(100):\n"
                            "    print('note %d' % i, flush=True)\n"
                            "    time.sleep(0.003)\n"
                            "print('exit status 1', flush=True)\n"
                            "sys.exit(1)\n"));
    LogWriteCounter counter;
    QSignalSpy finished(&bench.compiler, &ProgramCompiler::uploadFinished);
    QElapsedTimer clock;
    clock.start();

    bench.compile();
    QVERIFY(finished.wait(30000));

    // A write per interval at most, one at the failure and one at the end.
    const int allowed = int(clock.elapsed() / BuildScriptRunner::logFlushInterval) + 3;
    // The script prints 402 times, so a write per print would give 402. The budget grows with the
    // measured time, so a slow machine does not fail the test; the division drops a started
    // interval, which the 3 covers together with the failure and the end.
    QVERIFY2(counter.writes.value("compile_log.txt") <= allowed,
             qPrintable(QString::number(counter.writes.value("compile_log.txt"))));
    QVERIFY(counter.writes.value("compile_failure") <= allowed);
    const QByteArray log = readWholeFile(bench.buildFolder() + "compile_log.txt");
    QVERIFY(log.contains("Compiling file 299\n"));
    QVERIFY(log.endsWith("note 99\nexit status 1\n"));
    const QStringList copies = filesStartingWith(bench.buildFolder(), "compile_failure_");
    QCOMPARE(copies.size(), 1);
    // A hundred notes follow the error, so a copy made at the failure and left alone would lack
    // them; being equal to the log means that it was brought up to date afterwards.
    QCOMPARE(readWholeFile(bench.buildFolder() + copies.at(0)), log);
}

void tst_ProgramCompiler::logFollowsARunThatGoesOn()
{
    BuildBench bench;
    QVERIFY(writeFakeScript(bench.dir.path(),
                            "print('Compiling', flush=True)\n"
                            "time.sleep(20)\n"));
    // The script sleeps 20 seconds and the wait below allows 10, so the text has to come from a
    // write in mid-run. There is no flushLogs here, since the timed write is the thing tested.
    bench.compile();

    // The output is on disk while the script still works.
    QTRY_VERIFY_WITH_TIMEOUT(
        readWholeFile(bench.buildFolder() + "compile_log.txt").endsWith("Compiling\n"), 10000);
}

void tst_ProgramCompiler::failureMessageIsTranslated()
{
    initKivoraResources();
    QTranslator english;
    QVERIFY(english.load(":/Translations/KivoraStudio_en.qm"));
    QCoreApplication::installTranslator(&english);
    BuildBench bench;
    QVERIFY(bench.startSilentRun());

    bench.compiler.parseBuildOutput("sketch.ino:1:1: error: bad\n");
    // Taken out before the comparison, because a failed QCOMPARE leaves the function at once.
    QCoreApplication::removeTranslator(&english);

    QCOMPARE(bench.messages.texts(),
             QStringList{"The program did not compile: it has mistakes. The blocks with mistakes "
                         "are marked, and the run panel says what is wrong with them."});
}

void tst_ProgramCompiler::timeLimitIsToldInPlainWords()
{
    BuildBench bench;
    bench.startSilentRun();
    // The chunk also carries an error mark, which by itself would give the usual failure text; the
    // time limit has to win over it, and just one message may appear.
    bench.compiler.parseBuildOutput(
        "run-platformio: error: g++ did not finish within 300 s and was stopped\n"
        "time_limit_exceeded\nexit status 1\n");
    QCOMPARE(bench.messages.texts(),
             QStringList{"Компиляция длилась слишком долго и была остановлена. "
                         "Попробуйте еще раз."});
}

void tst_ProgramCompiler::errorsInOtherFilesAreKeptApart_data()
{
    // %1 is the build folder.
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("sketchLine");
    QTest::newRow("the sketch by its path") << "%1sketch.ino" << true;
    QTest::newRow("the sketch by its name alone") << "sketch.ino" << true;
    // buildFolder() ends in a slash, so the path becomes build//sketch.ino. It is still the same
    // file and has to be matched as such, not as plain text.
    QTest::newRow("the sketch by a path with a doubled slash") << "%1/sketch.ino" << true;
    QTest::newRow("a header of the core") << "/opt/kivora/include/VantorCore.h" << false;
    QTest::newRow("a header by its name alone") << "VantorCore.h" << false;
    QTest::newRow("a sketch of the same name in another folder")
        << "/tmp/other/sketch.ino" << false;
}

void tst_ProgramCompiler::errorsInOtherFilesAreKeptApart()
{
    QFETCH(QString, file);
    QFETCH(bool, sketchLine);
    BuildBench bench;
    bench.startSilentRun();
    // Rows without %1 come back from arg() unchanged; Qt just prints a warning for them.
    const QString path = file.arg(bench.buildFolder());

    bench.compiler.parseBuildOutput(path.toUtf8() +
                                    ":12:3: error: 'x' was not declared in this scope\n"
                                    "   12 |   x = 1;\n      |   ^\nexit status 1\n");

    // Only the sketch's own lines may mark a block.
    QCOMPARE(bench.compiler.getErrorList()->size(), sketchLine ? 1 : 0);
    QCOMPARE(bench.compiler.otherFileErrors().size(), sketchLine ? 0 : 1);
    const SourceCodeError error =
        sketchLine ? bench.compiler.getErrorList()->at(0) : bench.compiler.otherFileErrors().at(0);
    // The path is reported as the compiler wrote it: the doubled slash stays, although it did not
    // matter when the file was matched.
    QCOMPARE(error.file, path);
    QCOMPARE(error.line, 12);
}

void tst_ProgramCompiler::logAdditionThatCannotBeMadeIsReportedAndUndone_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reason");
    QTest::newRow("link to a file elsewhere before the first write")
        << "link first"
        << "по таким ссылкам студия не пишет";
    QTest::newRow("link to a file elsewhere put in between two writes")
        << "link later"
        << "по таким ссылкам студия не пишет";
    QTest::newRow("disk full on an addition") << "full"
                                              << "файл больше";
}

void tst_ProgramCompiler::logAdditionThatCannotBeMadeIsReportedAndUndone()
{
    QFETCH(QString, fault);
    QFETCH(QString, reason);
    BuildBench bench;
    const QString log = bench.buildFolder() + "compile_log.txt";
    const QString outside = bench.dir.filePath("elsewhere.txt");
    const QByteArray outsideBytes = "a file of the user's\n";
    QFile target(outside);
    QVERIFY(target.open(QIODevice::WriteOnly) && target.write(outsideBytes) > 0);
    target.close();
    if (fault == "link first")
        QVERIFY(QFile::link(outside, log));
    bench.startSilentRun();
    bench.compiler.parseBuildOutput("Compiling\n");
    bench.compiler.flushLogs();
    const QByteArray before = readWholeFile(log);
    if (fault == "link later") {
        // By now the first text is in a real log, so the check for a link has to be repeated for
        // later writes and not made once per run.
        QVERIFY(QFile::remove(log));
        QVERIFY(QFile::link(outside, log));
    }

    bench.compiler.parseBuildOutput(QByteArray(1000, 'x') + "\n");
    if (fault == "full") {
        // Room for 10 more bytes, while the flush has 1001 to add: 1000 times x and the line
        // break. The limit object lives in this block alone, around this one flush.
        FileSizeLimit limit(QFileInfo(log).size() + 10);
        QVERIFY(limit.isActive());
        bench.compiler.flushLogs();
    } else {
        bench.compiler.flushLogs();
    }

    QCOMPARE(readWholeFile(outside), outsideBytes);
    if (fault == "full")
        QCOMPARE(readWholeFile(log), before);
    // One title is expected even in the row with the link from the start, where both flushes fail.
    QCOMPARE(bench.messages.titles(UserMessages::Message::Kind::Information),
             QStringList{"Не удается открыть файл лога: " + log});
    const QString text = bench.messages.messages.at(0).text;
    QVERIFY2(text.contains(reason) && text.contains(log), qPrintable(text));
}

void tst_ProgramCompiler::runawayOutputIsCutAtTheLimit()
{
    BuildBench bench;
    bench.startSilentRun();
    const QByteArray line = QByteArray(1023, 'y') + "\n";
    // 5 * 1024 lines of 1024 bytes make 5242880 bytes. The total has to exceed maxRunOutputBytes,
    // or nothing is cut, so a higher limit needs a longer loop.
    for (int i = 0; i < 5 * 1024; ++i)
        bench.compiler.parseBuildOutput(line);
    bench.startSilentRun();
    bench.compiler.parseBuildOutput("next run\n");
    bench.compiler.flushLogs();

    const QByteArray log = readWholeFile(bench.buildFolder() + "compile_log.txt");
    // The 1024 extra bytes leave room for what is not runaway output: the command lines of two
    // runs, the note about the cut and the next run's text.
    QVERIFY2(log.size() < BuildScriptRunner::maxRunOutputBytes + 1024,
             qPrintable(QString::number(log.size())));
    QVERIFY(log.contains("[The rest of this run's output is not kept"));
    // The limit counts per run: the second one is logged again although the first used up its
    // share.
    QVERIFY(log.endsWith("next run\n"));
}

void tst_ProgramCompiler::cancelEndsTheRunWithoutAMessage()
{
    BuildBench bench;
    // A script that fails loudly as soon as it is asked to stop.
    writeFakeScript(bench.dir.path(),
                    "def stop(signum, frame):\n"
                    "    print('sketch.ino:1:1: error: stopped\\n  x\\n  ^\\nexit status 1', "
                    "flush=True)\n"
                    "    sys.exit(1)\n"
                    "signal.signal(signal.SIGTERM, stop)\n"
                    "print('Compiling', flush=True)\n"
                    "time.sleep(600)\n");
    QSignalSpy progress(&bench.compiler, &ProgramCompiler::progressUpdated);
    QSignalSpy finished(&bench.compiler, &ProgramCompiler::uploadFinished);
    bench.compile();
    // The script sets its handler before it prints, so output seen here means that the stop will
    // reach the handler and not just kill Python.
    QTRY_VERIFY_WITH_TIMEOUT(progress.count() >= 2, 30000);
    QVERIFY(bench.compiler.isRunning());

    bench.compiler.cancel();

    QVERIFY(finished.wait(30000));
    // The script itself leaves with 1 and prints an error, but the cancel decides: the code is the
    // cancelled one, and neither a message nor an entry in the error list results.
    QCOMPARE(intArguments(finished), QList<int>{BuildScriptRunner::cancelledExitCode});
    QCOMPARE(intArguments(progress).last(), 0);
    QVERIFY(bench.messages.messages.isEmpty());
    QVERIFY(bench.compiler.getErrorList()->isEmpty());
    QVERIFY(!bench.compiler.isRunning());
    QVERIFY(readWholeFile(bench.buildFolder() + "compile_log.txt")
                .endsWith("[Run cancelled by the user.]\n"));
}

QTEST_MAIN(tst_ProgramCompiler)
#include "tst_programcompiler.moc"
