#pragma once

#include "preview/flightpreview.h"

// Mistakes in the blocks that stop the sketch from compiling, found before
// anything is flown or built: an empty slot, a variable inside an own
// function (the sketch declares variables inside the flight script), a
// parameter outside its function, a parameter's name typed into a comparison
// (the sketch gets it as text), a loop break outside a loop. One finding per
// statement and mistake, on the statement, worded for the user; none for a
// program that compiles. The preview flies nothing while there are any, and
// Compile and Flash start no build.
QVector<FlightFinding> compileFindings(const FlightProgram &program);
