#pragma once

#include "toolchain/ierrorparser.h"

// Reads GCC diagnostics: every "error:" line followed by its source and caret
// lines becomes one record, tagged with the function context GCC printed last.
class ErrorParserGCC : public IErrorParser
{
public:
    void parseErrors(QString text) override;
    QList<SourceCodeError> *getErrorList() override;

private:
    QList<SourceCodeError> errors;
};
