#pragma once

#include "preview/flightvalue.h"

#include <QString>

#include <memory>
#include <vector>

// A block's code template (or typed slot text) parsed into a small tree, with
// the few C++ forms blocks use: numbers, strings, names, placeholders for the
// slots, calls, unary - and !, and the binary operators.
struct FlightExpression
{
    enum Op { Number, Name, Text, Placeholder, Call, Unary, Binary };
    Op op = Number;
    FlightValue literal;
    QString name;        // Name, Call (the function), Unary and Binary (the operator)
    bool member = false; // vantor.NAME(...)
    int slot = 0;        // Placeholder
    int code = 0;        // Unary and Binary: opCode of the operator
    std::vector<std::unique_ptr<FlightExpression>> operands;
};

// The tree of the text, operators by C++ precedence; null when the text is
// not made of these forms.
std::unique_ptr<FlightExpression> parseFlightExpression(const QString &text);
