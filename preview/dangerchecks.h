#pragma once

#include "preview/flightcheck.h"

// Checks for flights that harm the aircraft or the room: motors switched off
// or a reboot in the air, the aircraft touching or dragging along the ground
// with its motors running, a take-off too soon after a landing.
void addDangerChecks(FlightChecks &checks);

// The take-off check alone, for an aircraft that needs waitMs on the ground
// between a landing and the next take-off (the model's own wait is
// FlightModel::relaunchWaitMs).
std::unique_ptr<FlightCheck> takeoffTooSoonCheck(double waitMs);
