#pragma once

#include <QString>

#include <cstdint>
#include <vector>

// A value of the running sketch with its C++ type, so that the preview's
// arithmetic is the aircraft's. The simulated aircraft is the sketch compiled
// for a 64-bit host: int wraps at 32 bits, long (the type of a whole-number
// literal past int) at 64, float is rounded to float, integer division
// truncates, and a floating value out of an integer's range converts to its
// lowest value, as the processor's conversion gives it.
struct FlightValue
{
    enum Kind : std::uint8_t { Int, Long, Float, Double, Bool, Char, Text };
    Kind kind = Int;
    std::int64_t i = 0; // Int, Long, Bool, Char
    double d = 0;       // Float (rounded to float), Double
    QString s;          // Text
    // Made only of literals: the compiler works such a value out itself, and
    // converts it to an integer saturating at the integer's range instead of
    // as the processor does.
    bool constant = false;

    static FlightValue ofInt(std::int64_t v);
    static FlightValue ofLong(std::int64_t v);
    static FlightValue ofChar(std::int64_t v);
    static FlightValue ofFloat(double v);
    static FlightValue ofDouble(double v);
    static FlightValue ofBool(bool v);
    static FlightValue ofText(const QString &text);

    bool isFloating() const { return kind == Float || kind == Double; }
    bool isWhole() const { return kind != Text && !isFloating(); }
    double number() const { return isFloating() ? d : (kind == Text ? 0.0 : double(i)); }
    bool truth() const { return kind == Text ? !s.isEmpty() : number() != 0; }
    // As a long, the way C++ converts it (floating values towards zero).
    std::int64_t whole() const;
};

// C++'s conversions of a value to int, to char, to unsigned long and to float.
std::int32_t toInt(const FlightValue &value);
std::int8_t toChar(const FlightValue &value);
std::uint64_t toUnsignedLong(const FlightValue &value);
float toFloat(const FlightValue &value);

// An operator's one or two characters as one number, for switching on.
constexpr int opCode(const char *op)
{
    return op[0] == 0 ? 0 : (op[0] | (op[1] << 8));
}

// The value converted to a declared type (a SlotType number); other types
// leave it as it is.
FlightValue convertedTo(const FlightValue &value, int type);

// A binary operator other than && and || (opCode of its characters) applied
// with C++'s usual arithmetic conversions.
FlightValue applyBinary(int op, const FlightValue &left, const FlightValue &right);
// True when the operator divides integers by zero, which resets the board.
bool dividesByZero(int op, const FlightValue &left, const FlightValue &right);
// Unary - and !.
FlightValue applyUnary(int op, const FlightValue &value);
// The value as a variable, parameter or call gives it: the same, but no longer
// one the compiler works out.
FlightValue stored(FlightValue value);

// The C library's maths as <math.h> overloads it (float in, float out);
// false when name is none of its functions.
bool applyMath(const QString &name, const std::vector<FlightValue> &values, FlightValue &result);
