// The flight preview's interpreter. Each block's code template (the same text
// the sketch is written from) is parsed once into a small expression tree; the
// chains are flattened into lists with jump targets for their bars, so long
// programs and deep nesting need no recursion. Values keep their C++ type.
// A limit reached stops the run through a flag that every chain, call and
// expression looks at, so the run winds down as the program would return.

#include "preview/flightinterpreter.h"

#include "blocks/codeblock.h"
#include "blocks/identifiers.h"
#include "blocks/variable.h"
#include "preview/flightexpression.h"
#include "preview/flightmodel.h"
#include "preview/flightrecorder.h"

#include <QHash>

#include <unordered_map>

namespace {

// ---------------------------------------------------------------- chains

// A chain flattened: the blocks in order and, for every opener, bar and break,
// the index it jumps to (-1 for none).
struct Chain
{
    std::vector<const CodeBlock *> blocks;
    std::vector<int> jump;
};

// Builds a chain's jumps while its blocks are appended: openers wait for
// their end bar, while loops for the breaks inside them.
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
            open.push_back(index);
            if (block->type == WhileBlock)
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
        if (chain.blocks[opener]->type == WhileBlock) {
            chain.jump[end] = opener;
            loops.pop_back();
        }
        open.pop_back();
    }

    std::vector<int> open;
    std::vector<int> loops;
};

Chain flatten(const CodeBlock *first)
{
    ChainBuilder builder;
    for (const CodeBlock *block = first; block; block = block->next)
        builder.append(block);
    return std::move(builder.chain);
}

// ---------------------------------------------------------------- the run

struct Storage
{
    FlightValue value;
    int type = SlotType::None;
    bool set = false;
};

quint32 idOf(const CodeBlock *block)
{
    return block ? block->id() : 0;
}

class Interpreter
{
public:
    Interpreter(const FlightProgram &program, const FlightLimits &limits, FlightChecks &checks)
        : program(program), limits(limits), recorder(program.lines, checks)
    {
        recorder.assume(&program.assumptions);
        for (const Variable *variable : program.variables) {
            if (!variable)
                continue;
            Storage &global = globals[variable->latinName];
            global.type = variable->type;
            global.value = convertedTo(FlightValue(), variable->type);
        }
        for (const CodeBlock *header : program.functionHeaders) {
            if (header)
                functions.insert(header->latinName, header);
        }
    }

    FlightRecord run()
    {
        if (program.start)
            runChain(program.start->next);
        return recorder.finish();
    }

private:
    enum class Outcome { Normal, Returned, Stopped };

    bool stopped() const { return recorder.stopped(); }

    void stop(FlightEnd::Reason reason) { recorder.stop(reason, idOf(current)); }

    // Counts a block carried out; false once the budget is spent.
    bool step()
    {
        if (++steps > limits.maxSteps)
            stop(FlightEnd::Reason::StepBudget);
        return !stopped();
    }

    // Slots and calls nest on the machine's stack: one budget for both, counted
    // across calls, so a function calling itself in deep slots stops with a
    // finding long before the stack runs out. Undone by --nesting.
    bool deeper()
    {
        if (nesting >= limits.maxNesting) {
            stop(FlightEnd::Reason::TooDeep);
            return false;
        }
        ++nesting;
        return true;
    }

    const Chain &chainOf(const CodeBlock *first)
    {
        auto found = chains.find(first);
        if (found == chains.end())
            found = chains.emplace(first, flatten(first)).first;
        return found->second;
    }

    Outcome runChain(const CodeBlock *first)
    {
        const Chain &chain = chainOf(first);
        const int count = int(chain.blocks.size());
        int pc = 0;
        while (pc < count) {
            if (!step())
                return Outcome::Stopped;
            const CodeBlock *block = chain.blocks[size_t(pc)];
            current = block;
            if (block->type == ReturnBlock) {
                returned = block->getArgsCount() > 0 ? argument(block, 0) : FlightValue();
                return stopped() ? Outcome::Stopped : Outcome::Returned;
            }
            pc = carryOut(chain, pc);
            if (stopped())
                return Outcome::Stopped;
        }
        return Outcome::Normal;
    }

    // Carries out the block at pc of the chain; returns the index of the next.
    int carryOut(const Chain &chain, int pc)
    {
        const CodeBlock *block = chain.blocks[size_t(pc)];
        const int target = chain.jump[size_t(pc)];
        switch (block->type) {
        case IfBlock:
        case IfElseBlock:
        case WhileBlock:
            return argument(block, 0).truth() || target < 0 ? pc + 1 : target + 1;
        case ElseBlock:
            return target >= 0 ? target + 1 : pc + 1;
        case EndBlock:
            return target >= 0 ? target : pc + 1;
        case AssignBlock:
            assign(block);
            return pc + 1;
        case HardwareInitBlock:
        case StartBlock:
        case FunctionHeaderBlock:
            return pc + 1;
        default:
            break;
        }
        if (block->codeCall == QLatin1String("break"))
            return target >= 0 ? chain.jump[size_t(target)] + 1 : pc + 1;
        evaluate(block);
        return pc + 1;
    }

    // The variable or parameter a name refers to; null for none.
    Storage *storage(const QString &name)
    {
        if (!frames.empty()) {
            auto local = frames.back().find(name);
            if (local != frames.back().end())
                return &local.value();
        }
        auto global = globals.find(name);
        return global == globals.end() ? nullptr : &global.value();
    }

    FlightValue read(const QString &name)
    {
        Storage *place = storage(name);
        if (!place)
            return constant(name);
        if (!place->set)
            recorder.notify({FlightNotice::Kind::UnsetVariableRead, idOf(current), name});
        return place->value;
    }

    static FlightValue constant(const QString &name)
    {
        if (name == QLatin1String("true"))
            return FlightValue::ofBool(true);
        if (name == QLatin1String("false"))
            return FlightValue::ofBool(false);
        if (name == QLatin1String("M_PI"))
            return FlightValue::ofDouble(VantorFlightModel::pi);
        if (name.endsWith(QLatin1String("::FusionMode")))
            return FlightValue::ofInt(1);
        return FlightValue::ofInt(0);
    }

    void assign(const CodeBlock *block)
    {
        const CodeBlock *target = block->getArgsCount() > 0 ? block->args->at(0) : nullptr;
        if (!target)
            return;
        QString name = target->latinName;
        if (target->type == ArgSlotBlock)
            name = toLatinString(target->lineEditText.trimmed());
        const FlightValue value = argument(block, 1);
        if (Storage *place = storage(name)) {
            place->value = convertedTo(value, place->type);
            place->set = true;
        }
    }

    FlightValue argument(const CodeBlock *block, int index)
    {
        if (index >= block->getArgsCount() || !block->args->at(index))
            return FlightValue();
        return evaluate(block->args->at(index));
    }

    FlightValue evaluate(const CodeBlock *block)
    {
        // A damaged project may nest slots without end; the sketch writes no
        // code below this depth either.
        if (slotDepth >= CodeBlock::maxSlotNesting)
            return FlightValue();
        if (!deeper())
            return FlightValue();
        ++slotDepth;
        const FlightValue value = evaluateBlock(block);
        --slotDepth;
        --nesting;
        return value;
    }

    FlightValue evaluateBlock(const CodeBlock *block)
    {
        switch (block->type) {
        case VariableBlock:
            return read(block->latinName);
        case HardwareBlock:
            return FlightValue();
        case ArgSlotBlock:
            return slotValue(block);
        default:
            break;
        }
        const FlightExpression *expression = parsed(block->codeCall);
        return expression ? evaluate(*expression, block) : FlightValue();
    }

    // Typed slot text, as the sketch writes it: a literal, or a name.
    FlightValue slotValue(const CodeBlock *slot)
    {
        const QString &typed = slot->lineEditText;
        if (typed.isEmpty())
            return FlightValue();
        if (slot->resultType == SlotType::Char)
            return FlightValue::ofChar(typed.size() == 3 && typed.at(0) == QLatin1Char('\'')
                                           ? typed.at(1).unicode()
                                           : typed.at(0).unicode());
        if (slot->resultType == SlotType::String || typed.startsWith(QLatin1Char('"')))
            return FlightValue::ofText(typed);
        const QString text = typed.trimmed();
        auto cached = literals.constFind(slot);
        if (cached != literals.constEnd())
            return cached.value();
        const QString latin = toLatinString(text);
        if (storage(latin))
            return read(latin);
        if (slot->resultType == SlotType::A && !isNumber(text))
            return FlightValue::ofText(typed);
        if (!text.isEmpty() && (text.at(0).isLetter() || text.at(0) == QLatin1Char('_')))
            return read(latin);
        const FlightExpression *expression = parsed(latin);
        FlightValue value = expression ? evaluate(*expression, slot) : FlightValue();
        literals.insert(slot, value);
        return value;
    }

    const FlightExpression *parsed(const QString &code)
    {
        auto found = templates.find(code);
        if (found == templates.end())
            found = templates.emplace(code, parseFlightExpression(code)).first;
        return found->second.get();
    }

    FlightValue evaluate(const FlightExpression &expression, const CodeBlock *block)
    {
        if (stopped())
            return FlightValue();
        switch (expression.op) {
        case FlightExpression::Number:
        case FlightExpression::Text:
            return expression.literal;
        case FlightExpression::Name:
            return read(expression.name);
        case FlightExpression::Placeholder:
            return argument(block, expression.slot);
        case FlightExpression::Unary:
            return applyUnary(expression.code, evaluate(*expression.operands[0], block));
        case FlightExpression::Binary:
            return binary(expression, block);
        case FlightExpression::Call:
            return call(expression, block);
        }
        return FlightValue();
    }

    FlightValue binary(const FlightExpression &expression, const CodeBlock *block)
    {
        const int op = expression.code;
        const FlightValue left = evaluate(*expression.operands[0], block);
        if (op == opCode("&&") || op == opCode("||")) {
            const bool isAnd = op == opCode("&&");
            if (left.truth() != isAnd)
                return FlightValue::ofBool(!isAnd);
            return FlightValue::ofBool(evaluate(*expression.operands[1], block).truth());
        }
        const FlightValue right = evaluate(*expression.operands[1], block);
        if (dividesByZero(op, left, right))
        {
            // A typed slot is part of its statement; a division block is its own.
            const CodeBlock *culprit = block->type == ArgSlotBlock ? current : block;
            recorder.notify({FlightNotice::Kind::DivisionByZero, idOf(culprit), QString()});
        }
        return applyBinary(op, left, right);
    }

    FlightValue call(const FlightExpression &expression, const CodeBlock *block)
    {
        std::vector<FlightValue> values;
        values.reserve(expression.operands.size());
        for (const auto &operand : expression.operands)
            values.push_back(evaluate(*operand, block));
        if (stopped())
            return FlightValue();
        const QString &name = expression.name;
        if (const FlightModel::CoreCall *core = FlightModel::findCoreCall(name, expression.member))
            return recorder.carryOut(*core, values, idOf(current));
        if (expression.member)
            return FlightValue();
        FlightValue math;
        if (applyMath(name, values, math))
            return math;
        return userCall(name, values);
    }

    const CodeBlock *functionOf(const QString &name, size_t argumentCount) const
    {
        const CodeBlock *header = nullptr;
        for (const CodeBlock *candidate : functions.values(name)) {
            if (candidate->getArgsCount() == int(argumentCount))
                header = candidate;
        }
        return header;
    }

    // The parameters of the function given the values of a call.
    static QHash<QString, Storage> frameOf(const CodeBlock *header,
                                           const std::vector<FlightValue> &values)
    {
        QHash<QString, Storage> frame;
        for (int i = 0; i < header->getArgsCount(); ++i) {
            const CodeBlock *parameter = header->args->at(i);
            if (!parameter)
                continue;
            Storage &place = frame[parameter->latinName];
            place.type = parameter->resultType;
            place.value = convertedTo(values[size_t(i)], parameter->resultType);
            place.set = true;
        }
        return frame;
    }

    FlightValue userCall(const QString &name, const std::vector<FlightValue> &values)
    {
        const CodeBlock *header = functionOf(name, values.size());
        if (!header)
            return FlightValue();
        if (int(frames.size()) >= limits.maxCallDepth) {
            stop(FlightEnd::Reason::CallDepth);
            return FlightValue();
        }
        if (!deeper())
            return FlightValue();
        frames.push_back(frameOf(header, values));
        const CodeBlock *caller = current;
        const int callerDepth = slotDepth;
        slotDepth = 0; // a body's slots nest afresh
        returned = FlightValue();
        const Outcome outcome = runChain(header->next);
        frames.pop_back();
        current = caller;
        slotDepth = callerDepth;
        --nesting;
        if (outcome != Outcome::Returned || header->resultType == SlotType::Void)
            return FlightValue();
        return convertedTo(returned, header->resultType);
    }

    const FlightProgram &program;
    const FlightLimits limits;
    FlightRecorder recorder;
    QHash<QString, Storage> globals;
    std::vector<QHash<QString, Storage>> frames;
    QMultiHash<QString, const CodeBlock *> functions;
    std::unordered_map<QString, std::unique_ptr<FlightExpression>> templates;
    std::unordered_map<const CodeBlock *, Chain> chains;
    QHash<const CodeBlock *, FlightValue> literals;
    const CodeBlock *current = nullptr;
    FlightValue returned;
    long steps = 0;
    int slotDepth = 0;
    int nesting = 0;
};

} // namespace

FlightRecord
interpretFlight(const FlightProgram &program, const FlightLimits &limits, FlightChecks &checks)
{
    return Interpreter(program, limits, checks).run();
}
