#pragma once

#include "bench/benchreport.h"

#include <QList>

class MainWindow;

// The flight preview on the program open in the window: opening its panel
// (the studio's own time, and the wait until the flight is shown), the
// refresh after one typed slot (the studio's own time to start the flight
// and to show it), and the panel's drawing of a 50,000-command recording.
// The panel is closed again afterwards.
QList<Figure> measurePreviewRows(MainWindow *window, int chainBlocks, bool quick);
