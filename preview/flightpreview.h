#pragma once

#include <QList>
#include <QString>
#include <QVector>

class CodeBlock;
struct Variable;

// One command the aircraft carried out: when it began (seconds since the flight
// script started), where it left the aircraft, the core call's name and the
// block that issued it with that block's sketch line.
struct FlightStep
{
    double t = 0;
    double x = 0, y = 0, z = 0;
    double yaw = 0;
    QString command;
    int line = 0;
    const CodeBlock *block = nullptr;
};

// A problem the preview saw: a stable key (e.g. "no-landing"), the block and
// its sketch line (0 when no block is to blame) and a sentence for the user.
struct FlightFinding
{
    QString check;
    int line = 0;
    const CodeBlock *block = nullptr;
    QString message;
};

struct FlightLimits
{
    double ceilingMetres = 2.5;
    double fenceSideMetres = 4.0; // a square around the start point
    // Blocks carried out at most; an endless loop without flight commands
    // never reaches the time limit, so this ends it.
    long maxSteps = 100000;
    int maxCallDepth = 200;
};

struct FlightRecord
{
    QVector<FlightStep> steps;
    QVector<FlightFinding> findings;
    double seconds = 0; // flight script's run time
};

// Runs the block program on the simulated aircraft of the platform's flight
// model and records the flight, without compiling anything: the blocks are
// interpreted with C++'s arithmetic (integer division, conversions to the
// declared types). Always ends: at the simulator's time limit, after
// maxSteps blocks or at maxCallDepth nested calls, with a "never-ends" finding.
class FlightPreview
{
public:
    // Writes the sketch once to learn each block's sketch line, then flies.
    static FlightRecord fly(CodeBlock *startBlock,
                            const QList<CodeBlock *> &functionHeaders,
                            QList<Variable *> &variables,
                            const FlightLimits &limits = FlightLimits());
};
