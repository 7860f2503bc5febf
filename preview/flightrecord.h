#pragma once

#include <QString>
#include <QVector>

#include <atomic>

// One command the aircraft carried out: when it began (seconds since the flight
// script started) and how long it took, where it left the aircraft, the core
// call's name, and the block that issued it by its id (0 for none) with that
// block's sketch line.
struct FlightStep
{
    double t = 0;
    double seconds = 0;
    double x = 0, y = 0, z = 0;
    double yaw = 0;
    QString command;
    int line = 0;
    quint32 blockId = 0;
};

// A problem the preview saw: a stable key (e.g. "no-landing"), the id of the
// block to blame and its sketch line (both 0 when no block is to blame) and a
// sentence for the user.
struct FlightFinding
{
    QString check;
    int line = 0;
    quint32 blockId = 0;
    QString message;
};

struct FlightLimits
{
    double ceilingMetres = 2.5;
    double fenceSideMetres = 4.0; // a square around the start point
    // Blocks carried out at most: far past any classroom program that ends
    // (counting to a million takes about three million), and a run that
    // spends it all still takes only a second or two.
    long maxSteps = 10000000;
    // Calls inside each other at most: a function that calls itself with a
    // move in every call reaches the flight time limit long before this.
    int maxCallDepth = 10000;
    // Slots and calls nested inside each other, counted together across
    // calls (a call is two or three); the run's own stack is sized for it.
    int maxNesting = 50000;
    // Raised from another thread when the flight is no longer wanted (the
    // program changed meanwhile): the run stops soon after, as if its budget
    // were spent, and its record is of no use. Null: never.
    const std::atomic<bool> *abandoned = nullptr;
};

struct FlightRecord
{
    QVector<FlightStep> steps;
    // The steps that moved or turned the aircraft, by index in order: the
    // points of its path. Lights, waits and the like add none, so a long loop
    // of them leaves the path as short as the flight it makes.
    QVector<int> path;
    QVector<FlightFinding> findings;
    double seconds = 0; // flight script's run time
};
