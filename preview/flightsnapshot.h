#pragma once

#include "preview/flightpreview.h"

#include <QList>
#include <QVector>

#include <memory>

class CodeBlock;
struct Variable;

// A copy of what the flight preview reads of the program (the main script,
// the project's functions with their bodies and slots, the variables and the
// sensor assumptions), taken on the thread that edits the program and flown
// on another while the user goes on editing. The copies keep the ids and
// the sketch lines of the blocks they copy, so the flight names the blocks of
// the program; no pointer into the program is kept. A snapshot may be
// released on any thread.
class FlightSnapshot
{
public:
    static std::unique_ptr<FlightSnapshot> take(const CodeBlock *startBlock,
                                                const QList<CodeBlock *> &functionHeaders,
                                                const QList<Variable *> &variables,
                                                const FlightAssumptions &assumptions);
    ~FlightSnapshot();
    FlightSnapshot(const FlightSnapshot &) = delete;
    FlightSnapshot &operator=(const FlightSnapshot &) = delete;

    // The copied program as the preview flies it, with the lines of its
    // blocks; it points into this snapshot and lives as long as it does.
    FlightProgram program();
    // How many blocks were copied.
    int blockCount() const { return copies; }

private:
    FlightSnapshot() = default;
    CodeBlock *copyChain(const CodeBlock *head);
    CodeBlock *copyTree(const CodeBlock *block);

    CodeBlock *start = nullptr;
    QList<CodeBlock *> headers;
    QVector<Variable> variables;
    FlightAssumptions assumptions;
    int copies = 0;
};
