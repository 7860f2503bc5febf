/*
 * Checks how ProgramUploader starts the upload script, reads its output and tells the user how it
 * went. Many tests start a silent script through UploadBench and feed() the uploader prepared
 * chunks; a few run a real script to see its exit code, its crash or its stop. The output steers
 * several things at once: marks move the progress, failure texts and error codes choose the
 * message, compiler errors fill a list and one line names the flashed aircraft. A new run resets
 * these, while the log goes on in the same file.
 */
#include "support/fakebuildscript.h"

#include "app/resources.h"
#include "toolchain/programuploader.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

namespace {

// Feeding this chunk starts a new upload run instead.
const QByteArray newRun = "<new run>";

// One test's script folder with a build folder inside and an uploader that
// records what it would show while the bench lives.
struct UploadBench
{
    UploadBench() : uploader(QStringLiteral("/opt/kivora"))
    {
        QDir(dir.path()).mkdir("build");
        uploader.setScriptFolder(dir.path());
    }

    QString buildFolder() const { return dir.path() + "/build/"; }

    void upload(ProgramUploader::ArduinoBoard board = ProgramUploader::VANTOR_V8)
    {
        uploader.uploadProgram(
            buildFolder(), "sketch", "/dev/ttyUSB0", board, ProgramUploader::WIRELESS);
    }

    // Starts a run of a script that prints nothing, so a test can feed the
    // output chunk by chunk. False when the script could not be written.
    [[nodiscard]] bool startSilentRun()
    {
        if (!writeFakeScript(dir.path(), silentScript()))
            return false;
        upload();
        return true;
    }

    // Plays a list of chunks as if the script had written them, one write per chunk. The flush at
    // the end also means that two calls of feed() put a log write between their chunks, which
    // characterCutBetweenTwoWritesIsLoggedWhole depends on. False when a new run could not be
    // started.
    [[nodiscard]] bool feed(const QList<QByteArray> &chunks)
    {
        for (const QByteArray &chunk : chunks) {
            if (chunk != newRun)
                uploader.parseBuildOutput(chunk);
            else if (!startSilentRun())
                return false;
        }
        // What a test reads back is on disk, as at the end of a run.
        uploader.flushLogs();
        return true;
    }

    // Declared first and so removed last: the uploader still has its folder and logs while it is
    // being destroyed.
    QTemporaryDir dir;
    ProgramUploader uploader;
    RecordingMessageSink messages;
};

} // namespace

class tst_ProgramUploader : public QObject
{
    Q_OBJECT

private slots:
    void namesBoardsAndProgrammers();
    void startsTheScriptWithTheUploadArguments_data();
    void startsTheScriptWithTheUploadArguments();
    void crashedOrMissingScriptEndsTheRunAsFailed_data();
    void crashedOrMissingScriptEndsTheRunAsFailed();
    void progressCountsTheMarks_data();
    void progressCountsTheMarks();
    void failureTextsShowTheirMessage_data();
    void failureTextsShowTheirMessage();
    void failureIsShownOncePerRun();
    void parsesOnlyTheCurrentRunsErrors();
    void logKeepsEveryRunAsUtf8AndFailuresGetACopy();
    void translatedFailureTextsAreRecognised();
    void destroyingTheUploaderStopsTheScript();
    void failureInTheSameWriteAsTheEndMarkIsShown();
    void logKeepsTheBytesAfterANul();
    void characterCutBetweenTwoWritesIsLoggedWhole();
    void flashedAircraftIsNamedByTheScriptsLine_data();
    void flashedAircraftIsNamedByTheScriptsLine();
    void closingErrorCodeBlamesTheProgramOnlyWhenItDidNotCompile_data();
    void closingErrorCodeBlamesTheProgramOnlyWhenItDidNotCompile();
};

void tst_ProgramUploader::namesBoardsAndProgrammers()
{
    QCOMPARE(ProgramUploader::boardsNames[ProgramUploader::VANTOR_V8], QStringLiteral("Vantor v8"));
    QCOMPARE(ProgramUploader::boardsNames[ProgramUploader::VANTOR_V7], QStringLiteral("Vantor v7"));
    QCOMPARE(ProgramUploader::programmersNames, QStringLiteral("Wireless"));
    // The braces are needed: with QString() in their place, the line would declare a function that
    // returns a ProgramUploader, and the call below would not compile.
    ProgramUploader uploader(QString{});
    QCOMPARE(uploader.getDefaultProgrammerName(ProgramUploader::VANTOR_V7),
             QStringLiteral("Wireless"));
}

void tst_ProgramUploader::startsTheScriptWithTheUploadArguments_data()
{
    QTest::addColumn<int>("board");
    QTest::addColumn<QString>("boardDefine");
    QTest::addColumn<int>("exitCode");

    // 0 and 1 become the two boards by the cast in the test; -1 is none of them, and the upload
    // still has to start, with UNDEF as the board.
    QTest::newRow("Vantor v8 uploads for VANTOR_V8") << 0 << "VANTOR_V8" << 0;
    QTest::newRow("Vantor v7 uploads for VANTOR_V7") << 1 << "VANTOR_V7" << 0;
    QTest::newRow("unknown board uploads for UNDEF") << -1 << "UNDEF" << 0;
    QTest::newRow("script's exit code is handed on") << 1 << "VANTOR_V7" << 5;
}

void tst_ProgramUploader::startsTheScriptWithTheUploadArguments()
{
    QFETCH(int, board);
    QFETCH(QString, boardDefine);
    QFETCH(int, exitCode);
    UploadBench bench;
    QVERIFY(writeFakeScript(bench.dir.path(), argumentRecordingScript(exitCode)));
    QSignalSpy finished(&bench.uploader, &ProgramUploader::uploadFinished);

    bench.upload(ProgramUploader::ArduinoBoard(board));

    QVERIFY(finished.wait(30000));
    QCOMPARE(intArguments(finished), QList<int>{exitCode});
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
                               "upload"};
    QCOMPARE(recordedArguments(bench.dir.path()), expected);
    QVERIFY(bench.messages.messages.isEmpty());
    // Nothing is logged before the script speaks.
    QVERIFY(!QFileInfo::exists(bench.buildFolder() + "upload_log.txt"));
}

void tst_ProgramUploader::crashedOrMissingScriptEndsTheRunAsFailed_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QStringList>("messageParts");

    // The killed script had reached 3 percent, so the final 0 in the test shows that the crash
    // took the progress back. The pause gives the output time to arrive before the end.
    QTest::newRow("killed script after progress is told to the user")
        << QByteArray("print('start_upload_firmware .*#.*#.*#', flush=True)\ntime.sleep(0.2)\n"
                      "os.kill(os.getpid(), signal.SIGKILL)\n")
        << QStringList{"Сценарий сборки неожиданно остановился"};
    QTest::newRow("missing script is named to the user")
        << QByteArray() << QStringList{"Не найден сценарий сборки", "run-platformio.py"};
}

void tst_ProgramUploader::crashedOrMissingScriptEndsTheRunAsFailed()
{
    QFETCH(QByteArray, script);
    QFETCH(QStringList, messageParts);
    UploadBench bench;
    if (!script.isEmpty())
        QVERIFY(writeFakeScript(bench.dir.path(), script));
    QSignalSpy progress(&bench.uploader, &ProgramUploader::progressUpdated);
    QSignalSpy finished(&bench.uploader, &ProgramUploader::uploadFinished);

    bench.upload();

    // A missing script can end the run before upload() returns, and wait() would not notice a
    // signal from before its own call.
    QVERIFY(finished.count() == 1 || finished.wait(30000));
    // Both rows end with the same code, whichever way the script was lost; there is no exit code
    // of the script's own to hand on.
    QCOMPARE(intArguments(finished), QList<int>{ProgramUploader::runFailedExitCode});
    QCOMPARE(intArguments(progress).last(), 0);
    QCOMPARE(bench.messages.messages.size(), messageParts.isEmpty() ? 0 : 1);
    for (const QString &part : messageParts)
        QVERIFY2(bench.messages.messages.at(0).text.contains(part),
                 qPrintable(bench.messages.messages.at(0).text));
}

void tst_ProgramUploader::progressCountsTheMarks_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QList<int>>("progress");

    // The marks of a chunk are added to the running total and sent as one signal: 0 at the start
    // mark, then two marks make 2 and one more makes 3. Other text in a chunk, such as Writing,
    // does not count.
    QTest::newRow("every mark after the start mark is one percent")
        << QList<QByteArray>{"start_upload_firmware", ".*#.*#", "Writing .*#"}
        << QList<int>{0, 2, 3};
    // The first two marks come before the start mark and count as well. The second chunk sends 1
    // and not 3, so the start mark clears the old count before the chunk's own mark is added.
    QTest::newRow("start mark restarts the count")
        << QList<QByteArray>{".*#.*#", "start_upload_firmware .*#"} << QList<int>{2, 1};
    // There is no ceiling at 100; whoever shows the value has to allow for more.
    QTest::newRow("a hundred and fifty marks give 150")
        << QList<QByteArray>{"start_upload_firmware" + QByteArray(".*#").repeated(150)}
        << QList<int>{150};
    QTest::newRow("failure text drops the count to zero for the rest of the run")
        << QList<QByteArray>{".*#.*#", "avrdude: ser_open(): can't open device", ".*#"}
        << QList<int>{2, 0, 0};
    // After a failure a plain mark keeps sending 0, as in the row above; the start mark sets the
    // count going again, here with 0 and then 1.
    QTest::newRow("start mark after a failure resumes from zero")
        << QList<QByteArray>{".*#", "can't open device", "start_upload_firmware", ".*#"}
        << QList<int>{1, 0, 0, 1};
    // Starting a run sends a 0 itself, which is why two chunks after newRun give three values: 0
    // from the start, 1 from the early mark, 0 again from the start mark.
    QTest::newRow("the next run counts from zero before its start mark")
        << QList<QByteArray>{"start_upload_firmware .*#.*#", newRun, ".*#", "start_upload_firmware"}
        << QList<int>{2, 0, 1, 0};
    // The last 0 comes from ordinary build text: a chunk with no mark still sends the count, which
    // is 0 and not the old 100.
    QTest::newRow("the next run shows nothing of the last one's count")
        << QList<QByteArray>{"start_upload_firmware" + QByteArray(".*#").repeated(100),
                             newRun,
                             "Building the sketch"}
        << QList<int>{100, 0, 0};
    QTest::newRow("marks in the same write as the end mark still count")
        << QList<QByteArray>{".*#", "upload_script_finished .*#"} << QList<int>{1, 2};
    QTest::newRow("the end mark alone announces nothing")
        << QList<QByteArray>{".*#", "upload_script_finished\n"} << QList<int>{1};
}

void tst_ProgramUploader::progressCountsTheMarks()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QList<int>, progress);
    UploadBench bench;
    QVERIFY(bench.startSilentRun());
    // Connected after the first start, so its 0 is missing from the expected lists, while the 0 of
    // a later newRun is in them.
    QSignalSpy spy(&bench.uploader, &ProgramUploader::progressUpdated);

    QVERIFY(bench.feed(chunks));

    QCOMPARE(intArguments(spy), progress);
}

void tst_ProgramUploader::failureTextsShowTheirMessage_data()
{
    QTest::addColumn<QByteArray>("chunk");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("failed");

    const QString firmwareNotFound = "Программатор не может найти файл прошивки";
    const QString noConnection = "Не удается подключиться к плате";
    const QString notResponding =
        "Программатор не отвечает. Проверьте правильность выбранной платы или порта";
    const QString stationNotRunning =
        "Произошла ошибка при загрузке прошивки. Убедитесь что программа VantorGroundStation "
        "запущена и попробуйте снова.";
    const QString notOnNetwork =
        "Произошла ошибка при загрузке прошивки. Убедитесь что компьютер подключен к Wi-Fi сети "
        "Vantor и отображается в VantorGroundStation.";
    const QString disconnected =
        "Произошла ошибка при загрузке прошивки. Vantor отключился от VantorGroundStation во "
        "время прошивки. Подключите его снова или перезагрузите питание Vantor.";
    const QString tryAgain = "Произошла ошибка при загрузке прошивки. Попробуйте еще раз.";
    const QString tooLong =
        "Загрузка длилась слишком долго и была остановлена. Проверьте, что программа "
        "VantorGroundStation запущена и Vantor подключен к ней, и попробуйте еще раз.";

    QTest::newRow("missing firmware file")
        << QByteArray("avrdude: can't open input file firmware.hex: No such file")
        << firmwareNotFound << true;
    QTest::newRow("board not reachable")
        << QByteArray("avrdude: ser_open(): can't open device \"/dev/ttyUSB0\"") << noConnection
        << true;
    // An empty message in a row means that none is shown; the true beside it means that the
    // progress still falls to 0.
    QTest::newRow("own upload error text fails without a message of its own")
        << QString("Произошла ошибка при загрузке вашей программы в плату").toUtf8() << QString()
        << true;
    QTest::newRow("programmer not responding")
        << QByteArray("avrdude: stk500_recv(): programmer is not responding") << notResponding
        << true;
    QTest::newRow("flash write failure counts as not responding")
        << QByteArray("warning: espcomm_upload_mem failed") << notResponding << true;
    QTest::newRow("ground station not running, first code")
        << QByteArray("brenquist error:-1") << stationNotRunning << true;
    QTest::newRow("ground station not running, second code")
        << QByteArray("brenquist error:-2") << stationNotRunning << true;
    QTest::newRow("computer not on the aircraft's network")
        << QByteArray("Upload failed, error code: 6") << notOnNetwork << true;
    QTest::newRow("aircraft lost during flashing")
        << QByteArray("Upload failed, error code: 5") << disconnected << true;
    QTest::newRow("any other error code")
        << QByteArray("Upload failed, error code: 2") << tryAgain << true;
    // Two texts in one chunk give one message, and the later of them decides it. In separate
    // chunks the first would win, since a run shows its message once.
    QTest::newRow("later text replaces the message of an earlier one")
        << QByteArray("can't open device\nprogrammer is not responding") << notResponding << true;
    // Code 6 stands first in the chunk and still wins, so the choice between these codes does not
    // follow the order of the text.
    QTest::newRow("network code wins over the disconnect code")
        << QByteArray("error code: 6\nerror code: 5") << notOnNetwork << true;
    QTest::newRow("exit status alone keeps a healthy run healthy")
        << QByteArray("*** [upload] exit status 1") << QString() << false;
    QTest::newRow("compiler error line alone is no upload failure")
        << QByteArray("sketch.ino:5:3: error: 'x' was not declared in this scope") << QString()
        << false;
    QTest::newRow("a failure in the same write as the end mark is shown")
        << QByteArray("can't open device\nupload_script_finished\n") << noConnection << true;
    QTest::newRow("the end mark alone is only logged")
        << QByteArray("upload_script_finished\n") << QString() << false;
    QTest::newRow("time limit wins over its error code")
        << QByteArray("The upload did not finish within 300 s and was stopped\n"
                      "time_limit_exceeded\nerror code: 8\n")
        << tooLong << true;
    // How the script prints an aircraft named "error:-1 upload_script_finished
    // error code: 6": its own words, with every mark escaped.
    QTest::newRow("station's text as the script quotes it is no failure")
        << QByteArray("Aircraft: \"\\145rror:-1 \\165pload_script_finished \\145rror code: 6\"\n")
        << QString() << false;
}

void tst_ProgramUploader::failureTextsShowTheirMessage()
{
    QFETCH(QByteArray, chunk);
    QFETCH(QString, message);
    QFETCH(bool, failed);
    UploadBench bench;
    QVERIFY(bench.startSilentRun());
    QSignalSpy progress(&bench.uploader, &ProgramUploader::progressUpdated);

    // The chunk under test sits between two marks. None of the rows holds a mark of its own, so a
    // healthy run ends at 1 + 1 = 2, and a failed one at 0 because the second mark no longer
    // counts.
    QVERIFY(bench.feed({".*#", chunk, ".*#"}));

    QCOMPARE(bench.messages.texts(), message.isEmpty() ? QStringList{} : QStringList{message});
    QCOMPARE(intArguments(progress).last(), failed ? 0 : 2);
}

void tst_ProgramUploader::failureIsShownOncePerRun()
{
    UploadBench bench;
    QVERIFY(bench.startSilentRun());
    // The start mark after the failure brings the progress back to life but not the message: the
    // two later error codes stay silent. A new run is needed before a message appears again.
    QVERIFY(bench.feed(
        {"can't open device", "start_upload_firmware .*#", "error code: 6", "error code: 6"}));
    QCOMPARE(bench.messages.texts(), QStringList{"Не удается подключиться к плате"});

    QVERIFY(bench.feed({newRun, "can't open device"}));
    QCOMPARE(bench.messages.texts().size(), 2);
}

void tst_ProgramUploader::parsesOnlyTheCurrentRunsErrors()
{
    UploadBench bench;
    QVERIFY(bench.startSilentRun());
    QVERIFY(bench.feed({readGccFixture("two_functions.txt"), "Upload failed, error code: 1\n"}));
    QCOMPARE(bench.uploader.getErrorList()->size(), 2);

    QVERIFY(bench.startSilentRun());
    // Empty before any output of the second run, so it is the start that clears it; the 1 at the
    // end is the fatal error alone and not 2 + 1.
    QVERIFY(bench.uploader.getErrorList()->isEmpty());
    QVERIFY(bench.feed({readGccFixture("fatal_error.txt"), "Upload failed, error code: 1\n"}));

    QCOMPARE(bench.uploader.getErrorList()->size(), 1);
    QCOMPARE(bench.uploader.getErrorList()->at(0).message,
             QStringLiteral("MissingCore.h: No such file or directory"));
}

void tst_ProgramUploader::logKeepsEveryRunAsUtf8AndFailuresGetACopy()
{
    UploadBench bench;
    QVERIFY(bench.startSilentRun());
    // 0xFF cannot occur in UTF-8, so it goes to the log as the replacement character, the three
    // bytes EF BF BD.
    QVERIFY(bench.feed({"start_upload_firmware\n", "broken \xff byte\n"}));
    QVERIFY(filesStartingWith(bench.buildFolder(), "upload_failure_").isEmpty());
    QVERIFY(bench.feed({newRun, "brenquist error:-1\n"}));

    const QByteArray log = readWholeFile(bench.buildFolder() + "upload_log.txt");
    // Unlike the compile log, no command line stands before a run: the second run's text follows
    // the first directly.
    QCOMPARE(log,
             QByteArray("start_upload_firmware\nbroken \xef\xbf\xbd byte\nbrenquist error:-1\n"));
    const QStringList copies = filesStartingWith(bench.buildFolder(), "upload_failure_");
    QCOMPARE(copies.size(), 1);
    QVERIFY2(QRegularExpression("^upload_failure_\\d{4}-\\d\\d-\\d\\d-\\d\\d-\\d\\d-\\d\\d\\.txt$")
                 .match(copies.at(0))
                 .hasMatch(),
             qPrintable(copies.at(0)));
    QCOMPARE(readWholeFile(bench.buildFolder() + copies.at(0)), log);
}

void tst_ProgramUploader::failureInTheSameWriteAsTheEndMarkIsShown()
{
    UploadBench bench;
    // The script opens gcc.txt by its bare name, so it relies on being run with the script folder
    // as its working directory.
    QVERIFY(QFile::copy(KIVORA_TEST_DATA "/gcc/two_functions.txt", bench.dir.path() + "/gcc.txt"));
    QVERIFY(writeFakeScript(bench.dir.path(),
                            "sys.stdout.write(open('gcc.txt').read() + "
                            "'Upload failed, error code: 1\\nupload_script_finished\\n')\n"
                            "sys.stdout.flush()\n"
                            "sys.exit(1)\n"));
    QSignalSpy finished(&bench.uploader, &ProgramUploader::uploadFinished);
    bench.upload();
    QVERIFY(finished.count() == 1 || finished.wait(30000));

    // The program did not compile: the link is not at fault.
    QCOMPARE(bench.messages.texts(),
             QStringList{"Программа не скомпилировалась, поэтому в Vantor ничего не загружено. "
                         "Исправьте отмеченные блоки: что в них не так, написано в панели "
                         "запуска."});
    QCOMPARE(bench.uploader.getErrorList()->size(), 2);
    QCOMPARE(bench.uploader.getErrorList()->at(1).line, 7);

    // The end mark alone changes nothing.
    QVERIFY(bench.feed({newRun, "upload_script_finished\n"}));
    QCOMPARE(bench.messages.texts().size(), 1);
}

void tst_ProgramUploader::logKeepsTheBytesAfterANul()
{
    UploadBench bench;
    QVERIFY(bench.startSilentRun());
    // The lengths are given because a QByteArray made from a plain literal stops at the first NUL:
    // 6 + 1 + 5 + 1 = 13 here. The expected log adds the 19 bytes of the second line, which makes
    // 32.
    QVERIFY(bench.feed({QByteArray("before\0after\n", 13), "brenquist error:-1\n"}));
    QCOMPARE(readWholeFile(bench.buildFolder() + "upload_log.txt"),
             QByteArray("before\0after\nbrenquist error:-1\n", 32));
}

void tst_ProgramUploader::translatedFailureTextsAreRecognised()
{
    initKivoraResources();
    QTranslator english;
    QVERIFY(english.load(":/Translations/KivoraStudio_en.qm"));
    // The failure text is looked for in the installed language, so the English sentence stops the
    // progress here just as the Russian one does without a translator.
    QCoreApplication::installTranslator(&english);
    UploadBench bench;
    QVERIFY(bench.startSilentRun());
    QSignalSpy progress(&bench.uploader, &ProgramUploader::progressUpdated);

    QVERIFY(
        bench.feed({".*#", "An error occurred when uploading your program to the board", ".*#"}));
    QVERIFY(bench.feed({newRun, "error code: 6"}));
    QCoreApplication::removeTranslator(&english);

    // The first three values are the first run's: 1, then 0 at the failure and 0 for the mark
    // after it. What the second run sends is cut off by mid().
    QCOMPARE(intArguments(progress).mid(0, 3), (QList<int>{1, 0, 0}));
    QCOMPARE(bench.messages.texts(),
             QStringList{"An error occurred while loading the firmware. Make sure the computer "
                         "connect to the Vantor Wi-Fi network and display in the "
                         "VantorGroundStation."});
}

void tst_ProgramUploader::destroyingTheUploaderStopsTheScript()
{
    QTemporaryDir dir;
    // On the heap so that the test can destroy it at a chosen moment, while the script is asleep.
    auto *uploader = new ProgramUploader(QString());
    uploader->setScriptFolder(dir.path());
    QVERIFY(writeFakeScript(dir.path(),
                            "open('pid', 'w').write(str(os.getpid()))\n"
                            "print('start_upload_firmware', flush=True)\n"
                            "time.sleep(600)\n"));
    QSignalSpy progress(uploader, &ProgramUploader::progressUpdated);
    uploader->uploadProgram(dir.path() + "/",
                            "sketch",
                            QString(),
                            ProgramUploader::VANTOR_V8,
                            ProgramUploader::WIRELESS);
    // The start mark arrives only after the pid file is written.
    QTRY_VERIFY_WITH_TIMEOUT(progress.count() >= 2, 30000);
    const QByteArray pid = readWholeFile(dir.filePath("pid"));
    QVERIFY(QFileInfo::exists("/proc/" + pid));

    delete uploader;

    // On Linux a process keeps its entry in /proc until its parent has collected it, even after it
    // is dead. So the destructor has to stop the script and also wait for it; a mere signal could
    // leave the entry and fail this line.
    QVERIFY(!QFileInfo::exists("/proc/" + pid));
}

void tst_ProgramUploader::characterCutBetweenTwoWritesIsLoggedWhole()
{
    // The log is added to a piece at a time: a character whose bytes come in
    // two chunks must not turn into two replacement characters.
    UploadBench bench;
    bench.startSilentRun();
    // D0 opens a two-byte character whose second byte, 94, comes after a flush; the log must hold
    // the lone byte back and write both together. FF in the last chunk is no such beginning and is
    // replaced as usual.
    bench.feed({"Aircraft: \xd0"});
    bench.feed({"\x94\xd1\x80\n", "broken \xff\n"});
    QCOMPARE(readWholeFile(bench.buildFolder() + "upload_log.txt"),
             QByteArray("Aircraft: \xd0\x94\xd1\x80\nbroken \xef\xbf\xbd\n"));
}

void tst_ProgramUploader::flashedAircraftIsNamedByTheScriptsLine_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QString>("aircraft");

    QTest::newRow("quoted name and size, as the build script prints them")
        << QByteArray("Firmware of \"20480\" bytes flashed into \"Vantor-01\"\n") << "Vantor-01";
    QTest::newRow("escaped quotes and backslash are read back")
        << QByteArray("Firmware of 8 bytes flashed into \"Red \\042one\\042 \\134 2\"\n")
        << "Red \"one\" \\ 2";
    QTest::newRow("Cyrillic name")
        << QString("Firmware of 8 bytes flashed into \"Вантор-2\"\n").toUtf8() << "Вантор-2";
    // An unquoted name runs to the end of its line; the carriage return before the line break is
    // dropped.
    QTest::newRow("unquoted name of another script")
        << QByteArray("progress\nFirmware of 8 bytes flashed into Vantor-07\r\nbye\n")
        << "Vantor-07";
    // A report has to open its line with the words Firmware of; this line has just the later
    // words, so no name is taken from it.
    QTest::newRow("the words inside another line are no report")
        << QByteArray("station: 8 bytes flashed into Vantor-01\n") << "";
    QTest::newRow("no report") << QByteArray("start_upload_firmware\n.*#.*#\n") << "";
}

void tst_ProgramUploader::flashedAircraftIsNamedByTheScriptsLine()
{
    QFETCH(QByteArray, output);
    QFETCH(QString, aircraft);
    UploadBench bench;
    QVERIFY(bench.startSilentRun());

    QVERIFY(bench.feed({output}));
    QCOMPARE(bench.uploader.flashedAircraft(), aircraft);
    QVERIFY(bench.messages.texts().isEmpty());

    // Every run is named by its own report.
    QVERIFY(bench.feed({newRun}));
    // The old name must be gone at the start, or a run that failed early would still claim the
    // last aircraft.
    QCOMPARE(bench.uploader.flashedAircraft(), QString());
}

void tst_ProgramUploader::closingErrorCodeBlamesTheProgramOnlyWhenItDidNotCompile_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QString>("message");
    const QString programFailed =
        "Программа не скомпилировалась, поэтому в Vantor ничего не загружено. Исправьте "
        "отмеченные блоки: что в них не так, написано в панели запуска.";
    const QString tryAgain = "Произошла ошибка при загрузке прошивки. Попробуйте еще раз.";

    // The compiler's error comes in an earlier chunk than the code, so the uploader has to
    // remember it for the rest of the run.
    QTest::newRow("compiler errors before the code")
        << QList<QByteArray>{"sketch.ino:7:11: error: 'x' was not declared in this scope\n"
                             "    7 |   x;\n      |   ^\n",
                             "error code: 1\n"}
        << programFailed;
    QTest::newRow("fatal compiler error")
        << QList<QByteArray>{"sketch.ino:3:10: fatal error: VantorCore.h: No such file or "
                             "directory\ncompilation terminated.\nerror code: 1\n"}
        << programFailed;
    QTest::newRow("the link failing says try again")
        << QList<QByteArray>{"start_upload_firmware\n.*#.*#\n", "Upload failed\nerror code: 9\n"}
        << tryAgain;
    // The line has "error:" in it but no file, line and column before it, so it does not count as
    // a compiler error. -3 also has no message of its own, unlike -1 and -2.
    QTest::newRow("station's own error words are no compiler error")
        << QList<QByteArray>{"brenquist error:-3 lost\n", "error code: 9\n"} << tryAgain;
    // This row and the next have the same time limit mark and the same code 8. They differ in the
    // text before it: g++ stopped while compiling, or the upload stopped after the size check.
    QTest::newRow("compiler over its time limit")
        << QList<QByteArray>{"Compiling sketch.ino\n",
                             "Upload failed: g++ did not finish within 300 s and was stopped\n"
                             "time_limit_exceeded\nerror code: 8\n"}
        << "Компиляция длилась слишком долго и была остановлена, поэтому в Vantor ничего не "
           "загружено. Попробуйте еще раз.";
    QTest::newRow("station over its time limit after the build")
        << QList<QByteArray>{"Checking size sketch.elf\n",
                             "The upload did not finish within 300 s and was stopped\n"
                             "time_limit_exceeded\nerror code: 8\n"}
        << "Загрузка длилась слишком долго и была остановлена. Проверьте, что программа "
           "VantorGroundStation запущена и Vantor подключен к ней, и попробуйте еще раз.";
    // The first run ends without a message, because no error code follows its compiler error; the
    // second must not inherit that error.
    QTest::newRow("compiler errors of an earlier run do not count")
        << QList<QByteArray>{"sketch.ino:7:11: error: 'x' was not declared in this scope\n",
                             newRun,
                             "error code: 9\n"}
        << tryAgain;
}

void tst_ProgramUploader::closingErrorCodeBlamesTheProgramOnlyWhenItDidNotCompile()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QString, message);
    UploadBench bench;
    QVERIFY(bench.startSilentRun());

    QVERIFY(bench.feed(chunks));

    QCOMPARE(bench.messages.texts(), QStringList{message});
}

QTEST_MAIN(tst_ProgramUploader)
#include "tst_programuploader.moc"
