// Replays every input that once made the project reader crash, hang or break
// the canvas rules (kept by tools/fuzz.sh in tests/data/fuzz-regressions/),
// and files crafted to get code into the sketch: each opens as a project and
// pastes as the clipboard without harm, and its sketch keeps the generator's
// lines.
#include "support/projectfiles.h"

#include "support/messagesink.h"
#include "support/programinvariant.h"

#include "fuzz/sketchrules.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The saver's messages come as information; the palette's complaints about a
// file's names (duplicate or invalid variables) are plain ones.
const UserMessages::Message::Kind saverMessages = UserMessages::Message::Kind::Information;

QString regressionsFolder()
{
    return QStringLiteral(KIVORA_TEST_DATA) + "/fuzz-regressions";
}

// The sketch holds only the lines the generator writes, with no "#",
// comment or open literal of the input's making.
void checkSketch(StudioField &studio)
{
    const QList<CodeBlock *> headers = studio.field->getFunctionHeaders();
    QCOMPARE(SketchRules::brokenRule(studio.sketch(),
                                     studio.field->getStartBlock(),
                                     headers,
                                     studio.library().variables.size()),
             QString());
}

// The program on the canvas before the input is opened or pasted.
void buildCurrentProgram(StudioField &studio)
{
    studio.field->putNewStartBlock();
    CodeBlock *move = studio.copyOf(0, "void:Вперед на %int см");
    typeIn(move, 0, "70");
    move->linkAfter(studio.heads().first());
    QVERIFY(studio.library().addVariable("высота", SlotType::Int, QColor(98, 178, 175)));
}

} // namespace

class tst_FuzzRegressions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void inputOpensAsProjectWithoutHarm_data();
    void inputOpensAsProjectWithoutHarm();
    void inputPastesAsClipboardWithoutHarm_data();
    void inputPastesAsClipboardWithoutHarm();

private:
    void addInputRows();
};

void tst_FuzzRegressions::initTestCase()
{
    CodeBlocksDrawTheme::computeThemeSizes(10);
    BlocksLibrary::initUISizes(1.0f);
}

void tst_FuzzRegressions::addInputRows()
{
    QTest::addColumn<QString>("path");
    QDirIterator files(regressionsFolder(), QDir::Files | QDir::Hidden);
    QStringList paths;
    while (files.hasNext()) {
        const QString path = files.next();
        if (!path.endsWith(QLatin1String("README.txt")))
            paths << path;
    }
    paths.sort();
    for (const QString &path : qAsConst(paths))
        QTest::newRow(qPrintable(QFileInfo(path).fileName())) << path;
}

void tst_FuzzRegressions::inputOpensAsProjectWithoutHarm_data()
{
    addInputRows();
}

// Opening either replaces the program or, for a file that is no project,
// leaves it as it was; whatever was read keeps the canvas rules, generates a
// sketch, and survives being saved and opened again.
void tst_FuzzRegressions::inputOpensAsProjectWithoutHarm()
{
    QFETCH(QString, path);
    RecordingMessageSink messages;
    StudioField studio;
    buildCurrentProgram(studio);
    const QStringList before = describeProgram(studio.heads());
    QTemporaryDir dir;
    CodeSaver saver(dir.path() + "/", "sketch");

    const bool opened = saver.loadCode(studio.field.get(), path);

    if (!opened) {
        QCOMPARE(messages.texts(saverMessages).size(), 1);
        QCOMPARE(describeProgram(studio.heads()), before);
    }
    QCOMPARE(ProgramInvariant::brokenRule(studio.heads()), QString());
    checkSketch(studio);
    const QString copy = dir.filePath("copy.kvsp");
    const QString again = dir.filePath("again.kvsp");
    QVERIFY(saver.saveCode(studio.field.get(), copy));
    StudioField reopened;
    QVERIFY(saver.loadCode(reopened.field.get(), copy));
    QVERIFY(saver.saveCode(reopened.field.get(), again));
    QCOMPARE(readWholeFile(again), readWholeFile(copy));
}

void tst_FuzzRegressions::inputPastesAsClipboardWithoutHarm_data()
{
    addInputRows();
}

// Pasting adds chains after the ones on the canvas and never touches those.
void tst_FuzzRegressions::inputPastesAsClipboardWithoutHarm()
{
    QFETCH(QString, path);
    RecordingMessageSink messages;
    StudioField studio;
    buildCurrentProgram(studio);
    const QStringList before = describeProgram(studio.heads());
    CodeSaver saver(QDir::tempPath() + "/", "sketch");

    studio.field->pasteFromClipboard(&saver, path, QPoint(40, 60));

    QCOMPARE(describeProgram(studio.heads()).mid(0, before.size()), before);
    QCOMPARE(ProgramInvariant::brokenRule(studio.heads()), QString());
    checkSketch(studio);
}

QTEST_MAIN(tst_FuzzRegressions)
#include "tst_fuzzregressions.moc"
