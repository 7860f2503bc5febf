#pragma once

#include "preview/flightcheck.h"
#include "preview/flightrecord.h"

#include <QList>

class CodeBlock;
struct Variable;

// What the preview flies: the main script below the start block, the
// project's own functions and its variables, and the sketch line of each
// block by id, for the steps and findings to name.
struct FlightProgram
{
    const CodeBlock *start = nullptr;
    QList<const CodeBlock *> functionHeaders;
    QList<const Variable *> variables;
    BlockLines lines;
};

// Runs the block program on the simulated aircraft of the platform's flight
// model and records the flight, without compiling anything: the blocks are
// interpreted with C++'s arithmetic (integer division, conversions to the
// declared types). Always ends: at the simulator's time limit, after
// maxSteps blocks or at maxCallDepth nested calls, which the never-ends check
// reports, or at maxNesting slots and calls inside each other, which the
// too-deep check reports. Flying reads the blocks and changes nothing in them.
class FlightPreview
{
public:
    // The program on the canvas, with the lines its blocks hold from the
    // sketch last generated.
    static FlightProgram programOf(const CodeBlock *startBlock,
                                   const QList<CodeBlock *> &functionHeaders,
                                   const QList<Variable *> &variables);
    // Flies with the standard pre-flight checks.
    static FlightRecord fly(const FlightProgram &program,
                            const FlightLimits &limits = FlightLimits());
    // Flies with these checks: standardFlightChecks() and any of one's own.
    // A program that would not compile is not flown: its record holds only
    // the compile findings (see compileFindings()).
    static FlightRecord
    fly(const FlightProgram &program, const FlightLimits &limits, FlightChecks &checks);
};
