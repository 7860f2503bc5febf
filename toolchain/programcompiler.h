#pragma once

#include "toolchain/buildscriptrunner.h"

// Builds the sketch file with the build script's target "build". One instance
// serves the whole program.
class ProgramCompiler : public BuildScriptRunner
{
    Q_OBJECT

public:
    static ProgramCompiler *getInstance();

    // Starts a build of buildFolder + sketchName + ".ino". The port and the
    // programmer do not change the build.
    void compileProgram(QString buildFolder,
                        QString sketchName,
                        QString portName,
                        ArduinoBoard board,
                        ArduinoProgrammer programmer);

protected:
    // Tests make fresh instances; the program uses getInstance().
    explicit ProgramCompiler(QObject *parent = nullptr);

    ChunkOutcome scanChunk(const QByteArray &chunk) override;

private:
    static ProgramCompiler *instance;

    float progressValue = 0;
};
