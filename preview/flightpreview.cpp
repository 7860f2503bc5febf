/*
 * Puts the start block, function headers and variables together with the sketch lines of their
 * statements, then flies the result. A flight starts only when compileFindings() reports nothing;
 * the interpreter then drives the checks it is given.
 */
#include "preview/flightpreview.h"

#include "blocks/codeblock.h"
#include "blocks/variable.h"
#include "preview/compilechecks.h"
#include "preview/flightchecks.h"
#include "preview/flightinterpreter.h"

namespace {

// Statements hold their sketch line; blocks in slots share their statement's.
void addLines(const CodeBlock *head, BlockLines &lines)
{
    for (const CodeBlock *block = head; block; block = block->next) {
        if (block->getSourceCodeLine() > 0)
            lines.insert(block->id(), block->getSourceCodeLine());
        lines.statements.insert(block->id(), block);
    }
}

} // namespace

FlightProgram FlightPreview::programOf(const CodeBlock *startBlock,
                                       const QList<CodeBlock *> &functionHeaders,
                                       const QList<Variable *> &variables)
{
    FlightProgram program;
    program.start = startBlock;
    // A null start is fine: the walk ends before its first block and adds nothing.
    addLines(startBlock, program.lines);
    for (const CodeBlock *header : functionHeaders) {
        program.functionHeaders.append(header);
        addLines(header, program.lines);
    }
    for (const Variable *variable : variables)
        program.variables.append(variable);
    // The program holds pointers, not copies, so the blocks and variables must outlive it and any
    // flight made from it.
    return program;
}

FlightRecord FlightPreview::fly(const FlightProgram &program, const FlightLimits &limits)
{
    FlightChecks checks = standardFlightChecks(limits);
    return fly(program, limits, checks);
}

FlightRecord
FlightPreview::fly(const FlightProgram &program, const FlightLimits &limits, FlightChecks &checks)
{
    // A program that does not compile never flies: the aircraft would keep
    // the program it has.
    FlightRecord notBuilt;
    // With findings, the record goes back without steps or path and with 0 seconds.
    notBuilt.findings = compileFindings(program);
    if (!notBuilt.findings.isEmpty())
        return notBuilt;
    return interpretFlight(program, limits, checks);
}
