// The flight preview flown off the studio's thread: a snapshot of the program
// flies as the program itself does, taking one is no change of the program,
// the program may be released while its snapshot flies, and a runner shows
// only the flight last wanted and drops an abandoned one at once.

#include "blocks/codeblock.h"
#include "blocks/variable.h"
#include "library/blockcatalogue.h"
#include "preview/flightassumptions.h"
#include "preview/flightpreview.h"
#include "preview/flightrunner.h"
#include "preview/flightsnapshot.h"
#include "storage/codesaver.h"
#include "support/previewblocks.h"
#include "support/previewprogram.h"
#include "support/simulatedflight.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

using SimulatedFlight::described;

using BlockCatalogue::ConditionTab;
using BlockCatalogue::MathTab;
using BlockCatalogue::MotionTab;

using namespace PreviewBlocks;

// Where the program stands, as the panel gives it, after writing its sketch
// (which gives the blocks their lines).
FlightRunner::Source sourceOf(PreviewProgram &program)
{
    program.program();
    return [&program] {
        CodeField *field = program.studio.field.get();
        FlightSource source;
        source.start = field->getStartBlock();
        source.functionHeaders = field->getFunctionHeaders();
        source.variables = program.studio.library().variables;
        source.assumptions = program.assumptions;
        return source;
    };
}

// Everything a record says, blocks and lines included.
QStringList everythingIn(const FlightRecord &record)
{
    QStringList text = described(record);
    for (const FlightStep &step : record.steps)
        text << QStringLiteral("step of block %1 line %2").arg(step.blockId).arg(step.line);
    for (const FlightFinding &finding : record.findings)
        text << QStringLiteral("%1 on block %2 line %3: %4")
                    .arg(finding.check)
                    .arg(finding.blockId)
                    .arg(finding.line)
                    .arg(finding.message);
    text << QStringLiteral("path of %1 points, %2 s").arg(record.path.size()).arg(record.seconds);
    return text;
}

// Counts for ever: every turn assigns, so the loop is not seen to repeat
// itself, and the run spends the whole budget of blocks.
void buildEndlessCount(PreviewProgram &program)
{
    program.variable("i", SlotType::Int);
    program.add(MotionTab, takeoffBlock);
    program.add(MotionTab, forwardBlock, {"50"});
    program.add(ConditionTab, whileBlock, {"true"});
    CodeBlock *count = program.add(MathTab, assignBlock, {"i"});
    CodeBlock *sum = program.block(MathTab, plusBlock);
    ProgramParts::typeIn(sum, 0, "i");
    ProgramParts::typeIn(sum, 1, "1");
    sum->placeInSlot(count, 1);
    program.close();
}

FlightResult flownBy(FlightRunner &runner)
{
    FlightResult result;
    QObject::connect(
        &runner, &FlightRunner::flown, [&result](const FlightResult &flown) { result = flown; });
    runner.waitForFlight();
    return result;
}

} // namespace

class tst_FlightRunner : public QObject
{
    Q_OBJECT

private slots:
    void snapshotFliesAsTheProgram_data()
    {
        QTest::addColumn<QString>("project"); // built here when empty
        QTest::newRow("counting loop with a value block in a slot and a break") << QString();
        QTest::newRow("own functions with parameters, variables and returns")
            << QStringLiteral(KIVORA_TEST_DATA "/storage/own_functions.kvsp");
        QTest::newRow("repeat loops nested in each other")
            << QStringLiteral(KIVORA_TEST_DATA "/storage/repeat_square.kvsp");
    }

    void snapshotFliesAsTheProgram()
    {
        QFETCH(QString, project);
        PreviewProgram program;
        if (project.isEmpty()) {
            program.variable("i", SlotType::Int);
            program.add(MotionTab, takeoffBlock);
            program.add(MathTab, assignBlock, {"i", "0"});
            CodeBlock *loop = program.add(ConditionTab, whileBlock);
            CodeBlock *condition = program.block(ConditionTab, lessBlock);
            ProgramParts::typeIn(condition, 0, "i");
            ProgramParts::typeIn(condition, 1, "3");
            condition->placeInSlot(loop, 0);
            program.add(MotionTab, forwardBlock, {"50"});
            CodeBlock *count = program.add(MathTab, assignBlock, {"i"});
            CodeBlock *sum = program.block(MathTab, plusBlock);
            ProgramParts::typeIn(sum, 0, "i");
            ProgramParts::typeIn(sum, 1, "1");
            sum->placeInSlot(count, 1);
            program.close();
            program.add(ConditionTab, whileBlock, {"true"});
            program.add(MotionTab, raiseBlock, {"300"}); // a finding on a block
            program.add(ConditionTab, breakBlock);
            program.close();
        } else {
            CodeSaver saver(QString(), QStringLiteral("sketch"));
            QVERIFY(saver.loadCode(program.studio.field.get(), project));
        }
        const FlightRecord live = program.fly();
        QVERIFY(!live.steps.isEmpty());

        FlightRunner runner;
        runner.start(sourceOf(program), FlightLimits());
        const FlightResult result = flownBy(runner);
        QCOMPARE(everythingIn(result.record), everythingIn(live));
        QList<const CodeBlock *> headers;
        for (const CodeBlock *header : program.studio.field->getFunctionHeaders())
            headers.append(header);
        QCOMPARE(result.sensorsRead,
                 FlightSensors::readBy(program.studio.field->getStartBlock(), headers));
    }

    // The canvas lays out, and the history writes, only what changed since
    // the counts it took: a snapshot must not look like a change, nor use up
    // the ids of the program's blocks.
    void takingASnapshotIsNoChangeOfTheProgram()
    {
        PreviewProgram program;
        CodeSaver saver(QString(), QStringLiteral("sketch"));
        QVERIFY(saver.loadCode(program.studio.field.get(),
                               QStringLiteral(KIVORA_TEST_DATA "/storage/own_functions.kvsp")));
        program.program();
        CodeBlock::settleChanges();
        const quint64 changes = CodeBlock::changeCount();
        const quint64 contentChanges = CodeBlock::contentChangeCount();
        const quint64 epoch = CodeBlock::layoutEpoch();
        const quint32 nextId = CodeBlock::takeNextId() + 1;
        auto snapshot = std::make_unique<FlightSnapshot>(sourceOf(program)());
        QCOMPARE(snapshot->copy(-1), FlightSnapshot::Copy::Complete);
        QVERIFY(snapshot->blockCount() > 20);
        snapshot.reset();
        CodeBlock::settleChanges();
        QCOMPARE(CodeBlock::changeCount(), changes);
        QCOMPARE(CodeBlock::contentChangeCount(), contentChanges);
        QCOMPARE(CodeBlock::layoutEpoch(), epoch);
        QCOMPARE(CodeBlock::takeNextId(), nextId);
    }

    // An undo may free every block while their copies fly: the flight names
    // them by id and reads nothing of them (the sanitizer build sees a read).
    void programReleasedWhileItsSnapshotFlies()
    {
        PreviewProgram program;
        buildEndlessCount(program);
        CodeBlock *forward = program.start->next->next;
        const quint32 forwardId = forward->id();
        FlightSnapshot snapshot(sourceOf(program)());
        QCOMPARE(snapshot.copy(-1), FlightSnapshot::Copy::Complete);
        program.studio.field->clearCodeBlocks();
        FlightLimits limits;
        limits.maxSteps = 200000;
        const FlightRecord record = FlightPreview::fly(snapshot.program(), limits);
        QCOMPARE(record.steps.size(), 2);
        QCOMPARE(record.steps.at(1).blockId, forwardId);
        QCOMPARE(checkKeys(record), (QStringList{"unset-variable", "never-ends"}));
    }

    // A program copied a slice at a time and changed in between (here: every
    // block freed) is not read any further: the copy says it is stale.
    void aCopyChangedBetweenSlicesIsStale()
    {
        PreviewProgram program;
        for (int i = 0; i < 200; ++i)
            program.add(MotionTab, forwardBlock, {QString::number(i)});
        FlightSnapshot snapshot(sourceOf(program)());
        QCOMPARE(snapshot.copy(0), FlightSnapshot::Copy::Under);
        program.studio.field->clearCodeBlocks();
        QCOMPARE(snapshot.copy(-1), FlightSnapshot::Copy::Stale);
        QVERIFY(!snapshot.isComplete());
    }

    // The runner copies anew what changed while it copied, and flies that.
    void aProgramChangedWhileCopiedIsFlownAsItIsNow()
    {
        PreviewProgram program;
        program.variable("i", SlotType::Int);
        program.add(MotionTab, takeoffBlock);
        for (int i = 0; i < 20000; ++i)
            program.add(MathTab, assignBlock, {"i", QString::number(i)});
        CodeBlock *last = program.add(MotionTab, forwardBlock, {"40"});
        FlightRunner runner;
        runner.start(sourceOf(program), FlightLimits());
        QVERIFY(runner.isFlying());
        ProgramParts::typeIn(last, 0, QStringLiteral("70"));
        const FlightResult result = flownBy(runner);
        QCOMPARE(result.record.steps.constLast().blockId, last->id());
        QCOMPARE(qRound(result.record.steps.constLast().x * 100), 70);
    }

    void onlyTheFlightLastWantedIsShown()
    {
        PreviewProgram endless;
        buildEndlessCount(endless);
        PreviewProgram square;
        square.add(MotionTab, takeoffBlock);
        square.add(MotionTab, rightBlock, {"30"});
        square.add(MotionTab, landBlock);

        FlightRunner runner;
        QSignalSpy flown(&runner, &FlightRunner::flown);
        runner.start(sourceOf(endless), FlightLimits());
        runner.start(sourceOf(square), FlightLimits());
        QVERIFY(runner.isFlying());
        QTRY_COMPARE_WITH_TIMEOUT(flown.count(), 1, 30000);
        QVERIFY(!runner.isFlying());
        QCOMPARE(described(flown.at(0).at(0).value<FlightResult>().record),
                 described(square.fly()));
        // The abandoned flight says nothing when it ends.
        QTest::qWait(100);
        QCOMPARE(flown.count(), 1);

        runner.start(sourceOf(square), FlightLimits());
        runner.abandon();
        QVERIFY(!runner.isFlying());
        QVERIFY(!runner.waitForFlight());
        QTest::qWait(100);
        QCOMPARE(flown.count(), 1);
    }

    // A flight of the whole budget takes most of a second; abandoned, it
    // stops within a small part of that (the studio waits for it on closing).
    void anAbandonedFlightStopsAtOnce()
    {
        PreviewProgram program;
        buildEndlessCount(program);
        QElapsedTimer timer;
        timer.start();
        const FlightRecord whole = program.fly();
        const qint64 wholeMs = timer.elapsed();
        QCOMPARE(checkKeys(whole), (QStringList{"unset-variable", "never-ends"}));

        auto runner = std::make_unique<FlightRunner>();
        runner->start(sourceOf(program), FlightLimits());
        QTest::qWait(int(wholeMs / 10));
        QVERIFY(runner->isFlying());
        timer.start();
        runner.reset();
        const qint64 stopMs = timer.elapsed();
        QVERIFY2(
            stopMs * 5 < wholeMs,
            qPrintable(QStringLiteral("%1 ms to stop a flight of %2 ms").arg(stopMs).arg(wholeMs)));
    }
};

QTEST_MAIN(tst_FlightRunner)
#include "tst_flightrunner.moc"
