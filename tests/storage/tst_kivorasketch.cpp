/*
 * Runs the exporter with various argument lists and judges each run by its exit code, its two
 * output streams and the picture files it writes. The runs cover printing a sketch for a chosen
 * board, a flight preview as lines of JSON, and a PNG or SVG picture of the blocks. Good input
 * must give exit code 0. Input or arguments that cannot be used must give exit code 2, an empty
 * standard output and one prefixed line on standard error. The projects come from the test data
 * folder, and the tests depend on no order among themselves.
 */
#include "support/processes.h"
#include "support/wholefile.h"

#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// KIVORA_TEST_DATA must be a string literal set by the build, since QStringLiteral accepts nothing
// else. Names are relative to the data root, so callers give the subfolder too.
QString dataPath(const QString &name)
{
    return QStringLiteral(KIVORA_TEST_DATA) + "/" + name;
}

} // namespace

// QTest runs the private slots. One named like a test with _data added fills that test's table, so
// the two names must change together, and so must the column names and the QFETCH variables.
class tst_KivoraSketch : public QObject
{
    Q_OBJECT

private slots:
    void printsTheSketchOfTheWorkedExample();
    void boardSelectsTheDefine_data();
    void boardSelectsTheDefine();
    void badInputGivesOneLineAndExitCodeTwo_data();
    void badInputGivesOneLineAndExitCodeTwo();
    void messagesWhileOpeningGoToStandardErrorAndTheExportGoesOn();
    void pictureFollowsTheBlocks();
    void badPictureRequestGivesOneLineAndExitCodeTwo_data();
    void badPictureRequestGivesOneLineAndExitCodeTwo();
    void flightPrintsStepsAndFindingsAsJsonLines_data();
    void flightPrintsStepsAndFindingsAsJsonLines();
    void flightRoundsPositionsAndAnglesAndNeverPrintsNull();

private:
    // Only pictureFollowsTheBlocks writes here. The folder goes away with the test object.
    QTemporaryDir dir;
};

// Every line one JSON object: first what the sensors were assumed to read,
// then the steps with time, position, yaw, command and sketch line, then the
// findings with their key, line and message.
void tst_KivoraSketch::flightPrintsStepsAndFindingsAsJsonLines_data()
{
    QTest::addColumn<QString>("project");
    QTest::addColumn<QString>("check"); // a finding the flight must give, if any
    QTest::addColumn<int>("minimumLines");
    // An empty check demands no particular finding; the flight may still report some.
    QTest::newRow("own functions") << "storage/own_functions.kvsp" << QString() << 3;
    // Take-off, then the finding where the preview stopped.
    QTest::newRow("own function calling itself nested deep in slots")
        << "storage/self_call_nested_deep.kvsp"
        << "too-deep" << 2;
}

void tst_KivoraSketch::flightPrintsStepsAndFindingsAsJsonLines()
{
    QFETCH(QString, project);
    QFETCH(QString, check);
    QFETCH(int, minimumLines);
    const ExporterRun run = runExporter({"--flight", dataPath(project)});
    QCOMPARE(run.exitCode, 0);
    QStringList checks;
    // Without trimming, the newline at the end would give an empty last element, which is not
    // valid JSON and would fail in the loop.
    QList<QByteArray> lines = run.out.trimmed().split('\n');
    // The one extra line is the one with the assumptions: a minimum of 3 asks for at least 4
    // lines. This also makes sure that takeFirst() below has a line to take.
    QVERIFY2(lines.size() >= minimumLines + 1, run.out.constData());
    // Taking the line out here leaves only steps and findings for the loop.
    QVERIFY2(QJsonDocument::fromJson(lines.takeFirst()).object().value("assumed").isArray(),
             run.out.constData());
    int steps = 0;
    for (const QByteArray &line : lines) {
        QJsonParseError error;
        const QJsonObject object = QJsonDocument::fromJson(line, &error).object();
        QVERIFY2(error.error == QJsonParseError::NoError, line.constData());
        // toInt() gives 0 for a missing member or one that is not a number, so this asks both that
        // the line is there and that it counts from 1.
        QVERIFY2(object.value("line").toInt() > 0, line.constData());
        // The member "check" is what tells a finding from a step; findings carry no position, so
        // they skip the checks below.
        if (object.contains("check")) {
            QVERIFY(!object.value("message").toString().isEmpty());
            checks << object.value("check").toString();
            continue;
        }
        ++steps;
        // isDouble() is false for a missing member and for null, the form in which Qt writes a
        // not-a-number.
        for (const char *key : {"t", "x", "y", "z", "yaw"})
            QVERIFY2(object.value(key).isDouble(), line.constData());
        QVERIFY(!object.value("command").toString().isEmpty());
    }
    QVERIFY(steps > 0);
    QVERIFY2(check.isEmpty() || checks.contains(check), qPrintable(checks.join(' ')));
}

// Take-off, a 30° turn, a move by the square root of -1 cm, a turn by it, 1 m
// forward, a wait of it, a landing: the float arithmetic leaves 0.8660254...
// and 0.49999999... behind, and the not-a-numbers must not reach the JSON.
void tst_KivoraSketch::flightRoundsPositionsAndAnglesAndNeverPrintsNull()
{
    const ExporterRun run = runExporter({"--flight", dataPath("storage/flight_not_a_number.kvsp")});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(!run.out.contains("null"), run.out.constData());
    // Millimetres: at most three decimals; tenths of a degree: at most one.
    const QRegularExpression position(QStringLiteral("\"[xyz]\":-?\\d+(\\.\\d+)?"));
    // In both patterns group 1 is the fraction together with its dot, and it stays empty for a
    // whole number.
    const QRegularExpression angle(QStringLiteral("\"yaw\":-?\\d+(\\.\\d+)?"));
    QStringList checks;
    QStringList places;
    for (const QByteArray &line : run.out.trimmed().split('\n')) {
        // The decimals are counted in the text, because a parsed double no longer tells how many
        // digits were written.
        const QString text = QString::fromUtf8(line);
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        if (object.contains("check")) {
            checks << object.value("check").toString();
            continue;
        }
        for (const char *key : {"t", "x", "y", "z", "yaw"})
            QVERIFY2(object.value(key).isDouble(), line.constData());
        auto positions = position.globalMatch(text);
        // ".866" has length 4 and passes, ".8660" has 5 and fails; a whole number gives 0.
        while (positions.hasNext())
            QVERIFY2(positions.next().capturedLength(1) <= 4, line.constData());
        QVERIFY2(angle.match(text).capturedLength(1) <= 2, line.constData());
        // arg() writes a double with up to six significant digits and no trailing zeros, so 1.0
        // becomes "1" and 0.5 stays "0.5".
        places << QStringLiteral("%1 %2 %3 %4")
                      .arg(object.value("x").toDouble())
                      .arg(object.value("y").toDouble())
                      .arg(object.value("z").toDouble())
                      .arg(object.value("yaw").toDouble());
    }
    // One metre forward at 30° ends at x = cos 30° = 0.866 and y = sin 30° = 0.5. Reaching this
    // place also shows that the move and the turn by a not-a-number left the position and the
    // angle usable.
    QVERIFY2(places.contains(QStringLiteral("0.866 0.5 1 30")), qPrintable(places.join('|')));
    QVERIFY2(checks.contains(QStringLiteral("not-a-number")), qPrintable(checks.join(' ')));
}

void tst_KivoraSketch::printsTheSketchOfTheWorkedExample()
{
    // The golden sketch is for Vantor v7, which is not the default board, so the board has to be
    // named.
    const ExporterRun run =
        runExporter({dataPath("storage/sketch_worked_example.kvsp"), "Vantor v7"});

    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QByteArray());
    // Decoded to text because QCOMPARE shows differing byte arrays as hexadecimal.
    QCOMPARE(QString::fromUtf8(run.out),
             QString::fromUtf8(readWholeFile(dataPath("codegen/worked_example.ino"))));
}

void tst_KivoraSketch::boardSelectsTheDefine_data()
{
    QTest::addColumn<QStringList>("board");
    QTest::addColumn<QByteArray>("firstLine");
    QTest::newRow("no board gives Vantor v8")
        << QStringList() << QByteArray("#define VANTOR_V8 1\n");
    QTest::newRow("Vantor v8") << QStringList{"Vantor v8"} << QByteArray("#define VANTOR_V8 1\n");
    QTest::newRow("Vantor v7") << QStringList{"Vantor v7"} << QByteArray("#define VANTOR_V7 1\n");
}

void tst_KivoraSketch::boardSelectsTheDefine()
{
    QFETCH(QStringList, board);
    QFETCH(QByteArray, firstLine);
    // With an empty board list nothing is appended, so the exporter gets the project path alone
    // and has to choose the board itself.
    const ExporterRun run =
        runExporter(QStringList{dataPath("storage/worked_example.kvsp")} + board);

    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.out.startsWith(firstLine));
    QVERIFY(run.out.contains("\n    vantor.moveForward(50 * 0.01f);\n}\n"));
    // The sketch ends with the brace itself, with no newline after it.
    QVERIFY(run.out.endsWith("}"));
}

void tst_KivoraSketch::badInputGivesOneLineAndExitCodeTwo_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("missing file") << QStringList{dataPath("storage/no-such-project.kvsp")};
    QTest::newRow("file that is not a project")
        << QStringList{dataPath("storage/damaged/unreadable-not-json.kvsp")};
    QTest::newRow("JSON object that is not a project")
        << QStringList{dataPath("storage/damaged/unreadable-empty-object.kvsp")};
    QTest::newRow("unknown board")
        << QStringList{dataPath("storage/worked_example.kvsp"), "Vantor v9"};
    // Board names are matched with their case, so this one is as unknown as "Vantor v9".
    QTest::newRow("board name in another case")
        << QStringList{dataPath("storage/worked_example.kvsp"), "vantor v7"};
    QTest::newRow("no arguments") << QStringList();
    QTest::newRow("flight of a missing file")
        << QStringList{"--flight", dataPath("storage/no-such-project.kvsp")};
    QTest::newRow("flight of a file that is not a project")
        << QStringList{"--flight", dataPath("storage/damaged/unreadable-not-json.kvsp")};
    QTest::newRow("flight without a project") << QStringList{"--flight"};
    // A flight takes a project and nothing more; a board that would be valid for a sketch is
    // refused here.
    QTest::newRow("flight with a board")
        << QStringList{"--flight", dataPath("storage/worked_example.kvsp"), "Vantor v7"};
}

void tst_KivoraSketch::badInputGivesOneLineAndExitCodeTwo()
{
    QFETCH(QStringList, arguments);
    const ExporterRun run = runExporter(arguments);

    QCOMPARE(run.exitCode, 2);
    // Whoever redirects standard output to a file must not find part of a sketch in it.
    QCOMPARE(run.out, QByteArray());
    // One newline in all, and that one at the end, means exactly one complete line.
    QCOMPARE(run.err.count('\n'), 1);
    QVERIFY(run.err.endsWith('\n'));
    QVERIFY(run.err.startsWith("kivora-sketch: "));
}

void tst_KivoraSketch::messagesWhileOpeningGoToStandardErrorAndTheExportGoesOn()
{
    // Four of its five variables are refused, all told in one message.
    const ExporterRun run =
        runExporter({dataPath("storage/damaged/duplicate-and-invalid-variables.kvsp")});

    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err.count('\n'), 1);
    QCOMPARE(run.err.count("kivora-sketch: "), 1);
    QVERIFY(run.out.startsWith("#define VANTOR_V8 1\n"));
    // The closing brace right after the declaration shows that no refused variable is declared
    // behind the one that was kept.
    QVERIFY(run.out.contains("\nint skorost;\n}\n"));
}

void tst_KivoraSketch::pictureFollowsTheBlocks()
{
    const QString small = dir.filePath("small.png");
    const QString large = dir.filePath("large.png");
    const QString vector = dir.filePath("small.svg");
    // The option stands before the project here and after it in the SVG run, so both orders are
    // covered.
    const ExporterRun smallRun =
        runExporter({"--png", small, dataPath("storage/worked_example.kvsp")});
    const ExporterRun vectorRun =
        runExporter({dataPath("storage/worked_example.kvsp"), "--svg", vector});
    // The worked example with one more block under Start.
    const ExporterRun largeRun =
        runExporter({"--png", large, dataPath("storage/sketch_worked_example.kvsp")});
    // With a picture asked for, the sketch is not printed, so both streams stay empty.
    for (const ExporterRun &run : {smallRun, vectorRun, largeRun}) {
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QByteArray());
        QCOMPARE(run.err, QByteArray());
    }
    const QImage smallImage(small);
    const QImage largeImage(large);
    QVERIFY(!smallImage.isNull() && !largeImage.isNull());
    QVERIFY(largeImage.height() > smallImage.height());
    // Twice the canvas size: the SVG's view box is the canvas size.
    const QRegularExpression viewBox(R"re(viewBox="0 0 (\d+) (\d+)")re");
    const QRegularExpressionMatch match = viewBox.match(QString::fromUtf8(readWholeFile(vector)));
    QVERIFY(match.hasMatch());
    // A view box of 300 by 200 would ask for a PNG of 600 by 400 pixels. The pattern takes whole
    // numbers only, with the box starting at 0 0.
    QCOMPARE(smallImage.size(), QSize(match.captured(1).toInt(), match.captured(2).toInt()) * 2);
    // White around the blocks.
    QCOMPARE(smallImage.pixelColor(1, 1), QColor(Qt::white));
}

void tst_KivoraSketch::badPictureRequestGivesOneLineAndExitCodeTwo_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("no file after --png")
        << QStringList{dataPath("storage/worked_example.kvsp"), "--png"};
    QTest::newRow("both formats") << QStringList{
        "--png", "a.png", "--svg", "a.svg", dataPath("storage/worked_example.kvsp")};
    // The path exists but is a folder, so it cannot be written as a file.
    QTest::newRow("path naming a folder")
        << QStringList{"--png", QString(KIVORA_TEST_DATA), dataPath("storage/worked_example.kvsp")};
    QTest::newRow("path in a missing folder")
        << QStringList{"--svg", "/no/such/folder/a.svg", dataPath("storage/worked_example.kvsp")};
}

void tst_KivoraSketch::badPictureRequestGivesOneLineAndExitCodeTwo()
{
    QFETCH(QStringList, arguments);
    const ExporterRun run = runExporter(arguments);
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(run.err.count('\n'), 1);
    QVERIFY(run.err.startsWith("kivora-sketch: "));
}

// QImage loads files and gives pixels without a GUI application, so a plain QCoreApplication is
// enough. The moc file has to be included below because the class with Q_OBJECT is defined in this
// source file.
QTEST_GUILESS_MAIN(tst_KivoraSketch)
#include "tst_kivorasketch.moc"
