#pragma once

#include "bench/benchreport.h"
#include "ui/flightview.h"

#include <QList>

// Drawing the flight preview of long recordings: the first frame of a new
// recording (its picture built) and a playback frame after it, for
// recordings of 500, 5,000 and 50,000 commands that each move the aircraft.
QList<Figure> measurePreviewDrawing(bool quick);

// The worst case for the drawing: every command moves the aircraft, and to a
// new spot, wandering over the fence square in 10 cm hops the way a loop
// over a counter and a sensor might, so no two points coincide. Each command
// takes commandSeconds.
QVector<FlightView::Point> wanderingFlight(int commands);
inline constexpr double commandSeconds = 0.001;
