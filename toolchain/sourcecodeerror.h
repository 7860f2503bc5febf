#pragma once

#include <QString>

// One compiler error: where GCC put it and what it said. A plain value.
struct SourceCodeError
{
    QString file;
    int line = 0;
    int column = 0;
    QString context;
    QString message;
};
