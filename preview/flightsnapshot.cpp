#include "preview/flightsnapshot.h"

#include "blocks/codeblock.h"
#include "blocks/variable.h"

#include <utility>
#include <vector>

namespace {

// A program read from a damaged file might link its blocks in a circle: the
// copy stops past this many blocks, far beyond any program a child builds
// (the interpreter's own budget stops such a flight anyway).
const int maxCopiedBlocks = 4'000'000;

CodeBlock *copyOf(const CodeBlock &source)
{
    return new CodeBlock(source, CodeBlock::Detached());
}

} // namespace

std::unique_ptr<FlightSnapshot> FlightSnapshot::take(const CodeBlock *startBlock,
                                                     const QList<CodeBlock *> &functionHeaders,
                                                     const QList<Variable *> &variables,
                                                     const FlightAssumptions &assumptions)
{
    std::unique_ptr<FlightSnapshot> snapshot(new FlightSnapshot);
    snapshot->start = snapshot->copyChain(startBlock);
    for (const CodeBlock *header : functionHeaders)
        snapshot->headers.append(snapshot->copyChain(header));
    snapshot->variables.reserve(variables.size());
    for (const Variable *variable : variables)
        snapshot->variables.append(variable ? *variable : Variable());
    snapshot->assumptions = assumptions;
    return snapshot;
}

FlightSnapshot::~FlightSnapshot()
{
    CodeBlock::deleteChain(start);
    for (CodeBlock *header : qAsConst(headers))
        CodeBlock::deleteChain(header);
}

// Chains are walked, not recursed, so a long one needs no deep stack.
CodeBlock *FlightSnapshot::copyChain(const CodeBlock *head)
{
    CodeBlock *first = nullptr;
    CodeBlock *last = nullptr;
    for (const CodeBlock *block = head; block && copies < maxCopiedBlocks; block = block->next) {
        CodeBlock *copy = copyTree(block);
        copy->prev = last;
        if (last)
            last->next = copy;
        else
            first = copy;
        last = copy;
    }
    return first;
}

// The block with everything standing in its slots, nested to any depth
// without recursion.
CodeBlock *FlightSnapshot::copyTree(const CodeBlock *block)
{
    CodeBlock *root = copyOf(*block);
    ++copies;
    std::vector<std::pair<const CodeBlock *, CodeBlock *>> pending{{block, root}};
    while (!pending.empty()) {
        const auto [source, copy] = pending.back();
        pending.pop_back();
        if (!source->args)
            continue;
        copy->args = new QList<CodeBlock *>();
        copy->args->reserve(source->args->size());
        for (const CodeBlock *slotBlock : qAsConst(*source->args)) {
            CodeBlock *slotCopy = nullptr;
            // A slot holding its own block would copy for ever.
            if (slotBlock && slotBlock != source && copies < maxCopiedBlocks) {
                slotCopy = copyOf(*slotBlock);
                slotCopy->ownerBlock = copy;
                ++copies;
                pending.emplace_back(slotBlock, slotCopy);
            }
            copy->args->append(slotCopy);
        }
    }
    return root;
}

FlightProgram FlightSnapshot::program()
{
    QList<Variable *> variableList;
    for (Variable &variable : variables)
        variableList.append(&variable);
    FlightProgram program = FlightPreview::programOf(start, headers, variableList);
    program.assumptions = assumptions;
    return program;
}
