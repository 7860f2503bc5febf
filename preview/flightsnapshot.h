#pragma once

#include "preview/flightpreview.h"

#include <QList>
#include <QVector>

class CodeBlock;
struct Variable;

// Where the program to fly stands: the main script's start block, the
// project's functions, its variables and what the sensors are assumed to
// read.
struct FlightSource
{
    const CodeBlock *start = nullptr;
    QList<CodeBlock *> functionHeaders;
    QList<Variable *> variables;
    FlightAssumptions assumptions;
};

// A copy of what the flight preview reads of the program (the main script,
// the project's functions with their bodies and slots, the variables and the
// sensor assumptions), flown on another thread while the user goes on
// editing. The copies keep the ids and the sketch lines of the blocks they
// copy, so the flight names the blocks of the program; no pointer into the
// program is kept once the copy is complete.
//
// A large program is copied a slice at a time on the thread that edits it,
// between the user's actions: any change of a block meanwhile makes the copy
// stale, and nothing more is read of the program then. Making and releasing
// the copies is no change of the program. A snapshot may be released on any
// thread.
class FlightSnapshot
{
public:
    enum class Copy { Under, Complete, Stale };

    // Variables and assumptions are copied at once, the blocks by copy().
    explicit FlightSnapshot(const FlightSource &source);
    ~FlightSnapshot();
    FlightSnapshot(const FlightSnapshot &) = delete;
    FlightSnapshot &operator=(const FlightSnapshot &) = delete;

    // Copies blocks for about budgetMs (a negative budget: to the end).
    Copy copy(double budgetMs);
    bool isComplete() const { return complete; }

    // The copied program as the preview flies it, with the lines of its
    // blocks; it points into this snapshot and lives as long as it does.
    // Only of a complete copy.
    FlightProgram program();
    // How many blocks were copied.
    int blockCount() const { return copies; }

private:
    CodeBlock *copyTree(const CodeBlock *block);
    void nextChain();

    // The program's chains to copy, read only while the program is
    // unchanged since the copy began.
    QList<const CodeBlock *> sources;
    quint64 changesAtStart = 0;
    int chainIndex = -1;
    const CodeBlock *cursor = nullptr;
    CodeBlock *lastCopy = nullptr;
    bool complete = false;

    // Copies of sources, in the same order (null for a null source).
    QList<CodeBlock *> chains;
    QVector<Variable> variables;
    FlightAssumptions assumptions;
    int copies = 0;
};
