/*
 * Checks the sketch text and the block-to-line map that CodeGenerator produces from programs
 * assembled out of palette copies. A test builds a chain behind a start block, runs generateCode
 * on it, compares the returned text with a golden file or literal lines, and often compares
 * getSourceCodeLine() of the blocks with the positions of those lines. The line numbers live in
 * the blocks, so a later run over the same chain overwrites them. The palette library is shared by
 * the tests, while chains and variables are deleted by the test that made them. Two tests also
 * edit a program between runs and compare a reusing generator with one that reuses nothing.
 */
#include "blocks/codeblock.h"
#include "blocks/identifiers.h"
#include "blocks/variable.h"
#include "codegen/codegenerator.h"
#include "editor/codeblocksdrawtheme.h"
#include "library/blockslibrary.h"
#include "support/programfactory.h"
#include "support/wholefile.h"

#include <QtTest>

using namespace ProgramParts;

namespace {

QString golden(const QString &name)
{
    // KIVORA_TEST_DATA has to be a string literal macro, because QStringLiteral takes nothing
    // else. Decoding as UTF-8 matters since sketches can carry Cyrillic text inside string
    // literals.
    return QString::fromUtf8(readWholeFile(QStringLiteral(KIVORA_TEST_DATA) + "/codegen/" + name));
}

// The caller owns the result and frees it with qDeleteAll. Text typed into a slot is matched
// against name, while the sketch shows latinName: "скорость" is declared and used as skorost.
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

// Lines of the sketch as the compiler numbers them: lines(text)[n] is line n.
QStringList lines(const QString &text)
{
    // The empty string in front fills index 0, which turns the zero-based result of split into
    // one-based line numbers. So text.at(block->getSourceCodeLine()) is the line written for that
    // block, and text.mid(12) starts at the first line inside flightScript().
    return QStringList{QString()} + text.split('\n');
}

// The fixed end of every sketch, starting at the line "void loop() {".
const QStringList loopLines = {"void loop() {",
                               "  vantor.mainRoutine();",
                               "  ",
                               "  if(vantor.isMissionTriggered())",
                               "  {",
                               "    delay(1000);",
                               "    flightScript();",
                               "    vantor.isArmCommandReceived();",
                               "    vantor.resetMissionTrigger();",
                               "  }",
                               "}"};

// One kind of change made to a finished program between two runs of the same generator. The data
// rows of copiedLinesFollowEveryEdit choose a value, and the switch in that test carries it out,
// so a new value needs both a row and a case.
enum class Edit {
    TypeIntoSlot,
    TypeIntoNestedSlot,
    PlaceValueInSlot,
    TakeValueOutOfSlot,
    MoveStatement,
    AddVariableNamedAsTypedText,
    TypeIntoManySlots,
};

} // namespace

// Lets QTest::addColumn and QFETCH carry an Edit through QVariant. The macro specialises a Qt
// template, so it has to stand at global scope, after the enum and outside the unnamed namespace.
Q_DECLARE_METATYPE(Edit)

class tst_CodeGenerator : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds these slots through the meta-object. It runs initTestCase before the first
    // test and cleanupTestCase after the last, and it calls a slot ending in _data to supply the
    // rows of the test with the same name, so the two names must match.
    void initTestCase();
    void cleanupTestCase();

    void workedExampleMatchesTheGoldenSketch();
    void emptyProgramHasTheFixedTwentyFourLines();
    void boardMacroComesFirst_data();
    void boardMacroComesFirst();
    void variablesAreDeclaredBeforeTheMainScript();
    void withoutStartBlockOnlyTheDeclarationsRemain();
    void ifElseInsideWhileIsIndentedByLevel();
    void functionHeadersFollowTheMainScript();
    void regenerationStartsFromScratch();
    void longChainIsWrittenWithoutRecursion();
    void copiedLinesFollowEveryEdit_data();
    void copiedLinesFollowEveryEdit();
    void addTabsWritesFourSpacesPerLevel();
    void repeatLoopsMatchTheGoldenSketch();
    void repeatCounterFollowsItsNestingWhenLinesAreCopied();

private:
    // One palette for the whole run. Tests put copies of its entries into their chains, never the
    // entries themselves, since deleteChain at the end of a test would otherwise free blocks the
    // palette still lists. An entry added with addBlock stays for the following tests unless it is
    // removed.
    BlocksLibrary *library = nullptr;
};

void tst_CodeGenerator::initTestCase()
{
    // The theme sizes are computed before the library and its catalogue of blocks are created;
    // keep this order.
    CodeBlocksDrawTheme::computeThemeSizes(10);
    library = new BlocksLibrary;
    library->createCatalogueContent();
}

void tst_CodeGenerator::cleanupTestCase()
{
    delete library;
}

void tst_CodeGenerator::workedExampleMatchesTheGoldenSketch()
{
    CodeBlock *start = library->getNewStartBlock();
    CodeBlock *move = copyOf(*library, 0, "void:Вперед на %int см");
    typeIn(move, 0, "50");
    // Picked by position instead of signature. The index counts bars as well, so inserting an
    // entry ahead of it in tab 2 changes which block this test gets.
    CodeBlock *condition = copyAt(*library, 2, 1);
    CodeBlock *less = copyOf(*library, 2, "bool:  %a < %a  ");
    CodeBlock *altitude = copyOf(*library, 1, "int:Высота");
    altitude->placeInSlot(less, 0);
    typeIn(less, 1, "100");
    less->placeInSlot(condition, 0);
    CodeBlock *land = copyOf(*library, 0, "void:Автопосадка");
    move->linkAfter(start);
    condition->linkAfter(move);
    land->linkAfter(condition);
    // The condition brought its end bar along when it was linked. Linking land directly behind the
    // condition put it in front of that bar, which makes the bar land's next block.
    CodeBlock *endBar = land->next;

    QList<CodeBlock *> headers;
    QList<Variable *> variables;
    CodeGenerator generator;
    const QString sketch = generator.generateCode(start, &headers, &variables, "VANTOR_V7");

    const QString expected = golden("worked_example.ino");
    QVERIFY(!expected.isEmpty());
    QCOMPARE(sketch, expected);
    QCOMPARE(sketch.toUtf8(), expected.toUtf8());
    QCOMPARE(move->getSourceCodeLine(), 12);
    QCOMPARE(condition->getSourceCodeLine(), 13);
    QCOMPARE(land->getSourceCodeLine(), 14);
    QCOMPARE(endBar->type, EndBlock);
    QCOMPARE(endBar->getSourceCodeLine(), 15);
    // Zero means that a block has no line of its own. Value blocks are written inside the line of
    // the statement that holds them, and the start block writes nothing.
    QCOMPARE(less->getSourceCodeLine(), 0);
    QCOMPARE(altitude->getSourceCodeLine(), 0);
    QCOMPARE(start->getSourceCodeLine(), 0);
    CodeBlock::deleteChain(start);
}

void tst_CodeGenerator::emptyProgramHasTheFixedTwentyFourLines()
{
    CodeBlock *start = library->getNewStartBlock();
    QList<CodeBlock *> headers;
    QList<Variable *> variables;
    CodeGenerator generator;
    const QString sketch = generator.generateCode(start, &headers, &variables, "VANTOR_V8");

    QCOMPARE(sketch, golden("empty_program.ino"));
    // Eleven lines run up to the opening brace, then come the closing brace, one empty line and
    // the eleven lines of loop(), which makes 24. The last line has no newline behind it, so the
    // generator's own count is one less, 23.
    QCOMPARE(sketch.split('\n').size(), 24);
    QVERIFY(sketch.endsWith("}"));
    QCOMPARE(generator.getSourceCodeLineCount(), 23);
    CodeBlock::deleteChain(start);
}

void tst_CodeGenerator::boardMacroComesFirst_data()
{
    QTest::addColumn<QString>("macro");
    QTest::newRow("v8") << "VANTOR_V8";
    QTest::newRow("v7") << "VANTOR_V7";
}

void tst_CodeGenerator::boardMacroComesFirst()
{
    QFETCH(QString, macro);
    CodeGenerator generator;
    // The start block, the headers and the variables may all be null; the fixed part of the sketch
    // is written all the same, with the macro on its first line.
    const QStringList text = lines(generator.generateCode(nullptr, nullptr, nullptr, macro));
    QCOMPARE(text.at(1), "#define " + macro + " 1");
    QCOMPARE(text.at(2), QString("#include \"math.h\""));
}

void tst_CodeGenerator::variablesAreDeclaredBeforeTheMainScript()
{
    QList<Variable *> variables = {makeVariable("скорость", SlotType::Int),
                                   makeVariable("сообщение", SlotType::String)};
    CodeBlock *start = library->getNewStartBlock();
    CodeBlock *move = copyOf(*library, 0, "void:Вперед на %int см");
    typeIn(move, 0, "скорость");
    CodeBlock *printVariable = copyOf(*library, 3, "void:Напечатать %a");
    typeIn(printVariable, 0, "сообщение");
    // Differs from the variable's name only in its capital letter. Names are matched by case, so
    // this text is no variable and comes out as a quoted string with its Cyrillic letters kept,
    // whereas the number 42 below is written without quotes.
    CodeBlock *printOtherCase = copyOf(*library, 3, "void:Напечатать %a");
    typeIn(printOtherCase, 0, "Сообщение");
    CodeBlock *printNumber = copyOf(*library, 3, "void:Напечатать %a");
    typeIn(printNumber, 0, "42");
    move->linkAfter(start);
    printVariable->linkAfter(move);
    printOtherCase->linkAfter(printVariable);
    printNumber->linkAfter(printOtherCase);

    CodeGenerator generator;
    const QStringList text = lines(generator.generateCode(start, nullptr, &variables, "VANTOR_V7"));

    QCOMPARE(text.at(10), QString("void flightScript()"));
    QCOMPARE(text.at(12), QString("int skorost;"));
    QCOMPARE(text.at(13), QString("String soobshenie;"));
    QCOMPARE(text.at(14), QString("    vantor.moveForward(skorost * 0.01f);"));
    QCOMPARE(text.at(15), QString("    vantor.sendLogMsg(soobshenie);"));
    QCOMPARE(text.at(16), QString("    vantor.sendLogMsg(\"Сообщение\");"));
    QCOMPARE(text.at(17), QString("    vantor.sendLogMsg(42);"));
    QCOMPARE(text.at(18), QString("}"));
    QCOMPARE(move->getSourceCodeLine(), 14);
    QCOMPARE(printNumber->getSourceCodeLine(), 17);

    CodeBlock::deleteChain(start);
    qDeleteAll(variables);
}

void tst_CodeGenerator::withoutStartBlockOnlyTheDeclarationsRemain()
{
    QList<Variable *> variables = {makeVariable("флаг", SlotType::Bool)};
    CodeGenerator generator;
    const QStringList text = lines(generator.generateCode(nullptr, nullptr, &variables, "V"));
    const QStringList expected = {"void flightScript()", "{", "bool flag;", "}", ""};
    QCOMPARE(text.mid(10, 5), expected);
    QCOMPARE(text.mid(15), loopLines);
    qDeleteAll(variables);
}

void tst_CodeGenerator::ifElseInsideWhileIsIndentedByLevel()
{
    CodeBlock *start = library->getNewStartBlock();
    CodeBlock *loop = copyOf(*library, 2, "void:Пока верно %bool выполнять:");
    typeIn(loop, 0, "true");
    CodeBlock *ifElse = copyAt(*library, 2, 2);
    QCOMPARE(ifElse->type, IfElseBlock);
    typeIn(ifElse, 0, "флаг");
    // Has to be read before anything is linked behind ifElse. Once takeoff is in the first branch,
    // ifElse->next is takeoff and no longer the else bar. The two end bars below are also fetched
    // while the blocks are still unlinked.
    CodeBlock *elseBar = ifElse->next;
    CodeBlock *takeoff = copyOf(*library, 0, "void:Автовзлет");
    CodeBlock *land = copyOf(*library, 0, "void:Автопосадка");
    CodeBlock *stop = copyOf(*library, 2, "void: остановить все ");

    CodeBlock *loopEnd = loop->getLast();
    CodeBlock *ifEnd = ifElse->getLast();
    loop->linkAfter(start);
    ifElse->linkAfter(loop);
    takeoff->linkAfter(ifElse);
    // Linking behind the else bar puts land in the second branch, while takeoff, linked behind
    // ifElse itself, goes into the first.
    land->linkAfter(elseBar);
    stop->linkAfter(loopEnd);

    CodeGenerator generator;
    const QStringList text = lines(generator.generateCode(start, nullptr, nullptr, "VANTOR_V7"));
    const QStringList expected = {"    while(true) {",
                                  "        if(flag) {",
                                  "            vantor.takeoff();",
                                  "        } else {",
                                  "            vantor.land();",
                                  "        }",
                                  "    }",
                                  "    return;",
                                  "}",
                                  ""};
    QCOMPARE(text.mid(12, expected.size()), expected);
    QCOMPARE(text.mid(12 + expected.size()), loopLines);

    const QList<CodeBlock *> mapped = {loop, ifElse, takeoff, elseBar, land, ifEnd, loopEnd, stop};
    for (int i = 0; i < mapped.size(); ++i)
        QCOMPARE(mapped.at(i)->getSourceCodeLine(), 12 + i);
    CodeBlock::deleteChain(start);
}

void tst_CodeGenerator::functionHeadersFollowTheMainScript()
{
    // The signature supplies the return type and parameter types, and the second string is the
    // pattern of the call. The parameter names come separately through addParamsNames and appear
    // only in the header: the call becomes poljot(3, 2.5), the header poljot(int speed, float k).
    CodeBlock *paletteCall = library->addBlock(
        CallBlock, "void:полёт %int %float", "poljot(%d, %f)", BlocksLibrary::userBlocksTabIndex);
    QList<QString> names = {"speed", "k"};
    paletteCall->addParamsNames(&names);
    CodeBlock *paletteQuery =
        library->addBlock(CallBlock, "int:высота", "vhisota()", BlocksLibrary::userBlocksTabIndex);

    // Built as a header, the copy starts a chain of its own that already ends in a bar. Statements
    // linked behind the header form the function's body, and the chain is handed to the generator
    // in the headers list, not linked to the start block.
    CodeBlock *header = new CodeBlock(*paletteCall, FunctionHeaderBlock);
    CodeBlock *takeoff = copyOf(*library, 0, "void:Автовзлет");
    CodeBlock *headerEnd = header->next;
    takeoff->linkAfter(header);
    CodeBlock *queryHeader = new CodeBlock(*paletteQuery, FunctionHeaderBlock);

    CodeBlock *start = library->getNewStartBlock();
    CodeBlock *call = new CodeBlock(*paletteCall);
    typeIn(call, 0, "3");
    typeIn(call, 1, "2.5");
    call->linkAfter(start);

    QList<CodeBlock *> headers = {header, queryHeader};
    CodeGenerator generator;
    const QStringList text = lines(generator.generateCode(start, &headers, nullptr, "VANTOR_V7"));
    const QStringList expected = {"    poljot(3, 2.5);",
                                  "}",
                                  "",
                                  "void poljot(int speed, float k) {",
                                  "    vantor.takeoff();",
                                  "}",
                                  "",
                                  "",
                                  "int vhisota() {",
                                  "}",
                                  "",
                                  ""};
    QCOMPARE(text.mid(12, expected.size()), expected);
    QCOMPARE(text.mid(12 + expected.size()), loopLines);
    QCOMPARE(call->getSourceCodeLine(), 12);
    QCOMPARE(header->getSourceCodeLine(), 15);
    QCOMPARE(takeoff->getSourceCodeLine(), 16);
    QCOMPARE(headerEnd->getSourceCodeLine(), 17);
    QCOMPARE(queryHeader->getSourceCodeLine(), 20);
    QCOMPARE(queryHeader->next->getSourceCodeLine(), 21);

    CodeBlock::deleteChain(start);
    CodeBlock::deleteChain(header);
    CodeBlock::deleteChain(queryHeader);
}

void tst_CodeGenerator::regenerationStartsFromScratch()
{
    CodeBlock *start = library->getNewStartBlock();
    CodeBlock *takeoff = copyOf(*library, 0, "void:Автовзлет");
    CodeBlock *land = copyOf(*library, 0, "void:Автопосадка");
    takeoff->linkAfter(start);
    land->linkAfter(takeoff);

    CodeGenerator generator;
    const QString first = generator.generateCode(start, nullptr, nullptr, "VANTOR_V7");
    // A second run with the same generator and an unchanged program has to return the same text,
    // with nothing added to what the first run left in the generator.
    QCOMPARE(generator.generateCode(start, nullptr, nullptr, "VANTOR_V7"), first);
    QCOMPARE(land->getSourceCodeLine(), 13);

    // Taking the first block out moves the next one up a line.
    takeoff->unlink();
    const QString second = generator.generateCode(start, nullptr, nullptr, "VANTOR_V7");
    QCOMPARE(second.count('\n'), first.count('\n') - 1);
    QCOMPARE(land->getSourceCodeLine(), 12);
    QVERIFY(first.contains("vantor.takeoff();"));
    QVERIFY(!second.contains("vantor.takeoff();"));

    CodeBlock::deleteChain(start);
    // Once unlinked, takeoff is no longer reached by deleteChain(start), so it has to be freed
    // separately.
    CodeBlock::deleteTree(takeoff);
}

namespace {

// Line of every statement of the chain, in order.
QList<int> lineMap(CodeBlock *start)
{
    QList<int> map;
    // Walks only the next links: the start block and the bars are included, value blocks in slots
    // are not. Two maps can be compared position by position as long as the chain is not edited in
    // between.
    for (CodeBlock *block = start; block; block = block->next)
        map.append(block->getSourceCodeLine());
    return map;
}

} // namespace

void tst_CodeGenerator::copiedLinesFollowEveryEdit_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<bool>("otherGeneratorBetween");
    QTest::newRow("text typed into a slot") << Edit::TypeIntoSlot << false;
    QTest::newRow("text typed into a slot of a value block") << Edit::TypeIntoNestedSlot << false;
    QTest::newRow("value block put into a slot") << Edit::PlaceValueInSlot << false;
    QTest::newRow("value block taken out of its slot") << Edit::TakeValueOutOfSlot << false;
    QTest::newRow("statement moved up the chain") << Edit::MoveStatement << false;
    QTest::newRow("variable named as a slot's text") << Edit::AddVariableNamedAsTypedText << false;
    QTest::newRow("more slots typed into than are tracked one by one")
        << Edit::TypeIntoManySlots << false;
    QTest::newRow("another generator wrote in between") << Edit::TypeIntoNestedSlot << true;
    QTest::newRow("another generator, then a statement moved") << Edit::MoveStatement << true;
}

// A generator copies the lines of statements an edit did not touch from its
// last sketch: after any edit it writes what a generator working out every
// line writes, with the same line map.
void tst_CodeGenerator::copiedLinesFollowEveryEdit()
{
    QFETCH(Edit, edit);
    QFETCH(bool, otherGeneratorBetween);

    CodeBlock *start = library->getNewStartBlock();
    CodeBlock *move = typeIn(copyOf(*library, 0, "void:Вперед на %int см"), 0, "50");
    CodeBlock *condition = copyAt(*library, 2, 1);
    CodeBlock *less = typeIn(copyOf(*library, 2, "bool:  %a < %a  "), 1, "x");
    CodeBlock *altitude = copyOf(*library, 1, "int:Высота");
    altitude->placeInSlot(less, 0);
    less->placeInSlot(condition, 0);
    CodeBlock *land = copyOf(*library, 0, "void:Автопосадка");
    move->linkAfter(start);
    condition->linkAfter(move);
    land->linkAfter(condition);
    QList<CodeBlock *> moves;
    for (int i = 0; i < 80; ++i) {
        moves.append(typeIn(copyOf(*library, 0, "void:Вперед на %int см"), 0, QString::number(i)));
        // land->next is the condition's end bar throughout, so each new block goes directly behind
        // that bar and ahead of the earlier ones. The chain therefore ends with 79, 78 and so on
        // down to 0. The 80 blocks also supply the many edits that TypeIntoManySlots needs.
        moves.last()->linkAfter(land->next);
    }
    QList<CodeBlock *> headers;
    QList<Variable *> variables;
    CodeBlock *loose = nullptr;

    CodeGenerator generator;
    const QString before = generator.generateCode(start, &headers, &variables, "VANTOR_V8");
    // The second generator writes the same program and so touches the same blocks, which the first
    // one knows nothing about. The first must still notice the edit that follows.
    if (otherGeneratorBetween) {
        CodeGenerator other;
        QCOMPARE(other.generateCode(start, &headers, &variables, "VANTOR_V8"), before);
    }
    switch (edit) {
    case Edit::TypeIntoSlot:
        typeIn(move, 0, "75");
        break;
    case Edit::TypeIntoNestedSlot:
        typeIn(less, 1, "120");
        break;
    case Edit::PlaceValueInSlot:
        copyOf(*library, 1, "int:Высота")->placeInSlot(move, 0);
        break;
    case Edit::TakeValueOutOfSlot:
        QVERIFY(altitude->takeOutOfSlot());
        // A value taken out of its slot is no longer part of the chain, so it is remembered here
        // and deleted separately at the end.
        loose = altitude;
        break;
    case Edit::MoveStatement:
        // Moves land from the body of the condition to the top of the script. Its line goes from
        // 14 to 12 and its indentation from two levels to one, while move and condition each slide
        // down a line, so copied text needs both new positions and a new indent.
        land->unlink();
        land->linkAfter(start);
        break;
    case Edit::AddVariableNamedAsTypedText:
        // No block is edited here. The text "x" already typed into the comparison now names a
        // variable, and the new declaration also shifts every statement down a line.
        variables.append(makeVariable("x", SlotType::Int));
        break;
    case Edit::TypeIntoManySlots:
        for (CodeBlock *block : qAsConst(moves))
            typeIn(block, 0, block->getArgBlock(0)->lineEditText + "0");
        break;
    }
    const QString copied = generator.generateCode(start, &headers, &variables, "VANTOR_V8");
    // Taken before the fresh generator runs, because that run writes its own line numbers into the
    // same blocks. Read later, both maps would hold the fresh numbers and the comparison could not
    // fail.
    const QList<int> copiedLines = lineMap(start);
    CodeGenerator fresh(CodeGenerator::Reuse::Nothing);
    const QString workedOut = fresh.generateCode(start, &headers, &variables, "VANTOR_V8");

    // Makes sure the edit really changed the sketch; with an edit that has no effect, a generator
    // that merely repeated its old text would pass.
    QVERIFY(copied != before);
    QCOMPARE(copied, workedOut);
    QCOMPARE(copiedLines, lineMap(start));
    CodeBlock::deleteChain(start);
    if (loose)
        CodeBlock::deleteTree(loose);
    qDeleteAll(variables);
}

void tst_CodeGenerator::longChainIsWrittenWithoutRecursion()
{
    // Long enough that a generator calling itself once per statement would need 100000 nested
    // stack frames. The blocks are built straight from the first palette entry's signature, call
    // and colour, which saves searching the palette for each one.
    const int length = 100000;
    CodeBlock *start = library->getNewStartBlock();
    const CodeBlock *palette = library->tabBlocks[0].at(0);
    CodeBlock *last = start;
    for (int i = 0; i < length; ++i) {
        CodeBlock *block = new CodeBlock(CallBlock,
                                         QPoint(),
                                         palette->signature,
                                         palette->codeCall,
                                         palette->theme->getBodyColor());
        block->linkAfter(last);
        last = block;
    }

    CodeGenerator generator;
    const QString sketch = generator.generateCode(start, nullptr, nullptr, "VANTOR_V7");
    QCOMPARE(generator.getSourceCodeLineCount(), 23 + length);
    QCOMPARE(start->next->getSourceCodeLine(), 12);
    QCOMPARE(last->getSourceCodeLine(), 11 + length);
    QCOMPARE(sketch.count("    vantor.takeoff();\n"), length);
    CodeBlock::deleteChain(start);
}

void tst_CodeGenerator::addTabsWritesFourSpacesPerLevel()
{
    QString text = "x";
    // Appends to the text in place: two levels add eight spaces behind the "x". A level of zero or
    // below adds nothing, which the two calls after this one check.
    addTabs(2, text);
    QCOMPARE(text, QString("x        "));
    addTabs(0, text);
    addTabs(-3, text);
    QCOMPARE(text, QString("x        "));
}

namespace {

const char *const repeatSignature = "void:Повторить %int раз";

// A repeat loop with the count typed in (none: the slot is left empty).
CodeBlock *repeatLoop(BlocksLibrary &library, const QString &count = QString())
{
    CodeBlock *loop = copyOf(library, 2, repeatSignature);
    return count.isEmpty() ? loop : typeIn(loop, 0, count);
}

// The end bar that closes opener.
CodeBlock *endOf(CodeBlock *opener)
{
    CodeBlock *end = opener->next;
    // Comparing condParent skips the end bars of blocks nested inside opener, so the result is
    // right even after its body has been filled. Returns null when the chain ends without a
    // matching bar.
    while (end && (end->type != EndBlock || end->condParent != opener))
        end = end->next;
    return end;
}

} // namespace

// Repeat loops nested in each other, side by side, inside a while loop and in
// an own function: each counter is named by the repeat loops around it, so no
// two nested ones share one, and none is a name the user has (a variable
// named just like a counter without its "$" stays the user's own). The count
// is the loop's first counter value: a number, a variable, an expression or
// a parameter, evaluated once.
void tst_CodeGenerator::repeatLoopsMatchTheGoldenSketch()
{
    QList<Variable *> variables = {makeVariable("стороны", SlotType::Int),
                                   makeVariable("povtor1", SlotType::Int)};
    CodeBlock *start = library->getNewStartBlock();
    CodeBlock *last = start;
    // Here last is the insertion point shared by the three lambdas. append links a statement there
    // and moves the point on to it; after an opener, the next statement therefore lands inside its
    // body.
    auto append = [&last](CodeBlock *statement) {
        statement->linkAfter(last);
        last = statement;
        return statement;
    };
    auto body = [&last](CodeBlock *opener) { last = opener; };
    // Moves the insertion point to the opener's end bar, so that the next statement goes behind
    // the block. Without this call it would still be added to the body. Nested blocks are closed
    // from the inside out.
    auto close = [&last](CodeBlock *opener) { last = endOf(opener); };

    append(typeIn(typeIn(copyOf(*library, 4, "a:%a  =  %a"), 0, "стороны"), 1, "4"));
    append(typeIn(typeIn(copyOf(*library, 4, "a:%a  =  %a"), 0, "povtor1"), 1, "0"));
    append(copyOf(*library, 0, "void:Автовзлет"));
    CodeBlock *outer = append(repeatLoop(*library, "стороны"));
    body(outer);
    append(typeIn(copyOf(*library, 0, "void:Вперед на %int см"), 0, "100"));
    CodeBlock *inner = append(repeatLoop(*library));
    // An expression as the count, using the user's own povtor1. In the sketch it stands beside the
    // generated povtor$2, and only the "$" keeps the two kinds of name apart.
    CodeBlock *sum = typeIn(typeIn(copyOf(*library, 4, "n:%n  +  %n"), 0, "povtor1"), 1, "2");
    sum->placeInSlot(inner, 0);
    body(inner);
    append(typeIn(copyOf(*library, 0, "void:Поворот по курсу на %int град."), 0, "45"));
    close(inner);
    CodeBlock *count = append(typeIn(copyOf(*library, 4, "a:%a  =  %a"), 0, "povtor1"));
    typeIn(typeIn(copyOf(*library, 4, "n:%n  +  %n"), 0, "povtor1"), 1, "1")->placeInSlot(count, 1);
    close(outer);
    CodeBlock *loop =
        append(typeIn(copyOf(*library, 2, "void:Пока верно %bool выполнять:"), 0, "true"));
    body(loop);
    CodeBlock *third = append(repeatLoop(*library, "3"));
    body(third);
    CodeBlock *check = append(copyAt(*library, 2, 1));
    typeIn(copyOf(*library, 2, "bool:  %a > %a  "), 1, "2")->placeInSlot(check, 0);
    // The comparison was placed in the condition's slot one line earlier, so args->at(0) is now
    // that block, and the altitude goes into its left side: altitude > 2. Swapping these two lines
    // would put the value into whatever filled the slot before.
    copyOf(*library, 1, "int:Высота")->placeInSlot(check->args->at(0), 0);
    body(check);
    append(copyOf(*library, 2, "void: прервать цикл "));
    close(check);
    close(third);
    append(copyOf(*library, 2, "void: прервать цикл "));
    close(loop);
    append(copyOf(*library, 0, "void:Автопосадка"));

    CodeBlock *paletteCall = library->addBlock(
        CallBlock, "void:квадрат %int", "kvadrat(%d)", BlocksLibrary::userBlocksTabIndex);
    QList<QString> names = {"n"};
    paletteCall->addParamsNames(&names);
    CodeBlock *header = new CodeBlock(*paletteCall, FunctionHeaderBlock);
    CodeBlock *sides = repeatLoop(*library);
    // The parameter's block, as dragged from the header into the slot.
    CodeBlock *parameter = new CodeBlock(*header->args->at(0));
    parameter->placeInSlot(sides, 0);
    // Goes between the header and its end bar, which makes the loop the function's body. No repeat
    // loop surrounds it there, so its counter starts again at povtor$1, although the main script
    // uses that name as well.
    sides->linkAfter(header);
    typeIn(copyOf(*library, 0, "void:Вперед на %int см"), 0, "50")->linkAfter(sides);
    QList<CodeBlock *> headers = {header};

    CodeGenerator generator;
    const QString sketch = generator.generateCode(start, &headers, &variables, "VANTOR_V8");
    const QString expected = golden("repeat_loops.ino");
    QVERIFY(!expected.isEmpty());
    QCOMPARE(sketch, expected);
    // The line map: every opener and bar on its own line.
    const QStringList text = lines(sketch);
    // trimmed() drops the indentation, so these checks concern only which line a block is mapped
    // to and which counter it got. The golden comparison above already covers the indentation.
    QCOMPARE(text.at(outer->getSourceCodeLine()).trimmed(),
             QString("for (int povtor$1 = storonhi; povtor$1 > 0; povtor$1--) {"));
    QCOMPARE(text.at(inner->getSourceCodeLine()).trimmed(),
             QString("for (int povtor$2 = (povtor1 + 2); povtor$2 > 0; povtor$2--) {"));
    QCOMPARE(text.at(endOf(inner)->getSourceCodeLine()).trimmed(), QString("}"));
    // The inner loop holds a single statement: opener, turn, bar. Its end bar is therefore two
    // lines below the opener.
    QCOMPARE(endOf(inner)->getSourceCodeLine(), inner->getSourceCodeLine() + 2);
    QCOMPARE(text.at(sides->getSourceCodeLine()).trimmed(),
             QString("for (int povtor$1 = n; povtor$1 > 0; povtor$1--) {"));

    CodeBlock::deleteChain(start);
    CodeBlock::deleteChain(header);
    // The entry is taken out of the shared tab before it is deleted; otherwise the library would
    // keep a pointer to a freed block.
    library->tabBlocks[BlocksLibrary::userBlocksTabIndex].removeOne(paletteCall);
    CodeBlock::deleteTree(paletteCall);
    qDeleteAll(variables);
}

// A generator copies the lines no edit touched; a repeat loop moved into
// another one, or out of it again, gets the counter of its new depth all the
// same, though nothing in the loop itself was edited.
void tst_CodeGenerator::repeatCounterFollowsItsNestingWhenLinesAreCopied()
{
    CodeBlock *start = library->getNewStartBlock();
    CodeBlock *first = repeatLoop(*library, "2");
    CodeBlock *move = typeIn(copyOf(*library, 0, "void:Вперед на %int см"), 0, "10");
    CodeBlock *second = repeatLoop(*library, "3");
    CodeBlock *turn = typeIn(copyOf(*library, 0, "void:Поворот по курсу на %int град."), 0, "90");
    first->linkAfter(start);
    move->linkAfter(first);
    second->linkAfter(first->getLast());
    turn->linkAfter(second);
    CodeBlock *secondEnd = second->getLast();
    QList<Variable *> variables;

    CodeGenerator generator;
    // Runs the reusing generator and a fresh one on the current chain and returns the sketch only
    // if both agree. QCOMPARE cannot be used in here, since it leaves with a plain return and this
    // lambda returns a string; a mismatch is printed and reported as an empty string instead.
    auto sketchAgrees = [&] {
        const QString copied = generator.generateCode(start, nullptr, &variables, "VANTOR_V8");
        CodeGenerator fresh(CodeGenerator::Reuse::Nothing);
        const QString workedOut = fresh.generateCode(start, nullptr, &variables, "VANTOR_V8");
        if (copied != workedOut)
            qWarning("copied:\n%s\nworked out:\n%s", qPrintable(copied), qPrintable(workedOut));
        return copied == workedOut ? copied : QString();
    };
    const QString sideBySide = sketchAgrees();
    QVERIFY(!sideBySide.isEmpty());
    // Neither loop is inside the other yet, so both use povtor$1 and no second counter may appear.
    QVERIFY(!sideBySide.contains("povtor$2"));

    // Naming secondEnd moves the whole stretch from second through turn to its end bar in one
    // piece. Placed behind move, it lies within the first loop: it is indented by eight spaces,
    // not four, and its counter becomes povtor$2.
    second->unlink(secondEnd);
    second->linkAfter(move, secondEnd);
    const QString nested = sketchAgrees();
    QVERIFY(!nested.isEmpty());
    QVERIFY(nested.contains("        for (int povtor$2 = 3; povtor$2 > 0; povtor$2--) {\n"));

    second->unlink(secondEnd);
    second->linkAfter(first->getLast(), secondEnd);
    // Back behind the first loop, the text must equal the first sketch exactly. A line copied from
    // the nested state would still show povtor$2 or the deeper indentation.
    QCOMPARE(sketchAgrees(), sideBySide);
    CodeBlock::deleteChain(start);
}

QTEST_MAIN(tst_CodeGenerator)
#include "tst_codegenerator.moc"
