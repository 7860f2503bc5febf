#define VANTOR_V7 1
#include "math.h"
#include "VantorCore.h" 
using namespace VantorCore; 

MainController & vantor = MainController::getInstance(); 

void setup() { } 

void flightScript()
{
    vantor.moveForward(50 * 0.01f);
    if(vantor.getAltitudeCentimeters() < 100) {
        vantor.land();
    }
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