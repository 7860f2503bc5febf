// The flight preview's interpreter. Each block's code template (the same text
// the sketch is written from) is parsed once into a small expression tree; the
// chains are flattened into lists with jump targets for their bars, so long
// programs and deep nesting need no recursion. Values keep their C++ type.
// A limit reached stops the run through a flag that every chain, call and
// expression looks at, so the run winds down as the program would return.
// Calls recurse on the machine's stack, so the run has a thread of its own
// with a stack sized for the deepest nesting the limits allow.

#include "preview/flightinterpreter.h"

#include "blocks/codeblock.h"
#include "blocks/identifiers.h"
#include "blocks/variable.h"
#include "preview/flightchains.h"
#include "preview/flightexpression.h"
#include "preview/flightmodel.h"
#include "preview/flightrecorder.h"

#include <QHash>
#include <QThread>

#include <unordered_map>

namespace {

// What a turn of a loop could change for the turns after it: variables, the
// aircraft, and what sensors read (which follows the aircraft and, for some,
// the time). A turn that changes none of it is the same turn again, for ever.
struct LoopTurn
{
    int loop = -1;
    long assignments = 0;
    long sensorReads = 0;
    VantorFlightModel::Aircraft aircraft;
    long conditionWrites = 0; // assignments to what the condition reads
};

bool sameAircraft(const VantorFlightModel::Aircraft &a, const VantorFlightModel::Aircraft &b)
{
    return a.armed == b.armed && a.flying == b.flying && a.x == b.x && a.y == b.y && a.z == b.z &&
           a.yaw == b.yaw && a.pitch == b.pitch && a.roll == b.roll && a.yawSpeed == b.yawSpeed &&
           a.claw == b.claw && a.armCommandPending == b.armCommandPending;
}

// The turn just made will come again for ever: it changed nothing at all, or
// nothing the condition reads in a loop only its condition ends.
bool repeatsItself(const LoopTurn &before, const LoopTurn &now, const LoopFacts &facts)
{
    const bool aircraftStill = sameAircraft(before.aircraft, now.aircraft);
    const bool clockStill = now.aircraft.clockMs == before.aircraft.clockMs;
    const bool readsCanDiffer = now.sensorReads != before.sensorReads && !clockStill;
    if (now.assignments == before.assignments && !readsCanDiffer && aircraftStill)
        return true;
    if (!facts.onlyConditionEnds || now.conditionWrites != before.conditionWrites)
        return false;
    return !facts.conditionReadsSensors || (aircraftStill && clockStill);
}

// ---------------------------------------------------------------- the run

struct Storage
{
    long writes = 0;
    FlightValue value;
    int type = SlotType::None;
    bool set = false;
};

quint32 idOf(const CodeBlock *block)
{
    return block ? block->id() : 0;
}

// The counters of the repeat loops now running in one run of a chain, by the
// index of their opener: a loop has one from its start until it ends or is
// broken out of, so the opener tells a loop starting from one coming back.
using RepeatCounters = std::unordered_map<int, std::int32_t>;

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

    void stop(FlightEnd::Reason reason, const QString &name = QString())
    {
        recorder.stop(reason, idOf(current), name.isNull() ? wordsOf(current) : name);
    }

    // Counts a block carried out; false once the budget is spent or the
    // flight is no longer wanted.
    bool step()
    {
        if (++steps > limits.maxSteps || abandoned())
            stop(FlightEnd::Reason::StepBudget);
        return !stopped();
    }

    // Looked at every thousand blocks or so: about a microsecond apart.
    bool abandoned() const
    {
        return limits.abandoned && (steps & 1023) == 0 &&
               limits.abandoned->load(std::memory_order_relaxed);
    }

    // Something the preview has no meaning for: said once on its block, and
    // read as 0.
    FlightValue cannotPreview(const QString &what)
    {
        recorder.notify({FlightNotice::Kind::CannotPreview, idOf(current), what});
        return FlightValue();
    }

    const LoopFacts &factsOf(const Chain &chain, int opener)
    {
        const CodeBlock *loop = chain.blocks[size_t(opener)];
        auto found = loops.find(loop);
        if (found == loops.end())
            found = loops.emplace(loop, loopFacts(chain, opener)).first;
        return found->second;
    }

    long writesTo(const std::vector<QString> &names)
    {
        long writes = 0;
        for (const QString &name : names) {
            if (const Storage *place = storage(name))
                writes += place->writes;
        }
        return writes;
    }

    // The condition of a loop held again: when the turn just made changed
    // nothing its condition or its body reads, the loop repeats it for ever,
    // and the run stops at once instead of repeating it to a limit.
    void checkTurn(const Chain &chain, int opener, std::vector<LoopTurn> &turns)
    {
        const LoopFacts &facts = factsOf(chain, opener);
        LoopTurn now{opener, assignments, recorder.sensorReads(), recorder.aircraftNow(), 0};
        if (facts.onlyConditionEnds)
            now.conditionWrites = writesTo(facts.conditionNames);
        for (LoopTurn &turn : turns) {
            if (turn.loop != opener)
                continue;
            if (repeatsItself(turn, now, facts))
                stop(FlightEnd::Reason::EndlessLoop);
            turn = now;
            return;
        }
        turns.push_back(now);
    }

    // A limit reached while this chain ran: the innermost loop around pc
    // with no way out, or else the function of the body calling itself
    // whatever happens, is what really never ends.
    void explainStop(const Chain &chain, int pc, const CodeBlock *header)
    {
        for (int opener = pc; opener >= 0; --opener) {
            const CodeBlock *block = chain.blocks[size_t(opener)];
            if (block->type == WhileBlock && chain.jump[size_t(opener)] >= pc &&
                factsOf(chain, opener).noWayOut) {
                recorder.explainLimit(
                    {FlightEnd::Endless::Kind::Loop, block->id(), wordsOf(block)});
                return;
            }
        }
        if (!header)
            return;
        if (const CodeBlock *call = unconditionalSelfCall(chain, header))
            recorder.explainLimit({FlightEnd::Endless::Kind::Recursion,
                                   call->id(),
                                   header->labels.value(0).trimmed()});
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

    // Runs the chain from first; header is the function whose body it is
    // (null for the main script).
    Outcome runChain(const CodeBlock *first, const CodeBlock *header = nullptr)
    {
        const Chain &chain = chainOf(first);
        const int count = int(chain.blocks.size());
        std::vector<LoopTurn> turns;
        RepeatCounters repeats;
        int pc = 0;
        while (pc < count) {
            const CodeBlock *block = chain.blocks[size_t(pc)];
            if (step()) {
                current = block;
                if (block->type == ReturnBlock) {
                    returned = block->getArgsCount() > 0 ? argument(block, 0) : FlightValue();
                    if (!stopped())
                        return Outcome::Returned;
                } else {
                    const int next = carryOut(chain, pc, repeats);
                    if (block->type == WhileBlock && next == pc + 1 && !stopped())
                        checkTurn(chain, pc, turns);
                    if (!stopped()) {
                        pc = next;
                        continue;
                    }
                }
            }
            explainStop(chain, pc, header);
            return Outcome::Stopped;
        }
        return Outcome::Normal;
    }

    // Carries out the block at pc of the chain; returns the index of the next.
    int carryOut(const Chain &chain, int pc, RepeatCounters &repeats)
    {
        const CodeBlock *block = chain.blocks[size_t(pc)];
        const int target = chain.jump[size_t(pc)];
        switch (block->type) {
        case IfBlock:
        case IfElseBlock:
        case WhileBlock:
            return argument(block, 0).truth() || target < 0 ? pc + 1 : target + 1;
        case RepeatBlock:
            return repeatTurn(block, pc, target, repeats);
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
        if (block->codeCall == QLatin1String("break")) {
            if (target < 0)
                return pc + 1;
            repeats.erase(target); // a repeat loop broken out of starts afresh
            return chain.jump[size_t(target)] + 1;
        }
        evaluate(block);
        return pc + 1;
    }

    // As the sketch's loop "for (int counter = count; counter > 0; counter--)"
    // runs: the count is evaluated once, when the loop starts, and every
    // return from the end bar takes one off the counter.
    int repeatTurn(const CodeBlock *loop, int pc, int end, RepeatCounters &repeats)
    {
        auto running = repeats.find(pc);
        if (running == repeats.end())
            running = repeats.emplace(pc, toInt(argument(loop, 0))).first;
        else
            --running->second;
        if (running->second > 0 || end < 0)
            return pc + 1;
        repeats.erase(running);
        return end + 1;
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

    FlightValue read(const QString &name, Storage *place = nullptr)
    {
        if (!place)
            place = storage(name);
        if (!place)
            return constant(name);
        if (!place->set)
            recorder.notify({FlightNotice::Kind::UnsetVariableRead, idOf(current), name});
        return stored(place->value);
    }

    // The names of the core library and of C++ that templates use.
    FlightValue constant(const QString &name)
    {
        FlightValue value;
        if (name == QLatin1String("true") || name == QLatin1String("false"))
            value = FlightValue::ofBool(name == QLatin1String("true"));
        else if (name == QLatin1String("M_PI"))
            value = FlightValue::ofDouble(VantorFlightModel::pi);
        else if (name == QLatin1String("MainController::OverrideMode"))
            value = FlightValue::ofInt(0);
        else if (name == QLatin1String("MainController::FusionMode"))
            value = FlightValue::ofInt(1);
        else
            return cannotPreview(name);
        value.constant = true;
        return value;
    }

    void assign(const CodeBlock *block)
    {
        const CodeBlock *target = block->getArgsCount() > 0 ? block->args->at(0) : nullptr;
        if (!target)
            return;
        const FlightValue value = argument(block, 1);
        if (Storage *place = storage(typedText(target))) {
            place->value = convertedTo(value, place->type);
            place->set = true;
            ++place->writes;
            ++assignments;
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
        case VariableBlock: {
            const TypedText &name = typedText(block);
            return read(name.latin, storage(name));
        }
        case HardwareBlock:
            return cannotPreview(wordsOf(block));
        case ArgSlotBlock:
            return slotValue(block);
        default:
            break;
        }
        const FlightExpression *expression = templateOf(block);
        return expression ? evaluate(*expression, block) : cannotPreview(wordsOf(block));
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
        TypedText &text = typedText(slot);
        if (text.hasLiteral)
            return text.literal;
        if (Storage *place = storage(text))
            return read(text.latin, place);
        if (slot->resultType == SlotType::A && !text.number)
            return FlightValue::ofText(typed);
        if (text.identifier)
            return read(text.latin);
        // Anything else is written into the sketch as code, a number mostly;
        // numbers are kept, since the slot holds them for good.
        const FlightExpression *expression = parsed(text.latin);
        if (!expression)
            return cannotPreview(typed);
        const FlightValue value = evaluate(*expression, slot);
        if (value.constant) {
            TypedText &same = typedText(slot); // evaluating may have added others
            same.literal = value;
            same.hasLiteral = true;
        }
        return value;
    }

    // A slot's typed text (or a variable block's name) as the sketch reads
    // it, worked out once: blocks keep their text while the program flies.
    // The global variable of that name, if any, is found once too.
    struct TypedText
    {
        QString latin;
        bool number = false;
        bool identifier = false;
        bool hasLiteral = false;
        FlightValue literal;
        Storage *global = nullptr;
    };

    TypedText &typedText(const CodeBlock *block)
    {
        auto found = typedTexts.find(block);
        if (found != typedTexts.end())
            return found->second;
        TypedText text;
        if (block->type == ArgSlotBlock) {
            const QString trimmed = block->lineEditText.trimmed();
            text.latin = toLatinString(trimmed);
            text.number = isNumber(trimmed);
        } else {
            text.latin = block->latinName;
        }
        text.identifier = isStringValidIdentifier(text.latin);
        auto global = globals.find(text.latin);
        text.global = global == globals.end() ? nullptr : &global.value();
        return typedTexts.emplace(block, text).first->second;
    }

    // Globals are never added to after the start, so the place found stays.
    Storage *storage(const TypedText &text)
    {
        if (!frames.empty()) {
            auto local = frames.back().find(text.latin);
            if (local != frames.back().end())
                return &local.value();
        }
        return text.global;
    }

    // A block's own template, parsed once.
    const FlightExpression *templateOf(const CodeBlock *block)
    {
        auto found = blockTemplates.find(block);
        if (found == blockTemplates.end())
            found = blockTemplates.emplace(block, parsed(block->codeCall)).first;
        return found->second;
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
        if (dividesByZero(op, left, right)) {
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
            return cannotPreview(QStringLiteral("vantor.") + name);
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
            place.value = stored(convertedTo(values[size_t(i)], parameter->resultType));
            place.set = true;
        }
        return frame;
    }

    FlightValue userCall(const QString &name, const std::vector<FlightValue> &values)
    {
        const CodeBlock *header = functionOf(name, values.size());
        if (!header)
            return cannotPreview(name);
        if (int(frames.size()) >= limits.maxCallDepth) {
            stop(FlightEnd::Reason::CallDepth, header->labels.value(0).trimmed());
            return FlightValue();
        }
        if (!deeper())
            return FlightValue();
        frames.push_back(frameOf(header, values));
        const CodeBlock *caller = current;
        const int callerDepth = slotDepth;
        slotDepth = 0; // a body's slots nest afresh
        returned = FlightValue();
        const Outcome outcome = runChain(header->next, header);
        frames.pop_back();
        current = caller;
        slotDepth = callerDepth;
        --nesting;
        if (outcome != Outcome::Returned || header->resultType == SlotType::Void)
            return FlightValue();
        return stored(convertedTo(returned, header->resultType));
    }

    const FlightProgram &program;
    const FlightLimits limits;
    FlightRecorder recorder;
    QHash<QString, Storage> globals;
    std::vector<QHash<QString, Storage>> frames;
    QMultiHash<QString, const CodeBlock *> functions;
    std::unordered_map<QString, std::unique_ptr<FlightExpression>> templates;
    std::unordered_map<const CodeBlock *, Chain> chains;
    std::unordered_map<const CodeBlock *, LoopFacts> loops;
    std::unordered_map<const CodeBlock *, TypedText> typedTexts;
    std::unordered_map<const CodeBlock *, const FlightExpression *> blockTemplates;
    const CodeBlock *current = nullptr;
    FlightValue returned;
    long steps = 0;
    long assignments = 0;
    int slotDepth = 0;
    int nesting = 0;
};

} // namespace

namespace {

// The run's own stack: calls and slots nest on it up to maxNesting, each
// level some of the interpreter's frames (under 1 KB in an optimised build,
// a few times that with sanitizers). Reserved address space; only what a run
// touches is ever used.
const uint runStackBytes = 512u << 20;
const double stackBytesPerNesting = 8192.0;

// Without a thread of its own the run keeps to what the calling thread's
// stack bears.
const int nestingOnCallersStack = 1000;

} // namespace

FlightRecord
interpretFlight(const FlightProgram &program, const FlightLimits &limits, FlightChecks &checks)
{
    FlightLimits bounded = limits;
    bounded.maxNesting = qMin(limits.maxNesting, int(runStackBytes / stackBytesPerNesting));
    FlightRecord record;
    bool ran = false;
    QThread *thread = QThread::create([&] {
        record = Interpreter(program, bounded, checks).run();
        ran = true;
    });
    thread->setStackSize(runStackBytes);
    thread->start();
    thread->wait();
    delete thread;
    if (ran)
        return record;
    bounded.maxNesting = qMin(bounded.maxNesting, nestingOnCallersStack);
    return Interpreter(program, bounded, checks).run();
}
