/*
 * Checks that a project save either replaces the whole file or leaves the folder as it was. Each
 * test fills its own temporary folder, builds a two-block program on a fresh canvas, saves it with
 * CodeSaver, then compares file bytes, folder listing and recorded messages. Failures come from
 * paths that cannot be opened or from CodeSaver::writeHook, which is static and so has to be
 * cleared between tests.
 */
#include "support/projectfiles.h"

#include "support/messagesink.h"

#include <QSaveFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

void buildProgram(StudioField &studio)
{
    CodeBlock *start = studio.library().getNewStartBlock();
    CodeBlock *move = studio.copyOf(0, "void:Вперед на %int см");
    typeIn(move, 0, "50");
    move->linkAfter(start);
    // Only the start block goes into the heads; the move block is reached through its link to it.
    studio.heads() << start;
}

// What an earlier save left in the folder; a failed save must not change it.
const QByteArray previousProject("{\n    \"heads\": [\n    ]\n}\n");

} // namespace

class tst_ProjectSaveFailure : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void unopenablePathIsReportedAndWritesNothing_data();
    void unopenablePathIsReportedAndWritesNothing();
    void writeFailingPartWayKeepsThePreviousFile_data();
    void writeFailingPartWayKeepsThePreviousFile();
    void successfulSaveReplacesThePreviousFileWithoutLeftovers();
};

void tst_ProjectSaveFailure::initTestCase()
{
    CodeBlocksDrawTheme::computeThemeSizes(10);
    BlocksLibrary::initUISizes(1.0f);
}

void tst_ProjectSaveFailure::cleanup()
{
    // The hook outlives the test that set it; left in place, it would make the save in the success
    // test fail too.
    CodeSaver::writeHook = nullptr;
}

void tst_ProjectSaveFailure::unopenablePathIsReportedAndWritesNothing_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("inside a missing folder") << "missing/sub/project.kvsp";
    QTest::newRow("path names a folder") << "folder.kvsp";
}

void tst_ProjectSaveFailure::unopenablePathIsReportedAndWritesNothing()
{
    QFETCH(QString, target);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("folder.kvsp"));
    QVERIFY(writeBytes(dir.filePath("old.kvsp"), previousProject));
    // Taken after the setup, so it already holds folder.kvsp and old.kvsp. Hidden entries count,
    // since a leftover temporary file could be one.
    const QStringList before =
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    RecordingMessageSink messages;
    StudioField studio;
    buildProgram(studio);
    CodeSaver saver(dir.path() + "/", "sketch");

    QVERIFY(!saver.saveCode(studio.field.get(), dir.filePath(target)));

    QCOMPARE(messages.titles(), QStringList{"json file open error"});
    QVERIFY(!messages.texts().first().isEmpty());
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             before);
    // The listing above covers only the top level, so a file left inside this folder needs its own
    // check.
    QVERIFY(QDir(dir.filePath("folder.kvsp")).isEmpty());
    QCOMPARE(readWholeFile(dir.filePath("old.kvsp")), previousProject);
}

void tst_ProjectSaveFailure::writeFailingPartWayKeepsThePreviousFile_data()
{
    QTest::addColumn<int>("failAt");
    QTest::newRow("nothing written") << 0;
    QTest::newRow("after the first byte") << 1;
    QTest::newRow("in the middle of a Cyrillic letter") << 120;
    // Stands for the data size less one, which is known only when the hook receives the data.
    QTest::newRow("one byte short of the end") << -1;
}

void tst_ProjectSaveFailure::writeFailingPartWayKeepsThePreviousFile()
{
    QFETCH(int, failAt);
    QTemporaryDir dir;
    const QString path = dir.filePath("project.kvsp");
    QVERIFY(writeBytes(path, previousProject));
    // Writes the first bytes for real, then fails as a full disk would.
    CodeSaver::writeHook = [failAt](QSaveFile &file, const QByteArray &data) {
        // With failAt 120 the first 120 bytes are written; with -1 and 500 bytes of data, 499 are.
        const int k = failAt >= 0 ? failAt : data.size() - 1;
        file.write(data.left(k));
        return false;
    };
    RecordingMessageSink messages;
    StudioField studio;
    buildProgram(studio);
    CodeSaver saver(dir.path() + "/", "sketch");

    QVERIFY(!saver.saveCode(studio.field.get(), path));

    QCOMPARE(readWholeFile(path), previousProject);
    // QSaveFile writes to a temporary file beside the target, so one left behind would show up
    // here.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{"project.kvsp"});
    QCOMPARE(messages.titles(), QStringList{"json file open error"});
}

void tst_ProjectSaveFailure::successfulSaveReplacesThePreviousFileWithoutLeftovers()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("project.kvsp");
    QVERIFY(writeBytes(path, previousProject));
    RecordingMessageSink messages;
    StudioField studio;
    buildProgram(studio);
    CodeSaver saver(dir.path() + "/", "sketch");

    QVERIFY(saver.saveCode(studio.field.get(), path));

    // The previous project has no heads, so this call can only come from the new program.
    QVERIFY(readWholeFile(path).contains("vantor.moveForward"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{"project.kvsp"});
    QVERIFY(messages.texts().isEmpty());
}

QTEST_MAIN(tst_ProjectSaveFailure)
#include "tst_projectsavefailure.moc"
