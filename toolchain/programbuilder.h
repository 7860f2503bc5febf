#pragma once

#include <QObject>

class ProgramCompiler;

// The run panel's handle on the build driver.
class ProgramBuilder : public QObject
{
    Q_OBJECT

public:
    explicit ProgramBuilder(QObject *parent = nullptr);

    ProgramCompiler *compiler;
};
