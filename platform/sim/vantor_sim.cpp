// Simulated aircraft for running a flight sketch on the host. It carries out the
// core library's calls on a virtual clock, writes one time-stamped line per
// command to standard output, and drives the sketch like the board does:
// setup() once, then loop() until the flight script has run or a limit is hit.
//
// Options: --max-loops N     loop() calls at most (default 20000)
//          --sim-seconds S   virtual flight time at most (default 600)
//          --real-seconds S  wall-clock time at most (default 10)
//          --max-lines N     log lines at most (default 5000)
//          --trigger-loop N  loop() call on which the mission trigger fires (default 3)
//          --track 1         one "track" line per command with the position after it
//          --assume CALL=VALUE@SECONDS
//                            the sensor read by CALL (e.g. getRC_Throttle) gives VALUE
//                            from SECONDS after the flight script started on; repeatable
// The simulator is no sketch: it names no board of its own.
#define VANTOR_CORE_IMPLEMENTATION
#include "Arduino.h"
#include "VantorCore.h"
#include "VantorFlightModel.h"

#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

// Defined by the sketch and called from main().
void setup();
void loop();

namespace {

struct Limits
{
    long maxLoops = 20000;
    double simSeconds = VantorFlightModel::timeLimitSeconds;
    // Handed to alarm() in main(), where 0 means that no alarm is set.
    unsigned realSeconds = 10;
    long maxLines = 5000;
    // Compared with FlightState::loops, which is already 1 during the first loop() call.
    long triggerLoop = 3;
    bool track = false;
};

// What the aircraft knows about itself.
struct FlightState
{
    VantorFlightModel::Aircraft craft;
    long loops = 0;
    // Counted by say(), track lines included; the closing line of finish() is not.
    long lines = 0;
    // True from the trigger until the sketch calls resetMissionTrigger().
    bool missionTriggered = false;
    // Stays true once set, so the trigger fires at most once per run.
    bool missionStarted = false;
    // Tells main() to let a few more loop() calls pass and then end the run.
    bool missionFinished = false;
    // Set together with the trigger and cleared by the first isArmCommandReceived() that reads it.
    bool armCommandPending = false;
    const char *board = "UNDEF";
};

// A value assumed for a sensor of the world around the aircraft, which the
// model cannot know (the obstacle ahead, the pilot's sticks, the battery).
struct Assumption
{
    // Holds a name of up to 39 characters and its terminator.
    char sensor[40];
    // Counted from scriptStartMs, not from the start of the simulation.
    double fromSeconds;
    double value;
};
const int maxAssumptions = 100;

Limits limits;
FlightState state;
// The fixed starting value makes random() give the same sequence in each run, unless the sketch
// seeds it.
unsigned long randomState = 1;
Assumption assumptions[maxAssumptions];
int assumptionCount = 0;
// On the virtual clock; set when the mission trigger fires.
double scriptStartMs = 0.0;

// Ends the process from wherever it is called, even deep inside the sketch. It prints with
// printf() because say() calls finish() once the line limit is passed, and the two would call each
// other without end.
[[noreturn]] void finish(const char *reason)
{
    std::printf("[%10.3f s] simulation finished: %s\n", state.craft.clockMs / 1000.0, reason);
    std::fflush(stdout);
    std::exit(0);
}

void say(const char *format, ...)
{
    // Counts before printing: with a limit of 5000 the 5001st call prints nothing of its own and
    // ends the run.
    if (++state.lines > limits.maxLines)
        finish("log line limit reached");
    std::printf("[%10.3f s] ", state.craft.clockMs / 1000.0);
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::putchar('\n');
}

// Every call costs a little virtual time, so even a busy loop ends at the time limit.
void advance(double ms)
{
    // Time is added first and then checked. Landing exactly on the limit lets the run go on; going
    // past it ends the process in the middle of the sketch's call.
    state.craft.clockMs += ms;
    if (state.craft.clockMs > limits.simSeconds * 1000.0)
        finish("virtual time limit reached");
}

// Logs what the model made of a command, then lets its time pass. A track line
// gives the position after every command, for comparing flights.
void carryOut(const char *command, VantorFlightModel::Effect effect)
{
    // Both lines below are stamped before the command's time is added, although the position is
    // already the one after it. An ignored command still costs its effect.ms.
    if (effect.ignored)
        say("%s ignored: the aircraft is on the ground", command);
    if (limits.track)
        say("track %s %.4f %.4f %.4f %.3f",
            command,
            state.craft.x,
            state.craft.y,
            state.craft.z,
            state.craft.yaw);
    advance(effect.ms);
}

void onWatchdog(int)
{
    // A signal may arrive in the middle of a printf(), so the handler keeps to write() and
    // _exit(), which may be called from a signal handler. The size leaves out the terminating
    // zero.
    const char text[] = "simulation finished: wall-clock limit reached\n";
    ssize_t ignored = write(STDOUT_FILENO, text, sizeof text - 1);
    (void)ignored;
    // Status 124 tells this end from those through finish(), which exits with 0.
    _exit(124);
}

// CALL=VALUE@SECONDS; anything else is left out with a line saying so.
void addAssumption(const char *text)
{
    // Zeroed, so the name copied in below is already terminated.
    Assumption assumption{};
    const char *equals = std::strchr(text, '=');
    // The "@" is looked for after the "=", so one inside the name does not count.
    const char *at = equals ? std::strchr(equals, '@') : nullptr;
    const size_t nameLength = equals ? size_t(equals - text) : 0;
    char *valueEnd = nullptr;
    char *secondsEnd = nullptr;
    // If a condition fails, both end pointers stay null and the test below turns the text away.
    if (at && nameLength > 0 && nameLength < sizeof assumption.sensor &&
        assumptionCount < maxAssumptions) {
        std::memcpy(assumption.sensor, text, nameLength);
        assumption.value = std::strtod(equals + 1, &valueEnd);
        assumption.fromSeconds = std::strtod(at + 1, &secondsEnd);
    }
    // The value must end exactly at the "@" and the seconds at the end of the text. In
    // "getRC_Throttle=40@5" the name has 14 characters, 40 stops at the "@" and 5 at the end;
    // "getYaw=9x@5" is turned away because reading stops at the "x".
    if (!valueEnd || valueEnd != at || !secondsEnd || *secondsEnd != '\0') {
        std::printf("--assume %s left out: not CALL=VALUE@SECONDS\n", text);
        return;
    }
    assumptions[assumptionCount++] = assumption;
}

// A sensor read: the value assumed for this moment of the flight script (the
// latest change begun by then), else the model's. The moment is taken before
// the read costs its time, as the studio's preview takes it.
double sensorRead(const char *sensor, double modelValue)
{
    // Negative while the clock is still short of scriptStartMs, and then an assumption from second
    // 0 does not count yet.
    const double seconds = (state.craft.clockMs - scriptStartMs) / 1000.0;
    advance(VantorFlightModel::sensorMs);
    double value = modelValue;
    double latest = -1.0;
    // The whole list is searched, so the options may come in any order. With 80 from second 0 and
    // 20 from second 10, a read at 5 s gives 80 and one at 12 s gives 20.
    for (int i = 0; i < assumptionCount; ++i) {
        const Assumption &assumption = assumptions[i];
        // Of two assumptions with the same start the one given later wins, because of the >=
        // against latest.
        if (!std::strcmp(assumption.sensor, sensor) && assumption.fromSeconds <= seconds &&
            assumption.fromSeconds >= latest) {
            value = assumption.value;
            latest = assumption.fromSeconds;
        }
    }
    return value;
}

void parseOptions(int argc, char **argv)
{
    // Options are read in pairs of name and value. A last name without a value is left out, and an
    // unknown name is skipped with its value, so "--track" needs its 1.
    for (int i = 1; i + 1 < argc; i += 2) {
        const char *name = argv[i];
        const char *value = argv[i + 1];
        if (!std::strcmp(name, "--max-loops"))
            limits.maxLoops = std::atol(value);
        else if (!std::strcmp(name, "--sim-seconds"))
            limits.simSeconds = std::atof(value);
        else if (!std::strcmp(name, "--real-seconds"))
            limits.realSeconds = unsigned(std::atoi(value));
        else if (!std::strcmp(name, "--max-lines"))
            limits.maxLines = std::atol(value);
        else if (!std::strcmp(name, "--trigger-loop"))
            limits.triggerLoop = std::atol(value);
        else if (!std::strcmp(name, "--track"))
            limits.track = std::atoi(value) != 0;
        else if (!std::strcmp(name, "--assume"))
            addAssumption(value);
    }
}

} // namespace

// ---- Arduino core ----

HardwareSerial Serial;

void delay(unsigned long ms)
{
    // Nothing sleeps here: the wait only moves the virtual clock, and a long one may end the run
    // at the time limit.
    carryOut("delay", VantorFlightModel::costs(double(ms)));
}

void delayMicroseconds(unsigned long us)
{
    // Microseconds become fractions of a millisecond: 250 is 0.25 ms.
    carryOut("delayMicroseconds", VantorFlightModel::costs(double(us) / 1000.0));
}

unsigned long millis()
{
    // The cost is added before the clock is read, so a loop that waits by polling millis() sees
    // time move on.
    advance(VantorFlightModel::clockReadMs);
    return (unsigned long)state.craft.clockMs;
}

unsigned long micros()
{
    advance(VantorFlightModel::clockReadMs);
    return (unsigned long)(state.craft.clockMs * 1000.0);
}

long random(long howBig)
{
    // The upper bound is left out of the result, so random(10) gives 0 to 9.
    return howBig <= 0 ? 0 : random(0, howBig);
}

long random(long howSmall, long howBig)
{
    // An empty or reversed range gives its lower bound; the remainder below would otherwise divide
    // by zero when both are equal.
    if (howBig <= howSmall)
        return howSmall;
    // A linear congruential step; unsigned overflow wraps by definition, which this relies on.
    randomState = randomState * 1103515245UL + 12345UL;
    // The low 16 bits are dropped because in such a generator they repeat after short periods. For
    // random(10, 20) the span is 10, the remainder 0 to 9 and the result 10 to 19.
    return howSmall + long((randomState >> 16) % (unsigned long)(howBig - howSmall));
}

void randomSeed(unsigned long seed)
{
    // A seed of 0 is ignored and the sequence goes on from where it was.
    if (seed != 0)
        randomState = seed;
}

void HardwareSerial::begin(unsigned long baud)
{
    say("Serial.begin(%lu)", baud);
}

void HardwareSerial::print(const String &text)
{
    // Takes a whole log line, just like println(), since say() ends each call with a line break:
    // print("a") and print("b") give two lines. The text goes through "%s" so that a percent sign
    // in it is not read as a format.
    say("Serial: %s", text.c_str());
}

void HardwareSerial::println(const String &text)
{
    say("Serial: %s", text.c_str());
}

void HardwareSerial::println()
{
    say("Serial:");
}

// ---- Flight controller ----

namespace VantorCore {

MainController &MainController::getInstance()
{
    // Created on the first call and shared by later ones. What the aircraft knows is kept in the
    // file's own state, not in this object.
    static MainController controller;
    return controller;
}

bool MainController::registerBoard(const char *boardName)
{
    // Keeps the pointer, not a copy, so the name must live as long as the run. main() logs it
    // before setup(), so a name registered later is not in that first line.
    state.board = boardName;
    return true;
}

void MainController::mainRoutine()
{
    advance(VantorFlightModel::mainRoutineMs);
}

bool MainController::isMissionTriggered()
{
    advance(VantorFlightModel::pollMs);
    // Fires on the first poll made at or after the chosen loop() call. If the sketch first polls
    // in its fifth call, a setting of 3 fires there.
    if (!state.missionStarted && state.loops >= limits.triggerLoop) {
        state.missionStarted = true;
        state.missionTriggered = true;
        state.armCommandPending = true;
        // Places second 0 of the assumptions at the lead-in time after the trigger, where
        // sensorRead() counts from.
        scriptStartMs = state.craft.clockMs + VantorFlightModel::scriptLeadInMs;
        say("mission triggered by the ground station");
    }
    return state.missionTriggered;
}

void MainController::resetMissionTrigger()
{
    advance(VantorFlightModel::pollMs);
    // A reset before the trigger has no effect, so a sketch that clears the trigger in setup()
    // does not end the run.
    if (state.missionTriggered) {
        state.missionTriggered = false;
        state.missionFinished = true;
        say("flight script finished");
    }
}

bool MainController::isArmCommandReceived()
{
    advance(VantorFlightModel::pollMs);
    // Reading consumes the command: the first call after the trigger returns true, later ones
    // false.
    bool received = state.armCommandPending;
    state.armCommandPending = false;
    return received;
}

void MainController::takeoff()
{
    // Read before the model runs, because takeoff() may arm the motors and the log should say so
    // only when they were off.
    const bool wasArmed = state.craft.armed;
    const VantorFlightModel::Effect effect = VantorFlightModel::takeoff(state.craft);
    if (!wasArmed)
        say("motors armed");
    say("takeoff to %.2f m", state.craft.z);
    carryOut("takeoff", effect);
}

void MainController::land()
{
    // Logged before the model call, which may change the height.
    say("land from %.2f m", state.craft.z);
    carryOut("land", VantorFlightModel::land(state.craft));
}

namespace {
void moveBody(const char *command, double forward, double right)
{
    // The model moves the craft at once and the clock follows in carryOut(). The logged position
    // is therefore the end of the move, stamped with the time it began.
    const VantorFlightModel::Effect effect =
        VantorFlightModel::moveBody(state.craft, forward, right);
    if (!effect.ignored)
        say("%s: now at X %.2f Y %.2f m", command, state.craft.x, state.craft.y);
    carryOut(command, effect);
}
} // namespace

void MainController::moveForward(float metres)
{
    moveBody("moveForward", metres, 0);
}

void MainController::moveBackward(float metres)
{
    // Backward and left are negative distances along the forward and right axes: moveBackward(2)
    // passes -2 and 0.
    moveBody("moveBackward", -metres, 0);
}

void MainController::moveRight(float metres)
{
    moveBody("moveRight", 0, metres);
}

void MainController::moveLeft(float metres)
{
    moveBody("moveLeft", 0, -metres);
}

void MainController::setTargetAltitude(float metres)
{
    const VantorFlightModel::Effect effect =
        VantorFlightModel::setTargetAltitude(state.craft, metres);
    if (!effect.ignored)
        say("altitude %.2f m", state.craft.z);
    carryOut("setTargetAltitude", effect);
}

void MainController::offsetTargetAltitude(float metres)
{
    const VantorFlightModel::Effect effect =
        VantorFlightModel::offsetTargetAltitude(state.craft, metres);
    if (!effect.ignored)
        say("altitude %.2f m", state.craft.z);
    carryOut("offsetTargetAltitude", effect);
}

void MainController::setPitch(float degrees)
{
    const VantorFlightModel::Effect effect = VantorFlightModel::setPitch(state.craft, degrees);
    // Logs the angle the model holds afterwards, not the argument.
    say("pitch %.1f deg", state.craft.pitch);
    carryOut("setPitch", effect);
}

void MainController::setRoll(float degrees)
{
    const VantorFlightModel::Effect effect = VantorFlightModel::setRoll(state.craft, degrees);
    say("roll %.1f deg", state.craft.roll);
    carryOut("setRoll", effect);
}

void MainController::setYawSpeed(float degreesPerSecond)
{
    const VantorFlightModel::Effect effect =
        VantorFlightModel::setYawSpeed(state.craft, degreesPerSecond);
    say("yaw speed %.1f deg/s", state.craft.yawSpeed);
    carryOut("setYawSpeed", effect);
}

void MainController::rotateYawDegrees(float degrees)
{
    const VantorFlightModel::Effect effect =
        VantorFlightModel::rotateYawDegrees(state.craft, degrees);
    // Gives both the turn asked for and the heading the model reached.
    if (!effect.ignored)
        say("yaw turned by %.1f to %.1f deg", double(degrees), state.craft.yaw);
    carryOut("rotateYawDegrees", effect);
}

void MainController::setYawDegrees(float degrees)
{
    const VantorFlightModel::Effect effect = VantorFlightModel::setYawDegrees(state.craft, degrees);
    if (!effect.ignored)
        say("yaw %.1f deg", state.craft.yaw);
    carryOut("setYawDegrees", effect);
}

namespace {
// The caller's model call is evaluated before this body runs, so the position read here is already
// the new one. An ignored command gets just the line from carryOut().
void reportTarget(const char *command, VantorFlightModel::Effect effect, bool waitUntilReached)
{
    if (!effect.ignored)
        say("target position X %.2f Y %.2f m%s",
            state.craft.x,
            state.craft.y,
            waitUntilReached ? "" : " (no wait)");
    carryOut(command, effect);
}
} // namespace

void MainController::setTargetPos(float x, float y, bool waitUntilReached)
{
    reportTarget("setTargetPos",
                 VantorFlightModel::setTargetPos(state.craft, x, y, waitUntilReached),
                 waitUntilReached);
}

void MainController::offsetTargetPos(float dx, float dy, bool waitUntilReached)
{
    reportTarget("offsetTargetPos",
                 VantorFlightModel::offsetTargetPos(state.craft, dx, dy, waitUntilReached),
                 waitUntilReached);
}

int MainController::getAltitudeCentimeters()
{
    // The text is the name an --assume option must use for this sensor, letter for letter. The
    // same holds for the other sensorRead() calls below.
    return int(
        sensorRead("getAltitudeCentimeters", VantorFlightModel::altitudeCentimeters(state.craft)));
}

int MainController::getRoll()
{
    // Conversion to int cuts toward zero, for an assumed value too: -3.7 reads as -3.
    return int(sensorRead("getRoll", int(state.craft.roll)));
}

int MainController::getPitch()
{
    return int(sensorRead("getPitch", int(state.craft.pitch)));
}

int MainController::getYaw()
{
    return int(sensorRead("getYaw", int(state.craft.yaw)));
}

int MainController::readExternalRangeSensorValue()
{
    return int(sensorRead("readExternalRangeSensorValue",
                          VantorFlightModel::rangeSensorCentimeters(state.craft)));
}

int MainController::getRC_Throttle()
{
    // The model has no pilot, so a stick reads 0 unless a value is assumed for it.
    return int(sensorRead("getRC_Throttle", 0));
}

int MainController::getRC_Roll()
{
    return int(sensorRead("getRC_Roll", 0));
}

int MainController::getRC_Pitch()
{
    return int(sensorRead("getRC_Pitch", 0));
}

int MainController::getRC_Yaw()
{
    return int(sensorRead("getRC_Yaw", 0));
}

float MainController::getPosX()
{
    return float(sensorRead("getPosX", float(state.craft.x)));
}

float MainController::getPosY()
{
    return float(sensorRead("getPosY", float(state.craft.y)));
}

float MainController::getPosZ()
{
    return float(sensorRead("getPosZ", float(state.craft.z)));
}

float MainController::getVelX()
{
    // Reads 0 even between moves, unless assumed.
    return float(sensorRead("getVelX", 0.0f));
}

float MainController::getVelY()
{
    return float(sensorRead("getVelY", 0.0f));
}

float MainController::getVelZ()
{
    return float(sensorRead("getVelZ", 0.0f));
}

float MainController::getAccelX()
{
    return float(sensorRead("getAccelX", 0.0f));
}

float MainController::getAccelY()
{
    return float(sensorRead("getAccelY", 0.0f));
}

float MainController::getAccelZ()
{
    return float(sensorRead("getAccelZ", float(VantorFlightModel::accelZ)));
}

float MainController::getGyroX()
{
    return float(sensorRead("getGyroX", 0.0f));
}

float MainController::getGyroY()
{
    return float(sensorRead("getGyroY", 0.0f));
}

float MainController::getGyroZ()
{
    // The turning rate last held by the model, as setYawSpeed() logs it.
    return float(sensorRead("getGyroZ", float(state.craft.yawSpeed)));
}

float MainController::getBatteryVoltage()
{
    return float(
        sensorRead("getBatteryVoltage", float(VantorFlightModel::batteryVolts(state.craft))));
}

void MainController::sendLogMsg(const String &message)
{
    say("log: %s", message.c_str());
    carryOut("sendLogMsg", VantorFlightModel::costs(VantorFlightModel::setterMs));
}

void MainController::armMotors()
{
    const VantorFlightModel::Effect effect = VantorFlightModel::armMotors(state.craft);
    say("motors armed");
    carryOut("armMotors", effect);
}

void MainController::disarmMotors()
{
    const VantorFlightModel::Effect effect = VantorFlightModel::disarmMotors(state.craft);
    say("motors disarmed");
    carryOut("disarmMotors", effect);
}

namespace {
// Each claw command is logged and tracked by its own name.
void moveClaw(const char *command, int percent)
{
    const VantorFlightModel::Effect effect = VantorFlightModel::setClaw(state.craft, percent);
    // Logs the opening the model holds, which need not be the percentage asked for.
    say("claw open %d %%", state.craft.claw);
    carryOut(command, effect);
}
} // namespace

void MainController::openClaw()
{
    moveClaw("openClaw", 100);
}

void MainController::closeClaw()
{
    moveClaw("closeClaw", 0);
}

void MainController::setClaw(int percent)
{
    moveClaw("setClaw", percent);
}

void MainController::setFrontLEDColor(int red, int green, int blue)
{
    say("front LED R %d G %d B %d", red, green, blue);
    carryOut("setFrontLEDColor", VantorFlightModel::costs(VantorFlightModel::setterMs));
}

void MainController::setBackLEDColor(int red, int green, int blue)
{
    say("back LED R %d G %d B %d", red, green, blue);
    carryOut("setBackLEDColor", VantorFlightModel::costs(VantorFlightModel::setterMs));
}

void MainController::rebootFlightController()
{
    // The reboot is logged and carried out first, because finish() does not return.
    say("flight controller reboot");
    carryOut("rebootFlightController", VantorFlightModel::reboot(state.craft));
    finish("the flight controller rebooted");
}

void MainController::setAttitudeControlMode(AttitudeControlMode mode)
{
    // A mode other than OverrideMode is logged as fusion.
    say("attitude control mode %s", mode == OverrideMode ? "override" : "fusion");
    carryOut("setAttitudeControlMode", VantorFlightModel::costs(VantorFlightModel::setterMs));
}

// ---- Add-on hardware ----

void Servo::attach(int newPin)
{
    pin = newPin;
    say("servo on pin %d", pin);
}

void Servo::detach()
{
    // Logged before the pin is reset, so the line names the pin being left.
    say("servo on pin %d detached", pin);
    pin = -1;
}

void Servo::write(int degrees)
{
    // Angles are held to 0..180: -10 becomes 0 and 200 becomes 180. The move costs a fixed 200 ms,
    // however far it goes.
    angle = degrees < 0 ? 0 : (degrees > 180 ? 180 : degrees);
    say("servo on pin %d at %d deg", pin, angle);
    advance(200.0);
}

int Servo::read() const
{
    // The angle last written, not a measurement; reading it costs no virtual time.
    return angle;
}

void DC_Motor::attach(int newPin)
{
    pin = newPin;
    say("DC motor on pin %d", pin);
}

void DC_Motor::setSpeed(int percent)
{
    // Held to -100..100, where the sign gives the direction.
    speed = percent < -100 ? -100 : (percent > 100 ? 100 : percent);
    say("DC motor on pin %d at %d %%", pin, speed);
    advance(1.0);
}

void DC_Motor::stop()
{
    // Goes through setSpeed(), so a stop is logged and costs its millisecond as well.
    setSpeed(0);
}

int DC_Motor::getSpeed() const
{
    return speed;
}

void StepperMotor::attach(int newPin)
{
    pin = newPin;
    say("stepper motor on pin %d", pin);
}

void StepperMotor::setSpeed(int newRpm)
{
    rpm = newRpm;
    say("stepper motor on pin %d at %d rpm", pin, rpm);
}

void StepperMotor::step(int steps)
{
    position += steps;
    say("stepper motor on pin %d stepped %d to %ld", pin, steps, position);
    // Counts 200 steps to a turn: 100 steps at 60 rpm take 100 * 60000 / (200 * 60) = 500 ms.
    // abs() keeps the time positive for backward steps, and without a positive speed a flat 1 ms
    // avoids dividing by zero.
    advance(rpm > 0 ? std::abs(steps) * 60000.0 / (200.0 * rpm) : 1.0);
}

long StepperMotor::getPosition() const
{
    return position;
}

void Ultrasonic::attach(int newPin)
{
    pin = newPin;
    say("ultrasonic sensor on pin %d", pin);
}

int Ultrasonic::read()
{
    return getDistanceCentimeters();
}

int Ultrasonic::getDistanceCentimeters()
{
    // Gives the model's fixed distance and does not go through sensorRead(), so --assume has no
    // effect on it.
    advance(VantorFlightModel::ultrasonicMs);
    return VantorFlightModel::ultrasonicCentimeters;
}

} // namespace VantorCore

int main(int argc, char **argv)
{
    // The options come first because they set the alarm time. The handler must be in place before
    // the alarm starts, since the default action of SIGALRM ends the process without a message.
    parseOptions(argc, argv);
    std::signal(SIGALRM, onWatchdog);
    alarm(limits.realSeconds);
    say("Vantor simulator, board %s", state.board);
    setup();
    long loopsAfterScript = 0;
    while (state.loops < limits.maxLoops) {
        // Counted before the call, so that a trigger setting of 3 means the third loop().
        ++state.loops;
        loop();
        // The pass in which the script finishes already counts as the first of the three, so
        // loop() runs twice more before the end.
        if (state.missionFinished && ++loopsAfterScript >= 3)
            finish("the flight script has run");
    }
    finish("loop limit reached");
}
