#pragma once

#include "preview/flightcheck.h"
#include "preview/flightmodel.h"
#include "preview/flightvalue.h"

#include <QHash>

class FlightAssumptions;

#include <vector>

// The aircraft's side of a flight: carries the core calls out on the
// simulated aircraft, records each command as a step, shows the checks every
// step, notice and the end, and keeps why the flight stopped, if it did.
class FlightRecorder
{
public:
    FlightRecorder(const BlockLines &lines, FlightChecks &checks);

    // Sensor reads give these values where they assume one; null: none.
    void assume(const FlightAssumptions *values) { assumptions = values; }

    // Carries the call out with these values for the block issuing it and
    // returns its result as the core's type.
    FlightValue carryOut(const FlightModel::CoreCall &call,
                         const std::vector<FlightValue> &values,
                         quint32 blockId);
    void notify(const FlightNotice &notice);

    // The first reason given stands.
    void stop(FlightEnd::Reason reason, quint32 blockId, const QString &blockName = QString());
    bool stopped() const { return stopReason != FlightEnd::Reason::Finished; }
    // What would have gone on for ever when the time limit or the budget
    // stopped the run; the innermost one given stands.
    void explainLimit(const FlightEnd::Endless &endless);
    const VantorFlightModel::Aircraft &aircraftNow() const { return aircraft; }
    // Sensor calls so far: what they read may differ from one call to the next.
    long sensorReads() const { return sensorCalls; }

    // Shows the checks the end and hands the record over.
    FlightRecord finish();

private:
    void recordStep(const FlightModel::CoreCall &call,
                    quint32 blockId,
                    const VantorFlightModel::Aircraft &before,
                    const VantorFlightModel::Effect &effect);

    const BlockLines &lines;
    FlightChecks &checks;
    FlightRecord record;
    FlightFindings findings;
    const double startMs = FlightModel::scriptStartMs();
    VantorFlightModel::Aircraft aircraft;
    QHash<const char *, QString> commandNames;
    FlightEnd::Reason stopReason = FlightEnd::Reason::Finished;
    quint32 stopBlock = 0;
    QString stopBlockName;
    FlightEnd::Endless endless;
    long sensorCalls = 0;
    const FlightAssumptions *assumptions = nullptr;
};
