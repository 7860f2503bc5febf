/*
 * Checks that a program of blocks comes through the project file unchanged. Most tests build
 * chains in a StudioField, write them with CodeSaver, and then look at the JSON, compare it with a
 * golden file, or open it in a second studio and compare descriptions and sketches. A few go below
 * the saver and write or read single blocks as JSON. initTestCase must run before them, because it
 * sets the sizes that the blocks use. All tests share one temporary folder, so they keep their
 * file names apart.
 */
#include "support/projectfiles.h"

#include "blocks/identifiers.h"
#include "storage/blockjson.h"
#include "storage/jsonwriter.h"
#include "support/messagesink.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The storage folder is already part of the path, so callers give only the file name.
QString dataPath(const QString &name)
{
    return QStringLiteral(KIVORA_TEST_DATA) + "/storage/" + name;
}

// Text that is not a JSON object gives an empty object, so a damaged file shows up as failed
// checks on its members.
QJsonObject readRoot(const QString &path)
{
    return QJsonDocument::fromJson(readWholeFile(path)).object();
}

// The worked example: the start block at (100, 100) with "forward 50" below it.
// A fresh block's id depends on every block made before it in the process;
// the golden file holds the ids numbered in the order the blocks are written.
void numberInWrittenOrder(CodeBlock *block, quint32 &next)
{
    // A block gets its number first, then its slots from left to right with all they hold, then
    // the next block. Starting at 1, a block with one slot followed by another block gives 1, 2
    // for the slot and 3. The counter is passed by reference, so it goes on through the recursion.
    for (; block; block = block->next) {
        block->setId(next++);
        for (int i = 0; i < block->getArgsCount(); ++i)
            numberInWrittenOrder(block->getArgBlock(i), next);
    }
}

void buildWorkedExample(StudioField &studio)
{
    CodeBlock *start = studio.library().getNewStartBlock();
    CodeBlock *move = studio.copyOf(0, "void:Вперед на %int см");
    typeIn(move, 0, "50");
    move->linkAfter(start);
    // Only the first block of a chain is listed as a head; the others are reached through next.
    studio.heads() << start;
}

// A program that uses every part of the format: Cyrillic variables, a user
// function with parameters and a body, nested compound blocks, blocks inside
// slots inside slots, typed numbers and text, and a loose chain.
void buildRichProgram(StudioField &studio)
{
    BlocksLibrary &library = studio.library();
    // QVERIFY leaves only this helper when it fails, not the test that called it. A test that must
    // not go on with a half-built program asks QTest::currentTestFailed() after the call.
    QVERIFY(library.addVariable("скорость", SlotType::Int, QColor(98, 178, 175)));
    QVERIFY(library.addVariable("флаг", SlotType::Bool, QColor(22, 97, 58)));
    QVERIFY(library.addVariable("имя", SlotType::String, QColor(188, 141, 10)));

    // The name in the signature stays Cyrillic while the code uses its Latin spelling, so the
    // sketch calls and defines poljot.
    CodeBlock *function = library.addBlock(CallBlock,
                                           "int:полёт %int %bool",
                                           toLatinString("полёт") + "(%d, %b)",
                                           BlocksLibrary::userBlocksTabIndex,
                                           QColor(255, 100, 50));
    // The names follow the order of the slots: the first belongs to %int and the second to %bool,
    // which the sketch shows as "int vhisota, bool vverh".
    QList<QString> params{"высота", "вверх"};
    function->addParamsNames(&params);

    // The function definition on the canvas: return its first parameter.
    auto *header = new CodeBlock(*function, FunctionHeaderBlock);
    header->position = QPoint(420, 80);
    CodeBlock *ret = studio.copyOf(2, "a: вернуть %a");
    // A copy of the header's first slot goes into the return block, so the header keeps its own
    // parameter.
    auto *parameter = new CodeBlock(*header->getArgBlock(0));
    parameter->placeInSlot(ret, 0);
    ret->linkAfter(header);

    CodeBlock *start = library.getNewStartBlock();
    CodeBlock *move = studio.copyOf(0, "void:Вперед на %int см");
    typeIn(move, 0, "50");
    // Compound blocks are taken by their place in the tab, so an entry added in front of them in
    // the palette would change what is built here.
    CodeBlock *loop = new CodeBlock(*library.tabBlocks[2].at(3)); // while
    CodeBlock *less = studio.copyOf(2, "bool:  %a < %a  ");
    studio.copyOf(4, "int:скорость")->placeInSlot(less, 0);
    // The sum goes into the right side of the comparison and the comparison into the loop, which
    // gives "skorost < (vantor.getAltitudeCentimeters() + 2.5)" in the sketch.
    CodeBlock *plus = studio.copyOf(4, "n:%n  +  %n");
    studio.copyOf(1, "int:Высота")->placeInSlot(plus, 0);
    typeIn(plus, 1, "2.5");
    plus->placeInSlot(less, 1);
    less->placeInSlot(loop, 0);
    CodeBlock *branch = new CodeBlock(*library.tabBlocks[2].at(2)); // if-else
    studio.copyOf(2, "bool: истина ")->placeInSlot(branch, 0);
    CodeBlock *print = studio.copyOf(3, "void:Напечатать %a");
    typeIn(print, 0, "Привет, мир");
    // The call is placed inside the assignment further down, so a function with a typed argument
    // and a variable argument is itself a value in a slot.
    CodeBlock *call = new CodeBlock(*function);
    typeIn(call, 0, "10");
    studio.copyOf(4, "bool:флаг")->placeInSlot(call, 1);
    CodeBlock *assign = studio.copyOf(4, "a:%a  =  %a");
    studio.copyOf(4, "int:скорость")->placeInSlot(assign, 0);
    call->placeInSlot(assign, 1);

    // linkAfter puts a block between the one named and what followed it. A loop and an if-else
    // bring their bars along, so the if-else lands inside the loop, and the print lands in front
    // of the else bar.
    move->linkAfter(start);
    loop->linkAfter(move);
    branch->linkAfter(loop);
    print->linkAfter(branch);
    assign->linkAfter(print->next); // the else body
    // The bar is looked up and checked, because the line above is right only if print->next really
    // was the else bar.
    CodeBlock *elseBar = print->next;
    QCOMPARE(elseBar->type, ElseBlock);
    QCOMPARE(elseBar->next, assign);

    CodeBlock *loose = studio.copyOf(0, "void:Автовзлет");
    // The file keeps positions for heads only, so a loose chain needs its position on its first
    // block.
    loose->position = QPoint(640, 420);
    studio.copyOf(0, "void:Автопосадка")->linkAfter(loose);

    // The chains are written in this order; the test of the function header relies on finding the
    // header's chain at index 1.
    studio.heads() << start << header << loose;
}

// Every member name of the file, spelled out: the names are the file format
// itself, so they are not taken from the code under test. Some are written for
// people and tools only and never read back.
struct FormatKey
{
    const char *name;
    // True if a file without this member must open as a different program, or not open at all.
    bool read;
};
// The order is free, because the list is sorted before it is compared. Each name may stand here
// only once, since the names found in a file are collected in a set.
const FormatKey formatKeys[] = {
    {"commit_hash", false},
    {"functionHeaders", true},
    {"heads", true},
    {"studio_version", false},
    {"variables", true},
    {"Color", true},
    {"Name", true},
    {"Type", true},
    {"Args", true},
    // Written, but a block's code comes from the catalogue, never from the file.
    {"CodeCall", false},
    // Read, but a program without ids is the same program with new ones.
    {"Id", false},
    {"LineEditText", true},
    {"MainColor", true},
    {"ObjectType", true},
    {"Position_x", true},
    {"Position_y", true},
    {"SignatureString", true},
};

// Names from every depth go into one set, so the result tells that a name is used but not where.
// Plain values end the recursion.
void collectKeys(const QJsonValue &value, QSet<QString> &keys)
{
    if (value.isArray()) {
        for (const QJsonValue &item : value.toArray())
            collectKeys(item, keys);
    } else if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto member = object.begin(); member != object.end(); ++member) {
            keys.insert(member.key());
            collectKeys(member.value(), keys);
        }
    }
}

// The value with the member removed from every object in it.
QJsonValue withoutKey(const QJsonValue &value, const QString &key)
{
    if (value.isArray()) {
        QJsonArray array;
        for (const QJsonValue &item : value.toArray())
            array.append(withoutKey(item, key));
        return array;
    }
    if (!value.isObject())
        return value;
    QJsonObject object = value.toObject();
    // The member goes before the walk, so nothing inside it is visited. The loop then replaces
    // values only and leaves the names alone, which keeps its iterator valid.
    object.remove(key);
    for (auto member = object.begin(); member != object.end(); ++member)
        member.value() = withoutKey(member.value(), key);
    return object;
}

// One list for the program, the variables and the user's functions, so a difference in any of the
// three makes two studios unequal.
QStringList describeStudio(StudioField &studio)
{
    return describeProgram(studio.heads()) + describeVariables(studio.library()) +
           describeUserBlocks(studio.library());
}

// Gives the bytes of one block with what its slots hold, without the project file around it. The
// position is handed over separately and not taken from the block.
QByteArray encodeBlock(CodeBlock *block, const QPoint *position)
{
    QByteArray out;
    JsonWriter writer(out);
    BlockJson::writeBlock(writer, block, position);
    return out;
}

} // namespace

class tst_ProjectFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void workedExampleIsWrittenAsTheGoldenFile();
    void workedExampleOpensAndWritesBackUnchanged();
    void roundTripKeepsProgramVariablesFunctionsAndSketch();
    void functionHeaderIsWrittenTwiceWithPositionOnlyInTheChain();
    void nestedCompoundBlocksAreFlatAndReconnectedOnReading();
    void blockInSlotCarriesItsOwnArgs();
    void argSlotSignatureComesFromItsType_data();
    void argSlotSignatureComesFromItsType();
    void projectExtensionIsAddedUnlessItIsTheCompleteSuffix_data();
    void projectExtensionIsAddedUnlessItIsTheCompleteSuffix();
    void countsLimitChainsLikeTheClipboard();
    void chainRunningInACircleIsWrittenOnceAround_data();
    void chainRunningInACircleIsWrittenOnceAround();
    void pasteMovesOnlyThePastedChainsToThePoint();
    void fileWrittenUnderTheOtherLanguageOpens();
    void openingReplacesTheProgramVariablesAndFunctions();
    void writeJsonDropsArgsAndTextWhenAnObjectIsReused();
    void everyKeyIsWrittenAndReadUnderItsName_data();
    void everyKeyIsWrittenAndReadUnderItsName();
    void noOtherKeyIsWritten();
    void everyBlockKindReadsBackAsItWasEncoded_data();
    void everyBlockKindReadsBackAsItWasEncoded();
    void repeatLoopsAreWrittenAndOpenedAsTheyWere();

private:
    // Shared by the tests of this class, so a new test needs file names of its own. Rows of one
    // table write the same names again and overwrite the files of the row before.
    QTemporaryDir dir;
};

void tst_ProjectFile::initTestCase()
{
    // Both are static calls, so setting the sizes once, before the first studio is made, serves
    // all tests.
    CodeBlocksDrawTheme::computeThemeSizes(10);
    BlocksLibrary::initUISizes(1.0f);
    // When initTestCase fails, QTest runs none of the tests, so a missing folder is told once here
    // and not as a failed save in each of them.
    QVERIFY(dir.isValid());
}

void tst_ProjectFile::workedExampleIsWrittenAsTheGoldenFile()
{
    StudioField studio;
    buildWorkedExample(studio);
    quint32 id = 1;
    numberInWrittenOrder(studio.heads().first(), id);
    CodeSaver saver(dir.path() + "/", "sketch");

    // The name has no extension on purpose; the file is read back below as worked.kvsp.
    QVERIFY(saver.saveCode(studio.field.get(), dir.filePath("worked")));

    const QByteArray written = readWholeFile(dir.filePath("worked.kvsp"));
    QCOMPARE(QString::fromUtf8(written),
             QString::fromUtf8(readWholeFile(dataPath("worked_example.kvsp"))));
    QVERIFY(written.contains("Вперед на")); // characters, not \u escapes
}

void tst_ProjectFile::workedExampleOpensAndWritesBackUnchanged()
{
    StudioField studio;
    CodeSaver saver(dir.path() + "/", "sketch");
    QVERIFY(saver.loadCode(studio.field.get(), dataPath("worked_example.kvsp")));

    QCOMPARE(studio.heads().size(), 1);
    CodeBlock *start = studio.heads().first();
    QCOMPARE(start->type, StartBlock);
    QCOMPARE(start->position, QPoint(100, 100));
    CodeBlock *move = start->next;
    QVERIFY(move && !move->next);
    QCOMPARE(move->prev, start);
    // Only a chain's first block has its position in the file, so the block below it keeps the
    // default.
    QCOMPARE(move->position, QPoint(0, 0));
    QCOMPARE(move->getArgsCount(), 1);
    CodeBlock *slot = move->getArgBlock(0);
    QCOMPARE(slot->type, ArgSlotBlock);
    QCOMPARE(slot->lineEditText, QString("50"));
    QCOMPARE(slot->resultType, int(SlotType::Int));
    // The file has no member for the owner or for being in a slot. Both follow from where the
    // block stands under "Args", and reading has to set them again.
    QCOMPARE(slot->ownerBlock, move);
    QVERIFY(slot->inSlot);
    QCOMPARE(move->defaultArgs->at(0), slot); // the typed slot is the slot again
    QVERIFY(slot->theme->lineEditPixmap);     // the typed text is shown
    QCOMPARE(slot->size, slot->theme->lineEditPixmapSize);
    // The block's code is not taken from the file, so this line also shows that the signature led
    // back to the right catalogue entry.
    QVERIFY(studio.sketch().contains("    vantor.moveForward(50 * 0.01f);\n"));

    QVERIFY(saver.saveCode(studio.field.get(), dir.filePath("again.kvsp")));
    // Equal bytes include the ids, so opening has to keep the ids of the file and must not number
    // the blocks anew.
    QCOMPARE(readWholeFile(dir.filePath("again.kvsp")),
             readWholeFile(dataPath("worked_example.kvsp")));
}

void tst_ProjectFile::roundTripKeepsProgramVariablesFunctionsAndSketch()
{
    // Made before the studios so that it is in place for whatever they report; the test ends by
    // asking that nothing was.
    RecordingMessageSink answerer;
    StudioField original;
    buildRichProgram(original);
    if (QTest::currentTestFailed())
        return;
    CodeSaver saver(dir.path() + "/", "sketch");
    QVERIFY(saver.saveCode(original.field.get(), dir.filePath("rich.kvsp")));

    StudioField reopened;
    reopened.field->putNewStartBlock(); // something to be replaced
    QVERIFY(saver.loadCode(reopened.field.get(), dir.filePath("rich.kvsp")));

    // The two studios hold different block objects, so they are compared by their descriptions and
    // not by pointers.
    QCOMPARE(describeProgram(reopened.heads()), describeProgram(original.heads()));
    QCOMPARE(describeVariables(reopened.library()), describeVariables(original.library()));
    QCOMPARE(describeUserBlocks(reopened.library()), describeUserBlocks(original.library()));
    const QString sketch = original.sketch();
    // These fixed texts guard the comparison below, which alone would also pass if both sketches
    // were wrong in the same way.
    QVERIFY(sketch.contains("skorost < (vantor.getAltitudeCentimeters() + 2.5)"));
    QVERIFY(sketch.contains("int poljot(int vhisota, bool vverh) {"));
    QCOMPARE(reopened.sketch(), sketch);
    QVERIFY(answerer.texts().isEmpty());

    // Saving what was opened gives the same bytes.
    QVERIFY(saver.saveCode(reopened.field.get(), dir.filePath("rich2.kvsp")));
    QCOMPARE(readWholeFile(dir.filePath("rich2.kvsp")), readWholeFile(dir.filePath("rich.kvsp")));
}

void tst_ProjectFile::functionHeaderIsWrittenTwiceWithPositionOnlyInTheChain()
{
    RecordingMessageSink answerer;
    StudioField studio;
    buildRichProgram(studio);
    CodeSaver saver(dir.path() + "/", "sketch");
    QVERIFY(saver.saveCode(studio.field.get(), dir.filePath("headers.kvsp")));

    const QJsonObject root = readRoot(dir.filePath("headers.kvsp"));
    const QJsonArray headers = root.value("functionHeaders").toArray();
    QCOMPARE(headers.size(), 1);
    // The function header is the second chain that buildRichProgram lists, and the first block in
    // that chain.
    QJsonObject inChain = root.value("heads").toArray().at(1).toArray().at(0).toObject();
    QCOMPARE(inChain.value("Position_x").toInt(), 420);
    QCOMPARE(inChain.value("Position_y").toInt(), 80);
    inChain.remove("Position_x");
    inChain.remove("Position_y");
    // Once the position is taken away, the two copies must agree in every member, the slots
    // included.
    QCOMPARE(headers.at(0).toObject(), inChain);
    const QJsonArray params = inChain.value("Args").toArray();
    // A parameter's signature is the type of its slot followed by the parameter's name.
    QCOMPARE(params.at(0).toObject().value("SignatureString").toString(), QString("int:высота"));
    QCOMPARE(params.at(1).toObject().value("SignatureString").toString(), QString("bool:вверх"));
    // The colour QColor(98, 178, 175) is 62, b2 and af in hexadecimal. Comparing whole objects
    // also shows that a variable has no other member.
    QCOMPARE(root.value("variables").toArray().at(0).toObject(),
             QJsonObject({{"Type", 1}, {"Name", "скорость"}, {"Color", "#62b2af"}}));
    // Only heads carry positions.
    for (const QJsonValue &chain : root.value("heads").toArray()) {
        const QJsonArray blocks = chain.toArray();
        // Starts at 1 because the first block of a chain is the one that does have a position.
        for (int i = 1; i < blocks.size(); ++i)
            QVERIFY(!blocks.at(i).toObject().contains("Position_x"));
    }
}

void tst_ProjectFile::nestedCompoundBlocksAreFlatAndReconnectedOnReading()
{
    StudioField studio;
    CodeBlock *start = studio.library().getNewStartBlock();
    CodeBlock *loop = new CodeBlock(*studio.library().tabBlocks[2].at(3));
    CodeBlock *branch = new CodeBlock(*studio.library().tabBlocks[2].at(2));
    loop->linkAfter(start);
    branch->linkAfter(loop);
    studio.copyOf(0, "void:Автовзлет")->linkAfter(branch);
    // After the branch come the take-off and then the else bar, so branch->next->next is that bar
    // and the landing goes into the else body.
    studio.copyOf(0, "void:Автопосадка")->linkAfter(branch->next->next);
    studio.heads() << start;
    CodeSaver saver(dir.path() + "/", "sketch");
    QVERIFY(saver.saveCode(studio.field.get(), dir.filePath("nested.kvsp")));

    QList<int> types;
    for (const QJsonValue &block :
         readRoot(dir.filePath("nested.kvsp")).value("heads").toArray().at(0).toArray())
        types << block.toObject().value("ObjectType").toInt();
    // The loop's body is not nested in the JSON. Blocks and bars stand in one row, and only their
    // order tells what belongs to what.
    QCOMPARE(types,
             QList<int>({StartBlock,
                         WhileBlock,
                         IfElseBlock,
                         CallBlock,
                         ElseBlock,
                         CallBlock,
                         EndBlock,
                         EndBlock}));

    StudioField reopened;
    QVERIFY(saver.loadCode(reopened.field.get(), dir.filePath("nested.kvsp")));
    QList<CodeBlock *> chain;
    for (CodeBlock *block = reopened.heads().first(); block; block = block->next)
        chain << block;
    // Must stay in front of the lines below, which use fixed indexes into the chain.
    QCOMPARE(chain.size(), 8);
    // The file does not say which block a bar belongs to. Reading finds it from the order: a bar
    // belongs to the innermost compound block that is still open.
    QCOMPARE(chain[4]->condParent, chain[2]); // else bar of the if-else
    QCOMPARE(chain[6]->condParent, chain[2]); // first end closes the if-else
    QCOMPARE(chain[7]->condParent, chain[1]); // second end closes the while
    QCOMPARE(reopened.sketch(), studio.sketch());
}

void tst_ProjectFile::blockInSlotCarriesItsOwnArgs()
{
    StudioField studio;
    // The palette's third tab has the plain if at index 1; it brings one end bar.
    CodeBlock *branch = new CodeBlock(*studio.library().tabBlocks[2].at(1));
    CodeBlock *less = studio.copyOf(2, "bool:  %a < %a  ");
    studio.copyOf(1, "int:Высота")->placeInSlot(less, 0);
    typeIn(less, 1, "100");
    less->placeInSlot(branch, 0);

    QJsonObject json;
    branch->writeJson(json);
    const QJsonObject inSlot = json.value("Args").toArray().at(0).toObject();
    // A block placed in a slot takes the place of that slot in "Args", at the same index.
    QCOMPARE(inSlot.value("ObjectType").toInt(), int(CompareBlock));
    const QJsonArray inner = inSlot.value("Args").toArray();
    QCOMPARE(inner.size(), 2);
    QCOMPARE(inner.at(0).toObject().value("SignatureString").toString(), QString("int:Высота"));
    QCOMPARE(inner.at(1).toObject().value("LineEditText").toString(), QString("100"));

    auto *read = new CodeBlock();
    read->readJson(json);
    CodeBlock *readLess = read->getArgBlock(0);
    QCOMPARE(readLess->ownerBlock, read);
    QCOMPARE(readLess->slotIndex, 0);
    QCOMPARE(readLess->getArgBlock(0)->signature, QString("int:Высота"));
    // The Latin name has no member of its own in the file, so it has to be made again from the
    // signature.
    QCOMPARE(readLess->getArgBlock(0)->latinName, QString("Vhisota"));
    QCOMPARE(readLess->getArgBlock(1)->lineEditText, QString("100"));
    QCOMPARE(readLess->getArgBlock(1)->slotIndex, 1);
    QCOMPARE(read->next, nullptr); // bars come from the file, not from reading a block
    // The block that was read stands alone, so its tree is enough. The original still has its end
    // bar behind it and needs the whole chain deleted.
    CodeBlock::deleteTree(read);
    CodeBlock::deleteChain(branch);
}

void tst_ProjectFile::argSlotSignatureComesFromItsType_data()
{
    // The result type given to the slot in memory. The other column is the signature the file must
    // then hold, although the slot's own signature is empty.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("signature");
    QTest::newRow("int slot written as int: even with an empty signature") << 1 << "int:";
    QTest::newRow("number slot") << 3 << "n:";
    QTest::newRow("condition socket") << 4 << "bool:";
    QTest::newRow("char slot, last of the table") << 11 << "char:";
    QTest::newRow("void slot keeps its signature") << 0 << "";
    QTest::newRow("slot without a type keeps its signature") << -1 << "";
}

void tst_ProjectFile::argSlotSignatureComesFromItsType()
{
    QFETCH(int, type);
    QFETCH(QString, signature);
    auto *holder = new CodeBlock(CallBlock, QPoint(), "void:x %int", "x(%d)", Qt::red);
    CodeBlock *slot = holder->getArgBlock(0);
    // Only the type is changed. The check below makes sure the signature is still empty, so any
    // text found in the file can only come from the type.
    slot->resultType = type;
    QCOMPARE(slot->signature, QString());

    QJsonObject json;
    holder->writeJson(json);
    QCOMPARE(json.value("Args").toArray().at(0).toObject().value("SignatureString").toString(),
             signature);
    // The slot is written with its own colour and not with the red of the block that holds it.
    QCOMPARE(json.value("Args").toArray().at(0).toObject().value("MainColor").toString(),
             QString("#648ee4"));
    CodeBlock::deleteTree(holder);
}

void tst_ProjectFile::projectExtensionIsAddedUnlessItIsTheCompleteSuffix_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("written");
    QTest::newRow("no suffix") << "prog"
                               << "prog.kvsp";
    QTest::newRow("the extension") << "prog.kvsp"
                                   << "prog.kvsp";
    QTest::newRow("upper-case extension is another suffix") << "prog.KVSP"
                                                            << "prog.KVSP.kvsp";
    // The complete suffix runs from the first dot: for "a.b.kvsp" it is "b.kvsp", which is not the
    // extension, so the extension is added once more.
    QTest::newRow("two dots") << "a.b.kvsp"
                              << "a.b.kvsp.kvsp";
    QTest::newRow("cyrillic name") << "полёт"
                                   << "полёт.kvsp";
}

void tst_ProjectFile::projectExtensionIsAddedUnlessItIsTheCompleteSuffix()
{
    QFETCH(QString, name);
    QFETCH(QString, written);
    // A folder of its own for each row, so that the listing below shows just what this save left
    // behind.
    QTemporaryDir target;
    StudioField studio;
    buildWorkedExample(studio);
    CodeSaver saver(target.path() + "/", "sketch");

    QVERIFY(saver.saveCode(studio.field.get(), target.filePath(name)));
    // Exactly one file may be there, so the save must not leave a second one under the name
    // without the extension.
    QCOMPARE(QDir(target.path()).entryList(QDir::Files), QStringList{written});
    // The static function follows the same rule for a bare name, with no folder in front.
    QCOMPARE(CodeSaver::projectFilePath(name), written);
}

void tst_ProjectFile::countsLimitChainsLikeTheClipboard()
{
    StudioField studio;
    CodeBlock *first = studio.copyOf(0, "void:Автовзлет");
    first->position = QPoint(30, 40);
    CodeBlock *last = first;
    for (int i = 0; i < 4; ++i) {
        CodeBlock *landing = studio.copyOf(0, "void:Автопосадка");
        landing->linkAfter(last);
        last = landing;
    }
    CodeBlock *other = studio.copyOf(0, "void:Автовзлет");
    studio.copyOf(0, "void:Автопосадка")->linkAfter(other);
    // The first chain is a take-off and four landings. Beginning at the first landing with a count
    // of 2 leaves out the block before it and the two behind it.
    QList<CodeBlock *> heads{first->next, other};
    QList<int> counts{2, 0};
    CodeSaver saver(dir.path() + "/", "sketch");

    // No variables are handed over here, and the file must then hold an empty list of them.
    QVERIFY(saver.saveListParts(&heads, &counts, nullptr, dir.filePath("clip.kvsp")));

    const QJsonObject root = readRoot(dir.filePath("clip.kvsp"));
    const QJsonArray chains = root.value("heads").toArray();
    QCOMPARE(chains.size(), 2);
    QCOMPARE(chains.at(0).toArray().size(), 2); // a run of two out of the middle
    QCOMPARE(chains.at(1).toArray().size(), 2); // 0: the whole chain
    // A block from the middle of a chain becomes the head of the written one, so its position is
    // written too.
    QCOMPARE(chains.at(0).toArray().at(0).toObject().value("Position_x").toInt(),
             first->next->position.x());
    QCOMPARE(root.value("variables").toArray().size(), 0);
    QVERIFY(root.contains("functionHeaders"));
    // These chains were never listed among the studio's heads, so the test deletes them itself.
    CodeBlock::deleteChain(first);
    CodeBlock::deleteChain(other);
}

void tst_ProjectFile::pasteMovesOnlyThePastedChainsToThePoint()
{
    StudioField studio;
    CodeBlock *a = studio.copyOf(0, "void:Автовзлет");
    a->position = QPoint(300, 200);
    CodeBlock *b = studio.copyOf(0, "void:Автопосадка");
    b->position = QPoint(250, 400);
    QList<CodeBlock *> copied{a, b};
    CodeSaver saver(dir.path() + "/", "sketch");
    // Without a list of counts both chains are written whole.
    QVERIFY(saver.saveListParts(&copied, nullptr, nullptr, dir.filePath("clipboard.kvsp")));

    CodeBlock *existing = studio.copyOf(0, "void:Автовзлет");
    existing->position = QPoint(7, 9);
    studio.heads() << existing;
    // Unlike loadCode, this adds the chains to the list it is given and leaves what is already
    // there.
    QVERIFY(saver.load(studio.field.get(),
                       studio.field->codeBlocks,
                       dir.filePath("clipboard.kvsp"),
                       QPoint(40, 60)));

    QCOMPARE(studio.heads().size(), 3);
    QCOMPARE(studio.heads().at(0)->position, QPoint(7, 9));
    // The first pasted head lands on the point itself, here a shift of (40 - 300, 60 - 200) =
    // (-260, -140). The second gets the same shift, from (250, 400) to (-10, 260), so the chains
    // keep their distance.
    QCOMPARE(studio.heads().at(1)->position, QPoint(40, 60));
    QCOMPARE(studio.heads().at(2)->position, QPoint(-10, 260));
    QCOMPARE(studio.heads().at(2)->signature, QString("void:Автопосадка"));

    // Pasting again adds another copy.
    QVERIFY(saver.load(studio.field.get(),
                       studio.field->codeBlocks,
                       dir.filePath("clipboard.kvsp"),
                       QPoint(0, 0)));
    QCOMPARE(studio.heads().size(), 5);
    // The shift is worked out anew from the file: (0 - 300, 0 - 200) takes the second head from
    // (250, 400) to (-50, 200).
    QCOMPARE(studio.heads().at(4)->position, QPoint(-50, 200));
    QCOMPARE(studio.heads().at(1)->position, QPoint(40, 60));

    // Empty chain entries add no head, so they must not move heads already there.
    const QString withEmpty = dir.filePath("clipboard-empty.kvsp");
    QVERIFY(writeBytes(withEmpty,
                       R"({"heads": [[], [], [{"ObjectType": 8, "SignatureString": "void:x",
                           "Position_x": 500, "Position_y": 500}]]})"));
    QVERIFY(saver.load(studio.field.get(), studio.field->codeBlocks, withEmpty, QPoint(1, 2)));
    // Three entries in the file, but only one head is added. The heads to move therefore have to
    // be counted from the list and not from the entries in the file.
    QCOMPARE(studio.heads().size(), 6);
    QCOMPARE(studio.heads().at(4)->position, QPoint(-50, 200));
    // The empty entries do not count as the first head either; the one real chain decides the
    // shift and lands on the point.
    QCOMPARE(studio.heads().at(5)->position, QPoint(1, 2));
    CodeBlock::deleteChain(a);
    CodeBlock::deleteChain(b);
}

void tst_ProjectFile::fileWrittenUnderTheOtherLanguageOpens()
{
    StudioField studio;
    CodeSaver saver(dir.path() + "/", "sketch");
    QVERIFY(saver.loadCode(studio.field.get(), dataPath("english_interface.kvsp")));

    QCOMPARE(studio.heads().size(), 1);
    CodeBlock *start = studio.heads().first();
    // The signatures stay as the file has them and are not turned into the language of this run.
    QCOMPARE(start->signature, QString("void: Start      "));
    QCOMPARE(start->next->signature, QString("void:Forward %int cm"));
    QCOMPARE(start->next->labels, QStringList({"Forward ", "", "cm"}));
    QCOMPARE(start->next->next->condParent, nullptr);
    // The chain runs start, move, if, landing, end bar, so four steps from the start lead to the
    // bar that closes the if.
    QCOMPARE(start->next->next->next->next->condParent, start->next->next);
    QCOMPARE(describeVariables(studio.library()), QStringList{"1 speed speed #62b2af tab 4"});
    // The palette itself stays in the language of this run.
    QCOMPARE(studio.library().tabBlocks[0].first()->signature, QString("void:Автовзлет"));
    // The English signatures must still lead to the right code, because the file's own "CodeCall"
    // is not used.
    const QString sketch = studio.sketch("VANTOR_V7");
    QVERIFY(sketch.contains("\nint speed;\n"
                            "    vantor.moveForward(50 * 0.01f);\n"
                            "    if(speed < 10) {\n"
                            "        vantor.land();\n"
                            "    }\n"));
}

void tst_ProjectFile::openingReplacesTheProgramVariablesAndFunctions()
{
    RecordingMessageSink answerer;
    StudioField studio;
    buildRichProgram(studio);
    CodeSaver saver(dir.path() + "/", "sketch");
    // Set by hand, so that the check below shows that opening a file clears it.
    studio.field->codeModified = true;

    QVERIFY(saver.loadCode(studio.field.get(), dataPath("worked_example.kvsp")));

    QCOMPARE(studio.heads().size(), 1);
    QVERIFY(studio.library().variables.isEmpty());
    // The worked example defines no functions, so what is left in this tab could only come from
    // the program before.
    QVERIFY(studio.library().tabBlocks[BlocksLibrary::userBlocksTabIndex].isEmpty());
    QVERIFY(!studio.field->isCodeModified());
    // The variable must be gone from the palette as well, not only from the list of variables.
    QVERIFY(!studio.library().tabBlocks[4].last()->signature.contains("скорость"));
}

void tst_ProjectFile::writeJsonDropsArgsAndTextWhenAnObjectIsReused()
{
    auto *withArgs = new CodeBlock(CallBlock, QPoint(), "void:x %int", "x(%d)", Qt::red);
    auto *plain = new CodeBlock(CallBlock, QPoint(), "void:y", "y()", Qt::red);
    auto *typed = new CodeBlock(ArgSlotBlock, QPoint(), "", "", Qt::red);
    typed->lineEditText = "7";

    // The three blocks go into this one object in turn. Setting a member only replaces one of the
    // same name, so each write also has to remove what it does not use: the second drops "Args",
    // the third drops the text left by the second.
    QJsonObject json;
    withArgs->writeJson(json);
    typed->writeJson(json);
    QVERIFY(!json.contains("Args"));
    QCOMPARE(json.value("LineEditText").toString(), QString("7"));
    plain->writeJson(json);
    QVERIFY(!json.contains("Args"));
    QVERIFY(!json.contains("LineEditText"));
    QCOMPARE(json.value("MainColor").toString(), QString("#ff0000"));
    CodeBlock::deleteTree(withArgs);
    CodeBlock::deleteTree(plain);
    CodeBlock::deleteTree(typed);
}

void tst_ProjectFile::everyKeyIsWrittenAndReadUnderItsName_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("read");
    // One row for each name, so a failure says at once which member it is about.
    for (const FormatKey &key : formatKeys)
        QTest::newRow(key.name) << QString::fromLatin1(key.name) << key.read;
}

void tst_ProjectFile::everyKeyIsWrittenAndReadUnderItsName()
{
    QFETCH(QString, key);
    QFETCH(bool, read);
    RecordingMessageSink answerer;
    StudioField original;
    buildRichProgram(original);
    if (QTest::currentTestFailed())
        return;
    CodeSaver saver(dir.path() + "/", "sketch");
    const QString path = dir.filePath("keys.kvsp");
    // The name is looked for in a file that uses every part of the format, so a member missing
    // here is not written at all.
    QVERIFY(saver.saveCode(original.field.get(), path));
    const QJsonObject root = readRoot(path);
    QSet<QString> written;
    collectKeys(root, written);
    QVERIFY(written.contains(key));
    if (!read)
        return;

    // The reader takes the member under this very name: without it the same
    // file reads as another program.
    const QString stripped = dir.filePath("keys-without.kvsp");
    // The name is removed at every depth, because some members, such as "Args", also occur inside
    // other blocks.
    QVERIFY(writeBytes(stripped, QJsonDocument(withoutKey(root, key).toObject()).toJson()));
    StudioField whole;
    QVERIFY(saver.loadCode(whole.field.get(), path));
    StudioField without;
    // Without its chains a file is no project at all and is refused.
    QCOMPARE(saver.loadCode(without.field.get(), stripped), key != QLatin1String("heads"));
    // The untouched file is checked first, so that a difference in the next line can only come
    // from the missing member.
    QCOMPARE(describeStudio(whole), describeStudio(original));
    QVERIFY(describeStudio(without) != describeStudio(whole));
}

void tst_ProjectFile::noOtherKeyIsWritten()
{
    RecordingMessageSink answerer;
    StudioField studio;
    buildRichProgram(studio);
    if (QTest::currentTestFailed())
        return;
    CodeSaver saver(dir.path() + "/", "sketch");
    QVERIFY(saver.saveCode(studio.field.get(), dir.filePath("all-keys.kvsp")));
    QSet<QString> written;
    collectKeys(readRoot(dir.filePath("all-keys.kvsp")), written);
    QStringList known;
    for (const FormatKey &key : formatKeys)
        known << QString::fromLatin1(key.name);
    QStringList writtenList = written.values();
    // A set has no fixed order, so both lists are sorted. They must then agree both ways: a new
    // member without an entry in the table fails, and so does an entry that is no longer written.
    writtenList.sort();
    known.sort();
    QCOMPARE(writtenList, known);
}

void tst_ProjectFile::everyBlockKindReadsBackAsItWasEncoded_data()
{
    // The kinds are listed by hand, so a new kind is covered only once it has a row here.
    QTest::addColumn<int>("type");
    QTest::newRow("while loop") << int(WhileBlock);
    QTest::newRow("if") << int(IfBlock);
    QTest::newRow("if-else") << int(IfElseBlock);
    QTest::newRow("variable") << int(VariableBlock);
    QTest::newRow("start") << int(StartBlock);
    QTest::newRow("assignment") << int(AssignBlock);
    QTest::newRow("hardware value") << int(HardwareBlock);
    QTest::newRow("hardware set-up") << int(HardwareInitBlock);
    QTest::newRow("call") << int(CallBlock);
    QTest::newRow("comparison") << int(CompareBlock);
    QTest::newRow("logic") << int(LogicBlock);
    QTest::newRow("reserved word") << int(ReservedBlock);
    QTest::newRow("arithmetic") << int(ArithmeticBlock);
    QTest::newRow("end bar") << int(EndBlock);
    QTest::newRow("else bar") << int(ElseBlock);
    QTest::newRow("argument slot") << int(ArgSlotBlock);
    QTest::newRow("function header") << int(FunctionHeaderBlock);
    QTest::newRow("return") << int(ReturnBlock);
    QTest::newRow("repeat loop") << int(RepeatBlock);
}

void tst_ProjectFile::everyBlockKindReadsBackAsItWasEncoded()
{
    QFETCH(int, type);
    StudioField studio;
    // Puts a variable's block into the palette for the search below to find.
    QVERIFY(studio.library().addVariable("скорость", SlotType::Int, QColor(98, 178, 175)));
    // A palette block of the kind, one with slots if there is one; kinds the
    // palette does not offer are made by hand.
    CodeBlock *entry = nullptr;
    for (const QList<CodeBlock *> &tab : studio.library().tabBlocks) {
        for (CodeBlock *candidate : tab) {
            // The first match is taken in any case, and after that only blocks with slots replace
            // it. Of one without slots, one with slots and another without, the second is used.
            if (candidate->type == type && (!entry || candidate->getArgsCount() > 0))
                entry = candidate;
        }
    }
    CodeBlock *block = nullptr;
    if (entry)
        block = new CodeBlock(*entry);
    else if (type == ArgSlotBlock)
        block = new CodeBlock(ArgSlotBlock, QPoint(), QString(), QString(), QColor(1, 2, 3));
    else if (isBarType(ObjectType(type)))
        block = new CodeBlock(ObjectType(type),
                              QPoint(),
                              "void:",
                              type == ElseBlock ? "} else {" : "}",
                              QColor(1, 2, 3));
    else if (type == FunctionHeaderBlock) {
        // The call is only a pattern for the header. It is deleted before the header is used, so
        // the header must have copies of the slots and not share them.
        auto *call =
            new CodeBlock(CallBlock, QPoint(), "int:полёт %int", "poljot(%d)", QColor(1, 2, 3));
        block = new CodeBlock(*call, FunctionHeaderBlock);
        CodeBlock::deleteTree(call);
    } else // kinds whose code is their name: the studio gives them no template
        block = new CodeBlock(ObjectType(type), QPoint(), "int:x %int", QString(), QColor(1, 2, 3));
    if (type == ArgSlotBlock) {
        // The text does not fit the whole-number type on purpose; what was typed must come back as
        // it is.
        block->resultType = SlotType::Int;
        block->lineEditText = QStringLiteral("-12.5");
    }
    // A text every kind of slot takes as typed.
    for (int i = 0; i < block->getArgsCount(); ++i) {
        // A slot that already holds another block is left alone. The index in the text makes each
        // slot different, so swapped slots would be noticed.
        if (block->getArgBlock(i)->type == ArgSlotBlock)
            typeIn(block, i, QStringLiteral("Привет%1").arg(i));
    }
    // A negative coordinate and a large one, so that neither the sign nor the size may be lost.
    const QPoint position(-30, 4000);

    const QByteArray encoded = encodeBlock(block, &position);
    BlockJson::ReadBudget budget;
    auto *read = new CodeBlock();
    BlockJson::readBlock(read, QJsonDocument::fromJson(encoded).object(), budget);

    QCOMPARE(describeBlock(read), describeBlock(block));
    QCOMPARE(read->position, position);
    // Writing the block again covers every member of the file, also those that a description may
    // leave out.
    QCOMPARE(encodeBlock(read, &position), encoded);
    // Compound kinds come with their bars.
    CodeBlock::deleteChain(read);
    CodeBlock::deleteChain(block);
}

// Repeat loops are written in the form of every other block, as their own
// kind with their own signature and end bars, so that a program with them
// writes the golden file byte for byte, and the file opens to the same
// chain, each end bar closing its own loop, and to the same sketch.
void tst_ProjectFile::repeatLoopsAreWrittenAndOpenedAsTheyWere()
{
    const QString repeat = QStringLiteral("void:Повторить %int раз");
    StudioField studio;
    CodeBlock *start = studio.library().getNewStartBlock();
    // typeIn returns the block it was given, so copying, typing and linking fit into one line.
    CodeBlock *outer = typeIn(studio.copyOf(2, repeat), 0, "4");
    CodeBlock *inner = typeIn(studio.copyOf(2, repeat), 0, "2");
    studio.copyOf(0, "void:Автовзлет")->linkAfter(start);
    outer->linkAfter(start->next);
    typeIn(studio.copyOf(0, "void:Вперед на %int см"), 0, "100")->linkAfter(outer);
    inner->linkAfter(outer->next);
    typeIn(studio.copyOf(0, "void:Поворот по курсу на %int град."), 0, "45")->linkAfter(inner);
    // The last block of the outer loop is its own end bar at this point, so the landing comes
    // after both loops. Linked after the loop itself, it would land in the body.
    studio.copyOf(0, "void:Автопосадка")->linkAfter(outer->getLast());
    studio.heads() << start;
    quint32 id = 1;
    // The golden file has fixed ids, while those of fresh blocks depend on what was made before.
    numberInWrittenOrder(start, id);
    CodeSaver saver(dir.path() + "/", "sketch");
    QVERIFY(saver.saveCode(studio.field.get(), dir.filePath("repeat.kvsp")));
    QCOMPARE(QString::fromUtf8(readWholeFile(dir.filePath("repeat.kvsp"))),
             QString::fromUtf8(readWholeFile(dataPath("repeat_square.kvsp"))));

    StudioField reopened;
    QVERIFY(saver.loadCode(reopened.field.get(), dataPath("repeat_square.kvsp")));
    QList<CodeBlock *> chain;
    for (CodeBlock *block = reopened.heads().first(); block; block = block->next)
        chain << block;
    QList<int> types;
    for (const CodeBlock *block : qAsConst(chain))
        types << block->type;
    QCOMPARE(types,
             QList<int>({StartBlock,
                         CallBlock,
                         RepeatBlock,
                         CallBlock,
                         RepeatBlock,
                         CallBlock,
                         EndBlock,
                         EndBlock,
                         CallBlock}));
    // Both ends look alike in the file. The inner loop was opened last and is closed first, so the
    // first end is its own.
    QCOMPARE(chain[6]->condParent, chain[4]); // the first end closes the inner loop
    QCOMPARE(chain[7]->condParent, chain[2]);
    QCOMPARE(chain[2]->getArgBlock(0)->lineEditText, QString("4"));
    // The code comes from the catalogue on opening and must be the one the block had when it was
    // copied from the palette.
    QCOMPARE(chain[2]->codeCall, outer->codeCall);
    const QString sketch = reopened.sketch();
    QCOMPARE(sketch, studio.sketch());
    // The counters are numbered in the order of the loops, so nested loops do not share a name.
    // They run down to zero: a count of 4 gives 4, 3, 2, 1 and stops at 0, which is four rounds.
    QVERIFY(sketch.contains("    for (int povtor$1 = 4; povtor$1 > 0; povtor$1--) {\n"
                            "        vantor.moveForward(100 * 0.01f);\n"
                            "        for (int povtor$2 = 2; povtor$2 > 0; povtor$2--) {\n"
                            "            vantor.rotateYawDegrees(45);\n"
                            "        }\n"
                            "    }\n"));
    QVERIFY(saver.saveCode(reopened.field.get(), dir.filePath("repeat-again.kvsp")));
    QCOMPARE(readWholeFile(dir.filePath("repeat-again.kvsp")),
             readWholeFile(dataPath("repeat_square.kvsp")));
}

// Only damaged memory links a chain back into itself; the writer must still
// end, with every block once: those before the circle and once around it.
void tst_ProjectFile::chainRunningInACircleIsWrittenOnceAround_data()
{
    QTest::addColumn<int>("blocks");
    QTest::addColumn<int>("circleBackTo"); // -1: no circle
    // The count handed to the saver, where 0 means the whole chain.
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("written");
    QTest::newRow("no circle") << 5 << -1 << 0 << 5;
    QTest::newRow("back to the head") << 5 << 0 << 0 << 5;
    // Blocks 0 and 1 come before the circle, and 2 to 5 form it: 2 + 4 = 6 blocks, each written
    // once.
    QTest::newRow("back into the middle") << 6 << 2 << 0 << 6;
    QTest::newRow("last block onto itself") << 4 << 3 << 0 << 4;
    QTest::newRow("single block onto itself") << 1 << 0 << 0 << 1;
    // The limit is reached inside the first round, so it decides and not the circle.
    QTest::newRow("limit shorter than the circle") << 6 << 2 << 3 << 3;
    // A limit of 9 must not lead to a second round; the writer stops after the 6 blocks there are.
    QTest::newRow("limit longer than the circle") << 6 << 2 << 9 << 6;
}

void tst_ProjectFile::chainRunningInACircleIsWrittenOnceAround()
{
    QFETCH(int, blocks);
    QFETCH(int, circleBackTo);
    QFETCH(int, limit);
    QFETCH(int, written);
    StudioField studio;
    QVector<CodeBlock *> chain;
    for (int i = 0; i < blocks; ++i) {
        chain.append(studio.copyOf(0, "void:Автопосадка"));
        if (i > 0)
            chain[i]->linkAfter(chain[i - 1]);
    }
    // Raw links on purpose: no link operation makes a circle.
    if (circleBackTo >= 0)
        chain.last()->next = chain[circleBackTo];
    QList<CodeBlock *> heads{chain.first()};
    QList<int> counts{limit};
    CodeSaver saver(dir.path() + "/", "sketch");

    QVERIFY(saver.saveListParts(&heads, &counts, nullptr, dir.filePath("circle.kvsp")));

    const QJsonArray chains = readRoot(dir.filePath("circle.kvsp")).value("heads").toArray();
    QCOMPARE(chains.size(), 1);
    // Getting here at all shows that the writer came to an end; the size shows that it neither
    // repeated nor left out a block.
    QCOMPARE(chains.at(0).toArray().size(), written);
    // The circle has to be opened before the chain is deleted, or following next would lead back
    // to blocks already deleted.
    chain.last()->next = nullptr;
    CodeBlock::deleteChain(chain.first());
}

// Blocks draw typed text into pixmaps, which need a GUI application, so this test cannot use the
// guiless main. The moc file is included below because the class with Q_OBJECT is defined in this
// source file.
QTEST_MAIN(tst_ProjectFile)
#include "tst_projectfile.moc"
