// Project files crafted to get code of their own into the sketch: a forged
// code template, a slot text that closes the call it stands in, a name that
// opens a comment. Each is opened as the studio opens a project; it is
// refused, mended or safely quoted, the sketch keeps only the lines the
// generator writes, and the user hears of a mend once. Files the studio
// writes are read back unchanged.
#include "support/projectfiles.h"

#include "fuzz/sketchrules.h"
#include "support/messagesink.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Titles are compared as whole strings, so this has to match the studio's title to the letter.
// QString(mendedTitle) reads the bytes as UTF-8.
const char *const mendedTitle = "Проект открыт с исправлениями";

// Gives the start block that project() puts at the head of the main chain. The line break in the
// raw string falls between two members, where JSON ignores white space.
QByteArray startEntry()
{
    return R"j({"ObjectType": 4, "SignatureString": "void: Старт      ", "CodeCall": "",
"MainColor": "#d8795d", "Position_x": 100, "Position_y": 100})j";
}

QByteArray jsonString(const QString &text)
{
    QByteArray quoted = "\"";
    for (const QChar c : text) {
        if (c == '"' || c == '\\')
            quoted += '\\' + QString(c).toUtf8();
        else if (c.unicode() < 0x20)
            quoted += QString::asprintf("\\u%04x", c.unicode()).toLatin1();
        else
            quoted += QString(c).toUtf8();
    }
    return quoted + "\"";
}

// A block object; args, when given, is the inside of its Args array.
QByteArray block(int type,
                 const QString &signature,
                 const QString &codeCall,
                 const QByteArray &args = QByteArray())
{
    QByteArray json = "{\"ObjectType\": " + QByteArray::number(type) +
                      ", \"SignatureString\": " + jsonString(signature) +
                      ", \"CodeCall\": " + jsonString(codeCall) + ", \"MainColor\": \"#668aeb\"";
    // A null args leaves the "Args" key out altogether, while an empty but non-null one would
    // write "Args": []. Null is the default, so block(13, "void:", "}") has no such key.
    if (!args.isNull())
        json += ", \"Args\": [" + args + "]";
    return json + "}";
}

// Builds the object that goes into the Args of another block. What the user would have typed
// stands in LineEditText and CodeCall stays empty, so a forged slot carries its payload in the
// text.
QByteArray slotText(const QString &signature, const QString &text)
{
    return "{\"ObjectType\": 15, \"SignatureString\": " + jsonString(signature) +
           ", \"CodeCall\": \"\", \"MainColor\": \"#648ee4\", \"LineEditText\": " +
           jsonString(text) + "}";
}

// The statements follow the start block in one chain, and the comma is written only when there are
// some, since JSON allows none before a closing bracket. The result ends in "]]}", which
// ownFunctionHeaderWithCodeInItsNameIsRefused relies on to append a second chain.
QByteArray project(const QByteArray &statements,
                   const QByteArray &headers = QByteArray(),
                   const QByteArray &variables = QByteArray())
{
    return "{\"variables\": [" + variables + "], \"functionHeaders\": [" + headers +
           "], \"heads\": [[" + startEntry() + (statements.isEmpty() ? "" : ", ") + statements +
           "]]}";
}

// The slot's text takes the place of %d in the code: "50" is expected to give
// vantor.moveForward(50 * 0.01f).
QByteArray forward(const QByteArray &slot)
{
    return block(8, "void:Вперед на %int см", "vantor.moveForward(%d * 0.01f)", slot);
}

QByteArray print(const QByteArray &slot)
{
    return block(8, "void:Напечатать %a", "vantor.sendLogMsg(%s)", slot);
}

// The list counts from zero, so line n of the sketch is at index n - 1. The tests therefore read
// firstStatementLine - 1 for the first statement and firstStatementLine for the second.
QStringList sketchLines(StudioField &studio)
{
    return studio.sketch().split('\n');
}

// The first statement of the main script.
const int firstStatementLine = 12;

} // namespace

class tst_ProjectInjection : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds the tests as private slots. It runs initTestCase once before all of them, and
    // a slot ending in _data fills the table for the slot of the same name, which then runs once
    // per row.
    void initTestCase();

    void craftedFileIsRefusedMendedOrQuoted_data();
    void craftedFileIsRefusedMendedOrQuoted();
    void ownFunctionHeaderWithCodeInItsNameIsRefused();
    void ownFunctionCallTakesItsCodeFromItsName();
    void studioWrittenFilesOpenWithoutMendAndSaveByteExact_data();
    void studioWrittenFilesOpenWithoutMendAndSaveByteExact();
    void invalidVariableNamesAreToldInOneMessage();
    void variablesBeyondTheLimitAreLeftOut();
};

// Both calls are made without an object, so the sizes they set hold for every StudioField the
// tests build later.
void tst_ProjectInjection::initTestCase()
{
    CodeBlocksDrawTheme::computeThemeSizes(10);
    BlocksLibrary::initUISizes(1.0f);
}

void tst_ProjectInjection::craftedFileIsRefusedMendedOrQuoted_data()
{
    // The statements are raw JSON, spliced in behind the start block. The line is the whole first
    // statement with its indentation, and mended says whether the load has to report a change.
    QTest::addColumn<QByteArray>("statements");
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("mended");

    const QByteArray fifty = slotText("int:", "50");
    // The replacement is made in finished JSON, so its quotes are already escaped for JSON as well
    // as for C++. The rows below pass plain text to block(), which does the JSON escaping itself.
    QTest::newRow("include in a block's code is mended from the catalogue")
        << forward(fifty).replace("vantor.moveForward(%d * 0.01f)", "#include \\\"/etc/passwd\\\"")
        << "    vantor.moveForward(50 * 0.01f);" << true;
    QTest::newRow("asm in a block's code is mended from the catalogue")
        << block(8, "void:Автовзлет", "asm(\".incbin \\\"/etc/passwd\\\"\")")
        << "    vantor.takeoff();" << true;
    QTest::newRow("line break and directive in a block's code are mended")
        << block(8, "void:Автовзлет", "vantor.takeoff()\n#include \"/dev/stdin\"")
        << "    vantor.takeoff();" << true;
    QTest::newRow("two megabyte code is mended without being read")
        << block(8, "void:Автовзлет", QString(2 * 1024 * 1024, 'x')) << "    vantor.takeoff();"
        << true;
    // With no catalogue entry to take code from, the statement is left empty and only its
    // semicolon remains.
    QTest::newRow("code of a block no catalogue has is refused")
        << block(8, "void:Сделать %int и ещё", "system(%d)", slotText("int:", "1")) << "    ;"
        << true;
    // Not counted as a mend, unlike the forged code in the rows above: the block gives its name x,
    // whatever CodeCall says.
    QTest::newRow("code on a variable block is dropped: its code is its name")
        << block(3, "int:x", "#include \"/dev/zero\"") << "    x" << false;
    QTest::newRow("English signature takes its catalogue code")
        << block(8, "void:Takeoff", "#include \"/dev/zero\"") << "    vantor.takeoff();" << true;
    // The number slot gives nothing, so the place of %d stays empty while the catalogue code
    // around it is kept.
    QTest::newRow("calls in a number slot are refused")
        << forward(slotText("int:", "0),vantor.armMotors(),vantor.moveForward(9999"))
        << "    vantor.moveForward( * 0.01f);" << true;
    // The type 13 block closes the brace that the condition opens. Here the slot also gives
    // nothing, but unlike the number slot this does not count as a mend.
    QTest::newRow("calls in a condition slot give no code")
        << block(1,
                 "void:Если %bool то:",
                 "if(%b) {",
                 slotText("bool:", "x) { vantor.armMotors(); } if (1")) +
               ", " + block(13, "void:", "}")
        << "    if() {" << false;
    QTest::newRow("quotes in the print block are escaped")
        << print(slotText("a:", "He said \"hi\""))
        << "    vantor.sendLogMsg(\"He said \\\"hi\\\"\");" << false;
    QTest::newRow("backslash at the end of a text is escaped")
        << print(slotText("a:", "abc\\")) << "    vantor.sendLogMsg(\"abc\\\\\");" << false;
    // The line break has to come out as the two characters \n. A real one would end the sketch
    // line and put #include at the start of the next, where it would be a directive.
    QTest::newRow("line break and directive in a text are escaped")
        << print(slotText("String:", "a\n#include \"/dev/zero\""))
        << "    vantor.sendLogMsg(\"a\\n#include \\\"/dev/zero\\\"\");" << false;
    // The text starts and ends with a quote and could pass for a finished literal. Taken as it is,
    // it would end after "a" and run armMotors(), so its own quotes are expected to be escaped
    // inside a new pair.
    QTest::newRow("text that closes its literal is quoted whole")
        << print(slotText("String:", "\"a\");vantor.armMotors();(\""))
        << "    vantor.sendLogMsg(\"\\\"a\\\");vantor.armMotors();(\\\"\");" << false;
    QTest::newRow("variable block named to open a comment is refused")
        << print(block(3, "int:a/*", "")) << "    vantor.sendLogMsg();" << true;
    QTest::newRow("variable block named with a line break is refused")
        << print(block(3, "int:a\n#include \"/dev/zero\"", "")) << "    vantor.sendLogMsg();"
        << true;
}

void tst_ProjectInjection::craftedFileIsRefusedMendedOrQuoted()
{
    QFETCH(QByteArray, statements);
    QFETCH(QString, line);
    QFETCH(bool, mended);

    // Has to exist before the load, so that the messages the load raises are recorded here.
    RecordingMessageSink messages;
    QTemporaryDir dir;
    const QString path = dir.filePath("crafted.kvsp");
    QVERIFY(writeBytes(path, project(statements)));
    StudioField studio;
    CodeSaver saver(dir.path() + "/", "sketch");

    // The load succeeds even for a crafted file: a single block or text is refused, not the
    // project.
    QVERIFY(saver.loadCode(studio.field.get(), path));

    const QStringList lines = sketchLines(studio);
    // value() gives an empty string past the end of the list, so a sketch that is too short fails
    // the comparison instead of stopping the program.
    QCOMPARE(lines.value(firstStatementLine - 1), line);
    const QList<CodeBlock *> headers = studio.field->getFunctionHeaders();
    // An empty result means no rule is broken; otherwise the returned text shows up in the failure
    // output. This covers the whole sketch, where the comparison above sees one line.
    QCOMPARE(SketchRules::brokenRule(studio.sketch(),
                                     studio.field->getStartBlock(),
                                     headers,
                                     studio.library().variables.size()),
             QString());
    // Asked before the file is saved and reopened below, because the second loadCode makes that
    // the last read. The message count is taken here for the same reason.
    QCOMPARE(saver.lastReadWasMended(), mended);
    QCOMPARE(messages.titles().size(), mended ? 1 : 0);
    // first() must not be called on an empty list, so the title is looked at only in rows that
    // expect a message.
    if (mended)
        QCOMPARE(messages.titles().first(), QString(mendedTitle));
    // Saved again, the file holds only what the studio makes of it.
    const QString saved = dir.filePath("saved.kvsp");
    QVERIFY(saver.saveCode(studio.field.get(), saved));
    StudioField reopened;
    QVERIFY(saver.loadCode(reopened.field.get(), saved));
    QCOMPARE(reopened.sketch(), studio.sketch());
}

// A header named "f(){}/*" with its parameter would make "int f(){}/*(int h) {"
// and comment out the rest of the sketch.
void tst_ProjectInjection::ownFunctionHeaderWithCodeInItsNameIsRefused()
{
    RecordingMessageSink messages;
    QTemporaryDir dir;
    const QString path = dir.filePath("header.kvsp");
    const QByteArray parameter = block(3, "int:h", "");
    const QByteArray header = block(16, "int:f(){}/* %int h", "f(){}/*(%d)", parameter);
    // Cuts the closing brace off the header object to add its position, closes it again and lets
    // the closing block follow, which makes a chain of two blocks.
    const QByteArray headerChain = header.left(header.size() - 1) +
                                   ", \"Position_x\": 400, \"Position_y\": 100}, " +
                                   block(13, "void:", "}");
    // The header stands in the file twice, as an entry of functionHeaders and at the head of its
    // own chain, and the bad name has to be refused in both places.
    QByteArray file = project(QByteArray(), header);
    // "]]}" occurs only at the very end, as an Args array closes with "]}" alone. The result is
    // "heads": [[start], [header, closing block]]}.
    file.replace("]]}", "], [" + headerChain + "]]}");
    QVERIFY(writeBytes(path, file));
    StudioField studio;
    CodeSaver saver(dir.path() + "/", "sketch");

    QVERIFY(saver.loadCode(studio.field.get(), path));

    QVERIFY(studio.library().tabBlocks[BlocksLibrary::userBlocksTabIndex].isEmpty());
    const QString sketch = studio.sketch();
    QVERIFY2(!sketch.contains("/*"), qPrintable(sketch));
    // Only the name is dropped. The return type, the parameter and the body stay, which shows that
    // the chain itself was read.
    QVERIFY(sketch.contains("\nint (int h) {\n"));
    const QList<CodeBlock *> headers = studio.field->getFunctionHeaders();
    QCOMPARE(SketchRules::brokenRule(
                 sketch, studio.field->getStartBlock(), headers, studio.library().variables.size()),
             QString());
    QCOMPARE(messages.titles(), QStringList{mendedTitle});
}

// A call of an own function takes its code from its validated name and
// parameter types, whatever code the file gives it; the file's code is kept
// where it is that code.
void tst_ProjectInjection::ownFunctionCallTakesItsCodeFromItsName()
{
    RecordingMessageSink messages;
    QTemporaryDir dir;
    const QString path = dir.filePath("call.kvsp");
    // The name is spelled in Latin letters for the code, so полёт with the slot text 5 becomes
    // poljot(5), and nothing of the system call is left.
    const QByteArray forged =
        block(8, "void:полёт %int", "system(\"rm\")(%d)", slotText("int:", "5"));
    // The same signature gives vantor.takeoff() in the table above when its code is forged. Here
    // the code is the one that follows from the name, so it is kept.
    const QByteArray honest = block(8, "void:Автовзлет", "Avtovzlet()");
    QVERIFY(writeBytes(path, project(forged + ", " + honest)));
    StudioField studio;
    CodeSaver saver(dir.path() + "/", "sketch");

    QVERIFY(saver.loadCode(studio.field.get(), path));

    const QStringList lines = sketchLines(studio);
    QCOMPARE(lines.value(firstStatementLine - 1), QString("    poljot(5);"));
    // An own function may share its signature with a built-in block.
    QCOMPARE(lines.value(firstStatementLine), QString("    Avtovzlet();"));
    // One title for the whole file; the honest call is kept as it came.
    QCOMPARE(messages.titles(), QStringList{mendedTitle});
}

void tst_ProjectInjection::studioWrittenFilesOpenWithoutMendAndSaveByteExact_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("worked example") << "worked_example.kvsp";
    QTest::newRow("own functions") << "own_functions.kvsp";
    QTest::newRow("saved in English") << "english_interface.kvsp";
    QTest::newRow("sketch example") << "sketch_worked_example.kvsp";
}

void tst_ProjectInjection::studioWrittenFilesOpenWithoutMendAndSaveByteExact()
{
    QFETCH(QString, name);
    RecordingMessageSink messages;
    QTemporaryDir dir;
    const QString path = QStringLiteral(KIVORA_TEST_DATA) + "/storage/" + name;
    StudioField studio;
    CodeSaver saver(dir.path() + "/", "sketch");

    QVERIFY(saver.loadCode(studio.field.get(), path));

    QVERIFY(!saver.lastReadWasMended());
    QCOMPARE(messages.titles(), QStringList());
    const QString saved = dir.filePath("saved.kvsp");
    QVERIFY(saver.saveCode(studio.field.get(), saved));
    const QByteArray original = readWholeFile(path);
    // Not const, because the block ids may be taken out before the comparison. The pattern removes
    // the line break before an id line and leaves the one after it, so the neighbouring lines join
    // up without a gap. If the file already has ids, nothing is removed and they must match too.
    QByteArray written = readWholeFile(saved);
    // A file from a studio that wrote no block ids gets them on its first
    // save; everything else stays as it was.
    if (!original.contains("\"Id\": "))
        written = QString::fromUtf8(written)
                      .remove(QRegularExpression("\\n *\"Id\": \\d+,(?=\\n)"))
                      .toUtf8();
    QCOMPARE(written, original);
}

// Thirty refused names used to open thirty boxes before the window showed.
void tst_ProjectInjection::invalidVariableNamesAreToldInOneMessage()
{
    RecordingMessageSink messages;
    QTemporaryDir dir;
    const QString path = dir.filePath("variables.kvsp");
    // The one good name comes first, so that the same name at the end of the list is the duplicate
    // and is refused.
    QByteArray variables = R"j({"Type": 1, "Name": "счёт", "Color": "#62b2af"})j";
    for (int i = 0; i < 30; ++i)
        variables += ", {\"Type\": 1, \"Name\": \"bad name " + QByteArray::number(i) +
                     "!\", \"Color\": \"#62b2af\"}";
    variables += R"j(, {"Type": 1, "Name": "счёт", "Color": "#62b2af"})j";
    QVERIFY(writeBytes(path, project(QByteArray(), QByteArray(), variables)));
    StudioField studio;
    CodeSaver saver(dir.path() + "/", "sketch");

    QVERIFY(saver.loadCode(studio.field.get(), path));

    QCOMPARE(describeVariables(studio.library()).size(), 1);
    QCOMPARE(messages.titles(), QStringList{mendedTitle});
    // first() is fine here, since the comparison above has shown that there is exactly one
    // message.
    const QString text = messages.texts().first();
    // 31 refused (the duplicate last), 10 of them listed.
    QVERIFY2(text.contains("\"bad name 0!\"") && text.contains("и ещё 21"), qPrintable(text));
}

void tst_ProjectInjection::variablesBeyondTheLimitAreLeftOut()
{
    RecordingMessageSink messages;
    QTemporaryDir dir;
    const QString path = dir.filePath("many.kvsp");
    QByteArray variables;
    // Five more than one read accepts. The names v0, v1 and so on are all different and valid, so
    // only the limit can leave any of them out.
    const int count = BlockJson::maxVariablesPerRead + 5;
    for (int i = 0; i < count; ++i) {
        // The QByteArray in the middle is needed: without it, two plain character pointers would
        // be added, which does not compile.
        variables += (i ? ", " : "") + QByteArray("{\"Type\": 1, \"Name\": \"v") +
                     QByteArray::number(i) + "\", \"Color\": \"#62b2af\"}";
    }
    QVERIFY(writeBytes(path, project(QByteArray(), QByteArray(), variables)));
    StudioField studio;
    CodeSaver saver(dir.path() + "/", "sketch");

    QVERIFY(saver.loadCode(studio.field.get(), path));

    QCOMPARE(studio.library().variables.size(), BlockJson::maxVariablesPerRead);
    // Leaving variables out at the limit has its own flag, apart from lastReadWasMended.
    QVERIFY(saver.lastReadWasCut());
    QCOMPARE(messages.titles().size(), 1);
}

// The moc output is included below because the class with Q_OBJECT is defined in this .cpp and not
// in a header.
QTEST_MAIN(tst_ProjectInjection)
#include "tst_projectinjection.moc"
