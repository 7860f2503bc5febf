/*
 * Maps the names of flight-controller calls to their effects on a simulated aircraft and to the
 * time they take. Two constant tables hold the rows, one for member calls and one for free
 * functions, and findCoreCall picks a row by name from hash indexes built over them. A row's
 * function takes the aircraft, an array of arguments as doubles and a slot for the return value,
 * and hands back an Effect from the flight model. The tables stay constant, so what changes during
 * a flight lives in the Aircraft passed in. scriptStartMs works apart from the tables and gives
 * the simulated time at which the script begins.
 */
#include "preview/flightmodel.h"

#include <QHash>

namespace FlightModel {

namespace {

using VantorFlightModel::Aircraft;
using VantorFlightModel::Effect;
namespace M = VantorFlightModel;

// The loop() call on which the simulator's mission trigger fires.
const int triggerLoop = 3;

// Shared tail of the plain getters: the value goes out through the reference, while the return
// value carries only the time a sensor read takes. The slot is a double whatever the call returns,
// so rows cast first to get the precision of the real type. With int(a.roll), for example, a roll
// of -2.7 is reported as -2, because the cast cuts toward zero.
Effect sensorRead(double &result, double value)
{
    result = value;
    return M::costs(M::sensorMs);
}

// Float parameters reach the core as floats, so the arguments are narrowed first.
float f(const double *arguments, int index)
{
    // The index is not checked, so it must stay below the number of letters in the row's argument
    // string: a row with "ffb" may read slots 0 to 2.
    return float(arguments[index]);
}

// Each row gives the name, the kind of call, one letter per argument, the return letter and the
// function that carries it out. Rows marked 'v' leave the result slot untouched, so it holds
// nothing meaningful after them. Opposite moves share one model function and differ in sign:
// moveLeft with 50 becomes moveBody(a, 0, -50). Keep the letters in step with the slots the
// function reads.
const CoreCall memberCalls[] = {
    {"takeoff",
     CallKind::Takeoff,
     "",
     'v',
     [](Aircraft &a, const double *, double &) { return M::takeoff(a); }},
    {"land",
     CallKind::Land,
     "",
     'v',
     [](Aircraft &a, const double *, double &) { return M::land(a); }},
    {"moveForward",
     CallKind::Flight,
     "f",
     'v',
     [](Aircraft &a, const double *v, double &) { return M::moveBody(a, f(v, 0), 0); }},
    {"moveBackward",
     CallKind::Flight,
     "f",
     'v',
     [](Aircraft &a, const double *v, double &) { return M::moveBody(a, -f(v, 0), 0); }},
    {"moveRight",
     CallKind::Flight,
     "f",
     'v',
     [](Aircraft &a, const double *v, double &) { return M::moveBody(a, 0, f(v, 0)); }},
    {"moveLeft",
     CallKind::Flight,
     "f",
     'v',
     [](Aircraft &a, const double *v, double &) { return M::moveBody(a, 0, -f(v, 0)); }},
    {"setTargetAltitude",
     CallKind::Flight,
     "f",
     'v',
     [](Aircraft &a, const double *v, double &) { return M::setTargetAltitude(a, f(v, 0)); }},
    {"offsetTargetAltitude",
     CallKind::Flight,
     "f",
     'v',
     [](Aircraft &a, const double *v, double &) { return M::offsetTargetAltitude(a, f(v, 0)); }},
    {"setPitch",
     CallKind::Attitude,
     "f",
     'v',
     [](Aircraft &a, const double *v, double &) { return M::setPitch(a, f(v, 0)); }},
    {"setRoll",
     CallKind::Attitude,
     "f",
     'v',
     [](Aircraft &a, const double *v, double &) { return M::setRoll(a, f(v, 0)); }},
    {"setYawSpeed",
     CallKind::Attitude,
     "f",
     'v',
     [](Aircraft &a, const double *v, double &) { return M::setYawSpeed(a, f(v, 0)); }},
    {"rotateYawDegrees",
     CallKind::Flight,
     "f",
     'v',
     [](Aircraft &a, const double *v, double &) { return M::rotateYawDegrees(a, f(v, 0)); }},
    {"setYawDegrees",
     CallKind::Flight,
     "f",
     'v',
     [](Aircraft &a, const double *v, double &) { return M::setYawDegrees(a, f(v, 0)); }},
    {"setTargetPos",
     CallKind::Flight,
     "ffb",
     'v',
     [](Aircraft &a, const double *v, double &) {
         // The third argument is a bool carried as a double, so it is tested against zero instead
         // of being narrowed with f().
         return M::setTargetPos(a, f(v, 0), f(v, 1), v[2] != 0);
     }},
    {"offsetTargetPos",
     CallKind::Flight,
     "ffb",
     'v',
     [](Aircraft &a, const double *v, double &) {
         return M::offsetTargetPos(a, f(v, 0), f(v, 1), v[2] != 0);
     }},
    {"armMotors",
     CallKind::Command,
     "",
     'v',
     [](Aircraft &a, const double *, double &) { return M::armMotors(a); }},
    {"disarmMotors",
     CallKind::Command,
     "",
     'v',
     [](Aircraft &a, const double *, double &) { return M::disarmMotors(a); }},
    // The board restarts: what the aircraft does then is the checks' to say.
    {"rebootFlightController",
     CallKind::Command,
     "",
     'v',
     [](Aircraft &, const double *, double &) { return M::costs(M::setterMs); }},
    {"openClaw",
     CallKind::Command,
     "",
     'v',
     [](Aircraft &a, const double *, double &) { return M::setClaw(a, 100); }},
    {"closeClaw",
     CallKind::Command,
     "",
     'v',
     [](Aircraft &a, const double *, double &) { return M::setClaw(a, 0); }},
    {"setClaw",
     CallKind::Command,
     "i",
     'v',
     [](Aircraft &a, const double *v, double &) { return M::setClaw(a, int(v[0])); }},
    {"setFrontLEDColor",
     CallKind::Command,
     "iii",
     'v',
     [](Aircraft &, const double *, double &) { return M::costs(M::setterMs); }},
    {"setBackLEDColor",
     CallKind::Command,
     "iii",
     'v',
     [](Aircraft &, const double *, double &) { return M::costs(M::setterMs); }},
    {"sendLogMsg",
     CallKind::Command,
     "s",
     'v',
     [](Aircraft &, const double *, double &) { return M::costs(M::setterMs); }},
    // The program stops there, with the aircraft where it was.
    {"rebootFlightController",
     CallKind::Command,
     "",
     'v',
     [](Aircraft &a, const double *, double &) { return M::reboot(a); }},
    {"setAttitudeControlMode",
     CallKind::Command,
     "i",
     'v',
     [](Aircraft &, const double *, double &) { return M::costs(M::setterMs); }},
    {"getAltitudeCentimeters",
     CallKind::Sensor,
     "",
     'i',
     [](Aircraft &a, const double *, double &r) {
         return sensorRead(r, M::altitudeCentimeters(a));
     }},
    {"getRoll",
     CallKind::Sensor,
     "",
     'i',
     [](Aircraft &a, const double *, double &r) { return sensorRead(r, int(a.roll)); }},
    {"getPitch",
     CallKind::Sensor,
     "",
     'i',
     [](Aircraft &a, const double *, double &r) { return sensorRead(r, int(a.pitch)); }},
    {"getYaw",
     CallKind::Sensor,
     "",
     'i',
     [](Aircraft &a, const double *, double &r) { return sensorRead(r, int(a.yaw)); }},
    {"readExternalRangeSensorValue",
     CallKind::Sensor,
     "",
     'i',
     [](Aircraft &a, const double *, double &r) {
         return sensorRead(r, M::rangeSensorCentimeters(a));
     }},
    {"getRC_Throttle",
     CallKind::Sensor,
     "",
     'i',
     [](Aircraft &, const double *, double &r) { return sensorRead(r, 0); }},
    {"getRC_Roll",
     CallKind::Sensor,
     "",
     'i',
     [](Aircraft &, const double *, double &r) { return sensorRead(r, 0); }},
    {"getRC_Pitch",
     CallKind::Sensor,
     "",
     'i',
     [](Aircraft &, const double *, double &r) { return sensorRead(r, 0); }},
    {"getRC_Yaw",
     CallKind::Sensor,
     "",
     'i',
     [](Aircraft &, const double *, double &r) { return sensorRead(r, 0); }},
    {"getPosX",
     CallKind::Sensor,
     "",
     'f',
     [](Aircraft &a, const double *, double &r) { return sensorRead(r, float(a.x)); }},
    {"getPosY",
     CallKind::Sensor,
     "",
     'f',
     [](Aircraft &a, const double *, double &r) { return sensorRead(r, float(a.y)); }},
    {"getPosZ",
     CallKind::Sensor,
     "",
     'f',
     [](Aircraft &a, const double *, double &r) { return sensorRead(r, float(a.z)); }},
    {"getVelX",
     CallKind::Sensor,
     "",
     'f',
     [](Aircraft &, const double *, double &r) { return sensorRead(r, 0); }},
    {"getVelY",
     CallKind::Sensor,
     "",
     'f',
     [](Aircraft &, const double *, double &r) { return sensorRead(r, 0); }},
    {"getVelZ",
     CallKind::Sensor,
     "",
     'f',
     [](Aircraft &, const double *, double &r) { return sensorRead(r, 0); }},
    {"getAccelX",
     CallKind::Sensor,
     "",
     'f',
     [](Aircraft &, const double *, double &r) { return sensorRead(r, 0); }},
    {"getAccelY",
     CallKind::Sensor,
     "",
     'f',
     [](Aircraft &, const double *, double &r) { return sensorRead(r, 0); }},
    {"getAccelZ",
     CallKind::Sensor,
     "",
     'f',
     [](Aircraft &, const double *, double &r) { return sensorRead(r, float(M::accelZ)); }},
    {"getGyroX",
     CallKind::Sensor,
     "",
     'f',
     [](Aircraft &, const double *, double &r) { return sensorRead(r, 0); }},
    {"getGyroY",
     CallKind::Sensor,
     "",
     'f',
     [](Aircraft &, const double *, double &r) { return sensorRead(r, 0); }},
    {"getGyroZ",
     CallKind::Sensor,
     "",
     'f',
     [](Aircraft &a, const double *, double &r) { return sensorRead(r, float(a.yawSpeed)); }},
    {"getBatteryVoltage",
     CallKind::Sensor,
     "",
     'f',
     [](Aircraft &a, const double *, double &r) {
         // The cast drops the value to float precision, as for the other 'f' rows, although the
         // slot could hold a full double.
         return sensorRead(r, float(M::batteryVolts(a)));
     }},
    // The arm command comes with the mission trigger and is read by the
    // flight script's first poll.
    {"isArmCommandReceived",
     CallKind::Sensor,
     "",
     'b',
     [](Aircraft &a, const double *, double &r) {
         // The flag must be copied out before the next line clears it; in the other order the call
         // would report 0 every time.
         r = a.armCommandPending ? 1 : 0;
         // Reading uses the command up: the first poll returns 1 and later ones return 0 until the
         // flag is set again.
         a.armCommandPending = false;
         return M::costs(M::pollMs);
     }},
};

// Neither row touches the aircraft; they only let time pass. Costs are in milliseconds, so delay
// passes its argument on as it is, while delayMicroseconds divides: 1500 becomes 1.5 ms, with the
// fraction kept.
const CoreCall freeCalls[] = {
    {"delay",
     CallKind::Command,
     "u",
     'v',
     [](Aircraft &, const double *v, double &) { return M::costs(v[0]); }},
    {"delayMicroseconds",
     CallKind::Command,
     "u",
     'v',
     [](Aircraft &, const double *v, double &) { return M::costs(v[0] / 1000.0); }},
};

// The array is taken by reference so that N is deduced from the table, and a new row is indexed
// without a count to update.
template <int N>
QHash<QString, const CoreCall *> indexOf(const CoreCall (&calls)[N])
{
    QHash<QString, const CoreCall *> index;
    // The loop variable has to be a reference, since its address is stored; a copy would leave
    // dangling pointers. Inserting a name already present replaces its pointer, so of two rows
    // with the same name the later one is found.
    for (const CoreCall &call : calls)
        index.insert(QLatin1String(call.name), &call);
    return index;
}

} // namespace

// Returns a pointer into the static tables, which the caller must not delete, or null when the
// name is not in the chosen table. Names must match exactly, including case, and "delay" is found
// only with member false.
const CoreCall *findCoreCall(const QString &name, bool member)
{
    // Both indexes are built once, on the first call, and reused afterwards. They hold pointers to
    // the rows, which is sound because the tables last as long as the program.
    static const QHash<QString, const CoreCall *> members = indexOf(memberCalls);
    static const QHash<QString, const CoreCall *> frees = indexOf(freeCalls);
    return (member ? members : frees).value(name);
}

// Adds up the time before the script's first statement: each loop() call up to the trigger costs
// the main routine plus one poll, and the lead-in is added once at the end. If those were 10, 2
// and 5 ms, the result would be 3 * (10 + 2) + 5 = 41 ms.
double scriptStartMs()
{
    return triggerLoop * (M::mainRoutineMs + M::pollMs) + M::scriptLeadInMs;
}

} // namespace FlightModel
