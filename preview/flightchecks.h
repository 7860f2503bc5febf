#pragma once

#include "preview/flightcheck.h"

// The preview's pre-flight checks for these limits, fresh for one flight. A
// step's findings are listed in this order.
FlightChecks standardFlightChecks(const FlightLimits &limits);
