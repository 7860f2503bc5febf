#include "preview/flightsnapshot.h"

#include "blocks/codeblock.h"
#include "blocks/variable.h"

#include <QElapsedTimer>

#include <utility>
#include <vector>

namespace {

// A program read from a damaged file might link its blocks in a circle: the
// copy stops past this many blocks, far beyond any program a child builds
// (the interpreter's own budget stops such a flight anyway).
const int maxCopiedBlocks = 4'000'000;
// Statements copied between two looks at the clock.
const int statementsPerLook = 32;

CodeBlock *copyOf(const CodeBlock &source)
{
    return new CodeBlock(source, CodeBlock::Detached());
}

} // namespace

FlightSnapshot::FlightSnapshot(const FlightSource &source)
    : changesAtStart(CodeBlock::changeCount()), assumptions(source.assumptions)
{
    sources.append(source.start);
    for (const CodeBlock *header : source.functionHeaders)
        sources.append(header);
    variables.reserve(source.variables.size());
    for (const Variable *variable : source.variables)
        variables.append(variable ? *variable : Variable());
    nextChain();
}

FlightSnapshot::~FlightSnapshot()
{
    for (CodeBlock *chain : qAsConst(chains))
        CodeBlock::deleteChain(chain);
}

void FlightSnapshot::nextChain()
{
    ++chainIndex;
    cursor = sources.value(chainIndex, nullptr);
    lastCopy = nullptr;
    if (chainIndex < sources.size())
        chains.append(nullptr);
}

// Chains are walked, not recursed, so a long one needs no deep stack.
FlightSnapshot::Copy FlightSnapshot::copy(double budgetMs)
{
    if (complete)
        return Copy::Complete;
    // Blocks freed meanwhile may have left these pointers dangling.
    if (CodeBlock::changeCount() != changesAtStart)
        return Copy::Stale;
    QElapsedTimer clock;
    clock.start();
    int sinceLook = 0;
    while (chainIndex < sources.size()) {
        for (; cursor && copies < maxCopiedBlocks; cursor = cursor->next) {
            if (budgetMs >= 0 && ++sinceLook >= statementsPerLook) {
                sinceLook = 0;
                if (double(clock.nsecsElapsed()) / 1e6 >= budgetMs)
                    return Copy::Under;
            }
            CodeBlock *copied = copyTree(cursor);
            copied->prev = lastCopy;
            if (lastCopy)
                lastCopy->next = copied;
            else
                chains.last() = copied;
            lastCopy = copied;
        }
        nextChain();
    }
    complete = true;
    sources.clear();
    return Copy::Complete;
}

// The block with everything standing in its slots, nested to any depth
// without recursion.
CodeBlock *FlightSnapshot::copyTree(const CodeBlock *block)
{
    CodeBlock *root = copyOf(*block);
    ++copies;
    std::vector<std::pair<const CodeBlock *, CodeBlock *>> pending{{block, root}};
    while (!pending.empty()) {
        const auto [source, copied] = pending.back();
        pending.pop_back();
        if (!source->args)
            continue;
        copied->args = new QList<CodeBlock *>();
        copied->args->reserve(source->args->size());
        for (const CodeBlock *slotBlock : qAsConst(*source->args)) {
            CodeBlock *slotCopy = nullptr;
            // A slot holding its own block would copy for ever.
            if (slotBlock && slotBlock != source && copies < maxCopiedBlocks) {
                slotCopy = copyOf(*slotBlock);
                slotCopy->ownerBlock = copied;
                ++copies;
                pending.emplace_back(slotBlock, slotCopy);
            }
            copied->args->append(slotCopy);
        }
    }
    return root;
}

FlightProgram FlightSnapshot::program()
{
    QList<Variable *> variableList;
    for (Variable &variable : variables)
        variableList.append(&variable);
    const QList<CodeBlock *> headers = chains.mid(1);
    FlightProgram program = FlightPreview::programOf(chains.value(0), headers, variableList);
    program.assumptions = assumptions;
    return program;
}
