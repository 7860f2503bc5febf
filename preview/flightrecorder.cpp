/*
 * Turns core calls into changes of one simulated aircraft, and commands into steps of the record.
 * A call has its arguments converted, acts on the aircraft, is recorded and shown to the checks if
 * it is a command, and only then moves the clock on. Stopping merely notes a reason, which the
 * caller has to ask for with stopped(). finish() comes last, since it gives the record away.
 */
#include "preview/flightrecorder.h"

#include "blocks/slotobjecttype.h"
#include "preview/flightassumptions.h"

#include <cmath>

namespace {

using FlightModel::CallKind;
using FlightModel::CoreCall;

// The arguments as the core's parameters take them.
void coreArguments(const CoreCall &call,
                   const std::vector<FlightValue> &values,
                   double (&arguments)[4])
{
    // The parameter string decides how many arguments are set, four at most. A missing value is
    // converted from a default FlightValue, and values beyond the string are not converted.
    for (int i = 0; call.parameters[i] && i < 4; ++i) {
        const FlightValue v = i < int(values.size()) ? values[size_t(i)] : FlightValue();
        switch (call.parameters[i]) {
        case 'f':
            arguments[i] = double(toFloat(v));
            break;
        case 'i':
            arguments[i] = double(toInt(v));
            break;
        case 'b':
            arguments[i] = v.truth() ? 1 : 0;
            break;
        case 'u':
            // unsigned long: a negative wait wraps to a very long one
            arguments[i] = double(toUnsignedLong(v));
            break;
        default:
            break;
        }
    }
}

bool movedOrTurned(const VantorFlightModel::Aircraft &before,
                   const VantorFlightModel::Aircraft &after)
{
    // Exact comparison is enough, as a command that leaves the position and yaw alone leaves the
    // same numbers. One that changes only other state, such as the clock, counts as no movement.
    return before.x != after.x || before.y != after.y || before.z != after.z ||
           before.yaw != after.yaw;
}

FlightValue coreResult(const CoreCall &call, double result)
{
    switch (call.result) {
    case 'i':
        return FlightValue::ofInt(std::int64_t(result));
    case 'f':
        return FlightValue::ofFloat(result);
    case 'b':
        return FlightValue::ofBool(result != 0);
    default:
        return FlightValue();
    }
}

} // namespace

// The findings are built on the record's own list, so record has to stay declared before findings.
FlightRecorder::FlightRecorder(const BlockLines &lines, FlightChecks &checks)
    : lines(lines), checks(checks), findings(record.findings, lines)
{
    // The clock starts at the script's start, not at 0, which is why recorded times have startMs
    // subtracted.
    aircraft.clockMs = startMs;
    aircraft.armCommandPending = true;
}

FlightValue FlightRecorder::carryOut(const CoreCall &call,
                                     const std::vector<FlightValue> &values,
                                     quint32 blockId)
{
    double arguments[4] = {0, 0, 0, 0};
    coreArguments(call, values, arguments);
    // A distance, time or angle that is no number would make the clock and
    // the position no number; the command is noted and flown as 0.
    for (size_t i = 0; i < values.size() && i < 4; ++i) {
        // The original value is tested, not the converted one: an integer made from a NaN would no
        // longer show it.
        if (values[i].isFloating() && !std::isfinite(values[i].d)) {
            notify({FlightNotice::Kind::NotANumber, blockId, QString()});
            arguments[i] = 0;
        }
    }
    // A copy, because the call changes the aircraft in place and the step needs the state on both
    // sides of it.
    const VantorFlightModel::Aircraft before = aircraft;
    double result = 0;
    const VantorFlightModel::Effect effect = call.carryOut(aircraft, arguments, result);
    // Comes after the model's own reading so that an assumed value can replace it. The time passed
    // is when the read began, in seconds of the script.
    if (call.kind == CallKind::Sensor && assumptions)
        assumptions->valueAt(call.name, (before.clockMs - startMs) / 1000.0, result);
    if (call.kind != CallKind::Sensor)
        recordStep(call, blockId, before, effect);
    else
        ++sensorCalls;
    aircraft.clockMs += effect.ms;
    // A reboot goes before the time limit when one call causes both. The limit is compared with
    // the whole clock, startMs included, so the script itself gets that much less. Ending exactly
    // on the limit does not stop the flight.
    if (effect.rebooted)
        stop(FlightEnd::Reason::Rebooted, blockId);
    else if (aircraft.clockMs > VantorFlightModel::timeLimitSeconds * 1000.0)
        stop(FlightEnd::Reason::TimeLimit, blockId);
    return coreResult(call, result);
}

void FlightRecorder::recordStep(const CoreCall &call,
                                quint32 blockId,
                                const VantorFlightModel::Aircraft &before,
                                const VantorFlightModel::Effect &effect)
{
    FlightStep step;
    // With the clock 1500 ms past startMs and an effect of 2000 ms, t is 1.5 and seconds is 2.
    step.t = (before.clockMs - startMs) / 1000.0;
    step.seconds = effect.ms / 1000.0;
    step.x = aircraft.x;
    step.y = aircraft.y;
    step.z = aircraft.z;
    step.yaw = aircraft.yaw;
    // Keyed by the address of the name, not its text; the first use finds a null string and fills
    // it.
    QString &name = commandNames[call.name]; // one shared copy per call
    if (name.isNull())
        name = QLatin1String(call.name);
    step.command = name;
    step.blockId = blockId;
    step.line = blockId != 0 ? lines.value(blockId) : 0;
    record.steps.append(step);
    // Must follow the append: if the third step moves the aircraft, index 2 joins the path.
    if (movedOrTurned(before, aircraft))
        record.path.append(record.steps.size() - 1);
    const FlightStepSeen seen{record.steps.constLast(), call.kind, before, aircraft, effect};
    for (const auto &check : checks)
        check->onStep(seen, findings);
}

void FlightRecorder::notify(const FlightNotice &notice)
{
    for (const auto &check : checks)
        check->onNotice(notice, findings);
}

void FlightRecorder::stop(FlightEnd::Reason reason, quint32 blockId, const QString &blockName)
{
    // Keeps reason, block and name together: a later call can't pair its block with an earlier
    // reason.
    if (stopped())
        return;
    stopReason = reason;
    stopBlock = blockId;
    stopBlockName = blockName;
}

void FlightRecorder::explainLimit(const FlightEnd::Endless &found)
{
    // Has to be called after stop(): before it the reason is still Finished and the explanation is
    // dropped. Other reasons take none.
    const bool limit =
        stopReason == FlightEnd::Reason::TimeLimit || stopReason == FlightEnd::Reason::StepBudget;
    if (limit && endless.kind == FlightEnd::Endless::Kind::None)
        endless = found;
}

FlightRecord FlightRecorder::finish()
{
    const FlightEnd end{stopReason, stopBlock, aircraft, stopBlockName, endless};
    // The checks may still add findings here, so this has to happen before the record is moved
    // out.
    for (const auto &check : checks)
        check->onEnd(end, findings);
    record.seconds = (aircraft.clockMs - startMs) / 1000.0;
    return std::move(record);
}
