/*
 * Supplies the one table that signature parsing searches for a type's number and the code
 * generator indexes for its word.
 */
#include "blocks/slotobjecttype.h"

// Order matters: "bool" sits at index 4 to match SlotType::Bool, and project files store these
// numbers, so a new name goes at the end, together with its enum value.
const QStringList objectTypesNames = {QStringLiteral("void"),
                                      QStringLiteral("int"),
                                      QStringLiteral("float"),
                                      QStringLiteral("n"),
                                      QStringLiteral("bool"),
                                      QStringLiteral("String"),
                                      QStringLiteral("a"),
                                      QStringLiteral("Servo"),
                                      QStringLiteral("DC_Motor"),
                                      QStringLiteral("StepperMotor"),
                                      QStringLiteral("Ultrasonic"),
                                      QStringLiteral("char")};
