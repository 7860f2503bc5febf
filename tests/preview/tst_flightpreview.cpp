/*
 * Builds small block programs, flies them in the preview without an aircraft, and compares the
 * recorded commands, times, positions and findings with expected values. Tests append blocks
 * through PreviewProgram, call fly() and read the FlightRecord it returns, often as one line of
 * text per step. Two tests also run the generated sketch in the simulated aircraft and demand the
 * same flight. Others push the preview to its limits with endless loops, deep nesting and numbers
 * that are not finite. Line numbers and sketch text are read after flying, and each test builds
 * its own program, so no flight affects another.
 */
#include "blocks/codeblock.h"
#include "blocks/identifiers.h"
#include "blocks/variable.h"
#include "editor/codeblocksdrawtheme.h"
#include "library/blockcatalogue.h"
#include "preview/flightchecks.h"
#include "preview/flightpreview.h"
#include "storage/codesaver.h"
#include "support/previewblocks.h"
#include "support/previewprogram.h"
#include "support/simulatedflight.h"
#include "support/workspacefixture.h"

#include <QElapsedTimer>
#include <QtTest>

#include <cmath>

namespace {

using SimulatedFlight::describe;
using SimulatedFlight::described;
using SimulatedFlight::simulatedFlight;

using BlockCatalogue::ConditionTab;
using BlockCatalogue::ControlTab;
using BlockCatalogue::MathTab;
using BlockCatalogue::MotionTab;

using namespace PreviewBlocks;

// Writes down what a check is shown, and finds fault with a quarter turn
// in one command.
class SeeingCheck : public FlightCheck
{
public:
    // Receives the state before and after a command, so the turn can be measured as a difference,
    // for example 90 - 0 = 90. The small tolerance allows for rounding in floating-point angles;
    // turns of 10 degrees do not match.
    void onStep(const FlightStepSeen &seen, FlightFindings &findings) override
    {
        steps << describe(seen.step);
        const double turned = seen.after.yaw - seen.before.yaw;
        if (seen.step.command == "rotateYawDegrees" && qAbs(turned - 90) < 1e-6)
            findings.note("full-turn", seen.step.blockId, "A quarter turn.");
    }
    void onEnd(const FlightEnd &end, FlightFindings &) override
    {
        // Notes how many steps had been shown when the end came. As a list it also reveals a
        // second call, which would add a second entry.
        stepsBeforeEnd << steps.size();
        endReasons << int(end.reason);
    }

    QStringList steps;
    QList<int> stepsBeforeEnd;
    // Kept as int, not as the enum, so that the list can be compared directly with the test
    // table's int column.
    QList<int> endReasons;
};

} // namespace

class tst_FlightPreview : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The sizes are set before the first test, since every test here works with real blocks.
        CodeBlocksDrawTheme::computeThemeSizes(10);
        BlocksLibrary::initUISizes(1.0f);
    }

    void takeoffSquareAndLandFlyTheExpectedPoints()
    {
        PreviewProgram program;
        program.add(MotionTab, takeoffBlock);
        // Four sides and four quarter turns bring the drone back to its start, facing as it did at
        // first.
        for (int side = 0; side < 4; ++side) {
            program.add(MotionTab, forwardBlock, {"100"});
            program.add(MotionTab, turnBlock, {"90"});
        }
        program.add(MotionTab, landBlock);
        const FlightRecord record = program.fly();
        // Take-off 3 s, each metre 2 s and 0.2 s settling, each quarter turn 1.2 s.
        const QStringList expected = {"takeoff t=0.00 (0.00, 0.00, 1.00) yaw 0",
                                      "moveForward t=3.00 (1.00, 0.00, 1.00) yaw 0",
                                      "rotateYawDegrees t=5.20 (1.00, 0.00, 1.00) yaw 90",
                                      "moveForward t=6.40 (1.00, 1.00, 1.00) yaw 90",
                                      "rotateYawDegrees t=8.60 (1.00, 1.00, 1.00) yaw 180",
                                      "moveForward t=9.80 (0.00, 1.00, 1.00) yaw 180",
                                      "rotateYawDegrees t=12.00 (0.00, 1.00, 1.00) yaw 270",
                                      "moveForward t=13.20 (0.00, 0.00, 1.00) yaw 270",
                                      "rotateYawDegrees t=15.40 (0.00, 0.00, 1.00) yaw 0",
                                      "land t=16.60 (0.00, 0.00, 0.00) yaw 0"};
        // In each line t is when the command starts, while the position and yaw are those it ends
        // with. At yaw 90 forward adds to y, and the fourth turn shows yaw 0, not 360.
        QCOMPARE(described(record), expected);
        QVERIFY2(record.findings.isEmpty(), qPrintable(checkKeys(record).join(' ')));
        // The landing starts at 16.6 s and takes 3 s, so the record lasts beyond the start of its
        // last step. QCOMPARE allows for rounding when it compares doubles.
        QCOMPARE(record.seconds, 19.6);
        // Each step names the block that issued it by its sketch line.
        CodeBlock *block = program.start->next;
        for (const FlightStep &step : record.steps) {
            QCOMPARE(step.blockId, block->id());
            QCOMPARE(step.line, block->getSourceCodeLine());
            QVERIFY(step.line > 0);
            block = block->next;
        }
    }

    // The square of four sides flown by a repeat loop: the same points at the
    // same times, each step naming the block in the loop's body that issued
    // it, turn after turn.
    void repeatLoopFliesTheSquareTurnByTurn()
    {
        PreviewProgram program;
        program.add(MotionTab, takeoffBlock);
        CodeBlock *loop = program.add(ConditionTab, repeatBlock, {"4"});
        CodeBlock *forward = program.add(MotionTab, forwardBlock, {"100"});
        CodeBlock *turn = program.add(MotionTab, turnBlock, {"90"});
        // Ends the loop's body, so the landing is added after the loop. Inside it, the drone would
        // land after the first side.
        program.close();
        CodeBlock *land = program.add(MotionTab, landBlock);
        const FlightRecord record = program.fly();
        const QStringList expected = {"takeoff t=0.00 (0.00, 0.00, 1.00) yaw 0",
                                      "moveForward t=3.00 (1.00, 0.00, 1.00) yaw 0",
                                      "rotateYawDegrees t=5.20 (1.00, 0.00, 1.00) yaw 90",
                                      "moveForward t=6.40 (1.00, 1.00, 1.00) yaw 90",
                                      "rotateYawDegrees t=8.60 (1.00, 1.00, 1.00) yaw 180",
                                      "moveForward t=9.80 (0.00, 1.00, 1.00) yaw 180",
                                      "rotateYawDegrees t=12.00 (0.00, 1.00, 1.00) yaw 270",
                                      "moveForward t=13.20 (0.00, 0.00, 1.00) yaw 270",
                                      "rotateYawDegrees t=15.40 (0.00, 0.00, 1.00) yaw 0",
                                      "land t=16.60 (0.00, 0.00, 0.00) yaw 0"};
        QCOMPARE(described(record), expected);
        QVERIFY2(record.findings.isEmpty(), qPrintable(checkKeys(record).join(' ')));
        QCOMPARE(record.steps.size(), 10);
        // Step 0 is the take-off, so pass number side has its move at 1 + 2 * side and its turn at
        // 2 + 2 * side. The last pass, 3, gives steps 7 and 8, and the landing is step 9.
        for (int side = 0; side < 4; ++side) {
            QCOMPARE(record.steps.at(1 + 2 * side).blockId, forward->id());
            QCOMPARE(record.steps.at(1 + 2 * side).line, forward->getSourceCodeLine());
            QCOMPARE(record.steps.at(2 + 2 * side).blockId, turn->id());
        }
        QCOMPARE(record.steps.last().blockId, land->id());
        // The loop's heading takes one line of the sketch, and the first block of its body comes
        // on the next one.
        QCOMPARE(forward->getSourceCodeLine(), loop->getSourceCodeLine() + 1);
    }

    // A break inside a repeat loop leaves that loop, which is no "break
    // outside a loop"; an if inside a repeat is no loop of its own.
    void breakInsideARepeatLoopCompilesAndLeavesIt()
    {
        PreviewProgram program;
        program.add(MotionTab, takeoffBlock);
        program.add(ConditionTab, repeatBlock, {"5"});
        program.add(MotionTab, forwardBlock, {"10"});
        program.add(ConditionTab, ifBlock, {"true"});
        program.add(ConditionTab, breakBlock);
        // The first close() ends the if and the second ends the loop, so the landing is reached
        // after the break.
        program.close();
        program.close();
        program.add(MotionTab, landBlock);
        const FlightRecord record = program.fly();
        // One move of 10 cm out of five possible: the break in the first pass stops the rest. It
        // takes 0.2 s of flight and 0.2 s of settling, so the landing starts at 3.40 s.
        QCOMPARE(described(record),
                 QStringList({"takeoff t=0.00 (0.00, 0.00, 1.00) yaw 0",
                              "moveForward t=3.00 (0.10, 0.00, 1.00) yaw 0",
                              "land t=3.40 (0.10, 0.00, 0.00) yaw 0"}));
        QVERIFY2(record.findings.isEmpty(), qPrintable(checkKeys(record).join(' ')));
    }

    void climbWithCentimetresAsFloatArithmetic()
    {
        PreviewProgram program;
        program.add(MotionTab, takeoffBlock);
        program.add(MotionTab, raiseBlock, {"50"});
        // A negative distance to the right goes left, so y becomes -0.30, while the command stays
        // moveRight. Its time follows the distance without the sign: 0.6 s + 0.2 s = 0.8 s.
        program.add(MotionTab, rightBlock, {"-30"});
        program.add(MotionTab, landBlock);
        const QStringList expected = {"takeoff t=0.00 (0.00, 0.00, 1.00) yaw 0",
                                      "offsetTargetAltitude t=3.00 (0.00, 0.00, 1.50) yaw 0",
                                      "moveRight t=4.20 (0.00, -0.30, 1.50) yaw 0",
                                      "land t=5.00 (0.00, -0.30, 0.00) yaw 0"};
        QCOMPARE(described(program.fly()), expected);
    }

    // A counter loop with integer division: 7 / 2 is 3 in C++, so the loop
    // runs while i < 3 and moves 3 times; break leaves an endless loop.
    void loopWithCounterUsesIntegerDivisionAndBreak()
    {
        PreviewProgram program;
        program.variable("i", SlotType::Int);
        program.variable("n", SlotType::Int);
        program.add(MotionTab, takeoffBlock);
        program.add(MathTab, assignBlock, {"i", "0"});
        // Fills only the first slot, the variable's name. The second slot is left for the division
        // block placed there below.
        CodeBlock *setN = program.add(MathTab, assignBlock, {"n"});
        CodeBlock *half = program.block(MathTab, divideBlock);
        ProgramParts::typeIn(half, 0, "7");
        ProgramParts::typeIn(half, 1, "2");
        half->placeInSlot(setN, 1);
        // The condition is left empty here and filled with a comparison block, so the loop tests
        // the current values of i and n again before each pass.
        CodeBlock *loop = program.add(ConditionTab, whileBlock);
        CodeBlock *condition = program.block(ConditionTab, lessBlock);
        ProgramParts::typeIn(condition, 0, "i");
        ProgramParts::typeIn(condition, 1, "n");
        condition->placeInSlot(loop, 0);
        program.add(MotionTab, forwardBlock, {"50"});
        // i = i + 1 is the last step of the body. Passes with i at 0, 1 and 2 move 0.5 m each, so
        // the drone stops at 1.50 m.
        CodeBlock *count = program.add(MathTab, assignBlock, {"i"});
        CodeBlock *sum = program.block(MathTab, plusBlock);
        ProgramParts::typeIn(sum, 0, "i");
        ProgramParts::typeIn(sum, 1, "1");
        sum->placeInSlot(count, 1);
        program.close();
        // The condition never turns false, so the break is the only way out. One move of 25 cm is
        // flown, taking 0.5 s + 0.2 s, and the landing starts at 7.30 s.
        program.add(ConditionTab, whileBlock, {"true"});
        program.add(MotionTab, rightBlock, {"25"});
        program.add(ConditionTab, breakBlock);
        program.close();
        program.add(MotionTab, landBlock);

        const FlightRecord record = program.fly();
        const QStringList expected = {"takeoff t=0.00 (0.00, 0.00, 1.00) yaw 0",
                                      "moveForward t=3.00 (0.50, 0.00, 1.00) yaw 0",
                                      "moveForward t=4.20 (1.00, 0.00, 1.00) yaw 0",
                                      "moveForward t=5.40 (1.50, 0.00, 1.00) yaw 0",
                                      "moveRight t=6.60 (1.50, 0.25, 1.00) yaw 0",
                                      "land t=7.30 (1.50, 0.25, 0.00) yaw 0"};
        QCOMPARE(described(record), expected);
        QVERIFY2(record.findings.isEmpty(), qPrintable(checkKeys(record).join(' ')));
    }

    // The project's own function takes a side in centimetres as int, a speed
    // as float, a word, a letter and a flag, and another returns a value.
    void ownFunctionsWithParametersFlyTheirBodies()
    {
        PreviewProgram program;
        CodeSaver saver(QString(), QStringLiteral("sketch"));
        // Loads a saved project onto the program's field in place of blocks added one by one. The
        // test stops here if loading fails, as nothing after it would mean anything.
        QVERIFY(saver.loadCode(program.studio.field.get(),
                               QStringLiteral(KIVORA_TEST_DATA "/storage/own_functions.kvsp")));
        const FlightRecord record = program.fly();
        // Taken after fly(), so the text and the steps' line numbers belong to the same sketch.
        const QString sketch = program.sketch;
        QVERIFY(!record.steps.isEmpty());
        QSet<QString> commands;
        for (const FlightStep &step : record.steps) {
            commands << step.command;
            // The line holds the call the step names.
            QVERIFY2(sketch.split('\n').value(step.line - 1).contains(step.command),
                     qPrintable(describe(step)));
        }
        QVERIFY(commands.contains("takeoff"));
        QString log;
        // The expected flight is not written out here: it comes from running the sketch in the
        // simulated aircraft, so this test follows the project file when that changes.
        QCOMPARE(described(record), simulatedFlight(program.studio.sketch("UNDEF"), log));
        // Two flights that both stopped early would also agree, so a minimum number of steps shows
        // that the functions' bodies were flown.
        QVERIFY2(record.steps.size() > 3, qPrintable(described(record).join('\n')));
    }

    void checks_data()
    {
        QTest::addColumn<QString>("check");
        QTest::addColumn<bool>("faulty");
        // Each key becomes two rows, one for the program that trips the check and one for its
        // twin, so the seven keys give 14 runs.
        for (const char *key : {"no-landing",
                                "move-before-takeoff",
                                "above-ceiling",
                                "below-ground",
                                "outside-fence",
                                "never-ends",
                                "unset-variable"}) {
            QTest::addRow("%s found", key) << QString(key) << true;
            QTest::addRow("%s clean", key) << QString(key) << false;
        }
    }

    // Each check with a program that trips it and a near twin that does not.
    void checks()
    {
        QFETCH(QString, check);
        QFETCH(bool, faulty);
        PreviewProgram program;
        // The block expected to carry the finding. It is set in the clean rows too, but those
        // return before it is used.
        CodeBlock *culprit = nullptr;
        if (check == "no-landing") {
            program.add(MotionTab, takeoffBlock);
            // With no landing block, the finding goes to the last command flown, not to the
            // take-off that began the flight.
            culprit = program.add(MotionTab, forwardBlock, {"50"});
            if (!faulty)
                program.add(MotionTab, landBlock);
        } else if (check == "move-before-takeoff") {
            // Both rows hold the same three blocks and differ only in whether the take-off comes
            // before or after the move.
            if (!faulty)
                program.add(MotionTab, takeoffBlock);
            culprit = program.add(MotionTab, forwardBlock, {"50"});
            if (faulty)
                program.add(MotionTab, takeoffBlock);
            program.add(MotionTab, landBlock);
        } else if (check == "above-ceiling") {
            program.add(MotionTab, takeoffBlock);
            // From 1.0 m, 160 cm leads to 2.6 m, above the 2.5 m ceiling, while 150 cm stops
            // exactly at it and is allowed.
            culprit = program.add(MotionTab, raiseBlock, {faulty ? "160" : "150"});
            program.add(MotionTab, landBlock);
        } else if (check == "below-ground") {
            // Take-off leaves the drone at one metre.
            program.add(MotionTab, takeoffBlock);
            // 101 cm would end 1 cm below the ground. 100 cm ends exactly on it, which gives no
            // finding because the landing follows at once.
            culprit = program.add(MotionTab, lowerBlock, {faulty ? "101" : "100"});
            program.add(MotionTab, landBlock);
        } else if (check == "outside-fence") {
            program.add(MotionTab, takeoffBlock);
            // The fence is 2.00 m away: 201 cm is one centimetre too far, and 200 cm reaches it
            // without a finding.
            culprit = program.add(MotionTab, forwardBlock, {faulty ? "201" : "200"});
            program.add(MotionTab, landBlock);
        } else if (check == "never-ends") {
            program.add(MotionTab, takeoffBlock);
            culprit = program.add(ConditionTab, whileBlock, {"true"});
            program.add(ControlTab, "void:Напечатать %a", {"1"});
            // The break comes after the print block, so the clean twin runs the body once and goes
            // on to the landing.
            if (!faulty)
                program.add(ConditionTab, breakBlock);
            program.close();
            program.add(MotionTab, landBlock);
        } else if (check == "unset-variable") {
            program.variable("d", SlotType::Int);
            program.add(MotionTab, takeoffBlock);
            // Declaring the variable is not enough; an assignment must run before the move reads
            // it. The clean twin then moves 20 cm.
            if (!faulty)
                program.add(MathTab, assignBlock, {"d", "20"});
            culprit = program.add(MotionTab, forwardBlock, {"d"});
            program.add(MotionTab, landBlock);
        }
        const FlightRecord record = program.fly();
        if (!faulty) {
            QVERIFY2(record.findings.isEmpty(), qPrintable(checkKeys(record).join(' ')));
            return;
        }
        QCOMPARE(checkKeys(record), QStringList{check});
        const FlightFinding &finding = record.findings.first();
        // The block is not fixed for a flight that never ends. There, only the line and the
        // message are checked.
        QVERIFY2(finding.blockId == culprit->id() || check == "never-ends",
                 qPrintable(finding.message));
        QVERIFY(finding.line > 0);
        QVERIFY(!finding.message.isEmpty());
    }

    // Arithmetic as the board does it, each row a program and what its flight
    // must show: the findings, and whether the forward move was flown.
    void arithmetic_data()
    {
        QTest::addColumn<QString>("condition"); // of an if around the move, or none
        QTest::addColumn<QString>("left");      // of the value block in the forward move
        QTest::addColumn<QString>("valueBlock");
        QTest::addColumn<QString>("right");
        QTest::addColumn<QStringList>("findings");
        QTest::addColumn<bool>("flown");
        // The root has a single slot, so its rows leave the right column empty, and the test then
        // types nothing into a second slot.
        const QString sqrtBlock = QStringLiteral("n:кв. корень %n");
        // The root of -1 is NaN, and a comparison by >=, < or = with NaN is false. The move inside
        // the if is skipped, and since the value never reaches a move there is no finding.
        QTest::newRow("nan is not greater or equal to zero")
            << ">="
            << "-1" << sqrtBlock << "" << QStringList() << false;
        QTest::newRow("nan is not less than zero")
            << "<"
            << "-1" << sqrtBlock << "" << QStringList() << false;
        QTest::newRow("nan is not equal to zero")
            << "="
            << "-1" << sqrtBlock << "" << QStringList() << false;
        // The root of 4 is 2, and 2 >= 0 holds. This shows that the moves in the rows above are
        // skipped because of NaN and not because conditions fail in general.
        QTest::newRow("a number compares as before")
            << ">="
            << "4" << sqrtBlock << "" << QStringList() << true;
        // Both sides are whole numbers, so the division itself is the fault and has its own key.
        // The flight still goes on to fly the move.
        QTest::newRow("integer division by zero")
            << ""
            << "7" << QString(divideBlock) << "0" << QStringList{"division-by-zero"} << true;
        QTest::newRow("integer division by a number")
            << ""
            << "7" << QString(divideBlock) << "2" << QStringList() << true;
        // The 7.0 makes this a floating-point division, which gives infinity instead of an error.
        // The fault appears when a move is asked to fly that distance, hence the other key.
        QTest::newRow("float division by zero is infinite, not a number to fly")
            << ""
            << "7.0" << QString(divideBlock) << "0" << QStringList{"not-a-number"} << true;
        // The same NaN as in the first rows, but with no if to stop it, so it reaches the move and
        // is reported there.
        QTest::newRow("square root of a negative distance is not a number")
            << ""
            << "-1" << sqrtBlock << "" << QStringList{"not-a-number"} << true;
    }

    // takeoff; d = value; [if d <op> 0:] forward d; forward 50; land. The flight
    // goes on after a finding, and the clock stays a number.
    void arithmetic()
    {
        QFETCH(QString, condition);
        QFETCH(QString, left);
        QFETCH(QString, valueBlock);
        QFETCH(QString, right);
        QFETCH(QStringList, findings);
        QFETCH(bool, flown);
        PreviewProgram program;
        // A Float variable can hold NaN and infinity. In an integer one they would be lost before
        // reaching the comparison or the move.
        program.variable("d", SlotType::Float);
        program.add(MotionTab, takeoffBlock);
        CodeBlock *assignment = program.add(MathTab, assignBlock, {"d"});
        CodeBlock *value = program.block(MathTab, valueBlock.toUtf8().constData());
        ProgramParts::typeIn(value, 0, left);
        // Typed only when the row gives a second value, because the root has no second slot.
        if (!right.isEmpty())
            ProgramParts::typeIn(value, 1, right);
        value->placeInSlot(assignment, 1);
        if (!condition.isEmpty()) {
            CodeBlock *test = program.add(ConditionTab, "void:Если %bool то:");
            // arg() replaces %1 and leaves the two %a slots alone, so ">=" gives "bool:  %a >= %a
            // ". The double spaces belong to the block's template and must stay.
            const QString compare = QStringLiteral("bool:  %a %1 %a  ").arg(condition);
            CodeBlock *comparison = program.block(ConditionTab, compare.toUtf8().constData());
            ProgramParts::typeIn(comparison, 0, "d");
            ProgramParts::typeIn(comparison, 1, "0");
            comparison->placeInSlot(test, 0);
            program.add(MotionTab, forwardBlock, {"d"});
            program.close();
        } else {
            program.add(MotionTab, forwardBlock, {"d"});
        }
        program.add(MotionTab, forwardBlock, {"50"});
        program.add(MotionTab, landBlock);
        const FlightRecord record = program.fly();
        QCOMPARE(checkKeys(record), findings);
        // The finding names the division block inside the slot, not the assignment that holds it.
        if (findings.contains("division-by-zero"))
            QCOMPARE(record.findings.first().blockId, value->id());
        // An infinite distance would take infinite time. The clock must stay finite, or the times
        // of the steps after it would be meaningless.
        QVERIFY(std::isfinite(record.seconds));
        int forwards = 0;
        for (const FlightStep &step : record.steps) {
            QVERIFY2(std::isfinite(step.t) && std::isfinite(step.x), qPrintable(describe(step)));
            forwards += step.command == QLatin1String("moveForward") ? 1 : 0;
        }
        // The move of 50 cm is flown in each row. The move by d adds a second one unless its
        // condition was false.
        QCOMPARE(forwards, flown ? 2 : 1);
        QCOMPARE(record.steps.constLast().command, QStringLiteral("land"));
    }

    // An own function returning its own call nested 62 deep in a slot: the
    // nesting of slots and calls together is limited, and flying it gives a
    // finding instead of running out of stack.
    void selfCallNestedDeepInSlotsGivesAFinding()
    {
        PreviewProgram program;
        CodeSaver saver(QString(), QStringLiteral("sketch"));
        QVERIFY(
            saver.loadCode(program.studio.field.get(),
                           QStringLiteral(KIVORA_TEST_DATA "/storage/self_call_nested_deep.kvsp")));
        // Nested self-calls can multiply the work as well as the depth, so the test also demands
        // that the limit takes effect within five seconds.
        QElapsedTimer timer;
        timer.start();
        const FlightRecord record = program.fly();
        QCOMPARE(checkKeys(record), QStringList{"too-deep"});
        QVERIFY(timer.elapsed() < 5000);
        // The program is flown up to the point where the limit is met: the take-off comes before
        // the nested call and is still recorded.
        QVERIFY(!record.steps.isEmpty());
        QCOMPARE(record.steps.first().command, QStringLiteral("takeoff"));
    }

    // Text typed into a slot nests or chains without end: flying it must not
    // run the stack out, and the flight goes on after it.
    void slotTextNestedWithoutEndFliesOn_data()
    {
        QTest::addColumn<QString>("typed");
        // Deep enough that a reader using one level of the call stack per bracket or sign would be
        // likely to overflow it.
        const int many = 200000;
        QTest::newRow("brackets") << QString(many, '(') + "1" + QString(many, ')');
        QTest::newRow("signs") << QString(many, '-') + "1";
        // There are no brackets here, but a tree with one level for each operator would be as deep
        // as the chain is long. The string is built in a loop because it repeats two characters.
        QString sum = "1";
        for (int i = 0; i < many; ++i)
            sum += "+1";
        QTest::newRow("a long chain of operators") << sum;
    }

    void slotTextNestedWithoutEndFliesOn()
    {
        QFETCH(QString, typed);
        PreviewProgram program;
        program.add(MotionTab, takeoffBlock);
        program.add(MotionTab, forwardBlock, {typed});
        program.add(MotionTab, forwardBlock, {"50"});
        program.add(MotionTab, landBlock);
        const FlightRecord record = program.fly();
        // The move with the odd text still counts as a step, together with the take-off, the
        // second move and the landing. Findings are not compared, since this test is about going
        // on.
        QCOMPARE(record.steps.size(), 4);
        QCOMPARE(record.steps.constLast().command, QStringLiteral("land"));
    }

    // The preview and the compiled sketch in the simulated aircraft fly the
    // same flight: one model, two ways of running the program.
    void previewAgreesWithTheCompiledSimulation()
    {
        PreviewProgram program;
        program.variable("i", SlotType::Int);
        program.add(MotionTab, takeoffBlock);
        program.add(MathTab, assignBlock, {"i", "0"});
        CodeBlock *loop = program.add(ConditionTab, whileBlock);
        CodeBlock *condition = program.block(ConditionTab, lessBlock);
        ProgramParts::typeIn(condition, 0, "i");
        // Three passes of 70 cm and a 120 degree turn fly a triangle: angles that are not quarter
        // turns make the two runs agree on sines and cosines as well.
        ProgramParts::typeIn(condition, 1, "3");
        condition->placeInSlot(loop, 0);
        program.add(MotionTab, forwardBlock, {"70"});
        program.add(MotionTab, turnBlock, {"120"});
        CodeBlock *count = program.add(MathTab, assignBlock, {"i"});
        CodeBlock *sum = program.block(MathTab, plusBlock);
        ProgramParts::typeIn(sum, 0, "i");
        ProgramParts::typeIn(sum, 1, "1");
        sum->placeInSlot(count, 1);
        program.close();
        program.add(MotionTab, raiseBlock, {"35"});
        program.add(ControlTab, "void:Подождать %n секунд", {"0.5"});
        program.add(MotionTab, "void:Установить позицию X:%int Y:%int см", {"-40", "25"});
        program.add(MotionTab, landBlock);
        program.add(MotionTab, rightBlock, {"10"}); // ignored on the ground, both ways

        const QStringList preview = described(program.fly());
        QString log;
        const QStringList simulated = simulatedFlight(program.studio.sketch("UNDEF"), log);
        // An empty list means that the simulation gave no flight. Checking it first prints the
        // log, which says more than a difference between two lists.
        QVERIFY2(!simulated.isEmpty(), qPrintable(log));
        QCOMPARE(preview, simulated);
        // Agreement alone would not notice a command lost on both sides, so the number of steps is
        // fixed too. Adding a block to this program changes it.
        QCOMPARE(preview.size(), 12);
    }

    // An endless loop without flight commands ends at the step budget quickly.
    void endlessEmptyLoopEndsWithinTheBudget()
    {
        PreviewProgram program;
        // The loop has an empty body and no command that takes flight time, so the limit on flight
        // time could not stop it.
        program.add(ConditionTab, whileBlock, {"true"});
        program.close();
        QElapsedTimer timer;
        timer.start();
        const FlightRecord record = program.fly();
        QCOMPARE(checkKeys(record), QStringList{"never-ends"});
        QVERIFY(timer.elapsed() < 5000);
    }

    void aCheckOfOnesOwnSeesEveryStepAndTheEnd_data()
    {
        QTest::addColumn<bool>("endless");
        QTest::addColumn<int>("reason");
        // The reasons are stored as int because the table prints and compares int without the enum
        // being registered with Qt.
        QTest::newRow("the program runs out") << false << int(FlightEnd::Reason::Finished);
        QTest::newRow("the time limit stops an endless loop of turns")
            << true << int(FlightEnd::Reason::TimeLimit);
    }

    // A check added beside the standard ones, without the interpreter
    // knowing it: it is shown each command as recorded, in order, then the
    // end once, and its findings join the record's.
    void aCheckOfOnesOwnSeesEveryStepAndTheEnd()
    {
        QFETCH(bool, endless);
        QFETCH(int, reason);
        PreviewProgram program;
        program.add(MotionTab, takeoffBlock);
        // Both rows use the same blocks. With "false" the body is skipped; with "true" the turns
        // of 10 degrees go on until the time limit, since each of them takes flight time.
        program.add(ConditionTab, whileBlock, {endless ? "true" : "false"});
        program.add(MotionTab, turnBlock, {"10"});
        program.close();
        CodeBlock *turn = program.add(MotionTab, turnBlock, {"90"});
        program.add(MotionTab, landBlock);

        FlightChecks checks = standardFlightChecks(FlightLimits());
        // A second pointer to the check placed in the list, kept to read its notes after the
        // flight. The list must therefore outlive the comparisons below.
        auto *seeing = new SeeingCheck;
        checks.emplace_back(seeing);
        const FlightRecord record = FlightPreview::fly(program.program(), FlightLimits(), checks);

        QVERIFY(!record.steps.isEmpty());
        QCOMPARE(seeing->steps, described(record));
        // One entry equal to the number of steps proves two things at once: the end was reported a
        // single time, and it came after the last step.
        QCOMPARE(seeing->stepsBeforeEnd, QList<int>{record.steps.size()});
        QCOMPARE(seeing->endReasons, QList<int>{reason});
        const QStringList keys = checkKeys(record);
        // The endless row never gets past the loop to the turn of 90 degrees, so the check has
        // nothing to note there.
        QCOMPARE(keys.count("full-turn"), endless ? 0 : 1);
        // Uses the position of the key as the position of the finding, which relies on checkKeys()
        // keeping the order of the findings.
        if (!endless)
            QCOMPARE(record.findings.at(keys.indexOf("full-turn")).blockId, turn->id());
    }

    // Flying reads the lines from the map it is given and leaves the blocks
    // as they were: a program never written to a sketch keeps line 0.
    void flyingWritesNothingIntoTheBlocks()
    {
        PreviewProgram program;
        CodeBlock *takeoff = program.add(MotionTab, takeoffBlock);
        CodeBlock *forward = program.add(MotionTab, forwardBlock, {"50"});
        // The program is made directly from the blocks, without producing a sketch first, so its
        // map of lines starts empty and the test can fill in its own.
        FlightProgram flown =
            FlightPreview::programOf(program.start, {}, program.studio.library().variables);
        QVERIFY(flown.lines.isEmpty());
        // Lines that these blocks do not have themselves. Steps that report 41 and 42 can have
        // them only from the map.
        flown.lines.insert(takeoff->id(), 41);
        flown.lines.insert(forward->id(), 42);

        const FlightRecord record = FlightPreview::fly(flown);
        QCOMPARE(record.steps.size(), 2);
        QCOMPARE(record.steps.at(0).line, 41);
        QCOMPARE(record.steps.at(1).line, 42);
        QCOMPARE(checkKeys(record), QStringList{"no-landing"});
        QCOMPARE(record.findings.first().line, 42);
        // The lines in the map must not be copied back into the blocks. The start block, which has
        // no entry in it, is checked as well.
        for (const CodeBlock *block : {program.start, takeoff, forward})
            QCOMPARE(block->getSourceCodeLine(), 0);
    }
};

// Supplies main(). The .moc file included below it is needed because a class with Q_OBJECT is
// declared in this source file and not in a header.
QTEST_MAIN(tst_FlightPreview)
#include "tst_flightpreview.moc"
