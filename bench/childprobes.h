#pragma once

// Start-up and memory are measured in fresh processes: kivora-bench starts
// itself again with --startup-child or --memory-child.

#include "bench/benchreport.h"

#include <QList>
#include <QString>

class QApplication;

// The child's side: shows the studio, reports on standard output, exits.
int runStartupChild(QApplication &app);
int runMemoryChild(const QString &path);

// The parent's side: starts the children and turns what they report into figures.
Figure measureStartup(bool quick);
QList<Figure> measureMemory(const QString &path);
