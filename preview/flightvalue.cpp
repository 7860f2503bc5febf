#include "preview/flightvalue.h"

#include "blocks/slotobjecttype.h"

#include <QHash>

#include <cmath>

namespace {

const double twoTo31 = 2147483648.0;
const double twoTo63 = 9223372036854775808.0;

// A floating value turned into a 64-bit integer as the host's conversion does
// it: towards zero, and the lowest value for anything out of range or no
// number.
std::int64_t truncated(double v)
{
    if (!(v >= -twoTo63 && v < twoTo63)) // also false for NaN
        return INT64_MIN;
    return std::int64_t(v);
}

// Whole-number arithmetic on the bits, so that overflow wraps as on the host
// and never traps or misbehaves here.
std::int64_t wrapped(std::uint64_t bits)
{
    return std::int64_t(bits);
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

QString asText(const FlightValue &value);

// A String compares with a String: a value beside it becomes one, as the
// String class's constructors make it.
FlightValue textBinary(int op, const FlightValue &left, const FlightValue &right)
{
    return compared(op, QString::compare(asText(left), asText(right)));
}

// Double beats float: a float operation is carried out in float.
FlightValue floatingBinary(int op, const FlightValue &left, const FlightValue &right)
{
    const bool isFloat = left.kind != FlightValue::Double && right.kind != FlightValue::Double;
    const double a = isFloat ? double(toFloat(left)) : left.number();
    const double b = isFloat ? double(toFloat(right)) : right.number();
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

// int with int stays int; a long on either side makes it long (bool and char
// are promoted to int first).
FlightValue integerBinary(int op, const FlightValue &left, const FlightValue &right)
{
    const bool isLong = left.kind == FlightValue::Long || right.kind == FlightValue::Long;
    const std::int64_t a = left.i;
    const std::int64_t b = right.i;
    const auto result = [isLong](std::uint64_t bits) {
        return isLong ? FlightValue::ofLong(wrapped(bits)) : FlightValue::ofInt(wrapped(bits));
    };
    // The lowest value divided by -1 overflows; the host's division traps
    // there, and this one must not: it wraps.
    const bool overflows = b == -1 && a == (isLong ? INT64_MIN : INT32_MIN);
    switch (op) {
    case '+':
        return result(std::uint64_t(a) + std::uint64_t(b));
    case '-':
        return result(std::uint64_t(a) - std::uint64_t(b));
    case '*':
        return result(std::uint64_t(a) * std::uint64_t(b));
    // Division by zero resets the board; the preview notes it (see
    // dividesByZero) and goes on with 0.
    case '/':
        return result(b == 0 ? 0 : (overflows ? std::uint64_t(a) : std::uint64_t(a / b)));
    case '%':
        return result(b == 0 || overflows ? 0 : std::uint64_t(a % b));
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
    const std::uint64_t magnitude = a.i < 0 ? 0 - std::uint64_t(a.i) : std::uint64_t(a.i);
    return a.kind == FlightValue::Long ? FlightValue::ofLong(wrapped(magnitude))
                                       : FlightValue::ofInt(wrapped(magnitude));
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

FlightValue FlightValue::ofLong(std::int64_t v)
{
    FlightValue value;
    value.kind = Long;
    value.i = v;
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

// A floating constant converted by the compiler: out of range saturates.
std::int64_t saturated(double v, double lowest, double highest)
{
    return std::int64_t(v < lowest ? lowest : (v > highest ? highest : v));
}

std::int32_t toInt(const FlightValue &value)
{
    if (!value.isFloating())
        return std::int32_t(std::uint32_t(value.i));
    const double v = value.d;
    if (value.constant)
        return std::int32_t(saturated(v, INT32_MIN, INT32_MAX));
    if (!(v > -twoTo31 - 1.0 && v < twoTo31)) // also false for NaN
        return INT32_MIN;
    return std::int32_t(v);
}

// Past 2^63 the host subtracts 2^63, converts and sets the top bit back; below
// it, the signed conversion's bits are taken as they are.
// A char takes the low byte of the int the processor converts to.
std::int8_t toChar(const FlightValue &value)
{
    if (value.isFloating() && value.constant)
        return std::int8_t(saturated(value.d, INT8_MIN, INT8_MAX));
    return std::int8_t(toInt(value));
}

std::uint64_t toUnsignedLong(const FlightValue &value)
{
    if (!value.isFloating())
        return std::uint64_t(value.i);
    if (value.constant) // below zero saturates to 0, past the top to the top
        return value.d <= 0 ? 0 : (value.d >= 2 * twoTo63 ? UINT64_MAX : std::uint64_t(value.d));
    if (value.d >= twoTo63)
        return std::uint64_t(truncated(value.d - twoTo63)) ^ (std::uint64_t(1) << 63);
    return std::uint64_t(truncated(value.d));
}

float toFloat(const FlightValue &value)
{
    return value.isFloating() ? float(value.d) : float(value.i);
}

namespace {

// As the board's String class writes a value: whole numbers in decimal, a
// character as itself, floating values with two decimals.
QString asText(const FlightValue &value)
{
    switch (value.kind) {
    case FlightValue::Text:
        return value.s;
    case FlightValue::Char:
        return QString(QChar(ushort(std::uint8_t(value.i))));
    case FlightValue::Float:
    case FlightValue::Double:
        return QString::number(value.d, 'f', 2);
    default:
        return QString::number(value.i);
    }
}

} // namespace

FlightValue convertedTo(const FlightValue &value, int type)
{
    switch (type) {
    case SlotType::Int:
        return FlightValue::ofInt(toInt(value));
    case SlotType::Float:
        return FlightValue::ofFloat(double(toFloat(value)));
    case SlotType::Bool:
        return FlightValue::ofBool(value.truth());
    case SlotType::Char:
        return FlightValue::ofChar(toChar(value));
    case SlotType::String:
        return FlightValue::ofText(asText(value));
    default:
        return value;
    }
}

namespace {

// The compiler works out what is made of constants, except what no number
// comes of (it leaves 0.0 / 0.0 to the processor).
FlightValue keepingConstant(FlightValue result, bool constant)
{
    result.constant = constant && (!result.isFloating() || std::isfinite(result.d));
    return result;
}

FlightValue binaryResult(int op, const FlightValue &left, const FlightValue &right)
{
    if (left.kind == FlightValue::Text || right.kind == FlightValue::Text)
        return textBinary(op, left, right);
    if (left.isFloating() || right.isFloating())
        return floatingBinary(op, left, right);
    return integerBinary(op, left, right);
}

} // namespace

FlightValue applyBinary(int op, const FlightValue &left, const FlightValue &right)
{
    return keepingConstant(binaryResult(op, left, right), left.constant && right.constant);
}

FlightValue stored(FlightValue value)
{
    value.constant = false;
    return value;
}

bool dividesByZero(int op, const FlightValue &left, const FlightValue &right)
{
    const bool integers = left.isWhole() && right.isWhole();
    return integers && (op == '/' || op == '%') && right.i == 0;
}

namespace {

FlightValue unaryResult(int op, const FlightValue &value)
{
    if (op == '!')
        return FlightValue::ofBool(!value.truth());
    if (value.kind == FlightValue::Float)
        return FlightValue::ofFloat(-value.d);
    if (value.kind == FlightValue::Double)
        return FlightValue::ofDouble(-value.d);
    const std::uint64_t negated = 0 - std::uint64_t(value.i);
    return value.kind == FlightValue::Long ? FlightValue::ofLong(wrapped(negated))
                                           : FlightValue::ofInt(wrapped(negated));
}

} // namespace

FlightValue applyUnary(int op, const FlightValue &value)
{
    return keepingConstant(unaryResult(op, value), value.constant);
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
    // The compiler works out the C library's double functions of constants;
    // the C++ overloads for float and int are calls like any other.
    bool constant = true;
    for (const FlightValue &value : values)
        constant = constant && value.constant && value.kind == FlightValue::Double;
    if (name == QLatin1String("abs")) {
        result = absolute(a);
        return true;
    }
    if (name == QLatin1String("pow") || name == QLatin1String("atan2")) {
        result = keepingConstant(twoArguments(name, a, b), constant);
        return true;
    }
    const Unary f = unary.value(name);
    if (!f)
        return false;
    result = a.kind == FlightValue::Float ? FlightValue::ofFloat(f(a.number()))
                                          : FlightValue::ofDouble(f(a.number()));
    result = keepingConstant(result, constant);
    return true;
}
