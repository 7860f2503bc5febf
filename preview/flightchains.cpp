#include "preview/flightchains.h"

#include "blocks/codeblock.h"
#include "blocks/identifiers.h"

namespace {

// Builds a chain's jumps while its blocks are appended: openers wait for
// their end bar, loops for the breaks inside them.
class ChainBuilder
{
public:
    void append(const CodeBlock *block)
    {
        const int index = int(chain.blocks.size());
        chain.blocks.push_back(block);
        chain.jump.push_back(-1);
        switch (block->type) {
        case IfBlock:
        case IfElseBlock:
        case WhileBlock:
        case RepeatBlock:
            open.push_back(index);
            if (isLoopOpener(block->type))
                loops.push_back(index);
            break;
        case ElseBlock:
            if (!open.empty())
                chain.jump[open.back()] = index; // a false condition goes past the else bar
            break;
        case EndBlock:
            close(index);
            break;
        default:
            if (block->codeCall == QLatin1String("break") && !loops.empty())
                chain.jump[index] = loops.back();
            break;
        }
    }

    Chain chain;

private:
    void close(int end)
    {
        if (open.empty())
            return;
        const int opener = open.back();
        if (chain.jump[opener] >= 0)
            chain.jump[chain.jump[opener]] = end; // the else bar skips to the end
        else
            chain.jump[opener] = end;
        if (isLoopOpener(chain.blocks[opener]->type)) {
            chain.jump[end] = opener;
            loops.pop_back();
        }
        open.pop_back();
    }

    std::vector<int> open;
    std::vector<int> loops;
};

} // namespace

Chain flatten(const CodeBlock *first)
{
    ChainBuilder builder;
    for (const CodeBlock *block = first; block; block = block->next)
        builder.append(block);
    return std::move(builder.chain);
}

// The block's words as the palette shows them, its slots as "…".
QString wordsOf(const CodeBlock *block)
{
    if (!block)
        return QString();
    return block->labels.join(QStringLiteral(" … ")).simplified();
}

// A value that is the same every time: typed numbers and true or false, and
// comparisons, logic and arithmetic made only of them. Anything else (a
// variable, a sensor, a call) counts as one that may change.
bool isConstantValue(const CodeBlock *value, int depth)
{
    if (!value || depth > CodeBlock::maxSlotNesting)
        return false;
    if (value->type == ArgSlotBlock) {
        const QString text = value->lineEditText.trimmed();
        return isNumber(text) || text == QLatin1String("true") || text == QLatin1String("false");
    }
    if (value->type != CompareBlock && value->type != LogicBlock && value->type != ArithmeticBlock)
        return false;
    for (int i = 0; i < value->getArgsCount(); ++i) {
        if (!isConstantValue(value->args->at(i), depth + 1))
            return false;
    }
    return true;
}

namespace {

// True when a break of the loop's own or a return stands in its body.
bool leavesFromInside(const Chain &chain, int opener, int end)
{
    for (int i = opener + 1; i < end; ++i) {
        const CodeBlock *block = chain.blocks[size_t(i)];
        if (block->type == ReturnBlock)
            return true;
        if (block->codeCall == QLatin1String("break") && chain.jump[size_t(i)] == opener)
            return true;
    }
    return false;
}

// The C library's maths and constants: they read nothing but their arguments.
bool isPureCall(const QString &codeCall)
{
    static const char *const names[] = {
        "abs", "sqrt", "pow", "sin", "cos", "tan", "asin", "acos", "atan2", "M_PI"};
    const QString name = codeCall.section(QLatin1Char('('), 0, 0).trimmed();
    for (const char *pure : names) {
        if (name == QLatin1String(pure))
            return true;
    }
    return false;
}

// Adds what the value reads to inputs; false when it reads something that
// cannot be followed (a call of one's own, text that is no name or number).
bool collectInputs(const CodeBlock *value, LoopFacts &facts, int depth)
{
    if (!value || depth > CodeBlock::maxSlotNesting)
        return false;
    switch (value->type) {
    case VariableBlock:
        facts.conditionNames.push_back(value->latinName);
        return true;
    case ArgSlotBlock: {
        const QString text = value->lineEditText.trimmed();
        if (text.isEmpty() || isNumber(text))
            return true;
        const QString name = toLatinString(text);
        facts.conditionNames.push_back(name);
        return isStringValidIdentifier(name);
    }
    case CallBlock:
        if (value->codeCall.startsWith(QLatin1String("vantor.")))
            facts.conditionReadsSensors = true;
        else if (!isPureCall(value->codeCall))
            return false;
        break;
    case CompareBlock:
    case LogicBlock:
    case ArithmeticBlock:
        break;
    default:
        return false;
    }
    for (int i = 0; i < value->getArgsCount(); ++i) {
        if (!collectInputs(value->args->at(i), facts, depth + 1))
            return false;
    }
    return true;
}

} // namespace

LoopFacts loopFacts(const Chain &chain, int opener)
{
    LoopFacts facts;
    const CodeBlock *loop = chain.blocks[size_t(opener)];
    const int end = chain.jump[size_t(opener)];
    if (loop->type != WhileBlock || end < 0 || loop->getArgsCount() < 1)
        return facts;
    const CodeBlock *condition = loop->args->at(0);
    const bool leaves = leavesFromInside(chain, opener, end);
    facts.noWayOut = !leaves && isConstantValue(condition);
    facts.onlyConditionEnds = !leaves && collectInputs(condition, facts, 0);
    return facts;
}

// A function body that calls the function again whatever happens: a call of
// it stands in the body itself (not inside an if or a loop), or is returned,
// before anything returns. The block of that call; null for none.
const CodeBlock *unconditionalSelfCall(const Chain &body, const CodeBlock *header)
{
    int depth = 0;
    for (const CodeBlock *block : body.blocks) {
        // A repeat loop's body may run no time at all.
        if (block->type == IfBlock || block->type == IfElseBlock || isLoopOpener(block->type))
            ++depth;
        else if (block->type == EndBlock)
            --depth;
        if (depth != 0)
            continue;
        const CodeBlock *call = block;
        if (block->type == ReturnBlock)
            call = block->getArgsCount() > 0 ? block->args->at(0) : nullptr;
        if (call && call->type == CallBlock && call->codeCall == header->codeCall)
            return block;
        if (block->type == ReturnBlock)
            return nullptr;
    }
    return nullptr;
}
