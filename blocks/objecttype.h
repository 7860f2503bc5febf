#pragma once

// Kind of a block. The numbers are stored in project files and must not change.
enum ObjectType : int {
    WhileBlock = 0,
    IfBlock = 1,
    IfElseBlock = 2,
    VariableBlock = 3,
    StartBlock = 4,
    AssignBlock = 5,
    HardwareBlock = 6,
    HardwareInitBlock = 7,
    CallBlock = 8,
    CompareBlock = 9,
    LogicBlock = 10,
    ReservedBlock = 11,
    ArithmeticBlock = 12,
    EndBlock = 13,
    ElseBlock = 14,
    ArgSlotBlock = 15,
    FunctionHeaderBlock = 16,
    ReturnBlock = 17,
    // Added after the first version, whose reader does not know it.
    RepeatBlock = 18
};

// The kinds a project file may name.
constexpr ObjectType firstObjectType = WhileBlock;
constexpr ObjectType lastObjectType = RepeatBlock;

// Value blocks never take part in chains; they only stand in argument slots.
inline bool isValueBlockType(ObjectType type)
{
    switch (type) {
    case VariableBlock:
    case HardwareBlock:
    case CompareBlock:
    case LogicBlock:
    case ReservedBlock:
    case ArithmeticBlock:
        return true;
    default:
        return false;
    }
}

// Openers whose body hangs indented below them, closed by an end bar.
inline bool isCompoundOpener(ObjectType type)
{
    return type == WhileBlock || type == IfBlock || type == IfElseBlock ||
           type == FunctionHeaderBlock || type == RepeatBlock;
}

// Openers whose body runs again and again: a break inside them leaves them.
inline bool isLoopOpener(ObjectType type)
{
    return type == WhileBlock || type == RepeatBlock;
}

// The else and end bars that belong to a compound opener.
inline bool isBarType(ObjectType type)
{
    return type == ElseBlock || type == EndBlock;
}

// Kinds that are statements whatever result type their signature gives (a
// return with a value, an assignment): they never stand in an argument slot.
inline bool isStatementType(ObjectType type)
{
    switch (type) {
    case WhileBlock:
    case RepeatBlock:
    case IfBlock:
    case IfElseBlock:
    case StartBlock:
    case AssignBlock:
    case HardwareInitBlock:
    case EndBlock:
    case ElseBlock:
    case FunctionHeaderBlock:
    case ReturnBlock:
        return true;
    default:
        return false;
    }
}
