#pragma once

#include "toolchain/sourcecodeerror.h"

#include <QList>

class CodeBlock;
class CodeField;

// Between the blocks of the program and the lines of the sketch they make,
// through the line each block of the generated chains was given by the last
// generation, and the compiler error marks set from those lines. It keeps no
// block: every answer is looked up in the program as it is when asked, and
// the marks live in the blocks, which release them with themselves.
class CodeLineMap
{
public:
    // Sketch lines, counted from 1, as the last generation numbered them.
    struct LineRange
    {
        int first = 0;
        int last = 0;
        bool isEmpty() const { return first <= 0; }
    };

    explicit CodeLineMap(CodeField *field);

    // Start and the function headers: the chains the sketch is made of.
    QList<CodeBlock *> generatedHeads() const;
    // The lines a block of the sketch's chains makes: a compound block's run
    // to its end bar, Start's or a function's whole body, a value's statement
    // line. Empty for a block outside those chains.
    LineRange codeLinesOf(CodeBlock *block) const;
    // The chain block whose code stands on the line, or null.
    CodeBlock *blockAtCodeLine(int line) const;
    // The end bar closing the compound block opened by opener, or the last
    // block of the chain when it is not closed.
    static const CodeBlock *closingEnd(const CodeBlock *opener);

    // After an upload run that failed: every block of the generated chains
    // whose line has an error takes the first such error. The list, the
    // error parser's, is emptied.
    void markErrors(QList<SourceCodeError> &errors);
    // Takes every mark away, when the next upload run starts or the program
    // was replaced: the lines of the last run no longer hold.
    void unmarkErrors();
    bool hasErrorMarks() const { return errorsMarked; }

private:
    CodeField *field;
    bool errorsMarked = false;
};
