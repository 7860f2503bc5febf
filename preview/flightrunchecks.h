#pragma once

#include "preview/flightcheck.h"
#include "preview/flightrecord.h"

// The checks on how the run itself went: what ended a program that did not
// run out by itself (a flight past the time limit or a loop with no way out,
// a function calling itself without end, more work than the preview does),
// and the blocks the preview has no meaning for.
void addFlightRunChecks(FlightChecks &checks);
