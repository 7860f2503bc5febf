#pragma once

#include <QList>
#include <QString>

class CodeBlock;
struct Variable;

// Appends count times four spaces to text; nothing when count is 0 or less.
void addTabs(int count, QString &text);

// Builds the text of the sketch from the block program and records in every
// written block the sketch line that holds its code, so that compiler errors
// can be shown on the blocks that produced them.
class CodeGenerator
{
public:
    CodeGenerator();
    ~CodeGenerator();
    CodeGenerator(const CodeGenerator &) = delete;
    CodeGenerator &operator=(const CodeGenerator &) = delete;

    // The whole sketch: board macro, head, variable declarations, the main
    // script below startBlock (may be null), the user functions and loop().
    QString generateCode(CodeBlock *startBlock,
                         QList<CodeBlock *> *functionHeaders,
                         QList<Variable *> *variables,
                         QString boardMacroName);
    // Appends the code lines of the chain that begins with firstBlock.
    void addFunctionBody(CodeBlock *firstBlock, QList<Variable *> *variables);
    // Number of line breaks written so far.
    int getSourceCodeLineCount() const;

private:
    void addDeclarations(QList<Variable *> *variables);
    void addFunctionHeaderLine(CodeBlock *header);

    QString *code;
    int indent = 1;
    int lineCount = 0;
};
