// Drives the host platform the studio talks to: the build script builds sketches
// with the machine's compiler and uploads them to the simulated ground station.
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "support/groundstation.h"
#include "support/processes.h"
#include "support/wholefile.h"

namespace {

const char *const sketchHead = "#include \"math.h\"\n"
                               "#include \"VantorCore.h\" \n"
                               "using namespace VantorCore; \n"
                               "\n"
                               "MainController & vantor = MainController::getInstance(); \n"
                               "\n"
                               "void setup() { } \n"
                               "\n"
                               "void flightScript()\n"
                               "{\n";

// Ends without a line break. Tests that append own functions put "\n\n" in front of them, so that
// the first one doesn't land on the line of loop()'s closing brace.
const char *const sketchLoop = "void loop() {\n"
                               "  vantor.mainRoutine();\n"
                               "  \n"
                               "  if(vantor.isMissionTriggered())\n"
                               "  {\n"
                               "    delay(1000);\n"
                               "    flightScript();\n"
                               "    vantor.isArmCommandReceived();\n"
                               "    vantor.resetMissionTrigger();\n"
                               "  }\n"
                               "}";

// A sketch as the studio generates it: the statements start on line 12.
QByteArray sketch(const QByteArray &board, const QStringList &statements)
{
    QByteArray text = "#define " + board + " 1\n" + sketchHead;
    for (const QString &statement : statements)
        text += "    " + statement.toUtf8() + "\n";
    // Closes flightScript(), so an empty statement list still gives a valid function with nothing
    // in it.
    return text + "}\n\n" + sketchLoop;
}

// Statements whose effect in the simulator can be worked out by hand: 50 * 0.01f moves 0.50 m, and
// after a takeoff to 1.00 m the altitude of 100 cm is below 200, so the message is sent. Its
// Cyrillic text also shows that UTF-8 passes through the build and the run unharmed.
// builtSketchRunsInSimulator() expects these very numbers.
QStringList workedExample()
{
    return {"vantor.takeoff();",
            "vantor.moveForward(50 * 0.01f);",
            "if(vantor.getAltitudeCentimeters() < 200) {",
            "    vantor.sendLogMsg(\"низко\");",
            "}",
            "vantor.land();"};
}

// Creates the folders on the way and replaces an earlier file. A folder that couldn't be made
// shows up as a failed open, and a short write counts as failure, so callers need to check just
// this one result.
bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(content) == content.size();
}

struct Run
{
    // Stays -1 unless the program ended by itself, so a crash, a timeout and a program that never
    // started can't be taken for an exit code the script chose.
    int exitCode = -1;
    QString output;
    // Empty lines are dropped, so last() is the last line with text even though the output ends
    // with a line break. Empty output gives an empty list, on which last() must not be called.
    QStringList lines() const { return output.split('\n', Qt::SkipEmptyParts); }
};

// Runs a program to its end and blocks meanwhile. The environment replaces the inherited one as a
// whole, so callers start from systemEnvironment() and add to it.
Run runProgram(const QString &program,
               const QStringList &arguments,
               const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    // The compiler's diagnostics and the script's own lines may come on different channels;
    // merged, they can be searched as one text and compared by position.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    Run run;
    // Also false when the program could not be started, so "did not finish" covers that case as
    // well. The limit is two minutes.
    if (!process.waitForFinished(120000)) {
        process.kill();
        // Waits for the killed process to be gone before the QProcess object is destroyed, which
        // must not happen while it still runs.
        process.waitForFinished();
        run.output = "did not finish";
        return run;
    }
    // exitCode() has a meaning only after a normal exit; a crash is reported as -1 instead.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.output = QString::fromUtf8(process.readAll());
    return run;
}

} // namespace

// Qt Test runs the private slots in the order of their declaration: initTestCase() once, init()
// before each test and each of its data rows. Tests share workDir for the whole run and so keep to
// subfolders of their own, while appFolder starts empty for each row. Most tests write a sketch,
// run the script as a separate process and judge it by its exit code, its output and the files it
// leaves.
class tst_Platform : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void buildSucceeds_data();
    void buildSucceeds();
    void builtSketchRunsInSimulator();
    void buildFailureShowsCompilerDiagnostics();
    void buildWithoutSketchFails();
    void sketchInAFolderWithALineBreakBuilds();
    void twoBuildsOfOneSketchAtOnceBothSucceed();
    void ownFunctionsBuild_data();
    void ownFunctionsBuild();
    void errorInAnOwnFunctionNamesItsSketchLine();
    void sketchInAFolderNamedWithALineBreakKeepsItsLines();
    void compilerRunsWithEnglishMessages();
    void upload_data();
    void upload();
    void uploadOfBrokenSketchStopsBeforeStation();
    void uploadBuildsTheSketchItIsGiven_data();
    void uploadBuildsTheSketchItIsGiven();
    void uploadWithoutSketchNamesMissingFirmware_data();
    void uploadWithoutSketchNamesMissingFirmware();
    void compilerRunsWithoutInputAndWithinItsLimit_data();
    void compilerRunsWithoutInputAndWithinItsLimit();
    void everyProjectInTestDataBuilds_data();
    void everyProjectInTestDataBuilds();

private:
    // For argument lists that build() and upload() don't make, such as a build without "-f".
    Run script(const QStringList &arguments) const;
    // The board is the one named on the command line; the sketch's own #define is left as it is,
    // so a V7 sketch may be built with the default given here.
    Run build(const QString &sketchPath, const QString &board = "VANTOR_V8") const;
    // An upload of the sketch (none: no "-f"); a limit above 0 is the whole
    // upload's time limit in seconds.
    Run upload(int port, const QString &sketchPath, double limitSeconds = 0) const;

    // Ends with a slash, so file names are appended to it directly. It lies in the home directory
    // and is deleted with all it holds before each test.
    QString appFolder;
    // Lives as long as the test object and isn't emptied between rows. A test that looks for a
    // built file there must first remove the one an earlier row left.
    QTemporaryDir workDir;
    // Set by initTestCase(). Uploads to it get as far as the connection and fail there, which
    // suits tests that are only about the steps before.
    int deadPort = 0;
};

void tst_Platform::initTestCase()
{
    QVERIFY(workDir.isValid());
    // Only the bare name "python3" is looked up on the PATH; any other value of python() is taken
    // as it is.
    QVERIFY2(python() != "python3" || !QStandardPaths::findExecutable("python3").isEmpty(),
             "python3 is needed");
    QVERIFY2(QFile::exists(QString(KIVORA_BINARY_DIR) + "/run-platformio.py"),
             "the platform files are copied next to the program");
    appFolder = QDir::homePath() + "/KivoraStudioForVantor/";
    GroundStation station; // once stopped, its port has no listener
    QVERIFY(station.start({}, workDir.filePath("station-dead.log")));
    deadPort = station.port;
}

void tst_Platform::init()
{
    // Removes sketches, programs and preferences of the previous row. Without this, tests that
    // count on a missing sketch or missing preferences would depend on the order in which they
    // run.
    QDir(appFolder).removeRecursively();
    QVERIFY(QDir().mkpath(appFolder));
}

Run tst_Platform::script(const QStringList &arguments) const
{
    return runProgram(python(),
                      QStringList{QString(KIVORA_BINARY_DIR) + "/run-platformio.py"} + arguments);
}

Run tst_Platform::build(const QString &sketchPath, const QString &board) const
{
    return runProgram(python(), buildCommand(sketchPath, board));
}

// Builds and sends in one call, with the board fixed to VANTOR_V7; sketches for it are therefore
// written with the same macro.
Run tst_Platform::upload(int port, const QString &sketchPath, double limitSeconds) const
{
    QStringList arguments{QString(KIVORA_BINARY_DIR) + "/run-platformio.py",
                          "-i",
                          "127.0.0.1",
                          "-p",
                          QString::number(port),
                          "-c",
                          "8266"};
    // An empty path leaves "-f" out altogether, which is a different case for the script than
    // naming a file that doesn't exist.
    if (!sketchPath.isEmpty())
        arguments << "-f" << sketchPath;
    arguments << "-b"
              << "VANTOR_V7"
              << "-t"
              << "upload";
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With 0 the variable isn't touched, so the limit is whatever applies without this test.
    // Fractions are passed on as text, 1.5 as "1.5".
    if (limitSeconds > 0)
        environment.insert("KIVORA_UPLOAD_SECONDS", QString::number(limitSeconds));
    return runProgram(python(), arguments, environment);
}

void tst_Platform::buildSucceeds_data()
{
    QTest::addColumn<QByteArray>("text");
    const QString allCalls =
        QString(KIVORA_SOURCE_DIR) + "/tests/platform/sketches/all_catalogue_calls.ino";
    // This sketch is a file in the source tree, unlike the rows below, which are put together in
    // memory.
    QTest::newRow("every palette template compiles") << readWholeFile(allCalls);
    QTest::newRow("worked example on the v7 board") << sketch("VANTOR_V7", workedExample());
    QTest::newRow("empty program") << sketch("VANTOR_V8", {});
    // The macro names a board that the command line doesn't, and the build must still go through.
    QTest::newRow("unknown board macro") << sketch("SOME_OTHER", {"vantor.takeoff();"});
}

void tst_Platform::buildSucceeds()
{
    QFETCH(QByteArray, text);
    // Stops a row whose text is empty or lacks its board line, for instance when the sketch file
    // could not be read, before it is taken for a build problem.
    QVERIFY(text.startsWith("#define "));
    const QString path = workDir.filePath("ok/sketch.ino");
    QVERIFY(writeFile(path, text));
    // All rows build in the same folder; a program left by the row before would otherwise satisfy
    // the last check.
    QFile::remove(workDir.filePath("ok/sketch.elf"));

    const Run run = build(path);
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    // The line appears only when compiling went well; the test of a broken sketch checks that it
    // is missing there.
    QVERIFY(run.output.contains("Checking size"));
    QVERIFY(!run.output.contains("error:"));
    QVERIFY(QFileInfo(workDir.filePath("ok/sketch.elf")).isExecutable());
}

void tst_Platform::builtSketchRunsInSimulator()
{
    const QString path = workDir.filePath("run/sketch.ino");
    QVERIFY(writeFile(path, sketch("VANTOR_V7", workedExample())));
    QCOMPARE(build(path, "VANTOR_V7").exitCode, 0);

    const Run run = runProgram(workDir.filePath("run/sketch.elf"), {});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    // The trace of workedExample(), in the order of its statements. Takeoff ends at 1.00 m, the
    // move adds 0.50 m on X, the altitude test holds and logs, and landing starts from the same
    // 1.00 m.
    const QStringList expectedInOrder = {"board VANTOR_V7",
                                         "mission triggered",
                                         "takeoff to 1.00 m",
                                         "moveForward: now at X 0.50 Y 0.00 m",
                                         "log: низко",
                                         "land from 1.00 m",
                                         "flight script finished",
                                         "simulation finished: the flight script has run"};
    // Each search starts where the last one hit, so a line that comes too early counts as missing.
    // The next search starts at the hit and not behind it; an entry repeated twice in a row would
    // match the same place, so neighbouring entries must differ.
    int from = 0;
    for (const QString &expected : expectedInOrder) {
        const int at = run.output.indexOf(expected, from);
        QVERIFY2(at >= 0, qPrintable(expected + " missing in\n" + run.output));
        from = at;
    }
}

void tst_Platform::buildFailureShowsCompilerDiagnostics()
{
    const QString path = workDir.filePath("broken/sketch.ino");
    QVERIFY(writeFile(path, sketch("VANTOR_V8", {"vantor.takeoff();", "vantor.flyToMoon(3);"})));

    const Run run = build(path);
    QCOMPARE(run.exitCode, 1);
    QVERIFY(!run.output.contains("Checking size"));
    QCOMPARE(run.lines().last(), QString("exit status 1"));
    // The studio's error parser needs GCC's own lines: the function context, then
    // the error line with the sketch path and the line of the offending block, and
    // the two lines GCC prints below it.
    const QRegularExpression context(": (.*):\n(.*):(\\d+):(\\d+)");
    // A dot doesn't match a line break, so the pattern needs two neighbouring lines: one ending in
    // a colon, with the function's name, and one with path, line and column.
    QVERIFY2(context.match(run.output).hasMatch(), qPrintable(run.output));
    QVERIFY(context.match(run.output).captured(1).contains("In function"));
    // Group 1 is the path, 2 the line, 3 the column, 5 the message and 6 the two lines below it.
    // The match fails when either of those two lines is missing, even if the error itself was
    // printed.
    const QRegularExpression error("(.*):(\\d+):(\\d+):(.*)error: (.*)\n(.*\n.*)");
    const QRegularExpressionMatch match = error.match(run.output);
    QVERIFY2(match.hasMatch(), qPrintable(run.output));
    QCOMPARE(match.captured(1), path);
    QCOMPARE(match.captured(2).toInt(), 13);
    QVERIFY(match.captured(5).contains("flyToMoon"));
}

// Each row gives the function definitions and the statements that call them; ownFunctionsBuild()
// puts the calls into flightScript() and the definitions at the end of the sketch, so each call
// comes before the compiler has seen the definition.
void tst_Platform::ownFunctionsBuild_data()
{
    // The generator defines own functions after flightScript(), which calls them.
    QTest::addColumn<QByteArray>("functions");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("called before its definition")
        << QByteArray("void vzljot() {\n    vantor.takeoff();\n}\n\n") << QStringList{"vzljot();"};
    // One parameter for each type, with literals that need a matching declaration: an int, a float
    // from 2.5, a String from a literal, a char and a bool.
    QTest::newRow("parameters of every slot type")
        << QByteArray("void f(int a, float b, String c, char d, bool e) {\n"
                      "    vantor.sendLogMsg(c);\n}\n\n")
        << QStringList{"f(1, 2.5, \"x\", 'y', true);"};
    // half() calls twice(), and both return types matter to the caller. The values would be x = 6
    // and y = 12 / 4.0 = 3, but the program is only built here, not run.
    QTest::newRow("returning values, one calling the other")
        << QByteArray("int twice(int a) {\n    return a * 2;\n}\n\n"
                      "float half(int a) {\n    return twice(a) / 4.0;\n}\n\n")
        << QStringList{"int x = twice(3);", "float y = half(x);"};
    // Only speak() is a function. The line comment, the block comment and the string each hold a
    // function head with a brace that is never closed, so a reader that counted those braces would
    // lose its place.
    QTest::newRow("comments and strings that look like functions")
        << QByteArray("// void ghost(int a) {\n/* int phantom() { */\n"
                      "void speak() {\n    vantor.sendLogMsg(\"void fake() {\");\n}\n\n")
        << QStringList{"speak();"};
}

void tst_Platform::ownFunctionsBuild()
{
    QFETCH(QByteArray, functions);
    QFETCH(QStringList, calls);
    const QString path = workDir.filePath("own/sketch.ino");
    QVERIFY(writeFile(path, sketch("VANTOR_V8", calls) + "\n\n" + functions));
    QFile::remove(workDir.filePath("own/sketch.elf"));

    const Run run = build(path);
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    QVERIFY(QFileInfo(workDir.filePath("own/sketch.elf")).isExecutable());
    // Whatever the script writes beside the sketch on its way to the program must be gone after a
    // successful build.
    QVERIFY(QDir(workDir.filePath("own")).entryList({"*.cpp", "*.partial"}).isEmpty());
}

void tst_Platform::errorInAnOwnFunctionNamesItsSketchLine()
{
    // The error is on the sketch's own line, after the prototypes were added.
    const QByteArray text = sketch("VANTOR_V8", {"lift(2);"}) +
                            "\n\nvoid lift(int height) {\n    vantor.flyToMoon(height);\n}\n";
    const QString path = workDir.filePath("ownbroken/sketch.ino");
    QVERIFY(writeFile(path, text));
    const int line = text.left(text.indexOf("flyToMoon")).count('\n') + 1;

    const Run run = build(path);
    QCOMPARE(run.exitCode, 1);
    const QRegularExpression error("(.*):(\\d+):(\\d+):(.*)error: (.*)\n");
    const QRegularExpressionMatch match = error.match(run.output);
    QVERIFY2(match.hasMatch(), qPrintable(run.output));
    QCOMPARE(match.captured(1), path);
    QCOMPARE(match.captured(2).toInt(), line);
    QVERIFY(match.captured(5).contains("flyToMoon"));
    // GCC puts plain or typographic quotes around the name depending on the locale; both are
    // accepted. The function named must be lift(), where the error is, and not flightScript(),
    // which calls it.
    QVERIFY2(run.output.contains("In function 'void lift(int)'") ||
                 run.output.contains("In function \u2018void lift(int)\u2019"),
             qPrintable(run.output));
}

// A folder may be named with a line break: the #line directives the script
// writes stay one line each, so the compiler still names the sketch's lines.
void tst_Platform::sketchInAFolderNamedWithALineBreakKeepsItsLines()
{
    const QByteArray text = sketch("VANTOR_V8", {"lift(2);"}) +
                            "\n\nvoid lift(int height) {\n    vantor.flyToMoon(height);\n}\n";
    const QString path = workDir.filePath("line\nbreak/sketch.ino");
    QVERIFY(writeFile(path, text));
    const int line = text.left(text.indexOf("flyToMoon")).count('\n') + 1;

    const Run run = build(path);
    QCOMPARE(run.exitCode, 1);
    // The path itself is spread over two lines of output, so the pattern of the test above
    // couldn't capture it whole. Only the part after the break is looked for, together with the
    // line number.
    QVERIFY2(run.output.contains(QString("break/sketch.ino:%1:").arg(line)) &&
                 run.output.contains("flyToMoon"),
             qPrintable(run.output));
    // A directive quoted in the output would mean that the compiler had stumbled over it.
    QVERIFY2(!run.output.contains("#line"), qPrintable(run.output));
}

void tst_Platform::twoBuildsOfOneSketchAtOnceBothSucceed()
{
    // A compile and an upload started together build the same sketch.
    const QString path = workDir.filePath("twice/sketch.ino");
    QVERIFY(writeFile(path, sketch("VANTOR_V8", workedExample())));
    QCOMPARE(build(path).exitCode, 0); // the simulated core is compiled once, before
    QProcess first;
    QProcess second;
    // Both are started before either is waited for, so that they overlap; waiting inside this loop
    // would turn them into two builds in a row.
    for (QProcess *process : {&first, &second}) {
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->start(python(), buildCommand(path));
    }
    for (QProcess *process : {&first, &second}) {
        QVERIFY(process->waitForFinished(120000));
        QVERIFY2(process->exitCode() == 0, process->readAll().constData());
    }
    QVERIFY(QFileInfo(workDir.filePath("twice/sketch.elf")).isExecutable());
    // A leftover here would be an unfinished file that one build wrote and didn't rename or remove
    // because of the other.
    const QStringList left = QDir(workDir.filePath("twice")).entryList({"*.partial"});
    QVERIFY2(left.isEmpty(), qPrintable(left.join(' ')));
}

void tst_Platform::compilerRunsWithEnglishMessages()
{
    // A stand-in compiler that reports the language it was given.
    const QString tools = workDir.filePath("tools");
    // It prints LC_ALL and fails, so no sketch is compiled; the test reads the output and ignores
    // the exit code.
    QVERIFY(writeFile(tools + "/g++", "#!/bin/sh\necho \"compiler language: $LC_ALL\"\nexit 1\n"));
    QFile::setPermissions(tools + "/g++", QFile::permissions(tools + "/g++") | QFile::ExeOwner);
    const QString path = workDir.filePath("lang/sketch.ino");
    QVERIFY(writeFile(path, sketch("VANTOR_V8", {})));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PATH", tools + ":" + env.value("PATH"));
    // Both variables ask for Russian. LANGUAGE counts for GNU gettext as well, but not once the
    // locale is C, so the value of LC_ALL is the one that settles the language.
    env.insert("LC_ALL", "ru_RU.UTF-8");
    env.insert("LANGUAGE", "ru");
    const QString output = runProgram(python(), buildCommand(path), env).output;
    // The line break after C makes the match exact: a value that merely begins with C, such as
    // C.UTF-8, would not pass. The error patterns in this file rest on English words such as
    // "error:" and "In function".
    QVERIFY2(output.contains("compiler language: C\n"), qPrintable(output));
}

void tst_Platform::buildWithoutSketchFails()
{
    // A path to nothing and no path at all must end alike: exit code 1, a line with "error:" and
    // the closing "exit status 1".
    const Run missingFile = build(workDir.filePath("nowhere/sketch.ino"));
    QCOMPARE(missingFile.exitCode, 1);
    QVERIFY(missingFile.output.contains("error:"));
    QVERIFY(missingFile.output.contains("exit status 1"));

    const Run noArgument =
        script({"-i", "127.0.0.1", "-p", "3333", "-c", "8266", "-b", "VANTOR_V8", "-t", "build"});
    QCOMPARE(noArgument.exitCode, 1);
    QVERIFY(noArgument.output.contains("error:"));
    QVERIFY(noArgument.output.contains("exit status 1"));
}

void tst_Platform::sketchInAFolderWithALineBreakBuilds()
{
    // The folder's name goes into the #line directives the script writes.
    const QString path = workDir.filePath("two\nlines \"quoted\" \\/sketch.ino");
    // Besides the line break, the folder's name has quotes and ends in a backslash. Both have a
    // meaning of their own inside a quoted file name in C++ and would end or alter it if written
    // as they are.
    QVERIFY(writeFile(path, sketch("VANTOR_V8", workedExample())));
    const Run run = build(path);
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    QVERIFY(QFileInfo(workDir.filePath("two\nlines \"quoted\" \\/sketch.elf")).isExecutable());
}

// An empty failureMark means that the flash must succeed; otherwise it is the text the output must
// contain. minMarks and maxMarks bound the number of ".*#" marks, and a limit of 0 sets none.
void tst_Platform::upload_data()
{
    QTest::addColumn<QStringList>("stationOptions");
    QTest::addColumn<bool>("stationRuns");
    QTest::addColumn<QString>("failureMark");
    QTest::addColumn<int>("minMarks");
    QTest::addColumn<int>("maxMarks");
    QTest::addColumn<double>("limitSeconds");

    QTest::newRow("flashes with one mark per percent")
        << QStringList() << true << QString() << 100 << 100 << 0.0;
    QTest::newRow("no aircraft at the station")
        << QStringList{"--no-aircraft"} << true << QString("error code: 6") << 0 << 0 << 0.0;
    // The link breaks at 40 percent, so more than 40 marks would be wrong; the lower bound leaves
    // room for up to ten fewer.
    QTest::newRow("aircraft lost at 40 percent") << QStringList{"--disconnect-at", "40"} << true
                                                 << QString("error code: 5") << 30 << 40 << 0.0;
    QTest::newRow("station not running")
        << QStringList() << false << QString("brenquist error:-1") << 0 << 0 << 0.0;
    // The name is printed, but escaped: none of the marks in it reaches the studio.
    QTest::newRow("aircraft named like the script's marks flashes cleanly")
        << QStringList{"--aircraft-name",
                       "error:-1 upload_script_finished error code: 6 .*# brenquist error:-2"}
        << true << QString() << 100 << 100 << 0.0;
    // No single answer is slow: at 0.05 s each, about 30 of them fit into 1.5 s. A limit on each
    // answer would therefore not trigger; only one on the whole upload does.
    QTest::newRow("station answering every line late is stopped at the whole upload's limit")
        << QStringList{"--answer-delay", "0.05"} << true << QString("error code: 8") << 0 << 60
        << 1.5;
}

void tst_Platform::upload()
{
    QFETCH(QStringList, stationOptions);
    QFETCH(bool, stationRuns);
    QFETCH(QString, failureMark);
    QFETCH(int, minMarks);
    QFETCH(int, maxMarks);
    QFETCH(double, limitSeconds);
    QVERIFY(writeFile(appFolder + "sketch.ino", sketch("VANTOR_V7", workedExample())));

    const QString stationLog = workDir.filePath("station.log");
    // The rows share this log, and "flashed" left by an earlier row would decide the check at the
    // end.
    QFile::remove(stationLog);
    GroundStation station;
    // The station is started even for the row that needs it absent, since its port number is known
    // only from a running one.
    QVERIFY(station.start(stationOptions, stationLog));
    if (!stationRuns)
        station.stop(); // its port is now free: nothing listens there

    QElapsedTimer clock;
    clock.start();
    const Run run = upload(station.port, appFolder + "sketch.ino", limitSeconds);
    station.stop();
    // Far above the 1.5 s limit, since the time also covers building the sketch; it only has to
    // show that the upload was cut off.
    if (limitSeconds > 0)
        QVERIFY2(clock.elapsed() < 30000, qPrintable(QString::number(clock.elapsed())));
    const QStringList lines = run.lines();
    QVERIFY(!lines.isEmpty());
    QCOMPARE(lines.last(), QString("upload_script_finished"));
    // One row gives the aircraft a name with these very words in it. A second occurrence would
    // mean that the name was printed unescaped.
    QCOMPARE(run.output.count("upload_script_finished"), 1);
    // The characters are counted literally here, not as a pattern.
    const int marks = run.output.count(".*#");
    QVERIFY2(marks >= minMarks && marks <= maxMarks, qPrintable(run.output));
    if (marks > 0)
        QVERIFY(run.output.indexOf("start_upload_firmware") < run.output.indexOf(".*#"));

    // The exit code and the text must agree, and the station's log must back them: "flashed"
    // stands there after a success and is missing after each failure.
    if (failureMark.isEmpty()) {
        QVERIFY2(run.exitCode == 0, qPrintable(run.output));
        QVERIFY(!run.output.contains("error code:"));
        QVERIFY(!run.output.contains("error:"));
        QVERIFY(readWholeFile(stationLog).contains("flashed"));
    } else {
        QVERIFY(run.exitCode != 0);
        QVERIFY2(run.output.contains(failureMark), qPrintable(run.output));
        QVERIFY(!readWholeFile(stationLog).contains("flashed"));
    }
}

void tst_Platform::uploadOfBrokenSketchStopsBeforeStation()
{
    QVERIFY(writeFile(appFolder + "sketch.ino", sketch("VANTOR_V7", {"vantor.flyToMoon(3);"})));
    const QString stationLog = workDir.filePath("station-broken.log");
    GroundStation station;
    QVERIFY(station.start({}, stationLog));

    const Run run = upload(station.port, appFolder + "sketch.ino");
    station.stop();
    QVERIFY(run.exitCode != 0);
    QVERIFY(run.output.contains(appFolder + "sketch.ino:12:"));
    QVERIFY(run.output.contains("error:"));
    QVERIFY(run.output.contains("error code: 1"));
    QVERIFY(!run.output.contains("start_upload_firmware"));
    QCOMPARE(run.lines().last(), QString("upload_script_finished"));
    // The station was up the whole time, so a missing connection shows that the script stopped
    // before it tried, and not that it couldn't reach anything.
    QVERIFY(!readWholeFile(stationLog).contains("connection from"));
}

void tst_Platform::uploadBuildsTheSketchItIsGiven_data()
{
    // Preferences the studio and a second reader could read differently; the
    // script reads none, so they name no other sketch.
    QTest::addColumn<QByteArray>("prefs");
    const QByteArray elsewhere = workDir.filePath("elsewhere").toUtf8() + "/";
    // 1e400 lies beyond the largest double, about 1.8e308, so JSON readers may disagree on whether
    // the file is valid at all.
    QTest::newRow("number the studio rejects, another build folder") << QByteArray(
        "{\n    \"window_width\": 1e400,\n    \"build_folder\": \"" + elsewhere + "\"\n}\n");
    QTest::newRow("byte-order mark, another build folder")
        << QByteArray("\xef\xbb\xbf{\n    \"build_folder\": \"" + elsewhere + "\"\n}\n");
    // An empty value means that no file is written, and init() has removed any earlier one.
    QTest::newRow("no preferences") << QByteArray();
}

void tst_Platform::uploadBuildsTheSketchItIsGiven()
{
    QFETCH(QByteArray, prefs);
    if (!prefs.isEmpty())
        QVERIFY(writeFile(appFolder + "prefs.json", prefs));
    const QString elsewhere = workDir.filePath("elsewhere") + "/";
    const QString given = workDir.filePath("given") + "/";
    // The two folders in workDir outlive a row, so programs built there before would spoil the
    // checks for which folder was built.
    for (const QString &folder : {appFolder, elsewhere, given})
        QFile::remove(folder + "sketch.elf");
    // Older sketches lie where a reader of the preferences would look.
    QVERIFY(writeFile(appFolder + "sketch.ino", sketch("VANTOR_V7", {"vantor.land();"})));
    QVERIFY(writeFile(elsewhere + "sketch.ino", sketch("VANTOR_V7", {"vantor.land();"})));
    QVERIFY(writeFile(given + "sketch.ino", sketch("VANTOR_V7", {"vantor.takeoff();"})));

    // Nothing listens on this port: the sketch is built, then the connection fails. That failure,
    // checked last, shows that the script got past the build.
    const Run run = upload(deadPort, given + "sketch.ino");
    // The line break pins the end of the path, so only this sketch's full name matches.
    QVERIFY2(run.output.contains("Compiling " + given + "sketch.ino\n"), qPrintable(run.output));
    QVERIFY(QFile::exists(given + "sketch.elf"));
    QVERIFY(!QFile::exists(appFolder + "sketch.elf"));
    QVERIFY(!QFile::exists(elsewhere + "sketch.elf"));
    QVERIFY(run.output.contains("brenquist error:-1"));
}

void tst_Platform::uploadWithoutSketchNamesMissingFirmware_data()
{
    QTest::addColumn<bool>("named");
    QTest::newRow("named sketch missing") << true;
    QTest::newRow("no sketch named, though the application folder has one") << false;
}

void tst_Platform::uploadWithoutSketchNamesMissingFirmware()
{
    QFETCH(bool, named);
    // Puts a valid sketch where the script might look on its own; it must still not be used unless
    // it is named.
    if (!named)
        QVERIFY(writeFile(appFolder + "sketch.ino", sketch("VANTOR_V7", {"vantor.land();"})));
    // When named, the path points into the folder that init() has just emptied, so the file is
    // missing.
    const Run run = upload(deadPort, named ? appFolder + "sketch.ino" : QString());
    // 2 sets a missing input apart from a sketch that failed to compile, which build() reports as
    // 1.
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.output.contains("can't open input file" +
                                 QString(named ? " " + appFolder + "sketch.ino" : QString())),
             qPrintable(run.output));
    QVERIFY(!run.output.contains("Compiling"));
    QVERIFY(!run.output.contains("brenquist"));
    QCOMPARE(run.lines().last(), QString("upload_script_finished"));
}

void tst_Platform::compilerRunsWithoutInputAndWithinItsLimit_data()
{
    // Stand-ins for the compiler; each answers the version question at once.
    QTest::addColumn<QByteArray>("compiler");
    QTest::addColumn<bool>("stoppedAtLimit");
    // cat returns only at the end of its input. If the script handed its own open input on to the
    // compiler, this one would hang and be stopped at the limit instead of printing its line.
    QTest::newRow("reading its input finds it empty at once")
        << QByteArray("cat >/dev/null\necho \"compiler input ended\"\nexit 1\n") << false;
    // The shell starts a sleeping child, notes both process ids in $PIDS and waits. Ending only
    // the shell would leave the child running, which the test finds out through its id.
    QTest::newRow("one that never ends is stopped with its children at the limit")
        << QByteArray("sleep 600 &\necho $! > \"$PIDS/child\"\necho $$ > \"$PIDS/compiler\"\n"
                      "wait\n")
        << true;
}

void tst_Platform::compilerRunsWithoutInputAndWithinItsLimit()
{
    QFETCH(QByteArray, compiler);
    QFETCH(bool, stoppedAtLimit);
    const QString tools = workDir.filePath("hanging-tools");
    const QString pids = workDir.filePath("pids");
    QDir(pids).removeRecursively();
    QVERIFY(QDir().mkpath(pids));
    // Questions whose first argument starts with -dump get "12" at once, so that the row's own
    // behaviour begins with the actual compile and not before it.
    QVERIFY(writeFile(tools + "/g++",
                      "#!/bin/sh\ncase \"$1\" in -dump*) echo 12; exit 0;; esac\n" + compiler));
    QFile::setPermissions(tools + "/g++", QFile::permissions(tools + "/g++") | QFile::ExeOwner);
    const QString path = workDir.filePath("hang/sketch.ino");
    QVERIFY(writeFile(path, sketch("VANTOR_V8", {})));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PATH", tools + ":" + env.value("PATH"));
    env.insert("PIDS", pids);
    env.insert("KIVORA_COMPILE_SECONDS", "1");
    // The studio's pipe stays open as the script's input: a compiler that
    // read it would wait for ever.
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer clock;
    clock.start();
    process.start(python(), buildCommand(path));
    // QProcess keeps the input pipe open until told otherwise, and this test doesn't close it. The
    // 30 s are the test's own guard, well above the script's limit of 1 s.
    QVERIFY(process.waitForFinished(30000));
    const QString output = QString::fromUtf8(process.readAll());

    QCOMPARE(process.exitCode(), 1);
    QVERIFY2(output.endsWith("exit status 1\n"), qPrintable(output));
    // Compares both ways: the mark must be there when the limit was hit and missing when the
    // compiler ended by itself.
    QCOMPARE(output.contains("time_limit_exceeded\n"), stoppedAtLimit);
    if (stoppedAtLimit) {
        QVERIFY2(output.contains("did not finish within 1 s and was stopped"), qPrintable(output));
        for (const QString &name : {"compiler", "child"}) {
            const QByteArray pid = readWholeFile(pids + "/" + name).trimmed();
            QVERIFY(!pid.isEmpty());
            // A killed process may take a moment to disappear from the system, so the check is
            // repeated for up to 5 s.
            QTRY_VERIFY_WITH_TIMEOUT(!processRuns(pid), 5000);
        }
    } else {
        QVERIFY2(output.contains("compiler input ended"), qPrintable(output));
        QVERIFY(clock.elapsed() < 20000);
    }
}

void tst_Platform::everyProjectInTestDataBuilds_data()
{
    QTest::addColumn<QString>("project");
    QTest::addColumn<bool>("builds");

    // Damaged files made by hand whose program cannot compile however it is
    // read: the reader keeps what it can, the compiler then names the fault.
    const QStringList brokenOnPurpose{
        "bars-without-opener.kvsp",   // an else bar and an end bar with no if
        "cut-deep-slot-nesting.kvsp", // the cut leaves an empty slot
        "unknown-slot-types.kvsp",    // calls of functions nobody defined
    };
    QDirIterator files(KIVORA_TEST_DATA, {"*.kvsp"}, QDir::Files, QDirIterator::Subdirectories);
    QStringList projects;
    while (files.hasNext())
        projects << files.next();
    // The iterator gives no fixed order; sorting keeps the rows the same from run to run and
    // between machines.
    projects.sort();
    for (const QString &project : projects) {
        // Broken projects are recognised by file name alone, wherever they lie, while the row's
        // name is the relative path and so tells files of one name in different folders apart.
        const QString name = QFileInfo(project).fileName();
        QTest::newRow(qPrintable(QDir(KIVORA_TEST_DATA).relativeFilePath(project)))
            << project << !brokenOnPurpose.contains(name);
    }
}

void tst_Platform::everyProjectInTestDataBuilds()
{
    QFETCH(QString, project);
    QFETCH(bool, builds);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Lets the generator run on a machine without a display.
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess generator;
    generator.setProcessEnvironment(environment);
    generator.start(QString(KIVORA_BINARY_DIR) + "/tools/kivora-sketch/kivora-sketch", {project});
    QVERIFY(generator.waitForFinished(60000));
    // Only standard output is the sketch; anything the generator writes to standard error stays
    // out of it.
    const QByteArray sketchText = generator.readAllStandardOutput();
    // A failing generator is accepted only for files whose name starts with "unreadable-"; for any
    // other project it fails the row. An accepted one ends here as passed.
    if (generator.exitCode() != 0) {
        // An unreadable file has no sketch to build.
        QVERIFY(QFileInfo(project).fileName().startsWith("unreadable-"));
        return;
    }

    // The folder is named after the project, so its sketch and program can be looked at afterwards
    // for as long as workDir exists.
    const QString sketchPath =
        workDir.filePath("data/" + QFileInfo(project).baseName() + "/sketch.ino");
    QVERIFY(writeFile(sketchPath, sketchText));
    const Run run = build(sketchPath);
    if (builds) {
        QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    } else {
        QVERIFY(run.exitCode != 0);
        // A failure alone isn't enough: the output must point into this sketch, so a missing
        // compiler or a fault in the script doesn't pass for the expected error.
        QVERIFY2(run.output.contains(sketchPath + ":"), qPrintable(run.output));
    }
}

// Needs no windows, only an application object for processes and files, so the tests run without a
// display.
QTEST_GUILESS_MAIN(tst_Platform)
#include "tst_platform.moc"
