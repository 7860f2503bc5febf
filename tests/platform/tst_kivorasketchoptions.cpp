// kivora-sketch reads its options by name: --help and --version answer and
// open no project, and an option it does not know gives the usage line and
// exit code 2 instead of being opened as a project file.
#include "support/processes.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QtTest>

namespace {

QString project()
{
    // The macro must expand to a quoted string literal, because it is joined to the path at
    // compile time.
    return QStringLiteral(KIVORA_TEST_DATA "/storage/worked_example.kvsp");
}

} // namespace

class tst_KivoraSketchOptions : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with its table by the _data suffix, so both names must change together.
    void answersWithoutOpeningAProject_data();
    void answersWithoutOpeningAProject();
    void unknownOptionGivesTheUsageAndExitCodeTwo_data();
    void unknownOptionGivesTheUsageAndExitCodeTwo();
    void projectAfterTheOptionsEndMarkIsOpened();
};

void tst_KivoraSketchOptions::answersWithoutOpeningAProject_data()
{
    // Column names and types must match the QFETCH lines of the test that reads them; a mismatch
    // shows up only at run time.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("outputHolds");
    QTest::newRow("--help lists the options")
        << QStringList{"--help"} << QStringList{"--png", "--svg", "--flight", "PROJECT.kvsp"};
    QTest::newRow("-h with a project still only helps")
        << QStringList{"-h", project()} << QStringList{"--flight"};
    // Only the major number is pinned: 2.0 and 2.7 both pass, 3.0 fails.
    QTest::newRow("--version names the program and its version")
        << QStringList{"--version"} << QStringList{"kivora-sketch 2."};
}

void tst_KivoraSketchOptions::answersWithoutOpeningAProject()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, outputHolds);
    const ExporterRun run = runExporter(arguments);
    QCOMPARE(run.exitCode, 0);
    // Generated code starts with a #define, so finding none shows that the project given after -h
    // was not exported.
    QVERIFY(!run.out.contains("#define"));
    for (const QString &part : outputHolds)
        QVERIFY2(run.out.contains(part.toUtf8()), run.out.constData());
    QCOMPARE(run.err, QByteArray());
}

void tst_KivoraSketchOptions::unknownOptionGivesTheUsageAndExitCodeTwo_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("unknown long option") << QStringList{"--colour", project()};
    QTest::newRow("unknown short option") << QStringList{"-x", project()};
    QTest::newRow("a third argument") << QStringList{project(), "Vantor v7", "extra"};
    // The project is a valid one, leaving the repeated --png as the reason for the refusal.
    QTest::newRow("the same picture option twice")
        << QStringList{"--png", "a.png", "--png", "b.png", project()};
}

void tst_KivoraSketchOptions::unknownOptionGivesTheUsageAndExitCodeTwo()
{
    QFETCH(QStringList, arguments);
    const ExporterRun run = runExporter(arguments);
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.out, QByteArray());
    // One newline means that the complaint and the usage text share a single line.
    QCOMPARE(run.err.count('\n'), 1);
    QVERIFY2(run.err.startsWith("kivora-sketch: ") && run.err.contains("usage: kivora-sketch"),
             run.err.constData());
}

void tst_KivoraSketchOptions::projectAfterTheOptionsEndMarkIsOpened()
{
    // "--" ends the options: what follows is a file name even if it looks
    // like an option.
    const QString copy = QDir::temp().filePath("--version");
    // QFile::copy refuses to overwrite, so a copy left by an aborted run would fail the next line.
    QFile::remove(copy);
    QVERIFY(QFile::copy(project(), copy));
    // The argument is a bare file name, which leads to the copy only from the temp directory.
    QDir::setCurrent(QDir::tempPath());
    const ExporterRun run = runExporter({"--", "--version"});
    // Removed before the checks, since a failing QCOMPARE returns at once and would leave the copy
    // behind.
    QFile::remove(copy);
    QCOMPARE(run.exitCode, 0);
    // Exit code 0 alone proves little, as the version answer gives it too; the #define shows that
    // the project was read.
    QVERIFY2(run.out.startsWith("#define VANTOR_V8 1\n"), run.out.left(80).constData());
}

QTEST_GUILESS_MAIN(tst_KivoraSketchOptions)
#include "tst_kivorasketchoptions.moc"
