#pragma once

#include "preview/flightpreview.h"

// Carries the program out block by block on the simulated aircraft, records
// each command as a step and shows the checks every step, every notice and
// the end of the flight.
FlightRecord
interpretFlight(const FlightProgram &program, const FlightLimits &limits, FlightChecks &checks);
