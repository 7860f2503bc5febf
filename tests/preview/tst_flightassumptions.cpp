// What the flight preview assumes its sensors read: the values a flight
// reads when nothing is assumed, values assumed from a moment of the flight
// on, and what is refused.
#include "support/previewprogram.h"

#include "library/blockcatalogue.h"
#include "preview/flightassumptions.h"

#include <QtTest>

#include <cmath>

// QTest data columns travel through Qt's metatype system, so the QVector<SensorChange> column
// below needs its element type declared here. Without it, addColumn and QFETCH of that type would
// not compile.
Q_DECLARE_METATYPE(SensorChange)

using BlockCatalogue::ConditionTab;
using BlockCatalogue::ControlTab;
using BlockCatalogue::MathTab;
using BlockCatalogue::MotionTab;
using BlockCatalogue::SensorTab;

namespace {

// FlightAssumptions takes a sensor by these call names, while the scripts find the sensor's block
// by its palette signature. The tests must therefore keep the two in step for the same sensor.
const char *const obstacle = "readExternalRangeSensorValue";
const char *const throttle = "getRC_Throttle";

// The value a program reads from the sensor's block at the start of the
// flight script: stored in a variable that sets the altitude after take-off.
double firstRead(const char *sensorSignature, const FlightAssumptions &assumptions)
{
    PreviewProgram script;
    script.assumptions = assumptions;
    script.variable("v", SlotType::Float);
    // Slot 0 takes the variable's name. Slot 1, the right-hand side, is left out here and filled
    // by the sensor block on the next line.
    CodeBlock *store = script.add(MathTab, "a:%a  =  %a", {"v"});
    script.block(SensorTab, sensorSignature)->placeInSlot(store, 1);
    // The sensor was stored before this block, so the read happens at moment 0 and at the starting
    // position, whatever take-off does to the model afterwards.
    script.add(MotionTab, "void:Автовзлет");
    // The altitude in metres is the value read (times 100, in centimetres).
    CodeBlock *climb = script.add(MotionTab, "void:Установить высоту %int см");
    CodeBlock *times = script.value(MathTab, "n:%n  *  %n", {"v", "100"});
    times->placeInSlot(climb, 0);
    const FlightRecord record = script.fly();
    // Step 0 is the take-off and step 1 the climb, as the assignment adds no step of its own. A
    // battery read as 4.2 asks for 420 cm and comes back as z = 4.2. A flight with fewer than two
    // steps has no altitude to give, hence NAN.
    return record.steps.size() < 2 ? NAN : record.steps.at(1).z;
}

// Take-off, then forward 20 cm at a time while the obstacle sensor reads more
// than 70 cm, then landing.
FlightRecord approachObstacle(const FlightAssumptions &assumptions)
{
    PreviewProgram script;
    script.assumptions = assumptions;
    script.add(MotionTab, "void:Автовзлет");
    // The empty string keeps the left slot free for the sensor block placed next; 70 fills the
    // right one.
    CodeBlock *far = script.value(ConditionTab, "bool:  %a > %a  ", {QString(), "70"});
    script.block(SensorTab, "int:Расстояние до препятствия")->placeInSlot(far, 0);
    // Blocks added from here until close() form the loop's body, so the landing has to be added
    // after close() to be flown once, when the loop is over.
    script.addWith(ConditionTab, "void:Пока верно %bool выполнять:", far);
    script.add(MotionTab, "void:Вперед на %int см", {"20"});
    script.close();
    script.add(MotionTab, "void:Автопосадка");
    return script.fly();
}

} // namespace

// Some tests question FlightAssumptions directly and others fly a small program to see that the
// values reach the sensor blocks. Each slot ending in _data supplies the rows for the slot of the
// same name without that ending, and QTest runs that test once per row.
class tst_FlightAssumptions : public QObject
{
    Q_OBJECT

private slots:
    void unassumedSensorsReadTheModelsValue_data()
    {
        QTest::addColumn<QString>("signature");
        QTest::addColumn<double>("value");
        QTest::newRow("throttle stick at rest") << "int:Джойстик газ" << 0.0;
        QTest::newRow("obstacle 200 cm ahead at the start")
            << "int:Расстояние до препятствия" << 200.0;
        QTest::newRow("gravity on the Z accelerometer") << "float:Акселерометр Z" << 9.81;
        QTest::newRow("full battery") << "float:Напряжение батареи" << 4.2;
    }

    void unassumedSensorsReadTheModelsValue()
    {
        QFETCH(QString, signature);
        QFETCH(double, value);
        // Both sides are compared as whole hundredths. QCOMPARE on doubles uses a relative
        // tolerance, which is of no use against an expected 0.0 such as the resting stick.
        QCOMPARE(qRound(firstRead(signature.toUtf8().constData(), FlightAssumptions()) * 100),
                 qRound(value * 100));
    }

    void assumedValueHoldsFromItsMoment_data()
    {
        QTest::addColumn<QVector<SensorChange>>("changes");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<bool>("assumed");
        // The value is compared only in rows where assumed is true; the 0.0 in the other rows is a
        // filler.
        QTest::addColumn<double>("value");
        const QString o = obstacle;
        QTest::newRow("nothing assumed") << QVector<SensorChange>() << 5.0 << false << 0.0;
        QTest::newRow("a value from the start")
            << QVector<SensorChange>{{o, 0, 50}} << 0.0 << true << 50.0;
        QTest::newRow("before its moment the model holds")
            << QVector<SensorChange>{{o, 3, 50}} << 2.999 << false << 0.0;
        QTest::newRow("at its moment") << QVector<SensorChange>{{o, 3, 50}} << 3.0 << true << 50.0;
        // At 5 s the changes at 0 s and 3 s have begun and the one at 8 s has not, so the later of
        // the two begun gives 50.
        QTest::newRow("the latest change begun holds")
            << QVector<SensorChange>{{o, 0, 150}, {o, 3, 50}, {o, 8, 20}} << 5.0 << true << 50.0;
        QTest::newRow("another sensor's change is not this one's")
            << QVector<SensorChange>{{throttle, 0, 50}} << 5.0 << false << 0.0;
    }

    void assumedValueHoldsFromItsMoment()
    {
        QFETCH(QVector<SensorChange>, changes);
        QFETCH(double, seconds);
        QFETCH(bool, assumed);
        QFETCH(double, value);
        FlightAssumptions assumptions;
        // Given out of order: they are kept by moment.
        for (int i = changes.size() - 1; i >= 0; --i)
            QVERIFY(assumptions.set(
                changes.at(i).sensor, changes.at(i).fromSeconds, changes.at(i).value));
        // No row expects -1, so a valueAt() that returned true without writing its result would
        // fail the comparison below.
        double read = -1;
        QCOMPARE(assumptions.valueAt(obstacle, seconds, read), assumed);
        if (assumed)
            QCOMPARE(read, value);
    }

    void refusedValuesChangeNothing_data()
    {
        QTest::addColumn<QString>("sensor");
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("value");
        QTest::newRow("a sensor the aircraft measures of itself")
            << "getAltitudeCentimeters" << 0.0 << 50.0;
        QTest::newRow("the arm command") << "isArmCommandReceived" << 0.0 << 1.0;
        QTest::newRow("no sensor") << "takeoff" << 0.0 << 1.0;
        // NAN and INFINITY are float macros. The cast makes them double, since QTest requires the
        // data to match the column's type exactly.
        QTest::newRow("a value that is no number") << obstacle << 0.0 << double(NAN);
        QTest::newRow("an endless value") << obstacle << 0.0 << double(INFINITY);
        QTest::newRow("a moment before the flight") << obstacle << -1.0 << 50.0;
        QTest::newRow("a moment past the time limit") << obstacle << 601.0 << 50.0;
        QTest::newRow("a value past any sensor") << obstacle << 0.0 << 1e7;
    }

    void refusedValuesChangeNothing()
    {
        QFETCH(QString, sensor);
        QFETCH(double, from);
        QFETCH(double, value);
        FlightAssumptions assumptions;
        // One valid change is in place first, so that a refusal which emptied or altered the set
        // would show. Starting from an empty set, clearing it would go unnoticed.
        QVERIFY(assumptions.set(throttle, 1, 10));
        const FlightAssumptions before = assumptions;
        QVERIFY(!assumptions.set(sensor, from, value));
        QCOMPARE(assumptions, before);
    }

    // An int sensor's value is whole, as its call returns it; the same moment
    // set again takes the new value instead of adding one.
    void valuesAreKeptAsTheSensorReadsThem()
    {
        FlightAssumptions assumptions;
        QVERIFY(assumptions.set(obstacle, 3, 49.6));
        QVERIFY(assumptions.set(obstacle, 3, 30.2));
        QVERIFY(assumptions.set("getBatteryVoltage", 0, 3.55));
        // Three calls leave two changes: the second obstacle value replaced the first at 3 s, and
        // the battery has its own.
        QCOMPARE(assumptions.changes().size(), 2);
        // 30.2 is kept as 30 because the obstacle sensor is an int one, while the battery's 3.55
        // below keeps its fraction.
        QCOMPARE(assumptions.changesOf(obstacle).constFirst().value, 30.0);
        QCOMPARE(assumptions.changesOf("getBatteryVoltage").constFirst().value, 3.55);
    }

    void assumedValuesAreRead_data()
    {
        QTest::addColumn<QString>("signature");
        QTest::addColumn<QString>("sensor");
        // Each value differs from what the model gives unassumed (0, 200 and 4.2), so a read that
        // ignored the assumption would fail.
        QTest::addColumn<double>("value");
        QTest::newRow("throttle stick") << "int:Джойстик газ" << throttle << 70.0;
        QTest::newRow("obstacle") << "int:Расстояние до препятствия" << obstacle << 35.0;
        QTest::newRow("battery") << "float:Напряжение батареи"
                                 << "getBatteryVoltage" << 3.5;
    }

    void assumedValuesAreRead()
    {
        QFETCH(QString, signature);
        QFETCH(QString, sensor);
        QFETCH(double, value);
        FlightAssumptions assumptions;
        // The moment must be 0, because firstRead() reads the sensor before take-off.
        QVERIFY(assumptions.set(sensor, 0, value));
        QCOMPARE(qRound(firstRead(signature.toUtf8().constData(), assumptions) * 100),
                 qRound(value * 100));
    }

    void obstacleFromAMomentFliesItsBranchFromThen_data()
    {
        // A negative moment marks the row in which nothing is assumed; the test then skips set(),
        // which would refuse it.
        QTest::addColumn<double>("from");
        // With the model alone the loop reads 200, 180 and so on down to 80, seven passes of 20
        // cm, and stops on reading 60. With the obstacle from 5 s only four passes are flown,
        // which gives 0.8 m.
        QTest::addColumn<double>("stopsAtMetres");
        // The model: 200 cm less X, so the loop ends 1.4 m on, at 60 cm.
        QTest::newRow("nothing assumed") << -1.0 << 1.4;
        // Take-off ends at 3 s: the first read already sees the obstacle.
        QTest::newRow("obstacle at 50 cm from 3 s") << 3.0 << 0.0;
        // Reads at 3.0, 3.6, 4.2, 4.8 s see the model; the one at 5.4 s the obstacle.
        QTest::newRow("obstacle at 50 cm from 5 s") << 5.0 << 0.8;
    }

    void obstacleFromAMomentFliesItsBranchFromThen()
    {
        QFETCH(double, from);
        QFETCH(double, stopsAtMetres);
        FlightAssumptions assumptions;
        if (from >= 0)
            QVERIFY(assumptions.set(obstacle, from, 50));
        const FlightRecord record = approachObstacle(assumptions);
        QVERIFY(!record.steps.isEmpty());
        // A landing as the last step shows that the loop ended and the script went on; its x is
        // then where the loop stopped.
        QCOMPARE(record.steps.constLast().command, QStringLiteral("land"));
        QCOMPARE(qRound(record.steps.constLast().x * 100), qRound(stopsAtMetres * 100));
        QVERIFY2(record.findings.isEmpty(), qPrintable(checkKeys(record).join(' ')));
    }

    // A loop waiting for the pilot's throttle never ends while the stick is
    // at rest; a throttle assumed from a moment on ends it then.
    void throttleValueEndsAWaitingLoop()
    {
        for (const bool assumed : {false, true}) {
            PreviewProgram script;
            // From 10 s on the throttle reads 60, which makes the loop's condition "less than 50"
            // false.
            if (assumed)
                QVERIFY(script.assumptions.set(throttle, 10, 60));
            script.add(MotionTab, "void:Автовзлет");
            CodeBlock *low = script.value(ConditionTab, "bool:  %a < %a  ", {QString(), "50"});
            script.block(SensorTab, "int:Джойстик газ")->placeInSlot(low, 0);
            script.addWith(ConditionTab, "void:Пока верно %bool выполнять:", low);
            // The wait moves flight time forward on each pass, which is what lets the loop reach
            // the assumed moment.
            script.add(ControlTab, "void:Подождать %n секунд", {"0.5"});
            script.close();
            script.add(MotionTab, "void:Вперед на %int см", {"100"});
            script.add(MotionTab, "void:Автопосадка");
            const FlightRecord record = script.fly();
            const QStringList keys = checkKeys(record);
            if (!assumed) {
                QVERIFY2(keys.contains("never-ends"), qPrintable(keys.join(' ')));
                // The remaining checks look at the steps after the loop, which this pass never
                // gets to.
                continue;
            }
            QVERIFY2(keys.isEmpty(), qPrintable(keys.join(' ')));
            QCOMPARE(record.steps.constLast().command, QStringLiteral("land"));
            // The landing is last, so the forward flight that follows the loop is the step before
            // it.
            const FlightStep &forward = record.steps.at(record.steps.size() - 2);
            QCOMPARE(forward.command, QStringLiteral("moveForward"));
            // The throttle is read once per pass, so the change at 10 s may be noticed up to one
            // 0.5 s wait later. The upper bound leaves room for that.
            QVERIFY2(forward.t >= 10 && forward.t < 10.6, qPrintable(QString::number(forward.t)));
        }
    }

    // The sensors listed are the ones the program's blocks read, slots and
    // own functions included, in the palette's order.
    void sensorsReadAreFoundInSlotsAndFunctions()
    {
        PreviewProgram script;
        CodeBlock *far = script.value(ConditionTab, "bool:  %a > %a  ", {QString(), "60"});
        // This sensor sits two slots deep, inside the comparison that is itself the loop's
        // condition, so a search of the top blocks alone would miss it.
        script.block(SensorTab, "int:Расстояние до препятствия")->placeInSlot(far, 0);
        script.addWith(ConditionTab, "void:Пока верно %bool выполнять:", far);
        script.close();
        // Nothing in the start script calls this function, yet its throttle sensor is expected in
        // the list.
        script.beginFunction("void:f", "f()", {});
        CodeBlock *climb = script.add(MotionTab, "void:Установить высоту %int см");
        script.block(SensorTab, "int:Джойстик газ")->placeInSlot(climb, 0);
        script.endFunction();
        const FlightProgram program = script.program();
        // Function bodies do not hang from the start block, so their headers are passed
        // separately.
        QCOMPARE(FlightSensors::readBy(program.start, program.functionHeaders),
                 (QStringList{obstacle, throttle}));
    }
};

// The .moc include that follows is needed because a class with Q_OBJECT is defined in this source
// file rather than in a header.
QTEST_MAIN(tst_FlightAssumptions)
#include "tst_flightassumptions.moc"
