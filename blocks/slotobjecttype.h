#pragma once

#include <QStringList>

// Value type of a block result or of an argument slot. Kept as a plain number
// because project files store it that way; -1 means none or unrecognised.
using SlotObjectType = int;

// Named values of SlotObjectType; the numbers index objectTypesNames.
namespace SlotType {
enum : int {
    None = -1,
    Void = 0,
    Int = 1,
    Float = 2,
    N = 3, // any number
    Bool = 4,
    String = 5,
    A = 6, // any type
    Servo = 7,
    DC_Motor = 8,
    StepperMotor = 9,
    Ultrasonic = 10,
    Char = 11,
    Count = 12
};
} // namespace SlotType

// Type names by number, as written in signatures, declarations and project files:
// "void", "int", "float", "n", "bool", "String", "a", "Servo", "DC_Motor",
// "StepperMotor", "Ultrasonic", "char".
extern const QStringList objectTypesNames;
