#pragma once

#include "preview/flightassumptions.h"
#include "preview/flightcheck.h"
#include "preview/flightrecord.h"

#include <QList>

class CodeBlock;
struct Variable;

// What the preview flies: the main script below the start block, the
// project's own functions and its variables, the sketch line of each
// block by id, for the steps and findings to name, and what the sensors
// are assumed to read.
struct FlightProgram
{
    const CodeBlock *start = nullptr;
    QList<const CodeBlock *> functionHeaders;
    QList<const Variable *> variables;
    BlockLines lines;
    FlightAssumptions assumptions;
};

// Runs the block program on the simulated aircraft of the platform's flight
// model and records the flight, without compiling anything: the blocks are
// interpreted with C++'s arithmetic (integer division, conversions to the
// declared types). Always ends: at the simulator's time limit or in a loop
// with no way out (the never-ends finding), at maxCallDepth nested calls
// (endless-recursion), after maxSteps blocks (too-much-work), or at
// maxNesting slots and calls inside each other (too-deep); the steps flown up
// to there stay in the record. Flying reads the blocks and changes nothing in
// them.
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
