#define VANTOR_V8 1
#include "math.h"
#include "VantorCore.h" 
using namespace VantorCore; 

MainController & vantor = MainController::getInstance(); 

void setup() { } 

void flightScript()
{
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