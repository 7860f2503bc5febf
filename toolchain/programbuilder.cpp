/*
 * Points each builder at the shared compiler instance.
 */
#include "toolchain/programbuilder.h"

#include "toolchain/programcompiler.h"

// The compiler gets no parent here, so it outlives the builder.
ProgramBuilder::ProgramBuilder(QObject *parent)
    : QObject(parent), compiler(ProgramCompiler::getInstance())
{}
