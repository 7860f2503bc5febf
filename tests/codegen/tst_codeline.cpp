/*
 * Checks the line of C++ that a block turns into. A test builds a block from a signature and a
 * code template, or copies one from the catalogue, fills its slots with typed text or other
 * blocks, and compares the result of getCodeLine with the expected string. Typed text is resolved
 * by slot type and, in some slot types, by the list of known variables. The library and that list
 * are made once in initTestCase and shared by the tests, so tests work on copies of catalogue
 * blocks and delete what they build.
 */
#include "blocks/codeblock.h"
#include "blocks/identifiers.h"
#include "blocks/variable.h"
#include "editor/codeblocksdrawtheme.h"
#include "library/blockslibrary.h"
#include "support/programfactory.h"

#include <QtTest>

using namespace ProgramParts;

namespace {

// The Latin name is derived here from the visible name, so "скорость" carries "skorost", which is
// what generated code shows. The caller owns the result; the ones made here are freed in
// cleanupTestCase.
Variable *makeVariable(const QString &name, SlotObjectType type)
{
    Variable *variable = new Variable;
    variable->tab = BlocksLibrary::mathTabIndex;
    variable->type = type;
    variable->name = name;
    variable->latinName = toLatinString(name);
    variable->color = Qt::gray;
    return variable;
}

// The signature reads "result:label" with a %type mark per slot, and codeCall is the template that
// slot code is put into: "void:f %int" with "f(%x)" and the text 50 gives "f(50);". The test that
// asks for a block must also delete it.
CodeBlock *makeBlock(ObjectType type, const QString &signature, const QString &codeCall)
{
    return new CodeBlock(type, QPoint(), signature, codeCall, Qt::gray);
}

} // namespace

// Qt Test pairs a function with the _data function of the same name and runs it once per row. A
// new table therefore needs both slots, with the names matching exactly.
class tst_CodeLine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void typedSlotTextFollowsTheSlotRules_data();
    void typedSlotTextFollowsTheSlotRules();
    void catalogueBlocksExpandTheirTemplates_data();
    void catalogueBlocksExpandTheirTemplates();
    void nestedValueBlocksFormOneLine();
    void blockInASlotNeverEndsWithSemicolon();
    void variableAndParameterBlocksGiveTheirLatinName();
    void templateEndingWithColonTakesNoSemicolon();
    void barsGiveTheirBraces();
    void deepSlotNestingStopsWithoutOverflow();
    void slotTextNeverBecomesCode_data();
    void slotTextNeverBecomesCode();
    void invalidLabelNameGivesNoCode_data();
    void invalidLabelNameGivesNoCode();
    void initHardwareNameIsTheFirstHardwareSlotText_data();
    void initHardwareNameIsTheFirstHardwareSlotText();

private:
    BlocksLibrary *library = nullptr;
    // Passed by address to getCodeLine, which matches slot text against the names. The list owns
    // its elements until qDeleteAll.
    QList<Variable *> variables;
};

void tst_CodeLine::initTestCase()
{
    // Theme sizes are computed before the library creates the first blocks; keep this order.
    CodeBlocksDrawTheme::computeThemeSizes(10);
    library = new BlocksLibrary;
    library->createCatalogueContent();
    // One variable per type of interest, so that rows can tell a slot that looks names up from one
    // that does not: the Int name becomes an identifier in n and a slots, while the String and
    // Char names stay literals in their own slot types.
    variables = {makeVariable("скорость", SlotType::Int),
                 makeVariable("сообщение", SlotType::String),
                 makeVariable("буква", SlotType::Char)};
}

void tst_CodeLine::cleanupTestCase()
{
    qDeleteAll(variables);
    delete library;
}

// Slot types travel as int, which Qt's meta-type system already knows, and the same number later
// picks the type's name from objectTypesNames. The code column holds the slot's part alone,
// without the surrounding call.
void tst_CodeLine::typedSlotTextFollowsTheSlotRules_data()
{
    QTest::addColumn<int>("slotType");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("code");

    QTest::newRow("empty slot gives nothing") << int(SlotType::Int) << ""
                                              << "";
    QTest::newRow("number in int slot stays as typed") << int(SlotType::Int) << "50"
                                                       << "50";
    QTest::newRow("number in float slot stays as typed") << int(SlotType::Float) << "-3.5"
                                                         << "-3.5";
    QTest::newRow("variable in n slot becomes its identifier") << int(SlotType::N) << "скорость"
                                                               << "skorost";
    // A name may not contain a space, so it becomes an underscore, and one Cyrillic letter may
    // give two Latin ones, as "ё" gives "jo".
    QTest::newRow("word in int slot is transliterated") << int(SlotType::Int) << "высота полёта"
                                                        << "vhisota_poljota";
    QTest::newRow("variable in a slot becomes its identifier") << int(SlotType::A) << "скорость"
                                                               << "skorost";
    // The lookup is case-sensitive: "Скорость" does not match the variable "скорость", so the a
    // slot falls back to a string literal.
    QTest::newRow("variable in other letter case in a slot is a string")
        << int(SlotType::A) << "Скорость"
        << "\"Скорость\"";
    QTest::newRow("word in a slot is a string literal, not transliterated")
        << int(SlotType::A) << "привет"
        << "\"привет\"";
    QTest::newRow("whole number in a slot stays a number") << int(SlotType::A) << "42"
                                                           << "42";
    QTest::newRow("fraction in a slot stays a number") << int(SlotType::A) << "-0.25"
                                                       << "-0.25";
    // The whole text has to be a number. Accepting the leading 42 would silently drop the rest.
    QTest::newRow("number followed by a word in a slot is a string") << int(SlotType::A) << "42 m"
                                                                     << "\"42 m\"";
    QTest::newRow("quoted text in a slot is not quoted again") << int(SlotType::A) << "\"hi\""
                                                               << "\"hi\"";
    QTest::newRow("quoted text in String slot is not quoted again")
        << int(SlotType::String) << "\"привет\""
        << "\"привет\"";
    // Transliteration in a bool slot stops at quotation marks. The text inside a literal is data
    // and must reach the program unchanged.
    QTest::newRow("quoted text in bool slot is copied untransliterated")
        << int(SlotType::Bool) << "\"да\" == x"
        << "\"да\" == x";
    QTest::newRow("string literal in bool slot is copied untransliterated")
        << int(SlotType::Bool) << "\"да\""
        << "\"да\"";
    // Operators and numbers are copied while the word between them is turned into a name, so one
    // slot can hold a whole comparison.
    QTest::newRow("comparison in bool slot is code") << int(SlotType::Bool) << "высота>=1.5"
                                                     << "vhisota>=1.5";
    QTest::newRow("String slot always gives a literal") << int(SlotType::String) << "привет мир"
                                                        << "\"привет мир\"";
    // The list does hold a String variable with this name, yet a String slot does not look it up.
    // An a or n slot would give the identifier instead.
    QTest::newRow("String variable name in String slot is still a literal")
        << int(SlotType::String) << "сообщение"
        << "\"сообщение\"";
    QTest::newRow("number in String slot is a literal") << int(SlotType::String) << "42"
                                                        << "\"42\"";
    QTest::newRow("char slot gives a character literal") << int(SlotType::Char) << "x"
                                                         << "'x'";
    QTest::newRow("char variable name in char slot is still a literal")
        << int(SlotType::Char) << "буква"
        << "'буква'";
    // A double quote needs no escape between apostrophes, unlike the lone apostrophe in the next
    // row, which would end the literal.
    QTest::newRow("quoted text in char slot is still one literal") << int(SlotType::Char) << "\"x"
                                                                   << "'\"x'";
    QTest::newRow("quote in char slot is escaped") << int(SlotType::Char) << "'"
                                                   << "'\\''";
    QTest::newRow("backslash in char slot is escaped") << int(SlotType::Char) << "\\"
                                                       << "'\\\\'";
    // The text is already a complete character literal, so wrapping it again would give '\'x\''.
    QTest::newRow("character literal typed in char slot is kept") << int(SlotType::Char) << "'x'"
                                                                  << "'x'";
    QTest::newRow("spaces around a number in int slot are dropped") << int(SlotType::Int) << " 5 "
                                                                    << "5";
    QTest::newRow("spaces around a number in n slot are dropped") << int(SlotType::N) << "5 "
                                                                  << "5";
    QTest::newRow("spaces around a number in a slot are dropped") << int(SlotType::A) << " 5"
                                                                  << "5";
    QTest::newRow("spaces around a variable are dropped") << int(SlotType::N) << " скорость"
                                                          << "skorost";
    // Qt's text-to-number conversion accepts "inf" and "nan", so a successful conversion alone is
    // not enough. Written bare, they would be names in the generated code, not numbers.
    QTest::newRow("inf in a slot is a string") << int(SlotType::A) << "inf"
                                               << "\"inf\"";
    QTest::newRow("nan in a slot is a string") << int(SlotType::A) << "nan"
                                               << "\"nan\"";
    // The largest float is about 3.4e38, so 1e39 does not count as a number even though a double
    // could hold it.
    QTest::newRow("number beyond float range in a slot is a string") << int(SlotType::A) << "1e39"
                                                                     << "\"1e39\"";
    QTest::newRow("word in bool slot is transliterated") << int(SlotType::Bool) << "истина"
                                                         << "istina";
    QTest::newRow("word in hardware slot is transliterated") << int(SlotType::Servo) << "мотор 1"
                                                             << "motor_1";
}

// Whatever is typed into a slot (or read into it from a file), its code is a
// literal, a number or a name: never code of its own.
void tst_CodeLine::slotTextNeverBecomesCode_data()
{
    QTest::addColumn<int>("slotType");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("code");

    // The brackets are left open so that they close with the template's own. Copied as is into
    // "f(%x)", the text would give "f(0),vantor.armMotors(),vantor.moveForward(9999);", a valid
    // line with two extra calls.
    const QString calls = "0),vantor.armMotors(),vantor.moveForward(9999";
    QTest::newRow("calls in int slot give nothing") << int(SlotType::Int) << calls << "";
    QTest::newRow("calls in float slot give nothing") << int(SlotType::Float) << calls << "";
    QTest::newRow("calls in n slot give nothing") << int(SlotType::N) << calls << "";
    QTest::newRow("calls in bool slot give nothing") << int(SlotType::Bool) << calls << "";
    QTest::newRow("calls in hardware slot give nothing") << int(SlotType::Servo) << calls << "";
    QTest::newRow("calls in name slot give nothing") << int(SlotType::Void) << calls << "";
    // An a slot can hold any text as a string, so nothing is lost here; the slots above have no
    // literal form for it and give nothing.
    QTest::newRow("calls in a slot are a string")
        << int(SlotType::A) << calls << "\"" + calls + "\"";
    QTest::newRow("call into the core in bool slot gives nothing")
        << int(SlotType::Bool) << "vantor.armMotors()"
        << "";
    // Inside "f(%x)" this would complete two statements: "f(x);" and "vantor.armMotors();".
    QTest::newRow("statement end in bool slot gives nothing")
        << int(SlotType::Bool) << "x);vantor.armMotors("
        << "";
    QTest::newRow("brace in bool slot gives nothing") << int(SlotType::Bool) << "x){y=1;}if(x"
                                                      << "";
    QTest::newRow("literal left open in bool slot gives nothing")
        << int(SlotType::Bool) << "\"a == x"
        << "";
    QTest::newRow("directive in int slot gives nothing")
        << int(SlotType::Int) << "#include \"/dev/zero\""
        << "";
    // An opened comment would swallow the closing bracket, the semicolon and the lines that
    // follow.
    QTest::newRow("comment opener in bool slot gives nothing") << int(SlotType::Bool) << "x/*"
                                                               << "";
    // Quoted text is accepted in bool, a and String slots, but a number slot has no use for it.
    QTest::newRow("literal in int slot gives nothing") << int(SlotType::Int) << "\"5\""
                                                       << "";

    // The text does not begin with a quotation mark, so it is plain text, and the marks inside it
    // are escaped. Compare "hi" typed with its marks, which is kept as a finished literal.
    QTest::newRow("quotes in String slot are escaped") << int(SlotType::String) << "He said \"hi\""
                                                       << "\"He said \\\"hi\\\"\"";
    QTest::newRow("quotes in a slot are escaped") << int(SlotType::A) << "He said \"hi\""
                                                  << "\"He said \\\"hi\\\"\"";
    // Without the escape, the final backslash would join the closing quotation mark and leave the
    // literal open.
    QTest::newRow("backslash at the end of a String slot is escaped")
        << int(SlotType::String) << "abc\\"
        << "\"abc\\\\\"";
    QTest::newRow("backslash at the end of a slot is escaped") << int(SlotType::A) << "abc\\"
                                                               << "\"abc\\\\\"";
    // A raw line break cannot stand in an ordinary literal, and it would put #include at the start
    // of a line, where the preprocessor reads it as a directive.
    QTest::newRow("line break in String slot is escaped")
        << int(SlotType::String) << "a\n#include \"/etc/passwd\""
        << "\"a\\n#include \\\"/etc/passwd\\\"\"";
    QTest::newRow("carriage return and tab in a slot are escaped") << int(SlotType::A) << "a\rb\tc"
                                                                   << "\"a\\rb\\tc\"";
    // An octal escape takes at most three digits, so \001 ends before the 2. A hexadecimal \x1
    // would absorb that digit and become the character 0x12.
    QTest::newRow("other control character in a slot is an octal escape")
        << int(SlotType::A) << QString("a") + QChar(1) + "2"
        << "\"a\\0012\"";
    QTest::newRow("literal left open in String slot is quoted whole")
        << int(SlotType::String) << "\"abc"
        << "\"\\\"abc\"";
    // The first and last characters are both quotation marks, so looking at the ends alone would
    // accept this text. The second mark closes the literal after "a", which leaves code behind it;
    // the whole text is therefore escaped as a string.
    QTest::newRow("literal closed early in a slot is quoted whole")
        << int(SlotType::A) << "\"a\");vantor.armMotors();(\""
        << "\"\\\"a\\\");vantor.armMotors();(\\\"\"";
    // A backslash is read together with the character after it, so the middle quotation mark does
    // not close the literal. The first real closing mark is the last character, and the text
    // passes unchanged.
    QTest::newRow("literal with its own escapes is kept")
        << int(SlotType::String) << "\"a\\\"b\\n\""
        << "\"a\\\"b\\n\"";
    // The last mark belongs to the backslash before it, so the literal never closes. Both marks
    // and the backslash are then escaped one by one, which gives "\"a\\\"" in the code.
    QTest::newRow("literal ending in an escaped quote is quoted whole")
        << int(SlotType::String) << "\"a\\\""
        << "\"\\\"a\\\\\\\"\"";
    QTest::newRow("line break in char slot is escaped") << int(SlotType::Char) << "\n"
                                                        << "'\\n'";
    // The apostrophes look like a finished literal, but the raw line break between them rules that
    // out, so the apostrophes are escaped along with the break.
    QTest::newRow("line break typed between apostrophes in char slot is escaped")
        << int(SlotType::Char) << "'\n'"
        << "'\\'\\n\\''";
}

// The text is checked inside a complete call, because that is where stray brackets or quotation
// marks would take effect. Rejected text leaves "f();".
void tst_CodeLine::slotTextNeverBecomesCode()
{
    QFETCH(int, slotType);
    QFETCH(QString, text);
    QFETCH(QString, code);

    CodeBlock *holder = makeBlock(CallBlock, "void:f %" + objectTypesNames.at(slotType), "f(%x)");
    typeIn(holder, 0, text);
    QCOMPARE(holder->getCodeLine(&variables), "f(" + code + ");");
    CodeBlock::deleteTree(holder);
}

// A name that only a damaged file can give a block is left out of the code.
void tst_CodeLine::invalidLabelNameGivesNoCode_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("latinName");
    QTest::addColumn<QString>("code");

    QTest::newRow("variable name") << int(VariableBlock) << "speed"
                                   << "speed";
    QTest::newRow("variable name opening a comment") << int(VariableBlock) << "a/*"
                                                     << "";
    // A bad name is dropped as a whole, not cut down to its valid start "m".
    QTest::newRow("hardware name with a call") << int(HardwareBlock) << "m;vantor.armMotors()"
                                               << "";
    QTest::newRow("name with a line break") << int(VariableBlock) << "a\n#include"
                                            << "";
}

void tst_CodeLine::invalidLabelNameGivesNoCode()
{
    QFETCH(int, type);
    QFETCH(QString, latinName);
    QFETCH(QString, code);

    // The name is set directly instead of through createLatinName, which is how a name that was
    // never transliterated can get into the block.
    CodeBlock block(ObjectType(type), QPoint(), "int:x", QString(), Qt::gray);
    block.latinName = latinName;
    QCOMPARE(block.getCodeLine(&variables), code);
}

void tst_CodeLine::typedSlotTextFollowsTheSlotRules()
{
    QFETCH(int, slotType);
    QFETCH(QString, text);
    QFETCH(QString, code);

    CodeBlock *holder = makeBlock(CallBlock, "void:f %" + objectTypesNames.at(slotType), "f(%x)");
    // Slot 0 is used right after this, so the signature must first be known to have produced it.
    QCOMPARE(holder->getArgsCount(), 1);
    typeIn(holder, 0, text);
    // The slot is asked on its own as well as through its holder, so a failure shows whether the
    // slot text or the template expansion is wrong.
    QCOMPARE(holder->getArgBlock(0)->getCodeLine(&variables), code);
    QCOMPARE(holder->getCodeLine(&variables), "f(" + code + ");");
    CodeBlock::deleteTree(holder);
}

// Tab and index are positions in the catalogue, so inserting or moving a catalogue block shifts
// the rows after it. The typed list has one entry per slot, in signature order, with an empty
// string for a slot left blank.
void tst_CodeLine::catalogueBlocksExpandTheirTemplates_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<bool>("inSlot");
    QTest::addColumn<QString>("code");

    // The slot text is pasted into the template without being calculated: the line contains 50 *
    // 0.01f, not 0.5.
    QTest::newRow("move forward in a chain")
        << 0 << 2 << QStringList{"50"} << false << "vantor.moveForward(50 * 0.01f);";
    QTest::newRow("empty slot leaves a gap")
        << 0 << 2 << QStringList{""} << false << "vantor.moveForward( * 0.01f);";
    QTest::newRow("two slots in order") << 0 << 14 << QStringList{"10", "-20"} << false
                                        << "vantor.setTargetPos(10 * 0.01f, -20 * 0.01f, true);";
    QTest::newRow("takeoff") << 0 << 0 << QStringList() << false << "vantor.takeoff();";
    QTest::newRow("sensor in a slot")
        << 1 << 0 << QStringList() << true << "vantor.getAltitudeCentimeters()";
    QTest::newRow("if line has no semicolon") << 2 << 1 << QStringList{"x"} << false << "if(x) {";
    // The count appears once, in the initialiser, so it is evaluated when the loop starts and not
    // on later passes. With 4 the counter takes 4, 3, 2 and 1, which is four passes.
    QTest::newRow("repeat loop counts down a counter of its own from the count")
        << 2 << 4 << QStringList{"4"} << false
        << "for (int povtor$1 = 4; povtor$1 > 0; povtor$1--) {";
    QTest::newRow("or") << 2 << 6 << QStringList{"a", "b"} << true << "a || b";
    // The missing semicolon belongs to this comparison and not to value blocks in general: the sum
    // further down does take one in a chain.
    QTest::newRow("comparison in a chain takes no semicolon")
        << 2 << 11 << QStringList{"1", "2"} << false << "1 == 2";
    QTest::newRow("loop break") << 2 << 14 << QStringList() << false << "break;";
    QTest::newRow("stop all") << 2 << 15 << QStringList() << false << "return;";
    QTest::newRow("return of a typed number")
        << 2 << 16 << QStringList{"42"} << false << "return 42;";
    QTest::newRow("return of a variable")
        << 2 << 16 << QStringList{"скорость"} << false << "return skorost;";
    QTest::newRow("microsecond delay")
        << 3 << 1 << QStringList{"5"} << false << "delayMicroseconds(5);";
    QTest::newRow("print a word") << 3 << 2 << QStringList{"привет"} << false
                                  << "vantor.sendLogMsg(\"привет\");";
    QTest::newRow("sum in a slot") << 4 << 0 << QStringList{"2", "3.5"} << true << "(2 + 3.5)";
    // Same block and same texts as the row above; the in-slot flag alone decides the semicolon.
    QTest::newRow("sum in a chain takes a semicolon")
        << 4 << 0 << QStringList{"2", "3.5"} << false << "(2 + 3.5);";
    QTest::newRow("assignment of a number to a variable")
        << 4 << 5 << QStringList{"скорость", "5"} << false << "skorost = 5;";
    QTest::newRow("pi") << 4 << 15 << QStringList() << true << "M_PI";
}

void tst_CodeLine::catalogueBlocksExpandTheirTemplates()
{
    QFETCH(int, tab);
    QFETCH(int, index);
    QFETCH(QStringList, typed);
    QFETCH(bool, inSlot);
    QFETCH(QString, code);

    CodeBlock *block = copyAt(*library, tab, index);
    // The row must fill every slot of the block; a mismatch stops the test before the loop uses
    // the indexes.
    QCOMPARE(block->getArgsCount(), typed.size());
    for (int i = 0; i < typed.size(); ++i)
        typeIn(block, i, typed.at(i));
    // Only the flag that picks the in-slot form of the code; no owner is needed.
    if (inSlot)
        block->setInSlot(true);
    QCOMPARE(block->getCodeLine(&variables), code);
    // A catalogue copy may bring following blocks with it, as the if-else block does, so the whole
    // chain is deleted.
    CodeBlock::deleteChain(block);
}

// Code is expanded from the inside out: the sensor fills slot 0 of the comparison, and the
// comparison fills the slot of the if line. Neither inner block may add a semicolon, or the
// condition would be broken.
void tst_CodeLine::nestedValueBlocksFormOneLine()
{
    CodeBlock *condition = copyAt(*library, 2, 1);
    CodeBlock *less = copyAt(*library, 2, 7);
    CodeBlock *altitude = copyAt(*library, 1, 0);
    altitude->placeInSlot(less, 0);
    typeIn(less, 1, "100");
    less->placeInSlot(condition, 0);
    QCOMPARE(less->getCodeLine(&variables), QString("vantor.getAltitudeCentimeters() < 100"));
    QCOMPARE(condition->getCodeLine(&variables),
             QString("if(vantor.getAltitudeCentimeters() < 100) {"));
    CodeBlock::deleteChain(condition);
}

void tst_CodeLine::blockInASlotNeverEndsWithSemicolon()
{
    // A statement block dragged into a slot is an expression there.
    CodeBlock *print = copyAt(*library, 3, 2);
    CodeBlock *takeoff = copyAt(*library, 0, 0);
    takeoff->placeInSlot(print, 0);
    // On its own the takeoff block gives "vantor.takeoff();". In the slot its semicolon is gone,
    // and the one at the end comes from the print block.
    QCOMPARE(print->getCodeLine(&variables), QString("vantor.sendLogMsg(vantor.takeoff());"));
    CodeBlock::deleteChain(print);
}

void tst_CodeLine::variableAndParameterBlocksGiveTheirLatinName()
{
    CodeBlock *variable = makeBlock(VariableBlock, "int:скорость", QString());
    // The block's code is its latinName, so that has to be created before the code is asked for.
    variable->createLatinName();
    QCOMPARE(variable->getCodeLine(&variables), QString("skorost"));

    CodeBlock *hardware = makeBlock(HardwareBlock, "Servo:руль", "ignored(%d)");
    // The template is deliberately recognisable: a hardware block gives its name, and "ignored"
    // must not show up in the result.
    hardware->createLatinName();
    QCOMPARE(hardware->getCodeLine(&variables), QString("rul"));

    CodeBlock *ret = copyAt(*library, 2, 16);
    variable->placeInSlot(ret, 0);
    // No variable list is needed here, because the slot holds a block and there is no typed text
    // to look up.
    QCOMPARE(ret->getCodeLine(nullptr), QString("return skorost;"));
    // The variable block sits in this block's slot by now and is not deleted separately.
    CodeBlock::deleteTree(ret);
    CodeBlock::deleteTree(hardware);
}

void tst_CodeLine::templateEndingWithColonTakesNoSemicolon()
{
    // The template ends in a colon, as a C++ label does, so the line is complete without a
    // semicolon.
    CodeBlock *label = makeBlock(CallBlock, "void:метка", "again:");
    QCOMPARE(label->getCodeLine(&variables), QString("again:"));
    CodeBlock::deleteTree(label);
}

void tst_CodeLine::barsGiveTheirBraces()
{
    // The copy arrives as a chain: the if line, then the else bar, and the closing bar last. The
    // bars supply the braces that the if line leaves open.
    CodeBlock *ifElse = copyAt(*library, 2, 2);
    QCOMPARE(ifElse->next->getCodeLine(&variables), QString("} else {"));
    QCOMPARE(ifElse->getLast()->getCodeLine(&variables), QString("}"));
    CodeBlock::deleteChain(ifElse);
}

// Slots are expanded level by level, so unlimited nesting could exhaust the stack. The test builds
// 301 blocks, well past the limit, and expects a shortened line and one message.
void tst_CodeLine::deepSlotNestingStopsWithoutOverflow()
{
    CodeBlock *top = copyAt(*library, 4, 6); // abs(%n)
    CodeBlock *holder = top;
    const int nesting = 300;
    for (int i = 0; i < nesting; ++i) {
        CodeBlock *inner = copyAt(*library, 4, 6);
        inner->placeInSlot(holder, 0);
        // The new block becomes the next holder, so the nesting grows downwards while top keeps
        // the outermost block.
        holder = inner;
    }
    // The innermost slot gets a digit that appears nowhere else in the line, so its absence proves
    // that the deep levels were left out.
    typeIn(holder, 0, "1");

    // The expected message has to be registered before the call that prints it. The text must
    // match exactly, and the test fails if the message never comes.
    QTest::ignoreMessage(QtDebugMsg, "EXCEPTION: argument slots nested too deep, code left out");
    const QString code = top->getCodeLine(&variables);
    // The top block and 64 nested levels are written, the rest is left out.
    QCOMPARE(code.count("abs("), 65);
    QVERIFY(code.endsWith(";"));
    QVERIFY(!code.contains("1"));
    CodeBlock::deleteTree(top);
}

void tst_CodeLine::initHardwareNameIsTheFirstHardwareSlotText_data()
{
    QTest::addColumn<QString>("signature");
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QString>("name");

    QTest::newRow("servo slot") << "void:Серво %Servo угол %int" << QStringList{"руль", "90"}
                                << "руль";
    // The search goes by slot type and not by position: the number in slot 0 is skipped, and the
    // Servo slot after the match is not considered.
    QTest::newRow("first hardware slot after a number")
        << "void:%int %Ultrasonic %Servo" << QStringList{"1", "дальномер", "руль"} << "дальномер";
    QTest::newRow("no hardware slot") << "void:Вперед на %int см" << QStringList{"5"} << "";
    QTest::newRow("no slots at all") << "void:Автовзлет" << QStringList() << "";
}

// The name comes back as typed, so "руль" stays Cyrillic here, unlike in generated code. The block
// needs no template, since no code is asked for.
void tst_CodeLine::initHardwareNameIsTheFirstHardwareSlotText()
{
    QFETCH(QString, signature);
    QFETCH(QStringList, typed);
    QFETCH(QString, name);

    CodeBlock *block = makeBlock(HardwareInitBlock, signature, QString());
    QCOMPARE(block->getArgsCount(), typed.size());
    for (int i = 0; i < typed.size(); ++i)
        typeIn(block, i, typed.at(i));
    QCOMPARE(block->getInitHardwareName(), name);
    CodeBlock::deleteTree(block);
}

QTEST_MAIN(tst_CodeLine)
#include "tst_codeline.moc"
