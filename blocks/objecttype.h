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
    ReturnBlock = 17
};
