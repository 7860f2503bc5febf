/*
 * Opens damaged, oversized and changing project files through CodeSaver and checks what is left on
 * the canvas: a program that breaks no rule of ProgramInvariant, or, after a refusal, the program
 * that was there before. The input comes from a folder of damaged files or is built as JSON in
 * memory and written to one temporary folder. A recording sink collects the messages, so each test
 * also checks what the user is told. Programs that do open are used further, by generating their
 * sketch, saving them or reading them again.
 */
#include "support/programinvariant.h"
#include "support/projectfiles.h"

#include "app/resources.h"
#include "storage/blockjson.h"
#include "storage/projecttext.h"
#include "support/messagesink.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

namespace {

// The saver's messages come as information; the palette's complaints about a
// file's names (duplicate or invalid variables) are plain ones.
const UserMessages::Message::Kind saverMessages = UserMessages::Message::Kind::Information;

QString damagedFolder()
{
    return QStringLiteral(KIVORA_TEST_DATA) + "/storage/damaged";
}

// A program on the canvas before the damaged file is opened.
void buildCurrentProgram(StudioField &studio)
{
    // The start block must come first: it becomes the head that the move block is linked after.
    studio.field->putNewStartBlock();
    CodeBlock *move = studio.copyOf(0, "void:Вперед на %int см");
    typeIn(move, 0, "70");
    move->linkAfter(studio.heads().first());
    QVERIFY(studio.library().addVariable("высота", SlotType::Int, QColor(98, 178, 175)));
}

QByteArray compact(const QJsonObject &root)
{
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

// Makes the JSON of one block without "Args"; callers insert that key when something sits in the
// block's slots.
QJsonObject block(int type, const QString &signature, const QString &code = QString())
{
    return QJsonObject{{"ObjectType", type},
                       {"SignatureString", signature},
                       {"CodeCall", code},
                       {"MainColor", "#668aeb"}};
}

QJsonObject project(const QJsonArray &heads)
{
    return QJsonObject{
        {"heads", heads}, {"variables", QJsonArray()}, {"functionHeaders", QJsonArray()}};
}

// A project of one chain.
QJsonObject projectOfChain(const QJsonArray &chain)
{
    // Appending keeps the chain as a single element. Written as QJsonArray{chain}, it may be taken
    // for a copy of the chain, and its blocks would then stand where chains belong.
    QJsonArray heads;
    heads.append(chain);
    return project(heads);
}

} // namespace

// QtTest runs a slot once for each row that the slot of the same name ending in _data adds, so
// expected results travel in the rows.
class tst_DamagedProject : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void damagedFileOpensWithoutHarm_data();
    void damagedFileOpensWithoutHarm();
    void extremeFileOpensWithinBounds_data();
    void extremeFileOpensWithinBounds();
    void unreadableFileKeepsTheCurrentProgram_data();
    void unreadableFileKeepsTheCurrentProgram();
    void pastingAnUnreadableClipboardAddsNothing();
    void unreadableFileIsReportedInEnglishUnderTheEnglishTranslation();
    void fileChangedWhileOpeningIsReadAgain_data();
    void fileChangedWhileOpeningIsReadAgain();

private:
    // Lives as long as the test object, so files of earlier rows and tests are still there. A new
    // test needs its own file name or must write the file anew before reading it.
    QTemporaryDir dir;
};

void tst_DamagedProject::initTestCase()
{
    // QtTest calls this slot before the others, so the sizes are set before the first StudioField
    // is built.
    CodeBlocksDrawTheme::computeThemeSizes(10);
    BlocksLibrary::initUISizes(1.0f);
    QVERIFY(dir.isValid());
}

void tst_DamagedProject::damagedFileOpensWithoutHarm_data()
{
    QTest::addColumn<QString>("path");
    QDirIterator files(damagedFolder(), {"*.kvsp"}, QDir::Files);
    QStringList paths;
    while (files.hasNext())
        paths << files.next();
    // QDirIterator promises no order; sorting gives the rows the same order on every machine.
    paths.sort();
    // A wrong data path would yield no files and therefore no rows, and the test would check
    // nothing. The lower bound turns that into a failure.
    QVERIFY(paths.size() >= 10);
    for (const QString &path : qAsConst(paths))
        QTest::newRow(qPrintable(QFileInfo(path).fileName())) << path;
}

// Files named unreadable-* are no project at all and must be refused without
// touching the canvas; every other file opens with whatever can be read, and
// those named cut-* go past a reading limit, which the user is told, as they
// are told of what the reader mended.
void tst_DamagedProject::damagedFileOpensWithoutHarm()
{
    QFETCH(QString, path);
    // The file name alone sets the expected outcome, so renaming a data file changes what is
    // demanded of it.
    const bool unreadable = QFileInfo(path).fileName().startsWith("unreadable-");
    const bool cut = QFileInfo(path).fileName().startsWith("cut-");
    RecordingMessageSink messages;
    StudioField studio;
    buildCurrentProgram(studio);
    // Taken as text before loading, to be compared after a refusal.
    const QStringList before = describeProgram(studio.heads());
    CodeSaver saver(dir.path() + "/", "sketch");

    const bool opened = saver.loadCode(studio.field.get(), path);

    QCOMPARE(opened, !unreadable);
    // What the reader put right (code the studio does not write, refused
    // names) is told once, in the same message as a cut.
    QCOMPARE(messages.texts(saverMessages).size(),
             unreadable || cut || saver.lastReadWasMended() ? 1 : 0);
    QCOMPARE(saver.lastReadWasCut(), cut);
    if (unreadable) {
        QCOMPARE(describeProgram(studio.heads()), before);
        // The one variable is the one buildCurrentProgram added: a refused file neither removes it
        // nor adds its own.
        QCOMPARE(studio.library().variables.size(), 1);
        return;
    }
    // An empty string means no rule is broken; otherwise the failure message shows the text
    // returned.
    QCOMPARE(ProgramInvariant::brokenRule(studio.heads()), QString());
    studio.sketch(); // generating must cope with what was read

    // What was read saves, and reopens as a program that saves the same way.
    const QString copy = dir.filePath(QFileInfo(path).completeBaseName() + ".kvsp");
    const QString again = dir.filePath(QFileInfo(path).completeBaseName() + "-again.kvsp");
    QVERIFY(saver.saveCode(studio.field.get(), copy));
    StudioField reopened;
    QVERIFY(saver.loadCode(reopened.field.get(), copy));
    QVERIFY(saver.saveCode(reopened.field.get(), again));
    // The two saved files are compared with each other and not with the damaged one, because a
    // mended or cut reading need not write the same bytes as its source.
    QCOMPARE(readWholeFile(again), readWholeFile(copy));
    // The damaged file is read once more, now by load() onto a canvas that already holds a
    // program, and the result must keep the rules too.
    QVERIFY(saver.load(reopened.field.get(), reopened.field->codeBlocks, path, QPoint(5, 5)));
    QCOMPARE(ProgramInvariant::brokenRule(reopened.heads()), QString());
}

void tst_DamagedProject::extremeFileOpensWithinBounds_data()
{
    QTest::addColumn<QByteArray>("content");
    // An upper bound, not an exact count: a reading may keep fewer heads.
    QTest::addColumn<int>("maxHeads");
    QTest::addColumn<bool>("cut"); // a reading limit left something out

    // Each of these characters takes two bytes in UTF-8, so one copy is 2 MB. The block carries
    // three (signature, template, typed text), about 6 MB in all.
    const QString huge(1000000, QChar(0x0416)); // Ж
    QJsonObject hugeBlock = block(8, "void:" + huge + " %int", huge);
    hugeBlock.insert("Args",
                     QJsonArray{QJsonObject{
                         {"ObjectType", 15}, {"SignatureString", "int:"}, {"LineEditText", huge}}});
    QTest::newRow("huge signature, template and typed text")
        << compact(projectOfChain(QJsonArray{hugeBlock})) << 1 << true;

    // The repeated piece has five characters, so the slots alone make a signature of 500000
    // characters.
    QJsonObject manySlots = block(8, "void:" + QString("%int ").repeated(100000));
    QTest::newRow("signature with a hundred thousand slots")
        << compact(projectOfChain(QJsonArray{manySlots})) << 1 << true;

    QJsonArray longChain;
    // This row expects nothing to be cut: length alone, at twenty thousand blocks in one chain,
    // must be read whole.
    for (int i = 0; i < 20000; ++i)
        longChain.append(block(8, "void:Автовзлет", "vantor.takeoff()"));
    QTest::newRow("chain of twenty thousand blocks")
        << compact(projectOfChain(longChain)) << 1 << false;

    // Each chain holds one block with no fields at all, so 250000 chains ask for as many blocks.
    // Every head uses up at least one block, which is why the block limit also bounds the heads.
    QJsonArray manyChains;
    const QJsonArray tiny{QJsonObject()};
    for (int i = 0; i < 250000; ++i)
        manyChains.append(tiny);
    QTest::newRow("more blocks than one reading creates")
        << compact(project(manyChains)) << int(BlockJson::maxBlocksPerRead) << true;

    // A loop is nested by the order of blocks in the chain: 1000 openings followed by 1000
    // closings, 2000 blocks in one flat array. The JSON itself stays shallow, unlike in the next
    // row.
    QJsonArray deepChain;
    for (int i = 0; i < 1000; ++i)
        deepChain.append(block(0, "void:Пока верно %bool выполнять:", "while(%b) {"));
    for (int i = 0; i < 1000; ++i)
        deepChain.append(block(13, "void:", "}"));
    QTest::newRow("a thousand nested loops") << compact(projectOfChain(deepChain)) << 1 << false;

    QJsonObject nested = QJsonObject{{"ObjectType", 15}, {"SignatureString", "n:"}};
    // Each round puts the block so far into the first slot of a new one, which adds an object and
    // an array to the depth. With the root, the two arrays, the holder and its "Args" around them,
    // the innermost object ends up at level 806.
    for (int i = 0; i < 400; ++i) {
        QJsonObject outer = block(12, "n:%n  +  %n", "(%n + %n)");
        outer.insert("Args", QJsonArray{nested});
        nested = outer;
    }
    QJsonObject holder = block(8, "void:Вперед на %int см", "vantor.moveForward(%d * 0.01f)");
    holder.insert("Args", QJsonArray{nested});
    QTest::newRow("slots nested four hundred deep")
        << compact(projectOfChain(QJsonArray{holder})) << 1 << true;
}

void tst_DamagedProject::extremeFileOpensWithinBounds()
{
    QFETCH(QByteArray, content);
    QFETCH(int, maxHeads);
    QFETCH(bool, cut);
    // The row's name is part of the file name, so no two rows share a file.
    const QString path = dir.filePath(QString("extreme-%1.kvsp").arg(QTest::currentDataTag()));
    QVERIFY(writeBytes(path, content));
    RecordingMessageSink messages;
    StudioField studio;
    CodeSaver saver(dir.path() + "/", "sketch");

    QVERIFY(saver.loadCode(studio.field.get(), path));

    // A limit may shorten the program but must not empty the canvas.
    QVERIFY(!studio.heads().isEmpty());
    QVERIFY(studio.heads().size() <= maxHeads);
    QCOMPARE(ProgramInvariant::brokenRule(studio.heads()), QString());
    QCOMPARE(saver.lastReadWasCut(), cut);
    // A cut is told once under this title; a row that is read whole must give no message of this
    // kind.
    QCOMPARE(messages.titles(saverMessages),
             cut ? QStringList{"Проект открыт не полностью"} : QStringList());
    // Generating has to get through these sizes as well, including the thousand nested loops.
    studio.sketch();
}

void tst_DamagedProject::unreadableFileKeepsTheCurrentProgram_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content"); // null: nothing is written there
    QTest::newRow("missing file") << "missing.kvsp" << QByteArray();
    QTest::newRow("folder instead of a file") << "folder.kvsp" << QByteArray();
    QTest::newRow("plain text") << "text.kvsp" << QByteArray("Вперед на 50 см");
    // Valid JSON, but its root is an array and not the object a project starts with.
    QTest::newRow("json array") << "array.kvsp" << QByteArray("[[], []]");
    QTest::newRow("cut off in the middle") << "cut.kvsp" << QByteArray("{\"heads\": [[{\"Obj");
    // Well-formed JSON of 68157449 bytes: 65 * 1024 * 1024 letters plus nine characters around
    // them. No syntax error can be the cause of the refusal.
    QTest::newRow("larger than any project")
        << "large.kvsp" << QByteArray("{\"x\": \"") + QByteArray(65 * 1024 * 1024, 'a') + "\"}";
}

void tst_DamagedProject::unreadableFileKeepsTheCurrentProgram()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    const QString path = dir.filePath(name);
    // The folder row is told by its name and comes first, since its content is null like that of
    // the missing row. For the latter nothing is created at the path.
    if (name.startsWith("folder"))
        QVERIFY(QDir(dir.path()).mkpath(name));
    else if (!content.isNull())
        QVERIFY(writeBytes(path, content));
    RecordingMessageSink messages;
    StudioField studio;
    buildCurrentProgram(studio);
    // The pointers are kept besides the description, because a program cleared and rebuilt the
    // same way would have an equal description but other blocks.
    const QList<CodeBlock *> heads = studio.heads();
    const QStringList program = describeProgram(studio.heads());
    // Set by hand so that a refused opening that cleared the flag would be noticed below.
    studio.field->codeModified = true;
    CodeSaver saver(dir.path() + "/", "sketch");

    QVERIFY(!saver.loadCode(studio.field.get(), path));

    QCOMPARE(studio.heads(), heads); // the very same blocks
    QCOMPARE(describeProgram(studio.heads()), program);
    QCOMPARE(describeVariables(studio.library()).size(), 1);
    QVERIFY(studio.field->isCodeModified()); // still unsaved work
    QCOMPARE(messages.titles(saverMessages), QStringList{"Ошибка открытия проекта"});
    QCOMPARE(messages.texts(saverMessages).size(), 1);
    // Only the beginning and the end are fixed: the reason comes first and the path last.
    QVERIFY(messages.texts(saverMessages).first().startsWith("Файл не удалось прочитать"));
    QVERIFY(messages.texts(saverMessages).first().endsWith(path));
}

void tst_DamagedProject::pastingAnUnreadableClipboardAddsNothing()
{
    const QString path = dir.filePath("clipboard-garbage.kvsp");
    QVERIFY(writeBytes(path, "not json"));
    RecordingMessageSink messages;
    StudioField studio;
    buildCurrentProgram(studio);
    const QStringList program = describeProgram(studio.heads());
    CodeSaver saver(dir.path() + "/", "sketch");

    // A file that exists but holds no JSON counts as read, with nothing added, while a file that
    // is not there returns false. Neither case shows a message of the saver's kind, unlike
    // loadCode.
    QVERIFY(saver.load(studio.field.get(), studio.field->codeBlocks, path, QPoint(10, 10)));
    QVERIFY(!saver.load(
        studio.field.get(), studio.field->codeBlocks, dir.filePath("none"), QPoint(10, 10)));

    QCOMPARE(describeProgram(studio.heads()), program);
    QVERIFY(messages.texts(saverMessages).isEmpty());
}

void tst_DamagedProject::unreadableFileIsReportedInEnglishUnderTheEnglishTranslation()
{
    // The translation is loaded from a resource path, so the resources have to be set up first.
    initKivoraResources();
    QTranslator english;
    QVERIFY(english.load(":/Translations/KivoraStudio_en"));
    QCoreApplication::installTranslator(&english);
    RecordingMessageSink messages;
    StudioField studio;
    CodeSaver saver(dir.path() + "/", "sketch");

    QVERIFY(!saver.loadCode(studio.field.get(), dir.filePath("absent.kvsp")));
    // Removed before the comparisons, so that later tests meet the Russian texts again. If the
    // check above fails and returns early, the QTranslator's destructor removes it.
    QCoreApplication::removeTranslator(&english);

    QCOMPARE(messages.titles(saverMessages), QStringList{"Project open error"});
    QCOMPARE(messages.texts(saverMessages),
             QStringList{"The file cannot be read or is not a project file. "
                         "The current program is unchanged.\n" +
                         dir.filePath("absent.kvsp")});
}

// A large file is read through a mapping of it. Another program may cut it
// short or write it anew meanwhile: the pages it lost must not stop the
// studio, and what is opened is the file as it now is, or nothing.
void tst_DamagedProject::fileChangedWhileOpeningIsReadAgain_data()
{
    QTest::addColumn<QByteArray>("spacesBefore");
    QTest::addColumn<QByteArray>("spacesAfter");
    QTest::addColumn<QString>("change"); // cut to half, or at a page, or written anew
    QTest::addColumn<bool>("opens");
    // Spaces before or after a document are no part of it; they make the
    // file large enough to be mapped and put the cut where the rows want it.
    const QByteArray padding(3 * 1024 * 1024 / 2, ' ');
    // The program stands behind 1572864 spaces, so the middle of the file lies among them and the
    // half that stays holds no program at all.
    QTest::newRow("cut through the program") << padding << QByteArray() << "cut" << false;
    // Here the program comes first and lies wholly within the half that stays, so it opens in
    // full.
    QTest::newRow("cut in the spaces after the program")
        << QByteArray() << padding << "cut" << true;
    // Past a page boundary the pages are gone: reading them would stop the
    // studio if nothing stood in for them.
    QTest::newRow("cut at a page boundary in the spaces after the program")
        << QByteArray() << padding << "cut at a page" << true;
    // The new content has no padding, so the file becomes far shorter than what was mapped.
    QTest::newRow("written anew with another program") << padding << padding << "write" << true;
}

void tst_DamagedProject::fileChangedWhileOpeningIsReadAgain()
{
    QFETCH(QByteArray, spacesBefore);
    QFETCH(QByteArray, spacesAfter);
    QFETCH(QString, change);
    QFETCH(bool, opens);
    RecordingMessageSink messages;
    StudioField opened;
    buildCurrentProgram(opened);
    const QByteArray program = CodeSaver::projectBytes(opened.field.get());
    const QString path = dir.filePath("changing.kvsp");
    QVERIFY(writeBytes(path, spacesBefore + program + spacesAfter));

    // Gives the replacement for the "write" row, a lone start block that cannot be mistaken for
    // the first program.
    StudioField other;
    other.field->putNewStartBlock();
    const QByteArray otherProgram = CodeSaver::projectBytes(other.field.get());

    StudioField studio;
    // The canvas that does the loading has a block of its own, so a refusal can be seen to keep
    // it.
    studio.field->putNewStartBlock();
    const QList<CodeBlock *> heads = studio.heads();
    bool mapped = false;
    // Called during loadCode once the file is mapped, so the change hits a reading under way. The
    // page row rounds down to a multiple of 65536: a file of 1573864 bytes halves to 786932 and is
    // cut at 12 * 65536 = 786432. A failing QVERIFY in here leaves only the lambda, but the
    // failure is still recorded.
    ProjectText::mappedHook = [&](const QString &mappedPath) {
        mapped = true;
        QFile file(mappedPath);
        if (change == "cut")
            QVERIFY(file.resize(file.size() / 2));
        else if (change == "cut at a page")
            QVERIFY(file.resize(file.size() / 2 / 65536 * 65536));
        else
            QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::Truncate) &&
                    file.write(otherProgram) == otherProgram.size());
    };
    CodeSaver saver(dir.path() + "/", "sketch");
    const bool loaded = saver.loadCode(studio.field.get(), path);
    // Cleared before any check can return: the lambda refers to local variables, and a later load
    // would otherwise call it after they are gone.
    ProjectText::mappedHook = nullptr;

    // Without this, a file read some other way would never be changed, and the rows that open
    // could pass without testing anything.
    QVERIFY(mapped);
    QCOMPARE(loaded, opens);
    QCOMPARE(ProgramInvariant::brokenRule(studio.heads()), QString());
    if (!opens) {
        QCOMPARE(studio.heads(), heads); // the very same blocks
        QCOMPARE(messages.titles(saverMessages), QStringList{"Ошибка открытия проекта"});
        return;
    }
    // Having to read the file again is not reported when it ends well.
    QVERIFY(messages.texts(saverMessages).isEmpty());
    // Both cuts that open leave the first program whole; only the "write" row must show the other
    // one.
    const QByteArray expected = change == "write" ? otherProgram : program;
    QCOMPARE(CodeSaver::projectBytes(studio.field.get()), expected);
}

QTEST_MAIN(tst_DamagedProject)
#include "tst_damagedproject.moc"
