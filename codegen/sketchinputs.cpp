/*
 * Takes a snapshot of what a sketch is written from and compares two of them. The constructor
 * reads the blocks' change count and copies each variable's type and names, as a variable edited
 * in place keeps its pointer.
 */
#include "codegen/sketchinputs.h"

#include "blocks/codeblock.h"
#include "blocks/variable.h"

SketchInputs::SketchInputs(const CodeBlock *startBlock,
                           const QList<CodeBlock *> &functionHeaders,
                           const QList<Variable *> &variables,
                           const QString &boardMacroName)
    : taken(true), blockChanges(CodeBlock::changeCount()), startBlock(startBlock),
      functionHeaders(functionHeaders), boardMacroName(boardMacroName)
{
    this->variables.reserve(variables.size());
    for (const Variable *variable : variables) {
        VariableInputs inputs;
        inputs.variable = variable;
        if (variable) {
            inputs.type = variable->type;
            inputs.name = variable->name;
            inputs.latinName = variable->latinName;
        }
        this->variables.append(inputs);
    }
}

bool SketchInputs::VariableInputs::operator==(const VariableInputs &other) const
{
    return variable == other.variable && type == other.type && name == other.name &&
           latinName == other.latinName;
}

bool SketchInputs::operator==(const SketchInputs &other) const
{
    // A default-made snapshot equals nothing, not even itself, so comparing against one reports a
    // change. Lists are compared in order: swapping two variables counts too.
    return taken && other.taken && blockChanges == other.blockChanges &&
           startBlock == other.startBlock && functionHeaders == other.functionHeaders &&
           variables == other.variables && boardMacroName == other.boardMacroName;
}
