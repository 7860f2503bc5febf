#define VANTOR_V8 1
#include "math.h"
#include "VantorCore.h" 
using namespace VantorCore; 

MainController & vantor = MainController::getInstance(); 

void setup() { } 

void flightScript()
{
int storonhi;
int povtor1;
    storonhi = 4;
    povtor1 = 0;
    vantor.takeoff();
    for (int povtor$1 = storonhi; povtor$1 > 0; povtor$1--) {
        vantor.moveForward(100 * 0.01f);
        for (int povtor$2 = (povtor1 + 2); povtor$2 > 0; povtor$2--) {
            vantor.rotateYawDegrees(45);
        }
        povtor1 = (povtor1 + 1);
    }
    while(true) {
        for (int povtor$1 = 3; povtor$1 > 0; povtor$1--) {
            if(vantor.getAltitudeCentimeters() > 2) {
                break;
            }
        }
        break;
    }
    vantor.land();
}

void kvadrat(int n) {
    for (int povtor$1 = n; povtor$1 > 0; povtor$1--) {
        vantor.moveForward(50 * 0.01f);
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