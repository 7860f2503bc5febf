#include "codegen/codegenerator.h"

#include "blocks/codeblock.h"
#include "blocks/identifiers.h"
#include "blocks/slotobjecttype.h"
#include "blocks/variable.h"

#include <vector>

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

// Room for a small program without growing the buffer.
const int minimumCapacity = 4096;

// A type outside the table only comes from a damaged project: it writes no
// type word, so the compiler points at the line.
QString typeWord(int type)
{
    return objectTypesNames.value(type);
}

// Names stand in the sketch only as single words; anything else (only a
// damaged project holds it) is left out, and the compiler points at the line.
QString nameWord(const QString &name)
{
    return isIdentifierSyntax(name) ? name : QString();
}

// The board macro is one word: letters, digits and "_" of the name given.
QString macroWord(const QString &name)
{
    QString word;
    for (const QChar c : name) {
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
            (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
            (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_'))
            word += c;
    }
    return word;
}

QStringList variableNames(const QList<Variable *> *variables)
{
    QStringList names;
    if (!variables)
        return names;
    for (const Variable *variable : *variables)
        names.append(variable ? variable->name : QString());
    return names;
}

quint64 newRun()
{
    static quint64 lastRun = 0;
    return ++lastRun;
}

} // namespace

void addTabs(int count, QString &text)
{
    // Whole runs of spaces at a time: every statement line starts with them.
    static const QString spaces(64, QLatin1Char(' '));
    for (int left = 4 * count; left > 0; left -= spaces.size())
        text.append(spaces.constData(), qMin(left, spaces.size()));
}

CodeGenerator::CodeGenerator(Reuse reuse) : code(new QString), reuse(reuse) {}

CodeGenerator::~CodeGenerator()
{
    delete code;
}

QString CodeGenerator::generateCode(CodeBlock *startBlock,
                                    QList<CodeBlock *> *functionHeaders,
                                    QList<Variable *> *variables,
                                    QString boardMacroName)
{
    startRun(variables);
    const int capacity = qMax(minimumCapacity, code->size() + code->size() / 4);
    lastCode = *code;
    code->clear();
    code->reserve(capacity);
    lineCount = 0;
    indent = 1;

    *code += QLatin1String("#define ") + macroWord(boardMacroName) + QLatin1String(" 1\n");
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
    lastCode = QString();
    return *code;
}

void CodeGenerator::startRun(QList<Variable *> *variables)
{
    // Lines written before a change was settled would be copied unchanged.
    CodeBlock::settleChanges();
    QStringList names = variableNames(variables);
    // A slot names a variable or gives text, by the variables' names.
    const bool linesHold = reuse == Reuse::UnchangedLines &&
                           epochOfRun == CodeBlock::layoutEpoch() && names == variableNamesOfRun;
    lastRun = linesHold ? run : 0;
    run = newRun();
    epochOfRun = CodeBlock::layoutEpoch();
    variableNamesOfRun = std::move(names);
}

void CodeGenerator::addFunctionBody(CodeBlock *firstBlock, QList<Variable *> *variables)
{
    indent = 1;
    // Whether each body open around the block is a repeat loop's, and how
    // many are: a repeat loop's counter is named by the latter.
    std::vector<bool> openRepeats;
    int repeatDepth = 0;
    // A loop, not recursion: chains may be very long.
    for (CodeBlock *block = firstBlock; block; block = block->next) {
        // The next block is fetched while this one is written: on a large
        // program each block is a trip to memory.
        if (block->next)
            __builtin_prefetch(block->next);
        if (block->type == EndBlock || block->type == ElseBlock)
            indent -= 1;
        if (block->type == EndBlock && !openRepeats.empty()) {
            repeatDepth -= openRepeats.back() ? 1 : 0;
            openRepeats.pop_back();
        }
        addTabs(indent, *code);
        if (isCompoundOpener(block->type) || block->type == ElseBlock)
            indent += 1;
        if (isCompoundOpener(block->type)) {
            openRepeats.push_back(block->type == RepeatBlock);
            repeatDepth += block->type == RepeatBlock ? 1 : 0;
        }
        addCodeLine(block, variables, repeatDepth);
        *code += QLatin1Char('\n');
        lineCount += 1;
        block->setSourceCodeLine(lineCount);
    }
}

void CodeGenerator::addCodeLine(CodeBlock *block, QList<Variable *> *variables, int repeatDepth)
{
    const int start = code->size();
    // A repeat loop's line also depends on the loops around it, which an edit
    // elsewhere in the chain can change: it is always worked out anew.
    const bool copied = block->type != RepeatBlock && lastRun != 0 &&
                        block->codeLineRun == lastRun && block->codeLineStart >= 0 &&
                        block->codeLineLength >= 0 &&
                        block->codeLineStart + block->codeLineLength <= lastCode.size();
    if (copied)
        code->append(lastCode.constData() + block->codeLineStart, block->codeLineLength);
    else
        *code += block->getCodeLine(variables, repeatDepth);
    if (reuse == Reuse::Nothing)
        return; // leaves the lines of the copying generators alone
    block->codeLineRun = run;
    block->codeLineStart = start;
    block->codeLineLength = code->size() - start;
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
        *code += typeWord(variable->type) + QLatin1Char(' ') + nameWord(variable->latinName) +
                 QLatin1String(";\n");
        lineCount += 1;
    }
}

void CodeGenerator::addFunctionHeaderLine(CodeBlock *header)
{
    *code += typeWord(header->resultType) + QLatin1Char(' ') + nameWord(header->latinName) +
             QLatin1Char('(');
    const int count = header->getArgsCount();
    for (int i = 0; i < count; ++i) {
        const CodeBlock *parameter = header->args->at(i);
        if (i > 0)
            *code += QLatin1String(", ");
        if (parameter)
            *code +=
                typeWord(parameter->resultType) + QLatin1Char(' ') + nameWord(parameter->latinName);
    }
    *code += QLatin1String(") {\n");
}
