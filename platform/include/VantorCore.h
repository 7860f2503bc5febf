// Host stand-in for the aircraft's core library: the flight controller object a
// sketch drives through `vantor`, and the add-on hardware a script may declare.
// Every call is carried out by the simulator in sim/vantor_sim.cpp.
#ifndef KIVORA_PLATFORM_VANTORCORE_H
#define KIVORA_PLATFORM_VANTORCORE_H

#include "Arduino.h"

// The sketch names its board with a macro line before this header.
#if defined(VANTOR_V8)
#define VANTOR_BOARD_NAME "VANTOR_V8"
#elif defined(VANTOR_V7)
#define VANTOR_BOARD_NAME "VANTOR_V7"
#else
#define VANTOR_BOARD_NAME "UNDEF"
#endif

namespace VantorCore {

class MainController
{
public:
    enum AttitudeControlMode { OverrideMode, FusionMode };

    static MainController &getInstance();

    // Service loop and mission trigger, called by the sketch's loop().
    void mainRoutine();
    bool isMissionTriggered();
    void resetMissionTrigger();
    bool isArmCommandReceived();

    // Flight. Distances in metres, angles in degrees.
    void takeoff();
    void land();
    void moveForward(float metres);
    void moveBackward(float metres);
    void moveRight(float metres);
    void moveLeft(float metres);
    void setTargetAltitude(float metres);
    void offsetTargetAltitude(float metres);
    void setPitch(float degrees);
    void setRoll(float degrees);
    void setYawSpeed(float degreesPerSecond);
    void rotateYawDegrees(float degrees);
    void setYawDegrees(float degrees);
    void setTargetPos(float x, float y, bool waitUntilReached);
    void offsetTargetPos(float dx, float dy, bool waitUntilReached);

    // Sensors.
    int getAltitudeCentimeters();
    int getRoll();
    int getPitch();
    int getYaw();
    int readExternalRangeSensorValue();
    int getRC_Throttle();
    int getRC_Roll();
    int getRC_Pitch();
    int getRC_Yaw();
    float getPosX();
    float getPosY();
    float getPosZ();
    float getVelX();
    float getVelY();
    float getVelZ();
    float getAccelX();
    float getAccelY();
    float getAccelZ();
    float getGyroX();
    float getGyroY();
    float getGyroZ();
    float getBatteryVoltage();

    // Controls.
    void sendLogMsg(const String &message);
    void armMotors();
    void disarmMotors();
    void openClaw();
    void closeClaw();
    void setClaw(int percent);
    void setFrontLEDColor(int red, int green, int blue);
    void setBackLEDColor(int red, int green, int blue);
    void rebootFlightController();
    void setAttitudeControlMode(AttitudeControlMode mode);

    // Records the board the sketch was generated for.
    static bool registerBoard(const char *boardName);

private:
    MainController() = default;
    MainController(const MainController &) = delete;
    MainController &operator=(const MainController &) = delete;
};

class Servo
{
public:
    void attach(int pin);
    void detach();
    void write(int degrees);
    int read() const;

private:
    int pin = -1;
    int angle = 90;
};

class DC_Motor
{
public:
    void attach(int pin);
    void setSpeed(int percent);
    void stop();
    int getSpeed() const;

private:
    int pin = -1;
    int speed = 0;
};

class StepperMotor
{
public:
    void attach(int pin);
    void setSpeed(int rpm);
    void step(int steps);
    long getPosition() const;

private:
    int pin = -1;
    int rpm = 60;
    long position = 0;
};

class Ultrasonic
{
public:
    void attach(int pin);
    int read();
    int getDistanceCentimeters();

private:
    int pin = -1;
};

#ifndef VANTOR_CORE_IMPLEMENTATION
// A name no flight script will use, since user names share this scope.
inline const bool VantorCore_boardRegistered_ = MainController::registerBoard(VANTOR_BOARD_NAME);
#endif

} // namespace VantorCore

#endif
