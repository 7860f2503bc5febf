#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class CodeBlock;
struct Variable;

// Appends count times four spaces to text; nothing when count is 0 or less.
void addTabs(int count, QString &text);

// The counter of a repeat loop with repeatDepth - 1 repeat loops around it.
QString repeatCounterName(int repeatDepth);

// Builds the text of the sketch from the block program and records in every
// written block the sketch line that holds its code, so that compiler errors
// can be shown on the blocks that produced them.
//
// A statement's code line depends only on the statement, its slots and the
// variables' names, so a generator copies from its last sketch the line of
// every statement that no settled change touched since; an edit costs the
// statements it changed and one pass of copying.
class CodeGenerator
{
public:
    enum class Reuse {
        UnchangedLines, // copy the lines of unchanged statements
        Nothing,        // work every line out (to check the copying against)
    };

    explicit CodeGenerator(Reuse reuse = Reuse::UnchangedLines);
    ~CodeGenerator();
    CodeGenerator(const CodeGenerator &) = delete;
    CodeGenerator &operator=(const CodeGenerator &) = delete;

    // The whole sketch: board macro, head, variable declarations, the main
    // script below startBlock (may be null), the user functions and loop().
    QString generateCode(CodeBlock *startBlock,
                         QList<CodeBlock *> *functionHeaders,
                         QList<Variable *> *variables,
                         QString boardMacroName);
    // Number of line breaks written so far.
    int getSourceCodeLineCount() const;

private:
    // Appends the code lines of the chain that begins with firstBlock.
    void addFunctionBody(CodeBlock *firstBlock, QList<Variable *> *variables);
    void addCodeLine(CodeBlock *block, QList<Variable *> *variables, int repeatDepth);
    void addDeclarations(QList<Variable *> *variables);
    void addFunctionHeaderLine(CodeBlock *header);
    void startRun(QList<Variable *> *variables);

    QString *code;
    int indent = 1;
    int lineCount = 0;

    const Reuse reuse;
    // This generator's last sketch while the next one is written.
    QString lastCode;
    // Statements written by this run carry its number; those of lastRun
    // (0: none) may be copied from lastCode.
    quint64 run = 0;
    quint64 lastRun = 0;
    quint64 epochOfRun = 0;
    QStringList variableNamesOfRun;
};
