#include "preview/flightvalue.h"

#include "blocks/slotobjecttype.h"

#include <QHash>

#include <cmath>

namespace {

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

FlightValue compared(int op, int order)
{
    switch (op) {
    case '<':
        return FlightValue::ofBool(order < 0);
    case opCode("<="):
        return FlightValue::ofBool(order <= 0);
    case '>':
        return FlightValue::ofBool(order > 0);
    case opCode(">="):
        return FlightValue::ofBool(order >= 0);
    case opCode("!="):
        return FlightValue::ofBool(order != 0);
    default:
        return FlightValue::ofBool(order == 0);
    }
}

template <typename T>
int orderOf(T a, T b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

// Text compares with text only; a number beside it counts as empty text.
FlightValue textBinary(int op, const FlightValue &left, const FlightValue &right)
{
    const int order = QString::compare(left.kind == FlightValue::Text ? left.s : QString(),
                                       right.kind == FlightValue::Text ? right.s : QString());
    return compared(op, order);
}

// Double beats float: a float operation is carried out in float.
FlightValue floatingBinary(int op, const FlightValue &left, const FlightValue &right)
{
    const bool isFloat = left.kind != FlightValue::Double && right.kind != FlightValue::Double;
    const double a = left.number();
    const double b = right.number();
    const float fa = float(a);
    const float fb = float(b);
    switch (op) {
    case '+':
        return isFloat ? FlightValue::ofFloat(fa + fb) : FlightValue::ofDouble(a + b);
    case '-':
        return isFloat ? FlightValue::ofFloat(fa - fb) : FlightValue::ofDouble(a - b);
    case '*':
        return isFloat ? FlightValue::ofFloat(fa * fb) : FlightValue::ofDouble(a * b);
    case '/':
        return isFloat ? FlightValue::ofFloat(fa / fb) : FlightValue::ofDouble(a / b);
    case '%':
        return FlightValue::ofDouble(std::fmod(a, b));
    default:
        // A NaN is unordered: only != holds, as in C++.
        if (std::isnan(a) || std::isnan(b))
            return FlightValue::ofBool(op == opCode("!="));
        return compared(op, orderOf(a, b));
    }
}

FlightValue integerBinary(int op, std::int64_t a, std::int64_t b)
{
    switch (op) {
    case '+':
        return FlightValue::ofInt(a + b);
    case '-':
        return FlightValue::ofInt(a - b);
    case '*':
        return FlightValue::ofInt(a * b);
    // Division by zero resets the board; the preview notes it (see
    // dividesByZero) and goes on with 0.
    case '/':
        return FlightValue::ofInt(b == 0 ? 0 : a / b);
    case '%':
        return FlightValue::ofInt(b == 0 ? 0 : a % b);
    default:
        return compared(op, orderOf(a, b));
    }
}

FlightValue absolute(const FlightValue &a)
{
    if (a.kind == FlightValue::Float)
        return FlightValue::ofFloat(std::fabs(a.d));
    if (a.kind == FlightValue::Double)
        return FlightValue::ofDouble(std::fabs(a.d));
    return FlightValue::ofInt(a.i < 0 ? -a.i : a.i);
}

// pow and atan2 are float only when both arguments are.
FlightValue twoArguments(const QString &name, const FlightValue &a, const FlightValue &b)
{
    const double r = name == QLatin1String("pow") ? std::pow(a.number(), b.number())
                                                  : std::atan2(a.number(), b.number());
    const bool isFloat = a.kind == FlightValue::Float && b.kind == FlightValue::Float;
    return isFloat ? FlightValue::ofFloat(r) : FlightValue::ofDouble(r);
}

} // namespace

FlightValue FlightValue::ofInt(std::int64_t v)
{
    FlightValue value;
    value.i = std::int32_t(std::uint32_t(v)); // int wraps as on the board
    return value;
}

FlightValue FlightValue::ofChar(std::int64_t v)
{
    FlightValue value = ofInt(v);
    value.kind = Char;
    return value;
}

FlightValue FlightValue::ofFloat(double v)
{
    FlightValue value;
    value.kind = Float;
    value.d = double(float(v));
    return value;
}

FlightValue FlightValue::ofDouble(double v)
{
    FlightValue value;
    value.kind = Double;
    value.d = v;
    return value;
}

FlightValue FlightValue::ofBool(bool v)
{
    FlightValue value;
    value.kind = Bool;
    value.i = v ? 1 : 0;
    return value;
}

FlightValue FlightValue::ofText(const QString &text)
{
    FlightValue value;
    value.kind = Text;
    value.s = text;
    return value;
}

std::int64_t FlightValue::whole() const
{
    return isFloating() ? truncated(d) : i;
}

FlightValue convertedTo(const FlightValue &value, int type)
{
    switch (type) {
    case SlotType::Int:
        return FlightValue::ofInt(value.whole());
    case SlotType::Float:
        return FlightValue::ofFloat(value.number());
    case SlotType::Bool:
        return FlightValue::ofBool(value.truth());
    case SlotType::Char:
        return FlightValue::ofChar(std::int8_t(value.whole()));
    case SlotType::String:
        return value.kind == FlightValue::Text
                   ? value
                   : FlightValue::ofText(QString::number(value.number()));
    default:
        return value;
    }
}

FlightValue applyBinary(int op, const FlightValue &left, const FlightValue &right)
{
    if (left.kind == FlightValue::Text || right.kind == FlightValue::Text)
        return textBinary(op, left, right);
    if (left.isFloating() || right.isFloating())
        return floatingBinary(op, left, right);
    return integerBinary(op, left.i, right.i);
}

bool dividesByZero(int op, const FlightValue &left, const FlightValue &right)
{
    const bool integers = !left.isFloating() && !right.isFloating() &&
                          left.kind != FlightValue::Text && right.kind != FlightValue::Text;
    return integers && (op == '/' || op == '%') && right.i == 0;
}

FlightValue applyUnary(int op, const FlightValue &value)
{
    if (op == '!')
        return FlightValue::ofBool(!value.truth());
    if (value.kind == FlightValue::Float)
        return FlightValue::ofFloat(-value.d);
    if (value.kind == FlightValue::Double)
        return FlightValue::ofDouble(-value.d);
    return FlightValue::ofInt(-value.i);
}

bool applyMath(const QString &name, const std::vector<FlightValue> &values, FlightValue &result)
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
    const FlightValue a = values.empty() ? FlightValue() : values[0];
    const FlightValue b = values.size() < 2 ? FlightValue() : values[1];
    if (name == QLatin1String("abs")) {
        result = absolute(a);
        return true;
    }
    if (name == QLatin1String("pow") || name == QLatin1String("atan2")) {
        result = twoArguments(name, a, b);
        return true;
    }
    const Unary f = unary.value(name);
    if (!f)
        return false;
    result = a.kind == FlightValue::Float ? FlightValue::ofFloat(f(a.number()))
                                          : FlightValue::ofDouble(f(a.number()));
    return true;
}
