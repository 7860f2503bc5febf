#pragma once

#include "toolchain/buildscriptrunner.h"

// Flashes the program into the aircraft with the build script's target
// "upload"; the script reaches the aircraft through VantorGroundStation.
class ProgramUploader : public BuildScriptRunner
{
    Q_OBJECT

public:
    // Names shown in the run panel, in ArduinoBoard and ArduinoProgrammer order.
    static const QString boardsNames[2];
    static const QString programmersNames;

    // The folder is kept for the program's own use; the script is found as
    // setScriptFolder() says.
    explicit ProgramUploader(QString programFolder, QObject *parent = nullptr);

    // Starts an upload; the arguments are those of a build, of which only the
    // board changes what the script is told.
    void uploadProgram(QString buildFolder,
                       QString sketchName,
                       QString portName,
                       ArduinoBoard board,
                       ArduinoProgrammer programmer);

    // The programmer to select when the user picks a board.
    QString getDefaultProgrammerName(ArduinoBoard board) const;

    // The aircraft this run flashed, as the script named it on its line
    // "Firmware of N bytes flashed into NAME"; empty until that line came.
    QString flashedAircraft() const { return aircraftName; }

protected:
    ChunkOutcome scanChunk(const QByteArray &chunk) override;

private:
    static constexpr int countingState = 1;

    QString matchFailureTexts(const QByteArray &chunk);
    void readFlashedAircraft(const QByteArray &chunk);

    QString programFolder;
    QString aircraftName;
    // The compiler reported errors in this run: the program never reached
    // the aircraft, whatever the script's closing error code says.
    bool buildFailed = false;
    // The script said the compiler works on the sketch and not yet that the
    // program is built: a time limit now is the compiler's.
    bool compiling = false;
    int progressSymbolsCounter = 0;
    int uploadProgress = 0;
};
