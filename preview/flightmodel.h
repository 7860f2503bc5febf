#pragma once

#include "platform/include/VantorFlightModel.h"

#include <QString>

// What each core call of a sketch does to the simulated aircraft, as a table the
// flight preview looks calls up in. The physics live in the platform's flight
// model, shared with the host simulator.
namespace FlightModel {

// How a call takes part in the flight and its checks.
enum class CallKind {
    Flight,   // moves or turns the aircraft; ignored on the ground
    Attitude, // tilts it or sets a turn rate
    Takeoff,
    Land,
    Command, // any other call recorded in the flight (motors, claw, lights, waiting)
    Sensor   // a read: costs time, not recorded
};

// A call's parameters as their C++ types: 'f' float, 'i' int, 'b' bool,
// 'u' unsigned long, 's' String; results 'v' none, 'i' int, 'f' float, 'b' bool.
struct CoreCall
{
    const char *name;
    CallKind kind;
    const char *parameters;
    char result;
    VantorFlightModel::Effect (*carryOut)(VantorFlightModel::Aircraft &aircraft,
                                          const double *arguments,
                                          double &result);
};

// The call of that name made on the aircraft (vantor.NAME) or, with member
// false, a free Arduino call (delay); null when the table has none.
const CoreCall *findCoreCall(const QString &name, bool member);

// Virtual time on the simulator's clock when the flight script starts: the
// service loops before the mission trigger fires and the sketch's wait after it.
double scriptStartMs();

// How long the aircraft must stand after a landing before it may take off
// again. The model takes off again at once, so it asks for no wait.
const double relaunchWaitMs = 0.0;

} // namespace FlightModel
