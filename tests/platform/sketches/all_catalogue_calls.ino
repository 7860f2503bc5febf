#define VANTOR_V8 1
#include "math.h"
#include "VantorCore.h" 
using namespace VantorCore; 

MainController & vantor = MainController::getInstance(); 

void setup() { } 

void flightScript()
{
    int skorost;
    float koeff;
    String imya;
    char bukva;
    bool flag;
    Servo privod;
    DC_Motor motor;
    StepperMotor shagovik;
    Ultrasonic dalnomer;
    vantor.takeoff();
    vantor.land();
    vantor.moveForward(50 * 0.01f);
    vantor.moveBackward(50 * 0.01f);
    vantor.moveRight(20 * 0.01f);
    vantor.moveLeft(20 * 0.01f);
    vantor.setTargetAltitude(120 * 0.01f);
    vantor.offsetTargetAltitude(30 * 0.01f);
    vantor.offsetTargetAltitude(-30 * 0.01f);
    vantor.setPitch(5);
    vantor.setRoll(-5);
    vantor.setYawSpeed(30);
    vantor.rotateYawDegrees(90);
    vantor.setYawDegrees(180);
    vantor.setTargetPos(100 * 0.01f, 50 * 0.01f, true);
    vantor.setTargetPos(100 * 0.01f, 50 * 0.01f, false);
    vantor.offsetTargetPos(10 * 0.01f, 10 * 0.01f, true);
    vantor.offsetTargetPos(10 * 0.01f, 10 * 0.01f, false);
    skorost = vantor.getAltitudeCentimeters();
    skorost = vantor.getRoll();
    skorost = vantor.getPitch();
    skorost = vantor.getYaw();
    skorost = vantor.readExternalRangeSensorValue();
    skorost = vantor.getRC_Throttle();
    skorost = vantor.getRC_Roll();
    skorost = vantor.getRC_Pitch();
    skorost = vantor.getRC_Yaw();
    koeff = vantor.getPosX();
    koeff = vantor.getPosY();
    koeff = vantor.getPosZ();
    koeff = vantor.getVelX();
    koeff = vantor.getVelY();
    koeff = vantor.getVelZ();
    koeff = vantor.getAccelX();
    koeff = vantor.getAccelY();
    koeff = vantor.getAccelZ();
    koeff = vantor.getGyroX();
    koeff = vantor.getGyroY();
    koeff = vantor.getGyroZ();
    koeff = vantor.getBatteryVoltage();
    flag = vantor.isArmCommandReceived();
    if(vantor.getAltitudeCentimeters() < 100) {
    }
    if(flag && true) {
    } else {
    }
    while(false || flag) {
    break;
    }
    flag = skorost < 3;
    flag = skorost <= 3.5;
    flag = koeff > skorost;
    flag = koeff >= 2;
    flag = skorost == 4;
    flag = imya == "privet";
    flag = imya < "b";
    flag = bukva == 'x';
    flag = false;
    delay(0.5*1000);
    delayMicroseconds(2*1000);
    vantor.sendLogMsg("привет");
    vantor.sendLogMsg(skorost);
    vantor.sendLogMsg(koeff);
    vantor.sendLogMsg(imya);
    vantor.sendLogMsg(bukva);
    vantor.sendLogMsg(flag);
    vantor.sendLogMsg(vantor.getPosX());
    vantor.sendLogMsg("5");
    vantor.armMotors();
    vantor.disarmMotors();
    vantor.openClaw();
    vantor.closeClaw();
    vantor.setClaw(40);
    vantor.setFrontLEDColor(255, 0, 0);
    vantor.setBackLEDColor(0, 0, 255);
    vantor.setAttitudeControlMode(MainController::OverrideMode);
    vantor.setAttitudeControlMode(MainController::FusionMode);
    koeff = (2 + 3.5);
    koeff = (skorost - 1);
    koeff = (koeff * 2);
    koeff = (koeff / 3);
    koeff = (-koeff);
    (skorost + 1);
    imya = "stroka";
    bukva = 'y';
    koeff = abs(-2.5);
    skorost = abs(-3);
    koeff = sqrt(16);
    koeff = pow(2, 10);
    koeff = sin(M_PI);
    koeff = cos(0);
    koeff = tan(1);
    koeff = asin(0.5);
    koeff = acos(0.5);
    koeff = atan2(1, 2);
    koeff = M_PI;
    vantor.rebootFlightController();
    return;
}

String soobshchenie(int n, float k, String s, char c, bool b) {
    return s;
}


int udvoit(int x) {
    return (x * 2);
}


void loop() {
  vantor.mainRoutine();
  
  if(vantor.isMissionTriggered())
  {
    delay(1000);
    flightScript();
    vantor.isArmCommandReceived();
    vantor.resetMissionTrigger();
  }
}