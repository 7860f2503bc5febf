#pragma once

#include <QString>

#include <vector>

class CodeBlock;

// The block chains as the flight preview runs them, and what can be known of
// them before running: loops with no way out and functions that call
// themselves whatever happens.

// A chain flattened: the blocks in order and, for every opener, bar and break,
// the index it jumps to (-1 for none): an opener to its else or end bar, an
// else bar to the end bar, a loop's end bar back to the loop, a break to its
// loop.
struct Chain
{
    std::vector<const CodeBlock *> blocks;
    std::vector<int> jump;
};

// The chain from first, flattened with its jumps.
Chain flatten(const CodeBlock *first);

// The block's words as the palette shows them, its slots as "…".
QString wordsOf(const CodeBlock *block);

// A value that is the same every time: typed numbers and true or false, and
// comparisons, logic and arithmetic made only of them. Anything else (a
// variable, a sensor, a call) counts as one that may change.
bool isConstantValue(const CodeBlock *value, int depth = 0);

// What can be known of a while loop before running it.
struct LoopFacts
{
    // Nothing ends it: its condition is constant, and no break of its own
    // and no return stands in its body.
    bool noWayOut = false;
    // Only its condition ends it (no break, no return inside), and all the
    // condition reads is known: the variables named, and sensors or not.
    bool onlyConditionEnds = false;
    std::vector<QString> conditionNames;
    bool conditionReadsSensors = false;
};

// The facts of the while loop at index opener of the chain.
LoopFacts loopFacts(const Chain &chain, int opener);

// A function body that calls the function again whatever happens: a call of
// it stands in the body itself (not inside an if or a loop), or is returned,
// before anything returns. The block of that call; null for none.
const CodeBlock *unconditionalSelfCall(const Chain &body, const CodeBlock *header);
