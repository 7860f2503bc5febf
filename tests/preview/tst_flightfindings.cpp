// What the flight preview finds at fault: programs that will not compile
// (proven with the compiler on the platform's headers), dangerous flights,
// and one finding per mistake on the block that made it, with its numbers.
#include "app/interfacelocale.h"
#include "editor/codeblocksdrawtheme.h"
#include "library/blockcatalogue.h"
#include "preview/compilechecks.h"
#include "preview/dangerchecks.h"
#include "preview/flightchecks.h"
#include "support/previewblocks.h"
#include "support/previewprogram.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include <functional>

namespace {

using BlockCatalogue::ConditionTab;
using BlockCatalogue::ControlTab;
using BlockCatalogue::MathTab;
using BlockCatalogue::MotionTab;

using namespace PreviewBlocks;

// Builds a program; returns the block at fault, or null.
using Build = std::function<CodeBlock *(PreviewProgram &)>;

// Keeps the order and any repeats of the findings, so comparing the result with a one-element list
// proves both which check fired and that it fired exactly once.
QStringList keysOf(const QVector<FlightFinding> &findings)
{
    QStringList keys;
    for (const FlightFinding &finding : findings)
        keys << finding.check;
    return keys;
}

// Compiles the sketch as the build script would, without linking; the
// compiler's output when it fails, a null string when it compiles.
QString compilerErrors(const QString &sketch)
{
    // The folder is deleted with everything in it when this object goes out of scope, on the early
    // returns as well, so rows leave no sketches behind.
    QTemporaryDir folder;
    QFile file(folder.filePath("sketch.cpp"));
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("sketch not written");
    // The sketch can hold Cyrillic names and words, so it is written as UTF-8. The file is closed
    // before the compiler starts, otherwise buffered text might not be on disk yet.
    file.write(sketch.toUtf8());
    file.close();
    QProcess compiler;
    // g++ prints its errors to standard error. Merging the channels lets readAll() return them;
    // without that the later search for the failing line would find nothing.
    compiler.setProcessChannelMode(QProcess::MergedChannels);
    // -fsyntax-only parses and type-checks without producing an object file. The file keeps the
    // name sketch.cpp because the test looks for "sketch.cpp:<line>:" in the output.
    compiler.start("g++",
                   {"-std=gnu++17",
                    "-fsyntax-only",
                    "-I",
                    QStringLiteral(KIVORA_SOURCE_DIR "/platform/include"),
                    file.fileName()});
    // This is also false when g++ cannot be started. The text returned then fails the clean rows,
    // and it fails the faulty rows too, since it names no sketch line.
    if (!compiler.waitForFinished(60000))
        return QStringLiteral("the compiler did not finish");
    const QString output = QString::fromUtf8(compiler.readAll());
    // The exit code decides, not the output, so a sketch that merely draws warnings counts as
    // compiling. Callers test isNull(), which is why success gives a null string.
    return compiler.exitCode() == 0 ? QString() : output;
}

// An own function "Облет %int" with the parameter "сторона"; the statements
// added next go into its body. Returns its header.
CodeBlock *squareFunction(PreviewProgram &p)
{
    // Adding continues inside the function afterwards. A row that needs the flight script first
    // adds those blocks earlier, or moves p.last back to p.start.
    return p.beginFunction("void:Облет %int", "Oblet(%d)", {"сторона"});
}

} // namespace

// Lets a Build travel through the QVariant behind a test table column. It has to stand at global
// scope and before the first addColumn<Build>().
Q_DECLARE_METATYPE(Build)

class tst_FlightFindings : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the first test function, so the sizes are set before any row
    // builds a block.
    void initTestCase()
    {
        CodeBlocksDrawTheme::computeThemeSizes(10);
        BlocksLibrary::initUISizes(1.0f);
    }

    // Qt Test pairs each function with the one of the same name ending in _data and runs it once
    // per row, so the names must be changed together.
    void willNotCompile_data();
    void willNotCompile();
    void dangerousAndLimitFlights_data();
    void dangerousAndLimitFlights();
    void aFindingNamesItsBlockAndTheNumbers();
    void takeoffTooSoonWhereTheAircraftNeedsAWait_data();
    void takeoffTooSoonWhereTheAircraftNeedsAWait();
};

void tst_FlightFindings::willNotCompile_data()
{
    QTest::addColumn<Build>("build"); // returns the block at fault, or null
    QTest::addColumn<QString>("key"); // empty: the program compiles

    // The move is added without any text, so its distance slot stays empty. The take-off and
    // landing around it are sound and must not be named.
    QTest::newRow("empty slot in a move") << Build([](PreviewProgram &p) {
        p.add(MotionTab, takeoffBlock);
        CodeBlock *forward = p.add(MotionTab, forwardBlock);
        p.add(MotionTab, landBlock);
        return forward;
    }) << "empty-slot";
    // The slot holds three characters here, so a test for an empty string would miss it; spaces
    // give the compiler no expression either.
    QTest::newRow("only spaces typed into a move") << Build([](PreviewProgram &p) {
        p.add(MotionTab, takeoffBlock);
        CodeBlock *forward = p.add(MotionTab, forwardBlock, {"   "});
        p.add(MotionTab, landBlock);
        return forward;
    }) << "empty-slot";
    // "50" fills the first slot of the sum and the second stays empty. The finding is expected on
    // the move that carries the sum, not on the sum block inside it.
    QTest::newRow("empty slot of a sum inside a move") << Build([](PreviewProgram &p) {
        p.add(MotionTab, takeoffBlock);
        CodeBlock *forward = p.add(MotionTab, forwardBlock);
        p.value(MathTab, plusBlock, {"50"})->placeInSlot(forward, 0);
        p.add(MotionTab, landBlock);
        return forward;
    }) << "empty-slot";
    // The break is legal inside the loop, so the empty condition is the one mistake. close() ends
    // the loop's body.
    QTest::newRow("empty condition of a loop") << Build([](PreviewProgram &p) {
        CodeBlock *loop = p.add(ConditionTab, whileBlock);
        p.add(ConditionTab, breakBlock);
        p.close();
        return loop;
    }) << "empty-slot";
    QTest::newRow("variable typed inside an own function") << Build([](PreviewProgram &p) {
        p.variable("d", SlotType::Int);
        // The assignment must come before squareFunction(), which moves adding into the function.
        // It belongs to the flight script and is correct; the fault is reading d from the
        // function's body.
        p.add(MathTab, "a:%a  =  %a", {"d", "50"});
        squareFunction(p);
        return p.add(MotionTab, forwardBlock, {"d"});
    }) << "variable-in-function";
    // The same mistake made with a variable's block instead of typed text. Both forms have to be
    // recognised, and both lead to the same key.
    QTest::newRow("variable block inside an own function") << Build([](PreviewProgram &p) {
        p.studio.library().addVariable("e", SlotType::Int, QColor(Qt::gray));
        squareFunction(p);
        CodeBlock *forward = p.add(MotionTab, forwardBlock);
        p.variableBlock("e")->placeInSlot(forward, 0);
        return forward;
    }) << "variable-in-function";
    QTest::newRow("parameter block in the flight script") << Build([](PreviewProgram &p) {
        CodeBlock *header = squareFunction(p);
        p.add(MotionTab, forwardBlock, {"10"});
        // Goes back to the flight script. Without this the next move would join the function's
        // body, where its parameter may be used, and the row would have no mistake.
        p.last = p.start;
        CodeBlock *forward = p.add(MotionTab, forwardBlock);
        PreviewProgram::parameter(header, 0)->placeInSlot(forward, 0);
        return forward;
    }) << "parameter-outside-function";
    // A name typed into a comparison counts as a word, and 5 compared with a word does not
    // compile. Typed into a move, the same name is accepted, as a clean row below shows.
    QTest::newRow("parameter name typed into a comparison") << Build([](PreviewProgram &p) {
        squareFunction(p);
        CodeBlock *test = p.add(ConditionTab, ifBlock);
        CodeBlock *less = p.value(ConditionTab, lessBlock);
        ProgramParts::typeIn(less, 0, "5");
        ProgramParts::typeIn(less, 1, "сторона");
        less->placeInSlot(test, 0);
        p.add(MotionTab, forwardBlock, {"10"});
        p.close();
        return test;
    }) << "parameter-name-as-text";
    // An if is not a loop, so being nested in one does not make the break legal. The finding is on
    // the break, not on the if around it.
    QTest::newRow("break in an if outside any loop") << Build([](PreviewProgram &p) {
        p.add(ConditionTab, ifBlock, {"true"});
        CodeBlock *stop = p.add(ConditionTab, breakBlock);
        p.close();
        return stop;
    }) << "break-outside-loop";
    // A function's body starts outside any loop, so a break directly in it has nothing to leave.
    QTest::newRow("break in an own function's body") << Build([](PreviewProgram &p) {
        squareFunction(p);
        return p.add(ConditionTab, breakBlock);
    }) << "break-outside-loop";

    // Near twins that compile: no finding.
    QTest::newRow("clean: a number in every slot") << Build([](PreviewProgram &p) {
        // The same shape as the half-empty sum above, with both slots filled: 50 + 20 makes a move
        // of 70 cm.
        p.add(MotionTab, takeoffBlock);
        CodeBlock *forward = p.add(MotionTab, forwardBlock);
        p.value(MathTab, plusBlock, {"50", "20"})->placeInSlot(forward, 0);
        p.add(MotionTab, landBlock);
        return nullptr;
    }) << "";
    // Uses the parameter in the two accepted ways: as a block in the comparison and as typed text
    // in the move.
    QTest::newRow("clean: a parameter's block and typed name in its function")
        << Build([](PreviewProgram &p) {
               CodeBlock *header = squareFunction(p);
               CodeBlock *test = p.add(ConditionTab, ifBlock);
               CodeBlock *less = p.value(ConditionTab, lessBlock);
               PreviewProgram::parameter(header, 0)->placeInSlot(less, 0);
               ProgramParts::typeIn(less, 1, "5");
               less->placeInSlot(test, 0);
               p.add(MotionTab, forwardBlock, {"сторона"});
               p.close();
               return nullptr;
           })
        << "";
    // The flight script has a variable of the same name, but inside the function the name means
    // the parameter. A check that looked only at the variables' names would wrongly report
    // variable-in-function.
    QTest::newRow("clean: a parameter hides the variable of its name")
        << Build([](PreviewProgram &p) {
               p.variable("сторона", SlotType::Int);
               p.add(MathTab, "a:%a  =  %a", {"сторона", "50"});
               squareFunction(p);
               p.add(MotionTab, forwardBlock, {"сторона"});
               return nullptr;
           })
        << "";
    QTest::newRow("clean: break in an if in a loop") << Build([](PreviewProgram &p) {
        p.add(ConditionTab, whileBlock, {"true"});
        p.add(ConditionTab, ifBlock, {"true"});
        p.add(ConditionTab, breakBlock);
        // The first close() ends the if and the second ends the loop. The break is legal because a
        // loop stands somewhere around it, not necessarily directly around it.
        p.close();
        p.close();
        return nullptr;
    }) << "";
    // The return's value slot is empty on purpose: unlike in a move or a condition, an empty slot
    // here must not be reported as empty-slot.
    QTest::newRow("clean: return with nothing in the flight script")
        << Build([](PreviewProgram &p) {
               p.add(ConditionTab, returnValueBlock);
               return nullptr;
           })
        << "";
    // The parameter's name is typed into a comparison again, but against another word. Both sides
    // are then text and compile; it is the mix with a number that fails.
    QTest::newRow("clean: a word compared with a word") << Build([](PreviewProgram &p) {
        squareFunction(p);
        CodeBlock *test = p.add(ConditionTab, ifBlock);
        CodeBlock *less = p.value(ConditionTab, "bool:  %a = %a  ");
        ProgramParts::typeIn(less, 0, "сторона");
        ProgramParts::typeIn(less, 1, "круг");
        less->placeInSlot(test, 0);
        p.close();
        return nullptr;
    }) << "";
}

// Each mistake gives one finding on its block and no flight, and the compiler
// agrees: the sketch fails to compile exactly when there is a finding.
void tst_FlightFindings::willNotCompile()
{
    QFETCH(Build, build);
    QFETCH(QString, key);
    PreviewProgram p;
    // Clean rows return null here, so the branch for an empty key has to return before the culprit
    // is used.
    const CodeBlock *culprit = build(p);
    // Fly first: p.sketch and the blocks' line numbers are read after this call, and the
    // comparisons below depend on both.
    const FlightRecord record = p.fly();
    const QString errors = compilerErrors(p.sketch);
    if (key.isEmpty()) {
        QVERIFY2(keysOf(record.findings).isEmpty(), qPrintable(keysOf(record.findings).join(' ')));
        QVERIFY2(errors.isNull(), qPrintable(errors));
        return;
    }
    // Comparing whole lists also fails when one mistake is reported twice or brings a second
    // finding with it.
    QCOMPARE(keysOf(record.findings), QStringList{key});
    const FlightFinding &finding = record.findings.first();
    QCOMPARE(finding.blockId, culprit->id());
    QCOMPARE(finding.line, culprit->getSourceCodeLine());
    QVERIFY(finding.line > 0);
    QVERIFY2(finding.message.startsWith(QStringLiteral("Не скомпилируется: ")),
             qPrintable(finding.message));
    // A program that does not compile must not fly even in part, although the blocks before the
    // mistake are sound.
    QVERIFY(record.steps.isEmpty());
    QVERIFY2(!errors.isNull(), qPrintable(p.sketch));
    // The compiler points at the block's own line.
    QVERIFY2(errors.contains(QStringLiteral("sketch.cpp:%1:").arg(finding.line)),
             qPrintable(errors));
    // Compile and Flash ask the same question of the same program.
    QCOMPARE(keysOf(compileFindings(p.program())), QStringList{key});
}

// The rows rest on three heights and distances: take-off leaves the drone at 1.0 m, the ceiling is
// 2.5 m and the fence is 2.0 m from the start. Block values are in centimetres.
void tst_FlightFindings::dangerousAndLimitFlights_data()
{
    QTest::addColumn<Build>("build"); // returns the block at fault, or null
    // The order counts, because the lists are compared element by element; an empty list means
    // that the flight must give no finding.
    QTest::addColumn<QStringList>("keys");

    QTest::newRow("one climb above the ceiling, then turns and moves up there")
        << Build([](PreviewProgram &p) {
               p.add(MotionTab, takeoffBlock);
               // 1.0 m + 2.0 m = 3.0 m, above 2.5 m. The later climb by 10 cm reaches 3.1 m and is
               // not reported again; lowering by 250 cm ends at 0.6 m, clear of the ground.
               CodeBlock *climb = p.add(MotionTab, raiseBlock, {"200"});
               p.add(MotionTab, turnBlock, {"90"});
               p.add(MotionTab, forwardBlock, {"50"});
               p.add(MotionTab, raiseBlock, {"10"});
               p.add(MotionTab, lowerBlock, {"250"});
               p.add(MotionTab, landBlock);
               return climb;
           })
        << QStringList{"above-ceiling"};
    QTest::newRow("one move out of the fence, then moves outside it")
        << Build([](PreviewProgram &p) {
               p.add(MotionTab, takeoffBlock);
               // 3.0 m forward crosses the 2.0 m fence. The next two moves stay outside and end
               // 3.2 m ahead, yet leaving the fence is reported once.
               CodeBlock *out = p.add(MotionTab, forwardBlock, {"300"});
               p.add(MotionTab, rightBlock, {"50"});
               p.add(MotionTab, forwardBlock, {"20"});
               p.add(MotionTab, landBlock);
               return out;
           })
        << QStringList{"outside-fence"};
    QTest::newRow("moves after the landing") << Build([](PreviewProgram &p) {
        p.add(MotionTab, takeoffBlock);
        p.add(MotionTab, landBlock);
        // The drone is already on the ground, so both moves come too late; the first one carries
        // the finding.
        CodeBlock *late = p.add(MotionTab, forwardBlock, {"50"});
        p.add(MotionTab, rightBlock, {"50"});
        return late;
    }) << QStringList{"move-after-landing"};
    QTest::newRow("moves before the take-off") << Build([](PreviewProgram &p) {
        // The move and the turn both precede the take-off. One finding on the first of them is
        // enough.
        CodeBlock *early = p.add(MotionTab, forwardBlock, {"50"});
        p.add(MotionTab, turnBlock, {"90"});
        p.add(MotionTab, takeoffBlock);
        p.add(MotionTab, landBlock);
        return early;
    }) << QStringList{"move-before-takeoff"};
    // No landing follows, yet one key is expected: the missing landing is not reported on top of
    // the motors being switched off.
    QTest::newRow("motors switched off in the air") << Build([](PreviewProgram &p) {
        p.add(MotionTab, takeoffBlock);
        return p.add(ControlTab, motorsOffBlock);
    }) << QStringList{"motors-off-in-air"};
    QTest::newRow("a reboot in the air") << Build([](PreviewProgram &p) {
        p.add(MotionTab, takeoffBlock);
        // The landing after the reboot adds no finding of its own.
        CodeBlock *reboot = p.add(ControlTab, rebootBlock);
        p.add(MotionTab, landBlock);
        return reboot;
    }) << QStringList{"reboot-in-air"};
    QTest::newRow("brought down to the ground while flying") << Build([](PreviewProgram &p) {
        p.add(MotionTab, takeoffBlock);
        // Height 0 is reached exactly, so this is touching the ground and not going below it. The
        // climb that follows shows that the descent was not the start of a landing.
        CodeBlock *down = p.add(MotionTab, altitudeBlock, {"0"});
        p.add(MotionTab, raiseBlock, {"100"});
        p.add(MotionTab, landBlock);
        return down;
    }) << QStringList{"touches-ground"};
    QTest::newRow("dragged along the ground while flying") << Build([](PreviewProgram &p) {
        p.add(MotionTab, takeoffBlock);
        // 1.0 m - 1.0 m = 0 m, the first finding; moving on at that height is the second. Null is
        // returned, so the row checks the keys and their order but no block.
        p.add(MotionTab, lowerBlock, {"100"});
        p.add(MotionTab, forwardBlock, {"50"});
        p.add(MotionTab, forwardBlock, {"50"});
        p.add(MotionTab, landBlock);
        return nullptr;
    }) << QStringList{"touches-ground", "moves-along-ground"};
    QTest::newRow("sent below the ground is that alone") << Build([](PreviewProgram &p) {
        p.add(MotionTab, takeoffBlock);
        // 1.0 m - 1.5 m = -0.5 m. The more serious finding stands alone; touches-ground must not
        // be added for the same descent.
        CodeBlock *down = p.add(MotionTab, lowerBlock, {"150"});
        p.add(MotionTab, raiseBlock, {"100"});
        p.add(MotionTab, landBlock);
        return down;
    }) << QStringList{"below-ground"};

    // The variable exists, so the program compiles and flies. Both moves read it before any
    // assignment, and the first read is the one reported.
    QTest::newRow("a variable never set, read by two moves") << Build([](PreviewProgram &p) {
        p.variable("d", SlotType::Int);
        p.add(MotionTab, takeoffBlock);
        CodeBlock *first = p.add(MotionTab, forwardBlock, {"d"});
        p.add(MotionTab, rightBlock, {"d"});
        p.add(MotionTab, landBlock);
        return first;
    }) << QStringList{"unset-variable"};

    // The same two blocks that are dangerous in the air are allowed once the drone has landed.
    QTest::newRow("clean: motors off and a reboot after landing") << Build([](PreviewProgram &p) {
        p.add(MotionTab, takeoffBlock);
        p.add(MotionTab, landBlock);
        p.add(ControlTab, motorsOffBlock);
        p.add(ControlTab, rebootBlock);
        return nullptr;
    }) << QStringList();
    QTest::newRow("clean: down to the ground, then the landing") << Build([](PreviewProgram &p) {
        p.add(MotionTab, takeoffBlock);
        // Reaches height 0 like the touches-ground rows, but the next command is the landing,
        // which makes the descent harmless.
        p.add(MotionTab, lowerBlock, {"100"});
        p.add(MotionTab, landBlock);
        return nullptr;
    }) << QStringList();
    QTest::newRow("clean: up to the ceiling and the fence exactly") << Build([](PreviewProgram &p) {
        p.add(MotionTab, takeoffBlock);
        // 1.0 m + 1.5 m = 2.5 m, and then 2.0 m forward. Both values equal their limits, so
        // reaching a limit is allowed and passing it is not.
        p.add(MotionTab, raiseBlock, {"150"});
        p.add(MotionTab, forwardBlock, {"200"});
        p.add(MotionTab, landBlock);
        return nullptr;
    }) << QStringList();
    // fly() asks for no pause between a landing and the next take-off. The check that demands one
    // is passed in separately by the take-off test at the end.
    QTest::newRow("clean: a take-off again at once, as the aircraft allows")
        << Build([](PreviewProgram &p) {
               p.add(MotionTab, takeoffBlock);
               p.add(MotionTab, landBlock);
               p.add(MotionTab, takeoffBlock);
               p.add(MotionTab, landBlock);
               return nullptr;
           })
        << QStringList();
}

// Each mistake is found once, on the block that made it; the blocks after
// it are not at fault, and a safe twin gives nothing.
void tst_FlightFindings::dangerousAndLimitFlights()
{
    QFETCH(Build, build);
    QFETCH(QStringList, keys);
    PreviewProgram p;
    const CodeBlock *culprit = build(p);
    const FlightRecord record = p.fly();
    QCOMPARE(keysOf(record.findings), keys);
    // Unlike a compile error, a dangerous program is still flown. This also keeps the clean rows
    // honest, since a flight that never ran would have no findings either.
    QVERIFY(!record.steps.isEmpty());
    // Null comes from the clean rows, where first() would have no element to return, and from the
    // row with two findings.
    if (culprit) {
        QCOMPARE(record.findings.first().blockId, culprit->id());
        QCOMPARE(record.findings.first().line, culprit->getSourceCodeLine());
    }
    for (const FlightFinding &finding : record.findings)
        QVERIFY2(finding.message.startsWith(QStringLiteral("«")), qPrintable(finding.message));
}

// «Увеличить высоту на 200 см» → 3,0 м, потолок 2,5 м: the block as the
// canvas shows it and the numbers, with the language's decimal sign.
void tst_FlightFindings::aFindingNamesItsBlockAndTheNumbers()
{
    PreviewProgram p;
    p.add(MotionTab, takeoffBlock);
    p.add(MotionTab, raiseBlock, {"200"});
    p.add(MotionTab, landBlock);
    // value(0) gives an empty finding when there is none, so a missing finding shows up as a
    // failed comparison instead of an invalid access.
    QCOMPARE(p.fly().findings.value(0).message,
             QStringLiteral("«Увеличить высоту на 200 см» → 3,0 м, потолок 2,5 м: "
                            "дрон поднимается выше потолка."));

    QTranslator english;
    QVERIFY(english.load(QStringLiteral(":Translations/KivoraStudio_en")));
    // The same program is flown again after the switch, because the message is taken from a new
    // flight in the language then in force.
    QCoreApplication::installTranslator(&english);
    setInterfaceLanguage(QLocale::English);
    const QString message = p.fly().findings.value(0).message;
    // Russian is restored before the check, because a failing QVERIFY2 leaves the function at
    // once. Otherwise later tests that expect Russian text, such as "через 4,0 с", would run in
    // English.
    setInterfaceLanguage(QLocale::Russian);
    QCoreApplication::removeTranslator(&english);
    // The end of the message is compared, with its decimal points; the block's own text before the
    // arrow is left out.
    QVERIFY2(message.endsWith(QStringLiteral(" → 3.0 m, ceiling 2.5 m: the drone climbs above "
                                             "the ceiling.")),
             qPrintable(message));
}

void tst_FlightFindings::takeoffTooSoonWhereTheAircraftNeedsAWait_data()
{
    QTest::addColumn<QString>("wait"); // seconds waited on the ground, empty: none
    QTest::addColumn<bool>("tooSoon");
    QTest::newRow("again at once") << "" << true;
    QTest::newRow("after 4 of 5 seconds") << "4" << true;
    // A wait of exactly the required time is enough, so the limit itself counts as allowed.
    QTest::newRow("after the 5 seconds") << "5" << false;
}

// An aircraft that must stand 5 s between a landing and the next take-off.
void tst_FlightFindings::takeoffTooSoonWhereTheAircraftNeedsAWait()
{
    QFETCH(QString, wait);
    QFETCH(bool, tooSoon);
    PreviewProgram p;
    p.add(MotionTab, takeoffBlock);
    p.add(MotionTab, landBlock);
    // Without a wait no block is added at all. A wait block with an empty slot would be a
    // different program, not a wait of zero.
    if (!wait.isEmpty())
        p.add(ControlTab, waitBlock, {wait});
    CodeBlock *again = p.add(MotionTab, takeoffBlock);
    p.add(MotionTab, landBlock);
    // The list holds this one check and none of the standard ones, so the expected keys depend on
    // the pause alone.
    FlightChecks checks;
    checks.push_back(takeoffTooSoonCheck(5000));
    const FlightRecord record = FlightPreview::fly(p.program(), FlightLimits(), checks);
    QCOMPARE(keysOf(record.findings), tooSoon ? QStringList{"takeoff-too-soon"} : QStringList());
    if (!tooSoon)
        return;
    // The second take-off is at fault, not the landing. The pause in the message runs from the end
    // of the landing: after a wait of 4 s it reads 4,0 s, without the time the landing took.
    QCOMPARE(record.findings.first().blockId, again->id());
    QVERIFY2(record.findings.first().message.contains(
                 wait.isEmpty() ? QStringLiteral("через 0,0 с") : QStringLiteral("через 4,0 с")),
             qPrintable(record.findings.first().message));
}

QTEST_MAIN(tst_FlightFindings)
#include "tst_flightfindings.moc"
