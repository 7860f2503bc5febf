#pragma once

#include "toolchain/sourcecodeerror.h"

#include <QList>
#include <QString>

// Turns the output of a failed build into a list of compiler errors.
class IErrorParser
{
public:
    virtual ~IErrorParser() = default;

    // Replaces the current list with the errors found in the text.
    virtual void parseErrors(QString text) = 0;
    // The list stays owned by the parser; callers may empty it.
    virtual QList<SourceCodeError> *getErrorList() = 0;
};
