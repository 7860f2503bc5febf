// The flight preview's interpreter. Each block's code template (the same text
// the sketch is written from) is parsed once into a small expression tree; the
// chains are flattened into lists with jump targets for their bars, so long
// programs and deep nesting need no recursion. Values keep their C++ type.

#include "preview/flightpreview.h"

#include "blocks/codeblock.h"
#include "blocks/identifiers.h"
#include "blocks/variable.h"
#include "codegen/codegenerator.h"
#include "preview/flightmodel.h"

#include <QCoreApplication>
#include <QHash>

#include <cmath>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace {

const char *const context = "FlightPreview";

const char *const noLandingText =
    QT_TRANSLATE_NOOP("FlightPreview",
                      "Программа заканчивается, а дрон ещё в воздухе: "
                      "добавьте посадку в конце.");
const char *const moveBeforeTakeoffText = QT_TRANSLATE_NOOP(
    "FlightPreview", "Команда движения до взлёта: дрон на земле и её не выполнит.");
const char *const aboveCeilingText =
    QT_TRANSLATE_NOOP("FlightPreview", "Дрон поднимается выше потолка %1 м.");
const char *const belowGroundText =
    QT_TRANSLATE_NOOP("FlightPreview", "Дрон опускается ниже земли: он остановится на земле.");
const char *const outsideFenceText =
    QT_TRANSLATE_NOOP("FlightPreview", "Дрон вылетает за ограждение %1 × %1 м вокруг старта.");
const char *const neverEndsText = QT_TRANSLATE_NOOP(
    "FlightPreview", "Программа не заканчивается: цикл идёт без конца или полёт длиннее %1 с.");
const char *const unsetVariableText =
    QT_TRANSLATE_NOOP("FlightPreview", "Переменная «%1» читается, но ей ещё ничего не присвоено.");

// ---------------------------------------------------------------- values

struct Value
{
    enum Kind : std::uint8_t { Int, Float, Double, Bool, Char, Text };
    Kind kind = Int;
    std::int64_t i = 0; // Int, Bool, Char
    double d = 0;       // Float (rounded to float), Double
    QString s;          // Text

    static Value ofInt(std::int64_t v)
    {
        Value value;
        value.i = std::int32_t(std::uint32_t(v)); // int wraps as on the board
        return value;
    }
    static Value ofFloat(double v)
    {
        Value value;
        value.kind = Float;
        value.d = double(float(v));
        return value;
    }
    static Value ofDouble(double v)
    {
        Value value;
        value.kind = Double;
        value.d = v;
        return value;
    }
    static Value ofBool(bool v)
    {
        Value value;
        value.kind = Bool;
        value.i = v ? 1 : 0;
        return value;
    }
    static Value ofText(const QString &text)
    {
        Value value;
        value.kind = Text;
        value.s = text;
        return value;
    }
    bool isFloating() const { return kind == Float || kind == Double; }
    double number() const { return isFloating() ? d : (kind == Text ? 0.0 : double(i)); }
    bool truth() const { return kind == Text ? !s.isEmpty() : number() != 0; }
};

// A floating value turned into an integer as C++ does it: towards zero; out
// of range (undefined in C++) saturates rather than trapping.
std::int64_t truncated(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= 9.2e18)
        return INT64_MAX;
    if (v <= -9.2e18)
        return INT64_MIN;
    return std::int64_t(v);
}

Value converted(const Value &v, int type)
{
    switch (type) {
    case SlotType::Int:
        return v.isFloating() ? Value::ofInt(truncated(v.d)) : Value::ofInt(v.i);
    case SlotType::Float:
        return Value::ofFloat(v.number());
    case SlotType::Bool:
        return Value::ofBool(v.truth());
    case SlotType::Char: {
        Value c = Value::ofInt(std::int8_t(v.isFloating() ? truncated(v.d) : v.i));
        c.kind = Value::Char;
        return c;
    }
    case SlotType::String:
        return v.kind == Value::Text ? v : Value::ofText(QString::number(v.number()));
    default:
        return v;
    }
}

// ---------------------------------------------------------------- templates

// An operator's one or two characters as one number, for switching on.
constexpr int opCode(const char *op)
{
    return op[0] == 0 ? 0 : (op[0] | (op[1] << 8));
}

struct Expr
{
    enum Op { Number, Name, Text, Placeholder, Call, Unary, Binary };
    Op op = Number;
    Value literal;
    QString name;        // Name, Call (the function), Unary and Binary (the operator)
    bool member = false; // vantor.NAME(...)
    int slot = 0;        // Placeholder
    int code = 0;        // Unary and Binary: opCode of the operator
    std::vector<std::unique_ptr<Expr>> operands;
};

// A C++ number literal as the sketch writes it: int, double or float ("f").
bool parseNumber(const QString &text, Value &value)
{
    QString body = text;
    const bool isFloat = body.endsWith(QLatin1Char('f')) || body.endsWith(QLatin1Char('F'));
    if (isFloat)
        body.chop(1);
    bool ok = false;
    if (!isFloat && !body.contains(QLatin1Char('.')) && !body.contains(QLatin1Char('e')) &&
        !body.contains(QLatin1Char('E'))) {
        const qlonglong whole = body.toLongLong(&ok, 10);
        if (ok)
            value = Value::ofInt(whole);
        return ok;
    }
    const double d = body.toDouble(&ok);
    if (ok)
        value = isFloat ? Value::ofFloat(d) : Value::ofDouble(d);
    return ok;
}

// Parses a code template (and typed slot text) with the few C++ forms blocks
// use: numbers, strings, names, placeholders, calls, unary - and !, and the
// binary operators by C++ precedence.
class TemplateParser
{
public:
    explicit TemplateParser(const QString &text) : text(text) {}

    std::unique_ptr<Expr> parse()
    {
        auto expr = binary(0);
        skipSpaces();
        return pos == text.size() ? std::move(expr) : nullptr;
    }

private:
    void skipSpaces()
    {
        while (pos < text.size() && text.at(pos).isSpace())
            ++pos;
    }

    bool take(const char *token)
    {
        skipSpaces();
        const QLatin1String t(token);
        if (!text.midRef(pos).startsWith(t))
            return false;
        pos += t.size();
        return true;
    }

    // Binary operators from the loosest; "level" is the first row to try.
    std::unique_ptr<Expr> binary(int level)
    {
        static const char *const rows[][4] = {{"||", nullptr},
                                              {"&&", nullptr},
                                              {"==", "!=", nullptr},
                                              {"<=", ">=", "<", ">"},
                                              {"+", "-", nullptr},
                                              {"*", "/", "%", nullptr}};
        const int rowCount = 6;
        if (level == rowCount)
            return unary();
        auto left = binary(level + 1);
        while (left) {
            const char *found = nullptr;
            for (const char *op : rows[level]) {
                if (!op)
                    break;
                skipSpaces();
                // "%" followed by a letter is a placeholder, never the operator.
                if (QLatin1String(op) == QLatin1String("%") && pos + 1 < text.size() &&
                    text.at(pos + 1).isLetter())
                    continue;
                if (take(op)) {
                    found = op;
                    break;
                }
            }
            if (!found)
                break;
            auto node = std::make_unique<Expr>();
            node->op = Expr::Binary;
            node->name = QLatin1String(found);
            node->code = opCode(found);
            node->operands.push_back(std::move(left));
            node->operands.push_back(binary(level + 1));
            if (!node->operands.back())
                return nullptr;
            left = std::move(node);
        }
        return left;
    }

    std::unique_ptr<Expr> unary()
    {
        for (const char *op : {"-", "!"}) {
            if (take(op)) {
                auto node = std::make_unique<Expr>();
                node->op = Expr::Unary;
                node->name = QLatin1String(op);
                node->code = opCode(op);
                node->operands.push_back(unary());
                return node->operands.back() ? std::move(node) : nullptr;
            }
        }
        return primary();
    }

    std::unique_ptr<Expr> primary()
    {
        skipSpaces();
        if (pos >= text.size())
            return nullptr;
        const QChar c = text.at(pos);
        auto node = std::make_unique<Expr>();
        if (c == QLatin1Char('(')) {
            ++pos;
            auto inner = binary(0);
            return take(")") ? std::move(inner) : nullptr;
        }
        if (c == QLatin1Char('%')) {
            pos += 2; // the mark and the letter naming the slot's type
            node->op = Expr::Placeholder;
            node->slot = placeholders++;
            return node;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const int end = text.indexOf(c, pos + 1);
            if (end < 0)
                return nullptr;
            const QString inner = text.mid(pos + 1, end - pos - 1);
            pos = end + 1;
            if (c == QLatin1Char('\'')) {
                node->literal = Value::ofInt(inner.isEmpty() ? 0 : inner.at(0).unicode());
                node->literal.kind = Value::Char;
            } else {
                node->op = Expr::Text;
                node->literal = Value::ofText(inner);
            }
            return node;
        }
        if (c.isDigit() || c == QLatin1Char('.')) {
            int end = pos;
            while (
                end < text.size() &&
                (text.at(end).isLetterOrNumber() || text.at(end) == QLatin1Char('.') ||
                 ((text.at(end) == QLatin1Char('-') || text.at(end) == QLatin1Char('+')) &&
                  (text.at(end - 1) == QLatin1Char('e') || text.at(end - 1) == QLatin1Char('E')))))
                ++end;
            if (!parseNumber(text.mid(pos, end - pos), node->literal))
                return nullptr;
            pos = end;
            return node;
        }
        if (!(c.isLetter() || c == QLatin1Char('_')))
            return nullptr;
        node->name = identifier();
        if (node->name == QLatin1String("vantor") && take(".")) {
            node->member = true;
            node->name = identifier();
        }
        if (take("(")) {
            node->op = Expr::Call;
            if (!take(")")) {
                do {
                    node->operands.push_back(binary(0));
                    if (!node->operands.back())
                        return nullptr;
                } while (take(","));
                if (!take(")"))
                    return nullptr;
            }
            return node;
        }
        node->op = Expr::Name;
        return node;
    }

    QString identifier()
    {
        skipSpaces();
        const int start = pos;
        while (pos < text.size() &&
               (text.at(pos).isLetterOrNumber() || text.at(pos) == QLatin1Char('_') ||
                text.midRef(pos, 2) == QLatin1String("::"))) {
            pos += text.midRef(pos, 2) == QLatin1String("::") ? 2 : 1;
        }
        return text.mid(start, pos - start);
    }

    const QString &text;
    int pos = 0;
    int placeholders = 0;
};

// ---------------------------------------------------------------- chains

// A chain flattened: the blocks in order and, for every opener, bar and break,
// the index it jumps to (-1 for none).
struct Chain
{
    std::vector<CodeBlock *> blocks;
    std::vector<int> jump;
};

Chain flatten(CodeBlock *first)
{
    Chain chain;
    std::vector<int> open;  // openers waiting for their end bar
    std::vector<int> loops; // open while loops, for break
    for (CodeBlock *block = first; block; block = block->next) {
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
            if (open.empty())
                break;
            if (chain.jump[open.back()] >= 0)
                chain.jump[chain.jump[open.back()]] = index; // the else bar skips to the end
            else
                chain.jump[open.back()] = index;
            if (chain.blocks[open.back()]->type == WhileBlock) {
                chain.jump[index] = open.back();
                loops.pop_back();
            }
            open.pop_back();
            break;
        default:
            if (block->codeCall == QLatin1String("break") && !loops.empty())
                chain.jump[index] = loops.back();
            break;
        }
    }
    return chain;
}

// ---------------------------------------------------------------- the run

struct Stop
{
};

struct Storage
{
    Value value;
    int type = SlotType::None;
    bool set = false;
};

class Runner
{
public:
    Runner(const FlightLimits &limits, QList<Variable *> &variables) : limits(limits)
    {
        for (const Variable *variable : qAsConst(variables)) {
            if (!variable)
                continue;
            Storage &global = globals[variable->latinName];
            global.type = variable->type;
            global.value = converted(Value(), variable->type);
        }
        aircraft.clockMs = startMs;
        aircraft.armCommandPending = true;
    }

    void addFunction(CodeBlock *header) { functions.insert(header->latinName, header); }

    void run(CodeBlock *first)
    {
        try {
            runChain(first);
        } catch (const Stop &) {
            return;
        }
        if (aircraft.flying)
            find("no-landing", lastCommandBlock, noLandingText);
    }

    FlightRecord record;

private:
    enum class Outcome { Normal, Returned };

    static QString translate(const char *text)
    {
        return QCoreApplication::translate(context, text);
    }

    // Notes a finding once per check and block. The message is only
    // translated then: a check may fire on every turn of a loop.
    void find(const char *check,
              const CodeBlock *block,
              const char *text,
              const QString &argument = QString())
    {
        for (const FlightFinding &finding : qAsConst(record.findings)) {
            if (finding.block == block && finding.check == QLatin1String(check))
                return;
        }
        FlightFinding finding;
        finding.check = QLatin1String(check);
        finding.block = block;
        finding.line = block ? block->getSourceCodeLine() : 0;
        finding.message = translate(text);
        if (!argument.isNull())
            finding.message = finding.message.arg(argument);
        record.findings.append(finding);
    }

    [[noreturn]] void neverEnds()
    {
        find("never-ends",
             current,
             neverEndsText,
             QString::number(VantorFlightModel::timeLimitSeconds));
        throw Stop();
    }

    void step()
    {
        if (++steps > limits.maxSteps)
            neverEnds();
    }

    const Chain &chainOf(CodeBlock *first)
    {
        auto found = chains.find(first);
        if (found == chains.end())
            found = chains.emplace(first, flatten(first)).first;
        return found->second;
    }

    Outcome runChain(CodeBlock *first)
    {
        const Chain &chain = chainOf(first);
        const int count = int(chain.blocks.size());
        int pc = 0;
        while (pc < count) {
            step();
            CodeBlock *block = chain.blocks[size_t(pc)];
            current = block;
            const int target = chain.jump[size_t(pc)];
            switch (block->type) {
            case IfBlock:
            case IfElseBlock:
            case WhileBlock:
                pc = argument(block, 0).truth() || target < 0 ? pc + 1 : target + 1;
                break;
            case ElseBlock:
                pc = target >= 0 ? target + 1 : pc + 1;
                break;
            case EndBlock:
                pc = target >= 0 ? target : pc + 1;
                break;
            case ReturnBlock:
                returned = block->getArgsCount() > 0 ? argument(block, 0) : Value();
                return Outcome::Returned;
            case AssignBlock:
                assign(block);
                ++pc;
                break;
            case HardwareInitBlock:
            case StartBlock:
            case FunctionHeaderBlock:
                ++pc;
                break;
            default:
                if (block->codeCall == QLatin1String("break")) {
                    pc = target >= 0 ? chain.jump[size_t(target)] + 1 : pc + 1;
                    break;
                }
                evaluate(block);
                ++pc;
                break;
            }
        }
        return Outcome::Normal;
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

    Value read(const QString &name)
    {
        Storage *place = storage(name);
        if (!place)
            return constant(name);
        if (!place->set)
            find("unset-variable", current, unsetVariableText, name);
        return place->value;
    }

    static Value constant(const QString &name)
    {
        if (name == QLatin1String("true"))
            return Value::ofBool(true);
        if (name == QLatin1String("false"))
            return Value::ofBool(false);
        if (name == QLatin1String("M_PI"))
            return Value::ofDouble(VantorFlightModel::pi);
        if (name.endsWith(QLatin1String("::FusionMode")))
            return Value::ofInt(1);
        return Value::ofInt(0);
    }

    void assign(CodeBlock *block)
    {
        const CodeBlock *target = block->getArgsCount() > 0 ? block->args->at(0) : nullptr;
        if (!target)
            return;
        QString name = target->latinName;
        if (target->type == ArgSlotBlock)
            name = toLatinString(target->lineEditText.trimmed());
        const Value value = argument(block, 1);
        if (Storage *place = storage(name)) {
            place->value = converted(value, place->type);
            place->set = true;
        }
    }

    Value argument(CodeBlock *block, int index)
    {
        if (index >= block->getArgsCount() || !block->args->at(index))
            return Value();
        return evaluate(block->args->at(index));
    }

    Value evaluate(CodeBlock *block)
    {
        // A damaged project may nest slots without end; the sketch writes no
        // code below this depth either.
        if (slotDepth >= CodeBlock::maxSlotNesting)
            return Value();
        ++slotDepth;
        const Value value = evaluateBlock(block);
        --slotDepth;
        return value;
    }

    Value evaluateBlock(CodeBlock *block)
    {
        switch (block->type) {
        case VariableBlock:
            return read(block->latinName);
        case HardwareBlock:
            return Value();
        case ArgSlotBlock:
            return slotValue(block);
        default:
            break;
        }
        const Expr *expr = parsed(block->codeCall);
        return expr ? evaluate(*expr, block) : Value();
    }

    // Typed slot text, as the sketch writes it: a literal, or a name.
    Value slotValue(CodeBlock *slot)
    {
        const QString &typed = slot->lineEditText;
        if (typed.isEmpty())
            return Value();
        if (slot->resultType == SlotType::Char) {
            Value c = Value::ofInt(typed.size() == 3 && typed.at(0) == QLatin1Char('\'')
                                       ? typed.at(1).unicode()
                                       : typed.at(0).unicode());
            c.kind = Value::Char;
            return c;
        }
        if (slot->resultType == SlotType::String || typed.startsWith(QLatin1Char('"')))
            return Value::ofText(typed);
        const QString text = typed.trimmed();
        auto cached = literals.constFind(slot);
        if (cached != literals.constEnd())
            return cached.value();
        const QString latin = toLatinString(text);
        if (storage(latin))
            return read(latin);
        if (slot->resultType == SlotType::A && !isNumber(text))
            return Value::ofText(typed);
        if (!text.isEmpty() && (text.at(0).isLetter() || text.at(0) == QLatin1Char('_')))
            return read(latin);
        const Expr *expr = parsed(latin);
        Value value = expr ? evaluate(*expr, slot) : Value();
        literals.insert(slot, value);
        return value;
    }

    const Expr *parsed(const QString &code)
    {
        auto found = templates.find(code);
        if (found == templates.end())
            found = templates.emplace(code, TemplateParser(code).parse()).first;
        return found->second.get();
    }

    Value evaluate(const Expr &expr, CodeBlock *block)
    {
        switch (expr.op) {
        case Expr::Number:
        case Expr::Text:
            return expr.literal;
        case Expr::Name:
            return read(expr.name);
        case Expr::Placeholder:
            return argument(block, expr.slot);
        case Expr::Unary: {
            const Value v = evaluate(*expr.operands[0], block);
            if (expr.code == '!')
                return Value::ofBool(!v.truth());
            if (v.kind == Value::Float)
                return Value::ofFloat(-v.d);
            return v.kind == Value::Double ? Value::ofDouble(-v.d) : Value::ofInt(-v.i);
        }
        case Expr::Binary:
            return binary(expr, block);
        case Expr::Call:
            return call(expr, block);
        }
        return Value();
    }

    Value binary(const Expr &expr, CodeBlock *block)
    {
        const int op = expr.code;
        const Value left = evaluate(*expr.operands[0], block);
        if (op == opCode("&&") || op == opCode("||")) {
            const bool isAnd = op == opCode("&&");
            if (left.truth() != isAnd)
                return Value::ofBool(!isAnd);
            return Value::ofBool(evaluate(*expr.operands[1], block).truth());
        }
        const Value right = evaluate(*expr.operands[1], block);
        if (left.kind == Value::Text || right.kind == Value::Text) {
            const int order = QString::compare(left.kind == Value::Text ? left.s : QString(),
                                               right.kind == Value::Text ? right.s : QString());
            return compared(op, order);
        }
        // The usual arithmetic conversions: double beats float beats int.
        const bool isDouble = left.kind == Value::Double || right.kind == Value::Double;
        const bool isFloat = !isDouble && (left.kind == Value::Float || right.kind == Value::Float);
        if (isDouble || isFloat) {
            const double a = left.number();
            const double b = right.number();
            const float fa = float(a);
            const float fb = float(b);
            switch (op) {
            case '+':
                return isFloat ? Value::ofFloat(fa + fb) : Value::ofDouble(a + b);
            case '-':
                return isFloat ? Value::ofFloat(fa - fb) : Value::ofDouble(a - b);
            case '*':
                return isFloat ? Value::ofFloat(fa * fb) : Value::ofDouble(a * b);
            case '/':
                return isFloat ? Value::ofFloat(fa / fb) : Value::ofDouble(a / b);
            case '%':
                return Value::ofDouble(std::fmod(a, b));
            default:
                return compared(op, a < b ? -1 : (a > b ? 1 : 0));
            }
        }
        const std::int64_t a = left.i;
        const std::int64_t b = right.i;
        switch (op) {
        case '+':
            return Value::ofInt(a + b);
        case '-':
            return Value::ofInt(a - b);
        case '*':
            return Value::ofInt(a * b);
        // Division by zero traps on the board; the preview goes on with 0.
        case '/':
            return Value::ofInt(b == 0 ? 0 : a / b);
        case '%':
            return Value::ofInt(b == 0 ? 0 : a % b);
        default:
            return compared(op, a < b ? -1 : (a > b ? 1 : 0));
        }
    }

    static Value compared(int op, int order)
    {
        switch (op) {
        case '<':
            return Value::ofBool(order < 0);
        case opCode("<="):
            return Value::ofBool(order <= 0);
        case '>':
            return Value::ofBool(order > 0);
        case opCode(">="):
            return Value::ofBool(order >= 0);
        case opCode("!="):
            return Value::ofBool(order != 0);
        default:
            return Value::ofBool(order == 0);
        }
    }

    Value call(const Expr &expr, CodeBlock *block)
    {
        std::vector<Value> values;
        values.reserve(expr.operands.size());
        for (const auto &operand : expr.operands)
            values.push_back(evaluate(*operand, block));
        if (const FlightModel::CoreCall *core = FlightModel::findCoreCall(expr.name, expr.member))
            return coreCall(*core, values);
        if (expr.member)
            return Value();
        Value math;
        if (mathCall(expr.name, values, math))
            return math;
        return userCall(expr.name, values);
    }

    Value coreCall(const FlightModel::CoreCall &call, const std::vector<Value> &values)
    {
        double arguments[4] = {0, 0, 0, 0};
        for (int i = 0; call.parameters[i] && i < 4; ++i) {
            const Value v = i < int(values.size()) ? values[size_t(i)] : Value();
            switch (call.parameters[i]) {
            case 'f':
                arguments[i] = double(float(v.number()));
                break;
            case 'i':
                arguments[i] = double(converted(v, SlotType::Int).i);
                break;
            case 'b':
                arguments[i] = v.truth() ? 1 : 0;
                break;
            case 'u':
                // unsigned long: a negative wait wraps to a very long one
                arguments[i] = double(std::uint64_t(v.isFloating() ? truncated(v.d) : v.i));
                break;
            default:
                break;
            }
        }
        using FlightModel::CallKind;
        const bool checked = call.kind == CallKind::Flight || call.kind == CallKind::Attitude;
        if (checked && !aircraft.flying)
            find("move-before-takeoff", current, moveBeforeTakeoffText);
        const double startedMs = aircraft.clockMs;
        double result = 0;
        const VantorFlightModel::Effect effect = call.carryOut(aircraft, arguments, result);
        if (call.kind != CallKind::Sensor)
            recordStep(call.name, startedMs);
        if (call.kind == CallKind::Flight)
            checkPosition();
        if (effect.stoppedAtGround)
            find("below-ground", current, belowGroundText);
        aircraft.clockMs += effect.ms;
        if (aircraft.clockMs > VantorFlightModel::timeLimitSeconds * 1000.0)
            neverEnds();
        switch (call.result) {
        case 'i':
            return Value::ofInt(std::int64_t(result));
        case 'f':
            return Value::ofFloat(result);
        case 'b':
            return Value::ofBool(result != 0);
        default:
            return Value();
        }
    }

    void recordStep(const char *command, double startedMs)
    {
        FlightStep step;
        step.t = (startedMs - startMs) / 1000.0;
        step.x = aircraft.x;
        step.y = aircraft.y;
        step.z = aircraft.z;
        step.yaw = aircraft.yaw;
        QString &name = commandNames[command]; // one shared copy per call
        if (name.isNull())
            name = QLatin1String(command);
        step.command = name;
        step.block = current;
        step.line = current ? current->getSourceCodeLine() : 0;
        record.steps.append(step);
        lastCommandBlock = current;
    }

    void checkPosition()
    {
        const double margin = 1e-6;
        if (aircraft.z > limits.ceilingMetres + margin)
            find("above-ceiling", current, aboveCeilingText, QString::number(limits.ceilingMetres));
        const double half = limits.fenceSideMetres / 2;
        if (std::fabs(aircraft.x) > half + margin || std::fabs(aircraft.y) > half + margin)
            find("outside-fence",
                 current,
                 outsideFenceText,
                 QString::number(limits.fenceSideMetres));
    }

    // The C library's maths as <math.h> overloads it: float in, float out.
    static bool mathCall(const QString &name, const std::vector<Value> &values, Value &result)
    {
        using Unary = double (*)(double);
        static const QHash<QString, Unary> unary = {
            {QStringLiteral("sqrt"), [](double v) { return std::sqrt(v); }},
            {QStringLiteral("sin"), [](double v) { return std::sin(v); }},
            {QStringLiteral("cos"), [](double v) { return std::cos(v); }},
            {QStringLiteral("tan"), [](double v) { return std::tan(v); }},
            {QStringLiteral("asin"), [](double v) { return std::asin(v); }},
            {QStringLiteral("acos"), [](double v) { return std::acos(v); }},
        };
        const Value a = values.empty() ? Value() : values[0];
        const Value b = values.size() < 2 ? Value() : values[1];
        if (name == QLatin1String("abs")) {
            if (a.isFloating())
                result = a.kind == Value::Float ? Value::ofFloat(std::fabs(a.d))
                                                : Value::ofDouble(std::fabs(a.d));
            else
                result = Value::ofInt(a.i < 0 ? -a.i : a.i);
            return true;
        }
        if (name == QLatin1String("pow") || name == QLatin1String("atan2")) {
            const double r = name == QLatin1String("pow") ? std::pow(a.number(), b.number())
                                                          : std::atan2(a.number(), b.number());
            const bool isFloat = a.kind == Value::Float && b.kind == Value::Float;
            result = isFloat ? Value::ofFloat(r) : Value::ofDouble(r);
            return true;
        }
        const Unary f = unary.value(name);
        if (!f)
            return false;
        result =
            a.kind == Value::Float ? Value::ofFloat(f(a.number())) : Value::ofDouble(f(a.number()));
        return true;
    }

    Value userCall(const QString &name, const std::vector<Value> &values)
    {
        CodeBlock *header = nullptr;
        for (CodeBlock *candidate : functions.values(name)) {
            if (candidate->getArgsCount() == int(values.size()))
                header = candidate;
        }
        if (!header)
            return Value();
        if (int(frames.size()) >= limits.maxCallDepth)
            neverEnds();
        QHash<QString, Storage> frame;
        for (int i = 0; i < header->getArgsCount(); ++i) {
            const CodeBlock *parameter = header->args->at(i);
            if (!parameter)
                continue;
            Storage &place = frame[parameter->latinName];
            place.type = parameter->resultType;
            place.value = converted(values[size_t(i)], parameter->resultType);
            place.set = true;
        }
        frames.push_back(frame);
        CodeBlock *caller = current;
        const int callerDepth = slotDepth;
        slotDepth = 0; // a body's slots nest afresh
        returned = Value();
        const Outcome outcome = runChain(header->next);
        frames.pop_back();
        current = caller;
        slotDepth = callerDepth;
        if (outcome != Outcome::Returned || header->resultType == SlotType::Void)
            return Value();
        return converted(returned, header->resultType);
    }

    const FlightLimits limits;
    const double startMs = FlightModel::scriptStartMs();
    VantorFlightModel::Aircraft aircraft;
    QHash<QString, Storage> globals;
    std::vector<QHash<QString, Storage>> frames;
    QMultiHash<QString, CodeBlock *> functions;
    std::unordered_map<QString, std::unique_ptr<Expr>> templates;
    std::unordered_map<const CodeBlock *, Chain> chains;
    QHash<const CodeBlock *, Value> literals;
    QHash<const char *, QString> commandNames;
    CodeBlock *current = nullptr;
    const CodeBlock *lastCommandBlock = nullptr;
    Value returned;
    long steps = 0;
    int slotDepth = 0;

public:
    double endSeconds() const { return (aircraft.clockMs - startMs) / 1000.0; }
};

} // namespace

FlightRecord FlightPreview::fly(CodeBlock *startBlock,
                                const QList<CodeBlock *> &functionHeaders,
                                QList<Variable *> &variables,
                                const FlightLimits &limits)
{
    QList<CodeBlock *> headers = functionHeaders;
    CodeGenerator().generateCode(startBlock, &headers, &variables, QStringLiteral("UNDEF"));

    Runner runner(limits, variables);
    for (CodeBlock *header : qAsConst(headers)) {
        if (header)
            runner.addFunction(header);
    }
    if (startBlock)
        runner.run(startBlock->next);
    FlightRecord record = runner.record;
    record.seconds = runner.endSeconds();
    return record;
}
