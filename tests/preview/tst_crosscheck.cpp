// The flight preview checked against the aircraft: every project in
// tests/data/storage and a corpus of small programs, one for each way the two
// were seen to disagree, are flown in the preview and compiled into the
// simulated aircraft. Each pair gives the same track within 1 cm, or the
// preview gives the finding that explains why the aircraft would not fly it;
// the table says which. A sketch that does not compile must be one the
// preview says will not compile, and the other way round.
#include "support/messagesink.h"
#include "support/previewprogram.h"
#include "support/simulatedflight.h"

#include "library/blockcatalogue.h"
#include "storage/codesaver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QtTest>

#include <algorithm>
#include <cmath>

using namespace BlockCatalogue;

namespace {

// Written where a finding's key would otherwise stand, this text makes
// previewAgreesWithTheAircraft compare the two tracks instead of looking for a key. It must stay
// above corpus and projectFiles: objects in one source file are initialised in order of
// definition, and both tables copy it.
const QString sameTrack = QStringLiteral("same track");
// The preview's findings for a program that will not compile.
const QStringList compileKeys = {QStringLiteral("empty-slot"),
                                 QStringLiteral("variable-in-function"),
                                 QStringLiteral("parameter-outside-function"),
                                 QStringLiteral("parameter-name-as-text"),
                                 QStringLiteral("break-outside-loop")};
// Applied to x, y and z one by one, not to the straight-line distance.
const double trackTolerance = 0.01;  // metres
const double headingTolerance = 0.5; // degrees

// Block signatures, each given together with its tab. The % marks are the slots, counted from 0
// left to right, so slot 1 of assign is its right-hand side. Double and trailing spaces are part
// of the text.
const char *const takeoff = "void:Автовзлет";
const char *const land = "void:Автопосадка";
const char *const forward = "void:Вперед на %int см";
const char *const right = "void:Вправо на %int см";
const char *const turn = "void:Поворот по курсу на %int град.";
const char *const whileLoop = "void:Пока верно %bool выполнять:";
const char *const repeatLoop = "void:Повторить %int раз";
const char *const breakLoop = "void: прервать цикл ";
const char *const ifThen = "void:Если %bool то:";
const char *const assign = "a:%a  =  %a";
const char *const less = "bool:  %a < %a  ";
const char *const greater = "bool:  %a > %a  ";
const char *const atLeast = "bool:  %a >= %a  ";
const char *const plus = "n:%n  +  %n";
const char *const minus = "n:%n  -  %n";
const char *const divide = "n:%n  /  %n";
const char *const squareRoot = "n:кв. корень %n";
const char *const wait = "void:Подождать %n секунд";
const char *const obstacleSensor = "int:Расстояние до препятствия";

// ---------------------------------------------------------------- corpus

void squareFlight(PreviewProgram &s)
{
    // Four 90 degree turns bring the heading round by 360 degrees; sameStep takes headings modulo
    // 360, so either side may report 0 or 360.
    s.add(MotionTab, takeoff);
    for (int i = 0; i < 4; ++i) {
        s.add(MotionTab, forward, {"100"});
        s.add(MotionTab, turn, {"90"});
    }
    s.add(MotionTab, land);
}

void positionsAndAltitudes(PreviewProgram &s)
{
    s.add(MotionTab, takeoff);
    s.add(MotionTab, "void:Установить позицию X:%int Y:%int см", {"-40", "25"});
    s.add(MotionTab, "void:Переместиться на dX:%int dY:%int см", {"30", "-60"});
    s.add(MotionTab, "void:Установить позицию X:%int Y:%int см без ожидания", {"10", "10"});
    s.add(MotionTab, "void:Установить высоту %int см", {"180"});
    s.add(MotionTab, "void:Уменьшить высоту на %int см", {"50"});
    s.add(MotionTab, "void:Установить курс на %int град.", {"270"});
    s.add(MotionTab, right, {"40"});
    s.add(MotionTab, turn, {"-45"});
    s.add(MotionTab, "void:Назад на %int см", {"30"});
    s.add(MotionTab, land);
    s.add(MotionTab, forward, {"10"}); // ignored on the ground, both ways
}

void attitudeRecordedNotFlown(PreviewProgram &s)
{
    s.add(MotionTab, takeoff);
    s.add(MotionTab, "void:Тангаж на %int град.", {"15"});
    s.add(MotionTab, "void:Крен на %int град.", {"-10"});
    s.add(MotionTab, "void:Скорость по курсу %int град/сек", {"30"});
    // The wait gives a yaw speed time to show. If 30 degrees a second were really flown for 2 s,
    // the next move would set off about 60 degrees away from the aircraft's heading.
    s.add(ControlTab, wait, {"2"});
    s.add(MotionTab, forward, {"50"});
    s.add(MotionTab, land);
}

void nanComparedFliesNoBranch(PreviewProgram &s)
{
    s.variable("d", SlotType::Float);
    CodeBlock *store = s.add(MathTab, assign, {"d"});
    // The square root of -1 is NaN, and d has to be a Float to hold it. In the test below, NaN >=
    // 0 is false, so the 300 cm move must be missing from both tracks; working the comparison out
    // as "not less than" would fly it.
    s.value(MathTab, squareRoot, {"-1"})->placeInSlot(store, 1);
    s.add(MotionTab, takeoff);
    s.addWith(ConditionTab, ifThen, s.value(ConditionTab, atLeast, {"d", "0"}));
    s.add(MotionTab, forward, {"300"});
    s.close();
    s.add(MotionTab, land);
}

void literalPastIntRange(PreviewProgram &s)
{
    s.add(MotionTab, takeoff);
    // 2147483648 is one more than a 32-bit int holds. Read as a wider integer it is above 0 and
    // the move is flown; wrapped to -2147483648 it would skip the branch and the tracks would
    // part.
    s.addWith(ConditionTab, ifThen, s.value(ConditionTab, greater, {"2147483648", "0"}));
    s.add(MotionTab, forward, {"100"});
    s.close();
    s.add(MotionTab, land);
}

void integerDivisionByZero(PreviewProgram &s)
{
    s.variable("i", SlotType::Int);
    s.add(MathTab, assign, {"i", "0"});
    s.add(MotionTab, takeoff);
    CodeBlock *move = s.add(MotionTab, forward);
    // Both operands are whole, 100 and an int variable holding 0, so this is integer division.
    // With a float operand it would give infinity instead of the case wanted here.
    s.value(MathTab, divide, {"100", "i"})->placeInSlot(move, 0);
    s.add(MotionTab, land);
}

void distanceThatIsNoNumber(PreviewProgram &s)
{
    s.add(MotionTab, takeoff);
    CodeBlock *move = s.add(MotionTab, forward);
    // Unlike nanComparedFliesNoBranch, the NaN goes straight into a move, so the row expects a
    // finding and its tracks are not compared.
    s.value(MathTab, squareRoot, {"-1"})->placeInSlot(move, 0);
    s.add(MotionTab, right, {"50"});
    s.add(MotionTab, land);
}

void rebootInTheAir(PreviewProgram &s)
{
    s.add(MotionTab, takeoff);
    s.add(MotionTab, forward, {"50"});
    s.add(ControlTab, "void:Перезагрузить");
    s.add(MotionTab, forward, {"50"});
    s.add(MotionTab, land);
}

void countTo40000ThenMove(PreviewProgram &s)
{
    s.variable("i", SlotType::Int);
    s.add(MathTab, assign, {"i", "0"});
    // 40000 is above 32767, so the loop ends only where int is wider than 16 bits. The count runs
    // before the take-off, and the close() below keeps the flight out of the loop.
    s.addWith(ConditionTab, whileLoop, s.value(ConditionTab, less, {"i", "40000"}));
    CodeBlock *count = s.add(MathTab, assign, {"i"});
    s.value(MathTab, plus, {"i", "1"})->placeInSlot(count, 1);
    s.close();
    s.add(MotionTab, takeoff);
    s.add(MotionTab, forward, {"50"});
    s.add(MotionTab, land);
}

void recursion250DeepThatEnds(PreviewProgram &s)
{
    // The body built here is: if n > 0, call f(n - 1). Called with 250 it goes down to n = 0,
    // which makes 251 calls, the last of them doing nothing.
    CodeBlock *header = s.beginFunction("void:f %int", "f(%d)", {"n"});
    // The empty QString leaves slot 0 for the parameter's block. Typing "n" there instead gives
    // the case of parameterNameInAComparison.
    CodeBlock *positive = s.value(ConditionTab, greater, {QString(), "0"});
    PreviewProgram::parameter(header, 0)->placeInSlot(positive, 0);
    s.addWith(ConditionTab, ifThen, positive);
    // The function calls itself before endFunction(), so its signature must already be known from
    // beginFunction().
    CodeBlock *call = s.add(UserBlocksTab, "void:f %int");
    CodeBlock *less1 = s.value(MathTab, minus, {QString(), "1"});
    PreviewProgram::parameter(header, 0)->placeInSlot(less1, 0);
    less1->placeInSlot(call, 0);
    s.close();
    s.endFunction();
    s.add(MotionTab, takeoff);
    s.add(UserBlocksTab, "void:f %int", {"250"});
    s.add(MotionTab, forward, {"50"});
    s.add(MotionTab, land);
}

void recursionWithoutEnd(PreviewProgram &s)
{
    s.beginFunction("void:g", "g()", {});
    s.add(MotionTab, forward, {"10"});
    // No condition guards this call, so the landing is not reached. The endless 10 cm moves may
    // bring other findings too; the row asks only that endless-recursion be among them.
    s.add(UserBlocksTab, "void:g");
    s.endFunction();
    s.add(MotionTab, takeoff);
    s.add(UserBlocksTab, "void:g");
    s.add(MotionTab, land);
}

void emptySlot(PreviewProgram &s)
{
    s.add(MotionTab, takeoff);
    // No text is given for the distance, so the slot stays empty. The row then requires both the
    // finding and a sketch that fails to compile.
    s.add(MotionTab, forward);
    s.add(MotionTab, land);
}

void variableInAnOwnFunction(PreviewProgram &s)
{
    s.variable("v", SlotType::Int);
    s.beginFunction("void:h", "h()", {});
    // The same assignment in the main program is ordinary, as in integerDivisionByZero; only its
    // place inside h() makes this row one that must not compile.
    s.add(MathTab, assign, {"v", "5"});
    s.endFunction();
    s.add(MotionTab, takeoff);
    s.add(UserBlocksTab, "void:h");
    s.add(MotionTab, land);
}

// The parameter's name typed in, not its block dropped: the sketch gets a
// string literal.
void parameterNameInAComparison(PreviewProgram &s)
{
    s.beginFunction("void:k %int", "k(%d)", {"n"});
    s.addWith(ConditionTab, ifThen, s.value(ConditionTab, greater, {"n", "0"}));
    s.add(MotionTab, forward, {"10"});
    s.close();
    s.endFunction();
    s.add(MotionTab, takeoff);
    s.add(UserBlocksTab, "void:k %int", {"3"});
    s.add(MotionTab, land);
}

void breakOutsideALoop(PreviewProgram &s)
{
    s.add(MotionTab, takeoff);
    s.add(ConditionTab, "void: прервать цикл ");
    s.add(MotionTab, land);
}

void motorsOffInTheAir(PreviewProgram &s)
{
    s.add(MotionTab, takeoff);
    s.add(MotionTab, forward, {"50"});
    s.add(ControlTab, "void:Остановить двигатели");
    s.add(MotionTab, forward, {"50"});
    s.add(MotionTab, land);
}

// Forward 20 cm at a time while the obstacle is farther than 70 cm.
void approachObstacle(PreviewProgram &s)
{
    s.add(MotionTab, takeoff);
    CodeBlock *far = s.value(ConditionTab, greater, {QString(), "70"});
    // The sensor block sits inside the loop's condition, so it is read again before each 20 cm
    // move. At a reading of 70 or less the loop ends and the landing follows.
    s.block(SensorTab, obstacleSensor)->placeInSlot(far, 0);
    s.addWith(ConditionTab, whileLoop, far);
    s.add(MotionTab, forward, {"20"});
    s.close();
    s.add(MotionTab, land);
}

void obstacleAt50From3s(PreviewProgram &s)
{
    // The arguments are the core call, the second from which the assumption holds, and the value
    // it then reads. From 3 s on, 50 > 70 is false and the loop ends at its next check. The
    // preview gets the assumption through the script, the simulator as arguments made in
    // initTestCase.
    s.assumptions.set("readExternalRangeSensorValue", 3, 50);
    approachObstacle(s);
}

void obstacleAt50From5s(PreviewProgram &s)
{
    s.assumptions.set("readExternalRangeSensorValue", 5, 50);
    approachObstacle(s);
}

// Waits while the pilot's throttle stick is below half, then flies.
void waitForThrottle(PreviewProgram &s)
{
    s.add(MotionTab, takeoff);
    CodeBlock *low = s.value(ConditionTab, less, {QString(), "50"});
    s.block(SensorTab, "int:Джойстик газ")->placeInSlot(low, 0);
    s.addWith(ConditionTab, whileLoop, low);
    // The wait is the whole body, so nothing in the loop can change its condition; only a reading
    // that changes with time ends it. Without an assumption the row expects never-ends.
    s.add(ControlTab, wait, {"0.5"});
    s.close();
    s.add(MotionTab, forward, {"100"});
    s.add(MotionTab, land);
}

void throttleUpFrom10s(PreviewProgram &s)
{
    // From 10 s the stick reads 60, so 60 < 50 is false and the first check after that lets the
    // flight go on.
    s.assumptions.set("getRC_Throttle", 10, 60);
    waitForThrottle(s);
}

void batteryLowFrom4s(PreviewProgram &s)
{
    // From 4 s the battery reads 3.5, which is not above the 3.7 tested below, so the loop of 10
    // cm moves ends.
    s.assumptions.set("getBatteryVoltage", 4, 3.5);
    s.add(MotionTab, takeoff);
    CodeBlock *charged = s.value(ConditionTab, greater, {QString(), "3.7"});
    s.block(SensorTab, "float:Напряжение батареи")->placeInSlot(charged, 0);
    s.addWith(ConditionTab, whileLoop, charged);
    s.add(MotionTab, forward, {"10"});
    s.close();
    s.add(MotionTab, land);
}

void squareWithRepeat(PreviewProgram &s)
{
    s.add(MotionTab, takeoff);
    // Adding a loop block opens its body; what is added next belongs to it until the matching
    // close().
    s.add(ConditionTab, repeatLoop, {"4"});
    s.add(MotionTab, forward, {"100"});
    s.add(MotionTab, turn, {"90"});
    s.close();
    s.add(MotionTab, land);
}

// The outer count is worked out once, from a variable named like a loop
// counter, which the loops then change; the inner loop is broken out of at a
// different turn each time.
void repeatCountedOnceAndBrokenOutOf(PreviewProgram &s)
{
    s.variable("povtor1", SlotType::Int);
    s.add(MathTab, assign, {"povtor1", "2"});
    s.add(MotionTab, takeoff);
    // povtor1 is 2 here, so the count is 3. The body leaves povtor1 at 5, 6 and 7 after its three
    // turns; a count worked out anew each time would stay ahead of the turns and the loop would
    // not end.
    s.addWith(ConditionTab, repeatLoop, s.value(MathTab, plus, {"povtor1", "1"}));
    s.add(MotionTab, forward, {"30"});
    s.add(ConditionTab, repeatLoop, {"5"});
    s.add(MotionTab, right, {"10"});
    CodeBlock *count = s.add(MathTab, assign, {"povtor1"});
    s.value(MathTab, plus, {"povtor1", "1"})->placeInSlot(count, 1);
    // On the first outer turn povtor1 goes 3, 4, 5, so the break comes after three moves right. On
    // the second and third it is already 5 and 6, becomes 6 and 7, and the break comes after one.
    s.addWith(ConditionTab, ifThen, s.value(ConditionTab, greater, {"povtor1", "4"}));
    s.add(ConditionTab, breakLoop);
    // This closes the if and the next line the inner repeat, so the turn by 30 degrees belongs to
    // the outer loop and is flown even when the inner one was broken out of.
    s.close();
    s.close();
    s.add(MotionTab, turn, {"30"});
    s.close();
    s.add(MotionTab, land);
}

// A count that is no whole number is cut towards zero; none below one turns.
void repeatCountsThatAreNoPlainNumber(PreviewProgram &s)
{
    s.add(MotionTab, takeoff);
    // The square root of 10 is about 3.16, cut to 3 moves forward.
    s.addWith(ConditionTab, repeatLoop, s.value(MathTab, squareRoot, {"10"}));
    s.add(MotionTab, forward, {"10"});
    s.close();
    // The moves right inside this loop and the next must not be flown: a single one in either
    // track makes it differ from take-off, three moves forward and landing.
    s.add(ConditionTab, repeatLoop, {"-2"});
    s.add(MotionTab, right, {"10"});
    s.close();
    s.add(ConditionTab, repeatLoop, {"0"});
    s.add(MotionTab, right, {"10"});
    s.close();
    s.add(MotionTab, land);
}

void repeatWithoutACount(PreviewProgram &s)
{
    s.add(MotionTab, takeoff);
    // The empty slot belongs to a loop here, not to a move as in emptySlot; the finding expected
    // is the same.
    s.add(ConditionTab, repeatLoop);
    s.add(MotionTab, forward, {"10"});
    s.close();
    s.add(MotionTab, land);
}

// One row of the corpus. build receives a fresh program and only fills it with blocks and
// assumptions; initTestCase does the flying.
struct Program
{
    const char *name;
    void (*build)(PreviewProgram &);
    QString expected; // sameTrack or the finding's key
};

const Program corpus[] = {
    {"square flight", squareFlight, sameTrack},
    {"positions, altitudes and headings", positionsAndAltitudes, sameTrack},
    {"pitch, roll and yaw speed are recorded, not flown", attitudeRecordedNotFlown, sameTrack},
    {"a NaN compared flies no branch", nanComparedFliesNoBranch, sameTrack},
    {"a literal past the int range", literalPastIntRange, sameTrack},
    {"integer division by zero", integerDivisionByZero, "division-by-zero"},
    {"a distance that is no number", distanceThatIsNoNumber, "not-a-number"},
    {"reboot in the air", rebootInTheAir, "reboot-in-air"},
    {"count to 40,000 then move", countTo40000ThenMove, sameTrack},
    {"recursion 250 deep that ends", recursion250DeepThatEnds, sameTrack},
    {"recursion without end", recursionWithoutEnd, "endless-recursion"},
    {"an empty slot", emptySlot, "empty-slot"},
    {"a variable in an own function", variableInAnOwnFunction, "variable-in-function"},
    {"a parameter name in a comparison", parameterNameInAComparison, "parameter-name-as-text"},
    {"break outside a loop", breakOutsideALoop, "break-outside-loop"},
    {"motors off in the air", motorsOffInTheAir, "motors-off-in-air"},
    {"obstacle from the model", approachObstacle, sameTrack},
    {"obstacle at 50 cm from 3 s", obstacleAt50From3s, sameTrack},
    {"obstacle at 50 cm from 5 s", obstacleAt50From5s, sameTrack},
    {"waiting for a throttle at rest never ends", waitForThrottle, "never-ends"},
    {"throttle up from 10 s ends the wait", throttleUpFrom10s, sameTrack},
    {"battery low from 4 s ends the loop", batteryLowFrom4s, sameTrack},
    {"a square with repeat 4", squareWithRepeat, sameTrack},
    {"a repeat count worked out once, an inner repeat broken out of",
     repeatCountedOnceAndBrokenOutOf,
     sameTrack},
    {"repeat counts cut to whole numbers, none below one",
     repeatCountsThatAreNoPlainNumber,
     sameTrack},
    {"a repeat without a count", repeatWithoutACount, "empty-slot"},
};

// Every project of tests/data/storage; a file added there needs its row.
const QHash<QString, QString> projectFiles = {
    // Moves by a variable never set: the aircraft reads whatever its memory holds.
    {"english_interface.kvsp", "unset-variable"},
    {"first_version_worked_example.kvsp", sameTrack},
    // Moves and turns by the square root of -1: the aircraft's own NaN.
    {"flight_not_a_number.kvsp", "not-a-number"},
    {"own_functions.kvsp", sameTrack},
    {"repeat_square.kvsp", sameTrack},
    {"self_call_nested_deep.kvsp", "too-deep"},
    {"sketch_worked_example.kvsp", sameTrack},
    {"worked_example.kvsp", sameTrack},
};

QString storageFolder()
{
    // The macro must expand to a string literal, since the compiler joins it to "/storage".
    return QStringLiteral(KIVORA_TEST_DATA "/storage");
}

// ---------------------------------------------------------------- comparing

QString described(const FlightStep &step)
{
    // Positions are shown to four decimals, finer than the 0.01 m tolerance, so a difference just
    // past it can be seen. The time is printed to help find the step, though sameStep does not
    // compare it.
    return QStringLiteral("%1 t=%2 (%3, %4, %5) yaw %6")
        .arg(step.command)
        .arg(step.t, 0, 'f', 3)
        .arg(step.x, 0, 'f', 4)
        .arg(step.y, 0, 'f', 4)
        .arg(step.z, 0, 'f', 4)
        .arg(step.yaw, 0, 'f', 1);
}

// Steps match by command, position and heading; time is left out. A NaN in any compared number
// makes its comparison false, so such a step matches nothing, not even itself.
bool sameStep(const FlightStep &a, const FlightStep &b)
{
    // Headings are compared the short way round: 359.8 and 0.1 differ by 359.7, and 360 - 359.7 =
    // 0.3 is within the tolerance. fmod first drops whole turns, so 725 and 5 agree.
    const double turn = std::fmod(std::fabs(a.yaw - b.yaw), 360.0);
    return a.command == b.command && std::fabs(a.x - b.x) <= trackTolerance &&
           std::fabs(a.y - b.y) <= trackTolerance && std::fabs(a.z - b.z) <= trackTolerance &&
           qMin(turn, 360.0 - turn) <= headingTolerance;
}

// Empty when the tracks agree; else where they part.
QString difference(const QVector<FlightStep> &preview, const QVector<FlightStep> &aircraft)
{
    // Only the steps both tracks have are compared in pairs, so the loop does not read past the
    // end of the shorter one.
    const int common = qMin(preview.size(), aircraft.size());
    for (int i = 0; i < common; ++i) {
        if (!sameStep(preview.at(i), aircraft.at(i))) {
            // The two descriptions go into one arg() call, so they are put in together and a %
            // inside one is not taken for a place marker.
            return QStringLiteral("step %1: preview %2, aircraft %3")
                .arg(i)
                .arg(described(preview.at(i)), described(aircraft.at(i)));
        }
    }
    if (preview.size() == aircraft.size())
        return QString();
    // Reached only when the shared steps agree but one track is longer. common is then the index
    // of the first extra step: with 7 and 9 steps, aircraft.at(7) is shown. The choice must take
    // the longer track, as that index is past the end of the other.
    return QStringLiteral("preview %1 steps, aircraft %2; next: %3")
        .arg(preview.size())
        .arg(aircraft.size())
        .arg(preview.size() > common ? "preview " + described(preview.at(common))
                                     : "aircraft " + described(aircraft.at(common)));
}

} // namespace

// The flights are made once, in initTestCase, and kept in flown; the tests then only read them. Qt
// Test runs initTestCase before the _data function, which is why the rows can be made from flown,
// and runs no test if it fails.
class tst_CrossCheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyProjectFileHasARow();
    void previewAgreesWithTheAircraft_data();
    void previewAgreesWithTheAircraft();

private:
    // Both flights of one program and what its row expects. The aircraft's part is a default value
    // until the whole batch of jobs has come back.
    struct Flown
    {
        QString name;
        QString expected;
        FlightRecord preview;
        SimulatedFlight::Flight aircraft;
    };
    QVector<Flown> flown;
};

// Flies everything first, so the sketches compile a few at once.
void tst_CrossCheck::initTestCase()
{
    QElapsedTimer timer;
    timer.start();
    RecordingMessageSink sink; // what opening a project tells
    QVector<SimulatedFlight::Job> jobs;
    // Adds one entry to flown and one to jobs, so that the same index means the same program in
    // both. Anything that adds to one list alone would pair a preview with another program's
    // aircraft.
    auto take = [&](const QString &name, const QString &expected, PreviewProgram &script) {
        flown.append({name, expected, script.fly(), SimulatedFlight::Flight()});
        // Room for the long flights of the corpus.
        const QStringList limits = {"--max-lines", "2000000", "--real-seconds", "120"};
        // The sketch and the assumptions come from the script the preview has just flown, so both
        // sides work from the same program and the same sensor readings.
        jobs.append(
            {script.studio.sketch("UNDEF"), limits + script.assumptions.simulatorArguments()});
    };
    for (const Program &program : corpus) {
        // A new program for each row keeps variables, functions and assumptions from carrying over
        // to the next.
        PreviewProgram script;
        program.build(script);
        take(QString::fromUtf8(program.name), program.expected, script);
    }
    // Sorting by name keeps the order of the rows the same from run to run.
    const QStringList files = QDir(storageFolder()).entryList({"*.kvsp"}, QDir::Files, QDir::Name);
    for (const QString &file : files) {
        PreviewProgram script;
        CodeSaver saver(QString(), "sketch");
        // On failure QVERIFY2 returns from initTestCase, so one project that does not load stops
        // the run before any sketch is compiled.
        QVERIFY2(saver.loadCode(script.studio.field.get(), storageFolder() + "/" + file),
                 qPrintable(file));
        // The assumptions saved with the project are loaded into the field, while take() reads the
        // script's own. This copy has to come after loading and before take().
        script.assumptions = script.studio.field->flightAssumptions;
        // A file without a row is flown as if the same track were expected;
        // everyProjectFileHasARow names it.
        take(file, projectFiles.value(file, sameTrack), script);
    }
    // The loop below relies on one result for each job, in the order of the jobs.
    const QVector<SimulatedFlight::Flight> aircraft = SimulatedFlight::fly(jobs);
    for (int i = 0; i < flown.size(); ++i)
        flown[i].aircraft = aircraft.at(i);
    qInfo("%d flights flown both ways in %.1f s",
          int(flown.size()),
          double(timer.elapsed()) / 1000.0);
}

void tst_CrossCheck::everyProjectFileHasARow()
{
    const QStringList files = QDir(storageFolder()).entryList({"*.kvsp"}, QDir::Files);
    for (const QString &file : files)
        QVERIFY2(projectFiles.contains(file), qPrintable(file + " has no row in projectFiles"));
}

void tst_CrossCheck::previewAgreesWithTheAircraft_data()
{
    // A row carries only its position in flown. An int is a type Qt Test can already store in a
    // column; Flown would have to be registered as a metatype first.
    QTest::addColumn<int>("index");
    for (int i = 0; i < flown.size(); ++i)
        QTest::newRow(qPrintable(flown.at(i).name)) << i;
}

void tst_CrossCheck::previewAgreesWithTheAircraft()
{
    QFETCH(int, index);
    const Flown &pair = flown.at(index);
    const QStringList keys = checkKeys(pair.preview);
    // Built before the checks because each failure message below includes it.
    const QString told = QStringLiteral("preview findings: [%1]").arg(keys.join(' '));
    // The compiler decides what compiles; the preview must say the same.
    const bool toldWillNotCompile = std::any_of(
        keys.begin(), keys.end(), [](const QString &key) { return compileKeys.contains(key); });
    // Exactly one of the two must be true, and this is checked for all rows before the expected
    // result. A compiling sketch with a compile finding fails, and so does a failed build without
    // one, which adds the build log to the message.
    QVERIFY2(pair.aircraft.compiled != toldWillNotCompile,
             qPrintable(told + (pair.aircraft.compiled ? " but the sketch compiles"
                                                       : "\nbuild:\n" + pair.aircraft.log)));
    if (pair.expected == sameTrack) {
        // Findings do not fail a row that expects the same track; they are only shown beside the
        // step where the tracks part.
        const QString parted = difference(pair.preview.steps, pair.aircraft.track);
        QVERIFY2(parted.isEmpty(), qPrintable(parted + "\n" + told));
    } else {
        // The expected key has to be among the findings, and others may stand next to it. The
        // tracks are not compared here, so the two flights may differ freely.
        QVERIFY2(keys.contains(pair.expected), qPrintable(told));
    }
}

// Supplies main(). The .moc file included after it is needed because a class with Q_OBJECT is
// defined in this source file and not in a header.
QTEST_MAIN(tst_CrossCheck)
#include "tst_crosscheck.moc"
