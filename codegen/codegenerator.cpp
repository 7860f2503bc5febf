#include "codegen/codegenerator.h"

#include "blocks/codeblock.h"
#include "blocks/slotobjecttype.h"
#include "blocks/variable.h"

namespace {

const char *const mathInclude = "#include \"math.h\"\n";

// Nine lines; four of them end with a space, which the sketch keeps as it is.
const char *const sketchHead = "#include \"VantorCore.h\" \n"
                               "using namespace VantorCore; \n"
                               "\n"
                               "MainController & vantor = MainController::getInstance(); \n"
                               "\n"
                               "void setup() { } \n"
                               "\n"
                               "void flightScript()\n"
                               "{\n";

const char *const mainScriptEnd = "}\n\n";
const char *const functionEnd = "\n\n";

// The main script runs once each time the aircraft's mission trigger fires.
const char *const loopFunction = "void loop() {\n"
                                 "  vantor.mainRoutine();\n"
                                 "  \n"
                                 "  if(vantor.isMissionTriggered())\n"
                                 "  {\n"
                                 "    delay(1000);\n"
                                 "    flightScript();\n"
                                 "    vantor.isArmCommandReceived();\n"
                                 "    vantor.resetMissionTrigger();\n"
                                 "  }\n"
                                 "}";

const QLatin1String fourSpaces("    ");

// Room for a small program without growing the buffer.
const int minimumCapacity = 4096;

// A type outside the table only comes from a damaged project: it writes no
// type word, so the compiler points at the line.
QString typeWord(int type)
{
    return objectTypesNames.value(type);
}

bool opensBody(ObjectType type)
{
    return type == WhileBlock || type == IfBlock || type == IfElseBlock ||
           type == FunctionHeaderBlock;
}

} // namespace

void addTabs(int count, QString &text)
{
    for (int i = 0; i < count; ++i)
        text += fourSpaces;
}

CodeGenerator::CodeGenerator() : code(new QString) {}

CodeGenerator::~CodeGenerator()
{
    delete code;
}

QString CodeGenerator::generateCode(CodeBlock *startBlock,
                                    QList<CodeBlock *> *functionHeaders,
                                    QList<Variable *> *variables,
                                    QString boardMacroName)
{
    const int capacity = qMax(minimumCapacity, code->size() + code->size() / 4);
    code->clear();
    code->reserve(capacity);
    lineCount = 0;
    indent = 1;

    *code += QLatin1String("#define ") + boardMacroName + QLatin1String(" 1\n");
    *code += QLatin1String(mathInclude);
    *code += QLatin1String(sketchHead);
    lineCount = getSourceCodeLineCount();

    addDeclarations(variables);
    if (startBlock)
        addFunctionBody(startBlock->next, variables);
    *code += QLatin1String(mainScriptEnd);
    lineCount += 2;

    if (functionHeaders) {
        for (CodeBlock *header : qAsConst(*functionHeaders)) {
            if (!header)
                continue;
            addFunctionHeaderLine(header);
            lineCount += 1;
            header->setSourceCodeLine(lineCount);
            addFunctionBody(header->next, variables);
            *code += QLatin1String(functionEnd);
            lineCount += 2;
        }
    }

    *code += QLatin1String(loopFunction);
    return *code;
}

void CodeGenerator::addFunctionBody(CodeBlock *firstBlock, QList<Variable *> *variables)
{
    indent = 1;
    // A loop, not recursion: chains may be very long.
    for (CodeBlock *block = firstBlock; block; block = block->next) {
        if (block->type == EndBlock || block->type == ElseBlock)
            indent -= 1;
        addTabs(indent, *code);
        if (opensBody(block->type) || block->type == ElseBlock)
            indent += 1;
        *code += block->getCodeLine(variables);
        *code += QLatin1Char('\n');
        lineCount += 1;
        block->setSourceCodeLine(lineCount);
    }
}

int CodeGenerator::getSourceCodeLineCount() const
{
    return code->count(QLatin1Char('\n'));
}

void CodeGenerator::addDeclarations(QList<Variable *> *variables)
{
    if (!variables)
        return;
    for (const Variable *variable : qAsConst(*variables)) {
        if (!variable)
            continue;
        *code += typeWord(variable->type) + QLatin1Char(' ') + variable->latinName +
                 QLatin1String(";\n");
        lineCount += 1;
    }
}

void CodeGenerator::addFunctionHeaderLine(CodeBlock *header)
{
    *code += typeWord(header->resultType) + QLatin1Char(' ') + header->latinName + QLatin1Char('(');
    const int count = header->getArgsCount();
    for (int i = 0; i < count; ++i) {
        const CodeBlock *parameter = header->args->at(i);
        if (i > 0)
            *code += QLatin1String(", ");
        if (parameter)
            *code += typeWord(parameter->resultType) + QLatin1Char(' ') + parameter->latinName;
    }
    *code += QLatin1String(") {\n");
}
