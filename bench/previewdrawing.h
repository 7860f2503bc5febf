#pragma once

#include "bench/benchreport.h"

#include <QList>

// Drawing the flight preview of long recordings: the first frame of a new
// recording (its picture built) and a playback frame after it, for
// recordings of 500, 5,000 and 50,000 commands that each move the aircraft.
QList<Figure> measurePreviewDrawing(bool quick);
