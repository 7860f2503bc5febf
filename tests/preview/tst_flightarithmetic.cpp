// The preview carries a program out as the compiled sketch does on the
// aircraft: its arithmetic (types, wrapping, conversions), every catalogue
// block, and programs that end late or never. Where the aircraft flies a
// program, the simulated aircraft flies the same sketch and the two tracks
// must be the same.

#include "blocks/codeblock.h"
#include "editor/codeblocksdrawtheme.h"
#include "library/blockcatalogue.h"
#include "preview/flightpreview.h"
#include "support/previewblocks.h"
#include "support/previewprogram.h"
#include "support/simulatedflight.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QtTest>

namespace {

using BlockCatalogue::ConditionTab;
using BlockCatalogue::ControlTab;
using BlockCatalogue::MathTab;
using BlockCatalogue::MotionTab;
using BlockCatalogue::SensorTab;
using SimulatedFlight::described;

using namespace PreviewBlocks;

const FlightFinding *findingOf(const FlightRecord &record, const QString &check)
{
    for (const FlightFinding &finding : record.findings) {
        if (finding.check == check)
            return &finding;
    }
    return nullptr;
}

int countOf(const FlightRecord &record, const QString &command)
{
    int count = 0;
    for (const FlightStep &step : record.steps)
        count += step.command == command ? 1 : 0;
    return count;
}

// Where the preview's flight and the simulated aircraft's flight of the
// program's sketch part; empty when they are the same.
QString differenceFromAircraft(PreviewProgram &program, const FlightRecord &record)
{
    QString log;
    const QVector<FlightStep> aircraft =
        SimulatedFlight::simulatedSteps(program.studio.sketch("UNDEF"), log);
    if (aircraft.isEmpty())
        return QStringLiteral("the aircraft did not fly:\n") + log;
    return SimulatedFlight::firstDifference(record.steps, aircraft);
}

#define COMPARE_WITH_AIRCRAFT(program, record)                                                     \
    do {                                                                                           \
        const QString difference = differenceFromAircraft(program, record);                        \
        QVERIFY2(difference.isEmpty(), qPrintable(difference));                                    \
    } while (false)

// The function Down(n): if n > 0, Down(n - 1).
void addCountDownFunction(PreviewProgram &program)
{
    CodeBlock *header = program.beginFunction("void:Вниз %int", "Vniz(%d)", {"n"});
    CodeBlock *test = program.add(ConditionTab, ifBlock);
    CodeBlock *compare = program.block(ConditionTab, "bool:  %a > %a  ");
    PreviewProgram::parameter(header, 0)->placeInSlot(compare, 0);
    ProgramParts::typeIn(compare, 1, "0");
    compare->placeInSlot(test, 0);
    CodeBlock *call = program.add(BlocksLibrary::userBlocksTabIndex, "void:Вниз %int");
    CodeBlock *less = program.block(MathTab, "n:%n  -  %n");
    PreviewProgram::parameter(header, 0)->placeInSlot(less, 0);
    ProgramParts::typeIn(less, 1, "1");
    less->placeInSlot(call, 0);
    program.close();
    program.endFunction();
}

// The function Step(): forward by the centimetres given ("-": no move), then
// Step again, whatever happens.
void addEndlessStepFunction(PreviewProgram &program, const QString &centimetres)
{
    program.beginFunction("void:Шаг", "Shag()");
    if (centimetres != "-")
        program.add(MotionTab, forwardBlock, {centimetres});
    program.add(BlocksLibrary::userBlocksTabIndex, "void:Шаг");
    program.endFunction();
}

// An if or while block holding the comparison "X cmp Y", or typed X alone.
void addCondition(PreviewProgram &program, const char *opener, const QStringList &word)
{
    if (word.size() == 2) {
        program.add(ConditionTab, opener, {word[1]});
        return;
    }
    CodeBlock *test = program.add(ConditionTab, opener);
    const QString signature = QStringLiteral("bool:  %a %1 %a  ").arg(word[2]);
    CodeBlock *compare = program.block(ConditionTab, signature.toUtf8().constData());
    if (word[1] == "altitude")
        program.block(SensorTab, "int:Высота")->placeInSlot(compare, 0);
    else
        ProgramParts::typeIn(compare, 0, word[1]);
    ProgramParts::typeIn(compare, 1, word[3]);
    compare->placeInSlot(test, 0);
}

// A small program text, one statement a line, built into blocks between a
// take-off and a landing:
//   int v | float f | char c | bool b | String s    a variable
//   v = X           v = X op Y            assignment, op one of + - * /
//   if X cmp Y | while X cmp Y | while X  ... end   cmp one of < <= > >= =
//   forward X | turn X | wait X | print X
//   (the X of a comparison may also be "altitude", the altitude sensor block)
//   call Down N     the function Down(n): if n > 0, Down(n - 1)
//   call Step X     the function Step(): forward X cm ("-": no move), Step()
// X and Y are typed into the slots as a user types them.
void build(PreviewProgram &program, const QStringList &lines)
{
    static const QHash<QString, int> types{{"int", SlotType::Int},
                                           {"float", SlotType::Float},
                                           {"char", SlotType::Char},
                                           {"bool", SlotType::Bool},
                                           {"String", SlotType::String}};
    static const QHash<QString, QPair<int, const char *>> statements{
        {"forward", {MotionTab, forwardBlock}},
        {"turn", {MotionTab, turnBlock}},
        {"wait", {ControlTab, waitBlock}},
        {"print", {ControlTab, printBlock}}};
    program.add(MotionTab, takeoffBlock);
    for (const QString &line : lines) {
        const QStringList word = line.split(' ');
        if (types.contains(word[0])) {
            program.variable(word[1], types.value(word[0]));
        } else if (statements.contains(word[0])) {
            const auto statement = statements.value(word[0]);
            program.add(statement.first, statement.second, {word[1]});
        } else if (word[0] == "end") {
            program.close();
        } else if (word[0] == "if" || word[0] == "while") {
            addCondition(program, word[0] == "if" ? ifBlock : whileBlock, word);
        } else if (word[0] == "call" && word[1] == "Down") {
            addCountDownFunction(program);
            program.add(BlocksLibrary::userBlocksTabIndex, "void:Вниз %int", {word[2]});
        } else if (word[0] == "call") {
            addEndlessStepFunction(program, word[2]);
            program.add(BlocksLibrary::userBlocksTabIndex, "void:Шаг");
        } else if (word.size() == 3) {
            program.add(MathTab, assignBlock, {word[0], word[2]});
        } else {
            CodeBlock *assignment = program.add(MathTab, assignBlock, {word[0]});
            const QString signature = QStringLiteral("n:%n  %1  %n").arg(word[3]);
            CodeBlock *value = program.block(MathTab, signature.toUtf8().constData());
            ProgramParts::typeIn(value, 0, word[2]);
            ProgramParts::typeIn(value, 1, word[4]);
            value->placeInSlot(assignment, 1);
        }
    }
    program.add(MotionTab, landBlock);
}

// The catalogue's slot types typed in as a user would fill them.
QString typedFor(int slotType)
{
    switch (slotType) {
    case SlotType::Bool:
        return QStringLiteral("true");
    case SlotType::String:
        return QStringLiteral("привет");
    case SlotType::Char:
        return QStringLiteral("a");
    default:
        return QStringLiteral("1");
    }
}

void fillSlots(CodeBlock *block)
{
    for (int i = 0; i < block->getArgsCount(); ++i)
        ProgramParts::typeIn(block, i, typedFor(block->args->at(i)->resultType));
}

// The core call a statement's template makes ("vantor.setClaw(%d)" makes
// setClaw, "delay(%n*1000)" delay); empty for none.
QString commandOf(const QString &codeCall)
{
    static const QRegularExpression call(QStringLiteral(R"(^(?:vantor\.)?(\w+)\()"));
    const QRegularExpressionMatch match = call.match(codeCall);
    return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace

class tst_FlightArithmetic : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        CodeBlocksDrawTheme::computeThemeSizes(10);
        BlocksLibrary::initUISizes(1.0f);
    }

    void arithmeticAsOnTheAircraft_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("findings");
        const QStringList none;
        QTest::newRow("int wraps past its top at run time")
            << QStringList{"int v", "v = 2147483647", "v = v + 1", "if v < 0", "forward 50", "end"}
            << none;
        QTest::newRow("a constant int sum wraps")
            << QStringList{"int v", "v = 2147483647 + 1", "if v < 0", "forward 50", "end"} << none;
        QTest::newRow("2147483648 is a long, greater than 0")
            << QStringList{"if 2147483648 > 0", "forward 50", "end"} << none;
        QTest::newRow("3000000000 is a long in a product") << QStringList{"float f",
                                                                          "f = 3000000000 * 3",
                                                                          "if f > 8000000000",
                                                                          "forward 50",
                                                                          "end"}
                                                           << none;
        QTest::newRow("a long product wraps at 64 bits")
            << QStringList{"float f",
                           "f = 4000000000 * 3000000000",
                           "if f < 0",
                           "forward 50",
                           "end"}
            << none;
        QTest::newRow("integer division truncates towards zero")
            << QStringList{"int v", "v = -7 / 2", "forward v"} << none;
        QTest::newRow("a long divided stays whole") << QStringList{"float f",
                                                                   "f = 3000000001 / 2",
                                                                   "if f = 1500000000",
                                                                   "forward 50",
                                                                   "end"}
                                                    << none;
        QTest::newRow("a float divided keeps its fraction")
            << QStringList{"float f", "f = 7.0 / 2", "if f > 3", "forward 50", "end"} << none;
        QTest::newRow("a float past int at run time gives the lowest int")
            << QStringList{"float f", "int v", "f = 3e9", "v = f", "if v < 0", "forward 50", "end"}
            << none;
        QTest::newRow("a float constant past int saturates")
            << QStringList{"int v", "v = 3e9", "if v > 0", "forward 50", "end"} << none;
        QTest::newRow("a float to int truncates towards zero")
            << QStringList{"float f", "int v", "f = -2.7", "v = f", "forward v"} << none;
        QTest::newRow("a float holds 24 bits of an int")
            << QStringList{"float f", "f = 16777217", "if f > 16777216", "forward 50", "end"}
            << none;
        QTest::newRow("a char wraps at a byte")
            << QStringList{"char c", "c = 200", "if c < 0", "forward 50", "end"} << none;
        QTest::newRow("a float constant to char saturates")
            << QStringList{"char c", "c = 300.7", "if c > 126", "forward 50", "end"} << none;
        QTest::newRow("a float to char at run time keeps the low byte") << QStringList{"float f",
                                                                                       "char c",
                                                                                       "f = 300.7",
                                                                                       "c = f",
                                                                                       "if c = 44",
                                                                                       "forward 50",
                                                                                       "end"}
                                                                        << none;
        QTest::newRow("a fraction is a true bool")
            << QStringList{"bool b", "b = 0.5", "if b = 1", "forward 50", "end"} << none;
        QTest::newRow("a whole number assigned to a String is its digits")
            << QStringList{"String s", "s = 5", "if s = 5", "forward 50", "end"} << none;
        QTest::newRow("a fraction assigned to a String has two decimals")
            << QStringList{"String s", "s = 1.5", "if s = 1.50", "forward 50", "end"} << none;
        QTest::newRow("a negative wait typed with a fraction does not wait")
            << QStringList{"wait -1.5", "forward 50"} << none;
        QTest::newRow("a negative whole wait wraps to one past the time limit")
            << QStringList{"wait -1", "forward 50"} << QStringList{"never-ends"};
    }

    // Each program flown by the preview and by the simulated aircraft: the
    // same track, and only the findings listed.
    void arithmeticAsOnTheAircraft()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, findings);
        PreviewProgram program;
        build(program, lines);
        const FlightRecord record = program.fly();
        QCOMPARE(checkKeys(record), findings);
        COMPARE_WITH_AIRCRAFT(program, record);
    }

    void everyCatalogueBlockHasAMeaning_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("index");
        for (int tab = 0; tab < BlockCatalogue::UserBlocksTab; ++tab) {
            const BlockCatalogue::Table table = BlockCatalogue::tableOfTab(tab);
            for (int i = 0; i < table.count; ++i)
                QTest::addRow("%d.%d %s", tab, i, table.entries[i].signature) << tab << i;
        }
    }

    // Every block of the palette's built-in tabs, flown after a take-off:
    // none is read as 0 without a word. A statement that calls the core is
    // recorded as its command; a value block's value is flown as a distance.
    void everyCatalogueBlockHasAMeaning()
    {
        QFETCH(int, tab);
        QFETCH(int, index);
        PreviewProgram program;
        const BlockCatalogue::Entry &entry = BlockCatalogue::tableOfTab(tab).entries[index];
        const QString code = QString::fromLatin1(entry.codeCall);
        const bool isValue =
            isValueBlockType(entry.type) ||
            (entry.type == CallBlock && !QByteArray(entry.signature).startsWith("void:"));
        program.variable("v", SlotType::Float);
        program.add(MotionTab, takeoffBlock);
        if (entry.type == ReturnBlock && code.contains('%')) {
            // A value is returned from a function of one's own.
            program.beginFunction("int:Число", "Chislo()");
            fillSlots(program.add(tab, entry.signature));
            program.endFunction();
            CodeBlock *assignment = program.add(MathTab, assignBlock, {"v"});
            program.block(BlocksLibrary::userBlocksTabIndex, "int:Число")
                ->placeInSlot(assignment, 1);
            program.add(MotionTab, forwardBlock, {"v"});
        } else if (isValue) {
            CodeBlock *assignment = program.add(MathTab, assignBlock, {"v"});
            CodeBlock *value = program.block(tab, entry.signature);
            fillSlots(value);
            value->placeInSlot(assignment, 1);
            program.add(MotionTab, forwardBlock, {"v"});
        } else if (entry.type == AssignBlock) {
            program.add(tab, entry.signature, {"v", "1"});
        } else if (code == "break") {
            program.add(ConditionTab, whileBlock, {"true"});
            program.add(ConditionTab, entry.signature);
            program.close();
        } else {
            CodeBlock *statement = program.add(tab, entry.signature);
            fillSlots(statement);
            if (isCompoundOpener(statement->type)) {
                if (entry.type == WhileBlock)
                    ProgramParts::typeIn(statement, 0, "false");
                program.add(MotionTab, turnBlock, {"90"});
                program.close();
            }
        }
        program.add(MotionTab, landBlock);

        const FlightRecord record = program.fly();
        const FlightFinding *unknown = findingOf(record, "cannot-preview");
        QVERIFY2(!unknown, qPrintable(unknown ? unknown->message : QString()));
        const QString command = commandOf(code);
        // The take-off and landing around it are counted too.
        const int around = command == "takeoff" || command == "land" ? 1 : 0;
        if (!command.isEmpty() && entry.type == CallBlock && !isValue)
            QVERIFY2(countOf(record, command) == 1 + around,
                     qPrintable(described(record).join('\n')));
        // The program flies to its end, except past a reboot or a stop.
        QString lastCommand = QStringLiteral("land");
        if (command == "rebootFlightController")
            lastCommand = command;
        else if (code == "return")
            lastCommand = QStringLiteral("takeoff");
        QCOMPARE(record.steps.constLast().command, lastCommand);
    }

    // Every catalogue block in one program, flown by the preview and by the
    // simulated aircraft: the same track, command for command. Value blocks
    // are flown as distances; the program ends with a reboot in the air.
    void everyCatalogueBlockFliesAsOnTheAircraft()
    {
        PreviewProgram program;
        program.variable("v", SlotType::Float);
        program.add(MotionTab, takeoffBlock);
        for (int tab = 0; tab < BlockCatalogue::UserBlocksTab; ++tab) {
            const BlockCatalogue::Table table = BlockCatalogue::tableOfTab(tab);
            for (int i = 0; i < table.count; ++i) {
                const BlockCatalogue::Entry &entry = table.entries[i];
                const QString code = QString::fromLatin1(entry.codeCall);
                const bool frame = code == "vantor.takeoff()" || code == "vantor.land()" ||
                                   code == "vantor.rebootFlightController()";
                if (frame || entry.type == ReturnBlock)
                    continue;
                const bool isValue =
                    isValueBlockType(entry.type) ||
                    (entry.type == CallBlock && !QByteArray(entry.signature).startsWith("void:"));
                if (isValue) {
                    CodeBlock *assignment = program.add(MathTab, assignBlock, {"v"});
                    CodeBlock *value = program.block(tab, entry.signature);
                    fillSlots(value);
                    value->placeInSlot(assignment, 1);
                    program.add(MotionTab, forwardBlock, {"v"});
                } else if (entry.type == AssignBlock) {
                    program.add(tab, entry.signature, {"v", "2"});
                } else if (code == "break") {
                    program.add(ConditionTab, whileBlock, {"true"});
                    program.add(MotionTab, turnBlock, {"5"});
                    program.add(ConditionTab, entry.signature);
                    program.close();
                } else {
                    CodeBlock *statement = program.add(tab, entry.signature);
                    fillSlots(statement);
                    if (isCompoundOpener(statement->type)) {
                        if (entry.type == WhileBlock)
                            ProgramParts::typeIn(statement, 0, "false");
                        program.add(MotionTab, turnBlock, {"10"});
                        program.close();
                    }
                    if (code == "vantor.disarmMotors()") // back into the air
                        program.add(MotionTab, takeoffBlock);
                }
            }
        }
        program.add(MotionTab, landBlock);
        program.add(MotionTab, takeoffBlock);
        program.add(ControlTab, "void:Перезагрузить");
        const FlightRecord record = program.fly();
        QVERIFY(!checkKeys(record).contains("cannot-preview"));
        QCOMPARE(record.steps.constLast().command, QStringLiteral("rebootFlightController"));
        COMPARE_WITH_AIRCRAFT(program, record);
    }

    // A call the preview has no meaning for, as a damaged or hand-edited file
    // may hold, is named in a finding on its block; the flight goes on.
    void aCallWithoutMeaningIsSaidSo_data()
    {
        QTest::addColumn<QString>("codeCall");
        QTest::addColumn<QString>("named");
        QTest::newRow("an unknown core call") << "vantor.doABarrelRoll()"
                                              << "vantor.doABarrelRoll";
        QTest::newRow("a function nobody defined") << "nobodysFunction()"
                                                   << "nobodysFunction";
        QTest::newRow("an unknown name") << "SOME_CONSTANT"
                                         << "SOME_CONSTANT";
        QTest::newRow("a template that is no expression") << "for (;;)"
                                                          << "Сальто";
    }

    void aCallWithoutMeaningIsSaidSo()
    {
        QFETCH(QString, codeCall);
        QFETCH(QString, named);
        PreviewProgram program;
        program.add(MotionTab, takeoffBlock);
        auto *odd = new CodeBlock(
            CallBlock, QPoint(0, 0), QStringLiteral("void:Сальто"), codeCall, QColor(Qt::gray));
        odd->linkAfter(program.last);
        program.last = odd;
        program.add(MotionTab, forwardBlock, {"50"});
        program.add(MotionTab, landBlock);
        const FlightRecord record = program.fly();
        QCOMPARE(checkKeys(record), QStringList{"cannot-preview"});
        QCOMPARE(record.findings.first().blockId, odd->id());
        QVERIFY2(record.findings.first().message.contains(named),
                 qPrintable(record.findings.first().message));
        QCOMPARE(countOf(record, "moveForward"), 1);
    }

    // A reboot stops the program where the aircraft is, in the air; the
    // simulated aircraft stops there too.
    void aRebootStopsTheFlightThere()
    {
        PreviewProgram program;
        program.add(MotionTab, takeoffBlock);
        program.add(MotionTab, forwardBlock, {"50"});
        program.add(ControlTab, "void:Перезагрузить");
        program.add(MotionTab, forwardBlock, {"50"});
        program.add(MotionTab, landBlock);
        const FlightRecord record = program.fly();
        QCOMPARE(record.steps.constLast().command, QStringLiteral("rebootFlightController"));
        QCOMPARE(countOf(record, "moveForward"), 1);
        QVERIFY(!checkKeys(record).contains("never-ends"));
        QVERIFY(!checkKeys(record).contains("no-landing"));
        COMPARE_WITH_AIRCRAFT(program, record);
    }

    // Programs that end late, and programs that never end, each told by what
    // really stops it; the flight up to there is kept. A program that ends
    // flies as on the aircraft.
    void endKinds_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("findings");
        QTest::addColumn<QString>("named"); // in the end finding's words
        QTest::addColumn<int>("forwards");  // moves flown at least
        QTest::newRow("counting to 40000 then a move flies")
            << QStringList{"int i", "i = 0", "while i < 40000", "i = i + 1", "end", "forward 50"}
            << QStringList() << QString() << 1;
        QTest::newRow("a recursion 250 deep that ends flies")
            << QStringList{"call Down 250", "forward 50"} << QStringList() << QString() << 1;
        QTest::newRow("a recursion without end flies on past the fence")
            << QStringList{"call Step 1"} << QStringList{"outside-fence", "endless-recursion"}
            << "Шаг" << 1000;
        QTest::newRow("a recursion without end and without moves")
            << QStringList{"call Step -"} << QStringList{"endless-recursion"} << "Шаг" << 0;
        QTest::newRow("a loop with no way out flies until the time limit")
            << QStringList{"while true", "forward 1", "turn 10", "end"} << QStringList{"never-ends"}
            << "Пока верно" << 1000;
        QTest::newRow("a loop with no way out that changes nothing")
            << QStringList{"while 1", "print 1", "end", "forward 50"} << QStringList{"never-ends"}
            << "Пока верно" << 0;
        QTest::newRow("a loop whose condition nothing changes")
            << QStringList{"int i", "i = 0", "while i < 10", "print i", "end", "forward 50"}
            << QStringList{"never-ends"} << "Пока верно" << 0;
        QTest::newRow("a loop whose condition reads what the loop never changes")
            << QStringList{"int i", "int j", "i = 0", "j = 0", "while i < 10", "j = j + 1", "end"}
            << QStringList{"never-ends"} << "Пока верно" << 0;
        // A sensor may read otherwise as time passes, and every read takes
        // time: such a loop runs to the time limit.
        QTest::newRow("a loop reading a sensor runs to the time limit")
            << QStringList{"int j", "j = 0", "while altitude > 50", "j = j + 1", "end"}
            << QStringList{"never-ends"} << "600" << 0;
        QTest::newRow("a wait past the flight time limit")
            << QStringList{"wait 700", "forward 50"} << QStringList{"never-ends"} << "600" << 0;
        QTest::newRow("counting past the budget is too much work")
            << QStringList{"int i",
                           "i = 0",
                           "while i < 100000000",
                           "i = i + 1",
                           "end",
                           "forward 50"}
            << QStringList{"too-much-work"} << "«" << 0;
    }

    void endKinds()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, findings);
        QFETCH(QString, named);
        QFETCH(int, forwards);
        PreviewProgram program;
        build(program, lines);
        QElapsedTimer timer;
        timer.start();
        const FlightRecord record = program.fly();
        qInfo("flown in %lld ms, %d steps", timer.elapsed(), record.steps.size());
        QCOMPARE(checkKeys(record), findings);
        QVERIFY(countOf(record, "moveForward") >= forwards);
        QCOMPARE(record.steps.constFirst().command, QStringLiteral("takeoff"));
        if (findings.isEmpty()) {
            COMPARE_WITH_AIRCRAFT(program, record);
            return;
        }
        const FlightFinding &end = record.findings.constLast();
        QVERIFY2(end.message.contains(named), qPrintable(end.message));
        QVERIFY(end.blockId != 0);
        QVERIFY(end.line > 0);
    }
};

QTEST_MAIN(tst_FlightArithmetic)
#include "tst_flightarithmetic.moc"
