// The simulated aircraft's flight model: how fast it moves, how high it takes off,
// what each core call does to it, what each sensor reads and how much virtual time
// each call costs. The host simulator (sim/vantor_sim.cpp) and the studio's flight
// preview both carry out calls through these functions, so the preview shows the
// flight the simulator flies. Plain C++ without the Arduino names, so the studio
// can include it too.
#ifndef KIVORA_PLATFORM_VANTORFLIGHTMODEL_H
#define KIVORA_PLATFORM_VANTORFLIGHTMODEL_H

#include <cmath>

namespace VantorFlightModel {

const double pi = 3.14159265358979323846;

// Speeds and heights.
const double takeoffHeightMetres = 1.0;
const double travelMetresPerSecond = 0.5;
const double turnDegreesPerSecond = 90.0;
const double batteryFullVolts = 4.2;
const double batteryEmptyVolts = 3.3;
const double batteryVoltsPerSecond = 0.001;

// Virtual time each call costs, in milliseconds.
const double settleMs = 200.0; // after every move or turn
const double takeoffMs = 3000.0;
const double landMs = 3000.0;
const double landOnGroundMs = 100.0;
const double armMs = 500.0;
const double disarmMs = 100.0;
const double clawMs = 300.0;
const double setterMs = 1.0; // attitude, LEDs, log messages, modes
const double sensorMs = 1.0;
const double clockReadMs = 0.001;
const double mainRoutineMs = 10.0;
const double pollMs = 0.01; // mission trigger and arm command polls

// Limits of a run.
const double timeLimitSeconds = 600.0;

// The wait the generated loop() makes between the mission trigger and the
// flight script; moments the user assumes sensor values from count from the
// script's start.
const double scriptLeadInMs = 1000.0;

struct Aircraft
{
    double clockMs = 0.0;
    bool armed = false;
    bool flying = false;
    double x = 0, y = 0, z = 0;
    double yaw = 0, pitch = 0, roll = 0;
    double yawSpeed = 0;
    int claw = 0;
    bool armCommandPending = false; // sent with the mission trigger, until read
};

// What a call did: the time it costs, and whether the aircraft ignored it
// because it stood on the ground.
struct Effect
{
    double ms = 0.0;
    bool ignored = false;
    // Sent below the ground: the aircraft stopped on it instead.
    bool stoppedAtGround = false;
    // The flight controller restarted: the flight script stops here, and the
    // aircraft stays where it was.
    bool rebooted = false;
};

inline double wrapDegrees(double degrees)
{
    degrees = std::fmod(degrees, 360.0);
    return degrees < 0 ? degrees + 360.0 : degrees;
}

inline double travelMs(double metres)
{
    return std::fabs(metres) / travelMetresPerSecond * 1000.0 + settleMs;
}

inline double turnMs(double degrees)
{
    return std::fabs(degrees) / turnDegreesPerSecond * 1000.0 + settleMs;
}

inline Effect onGround()
{
    Effect effect;
    effect.ignored = true;
    return effect;
}

inline Effect costs(double ms)
{
    Effect effect;
    effect.ms = ms;
    return effect;
}

inline Effect takeoff(Aircraft &a)
{
    a.armed = true;
    a.flying = true;
    a.z = a.z < takeoffHeightMetres ? takeoffHeightMetres : a.z;
    return costs(takeoffMs);
}

inline Effect land(Aircraft &a)
{
    const double ms = a.flying ? landMs : landOnGroundMs;
    a.flying = false;
    a.z = 0;
    a.armed = false;
    return costs(ms);
}

// Forward and right are along the aircraft's heading and across it.
inline Effect moveBody(Aircraft &a, double forward, double right)
{
    if (!a.flying)
        return onGround();
    const double heading = a.yaw * pi / 180.0;
    a.x += forward * std::cos(heading) - right * std::sin(heading);
    a.y += forward * std::sin(heading) + right * std::cos(heading);
    return costs(travelMs(std::sqrt(forward * forward + right * right)));
}

inline Effect setTargetAltitude(Aircraft &a, double metres)
{
    if (!a.flying)
        return onGround();
    const double change = metres - a.z;
    a.z = metres < 0 ? 0 : metres;
    Effect effect = costs(travelMs(change));
    effect.stoppedAtGround = metres < 0;
    return effect;
}

inline Effect offsetTargetAltitude(Aircraft &a, double metres)
{
    if (!a.flying)
        return onGround();
    const bool belowGround = a.z + metres < 0;
    a.z = belowGround ? 0 : a.z + metres;
    Effect effect = costs(travelMs(metres));
    effect.stoppedAtGround = belowGround;
    return effect;
}

inline Effect setPitch(Aircraft &a, double degrees)
{
    a.pitch = degrees;
    return costs(setterMs);
}

inline Effect setRoll(Aircraft &a, double degrees)
{
    a.roll = degrees;
    return costs(setterMs);
}

inline Effect setYawSpeed(Aircraft &a, double degreesPerSecond)
{
    a.yawSpeed = degreesPerSecond;
    return costs(setterMs);
}

inline Effect rotateYawDegrees(Aircraft &a, double degrees)
{
    if (!a.flying)
        return onGround();
    a.yaw = wrapDegrees(a.yaw + degrees);
    return costs(turnMs(degrees));
}

inline Effect setYawDegrees(Aircraft &a, double degrees)
{
    if (!a.flying)
        return onGround();
    const double turn = wrapDegrees(degrees) - a.yaw;
    a.yaw = wrapDegrees(degrees);
    return costs(turnMs(turn));
}

// Positions arrive as the float arguments of the core call.
inline Effect setTargetPos(Aircraft &a, float x, float y, bool waitUntilReached)
{
    if (!a.flying)
        return onGround();
    const double distance = std::hypot(x - a.x, y - a.y);
    a.x = x;
    a.y = y;
    return costs(waitUntilReached ? travelMs(distance) : setterMs);
}

inline Effect offsetTargetPos(Aircraft &a, float dx, float dy, bool waitUntilReached)
{
    return setTargetPos(a, float(a.x + dx), float(a.y + dy), waitUntilReached);
}

inline Effect reboot(Aircraft &)
{
    Effect effect;
    effect.rebooted = true;
    return effect;
}

inline Effect armMotors(Aircraft &a)
{
    a.armed = true;
    return costs(armMs);
}

inline Effect disarmMotors(Aircraft &a)
{
    a.armed = false;
    a.flying = false;
    a.z = 0;
    return costs(disarmMs);
}

inline Effect setClaw(Aircraft &a, int percent)
{
    a.claw = percent < 0 ? 0 : (percent > 100 ? 100 : percent);
    return costs(clawMs);
}

// Sensors. Each read costs sensorMs, which the caller adds.
inline int altitudeCentimeters(const Aircraft &a)
{
    return int(std::lround(a.z * 100.0));
}

inline int rangeSensorCentimeters(const Aircraft &a)
{
    return 200 - int(std::fmod(std::fabs(a.x) * 100.0, 180.0));
}

inline double batteryVolts(const Aircraft &a)
{
    const double volts = batteryFullVolts - a.clockMs / 1000.0 * batteryVoltsPerSecond;
    return volts < batteryEmptyVolts ? batteryEmptyVolts : volts;
}

const double accelZ = 9.81;
const int ultrasonicCentimeters = 100;
const double ultrasonicMs = 30.0;

} // namespace VantorFlightModel

#endif
