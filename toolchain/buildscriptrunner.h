#pragma once

#include "toolchain/sourcecodeerror.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

class IErrorParser;
class QSaveFile;

// Runs the build script "run-platformio.py" with the Python 3 interpreter and
// follows its output: the log files, the failure message, the compiler error
// list and the end of the run. The build driver and the firmware uploader share
// all of this and only read their own marks out of each chunk.
class BuildScriptRunner : public QObject
{
    Q_OBJECT

public:
    // The run panel passes its combo box indexes straight in.
    enum ArduinoBoard { VANTOR_V8 = 0, VANTOR_V7 = 1 };
    enum ArduinoProgrammer { WIRELESS = 0 };

    // Writes a log file's first content into the opened file (later additions
    // are appended without it); false on failure. Null means QIODevice::write.
    // Tests inject a writer that fails part-way.
    using WriteHook = std::function<bool(QSaveFile &file, const QByteArray &data)>;
    static WriteHook writeHook;

    // Announced as the exit code of a run whose script crashed, was killed or
    // could not be started at all.
    static const int runFailedExitCode = -1;
    // Announced as the exit code of a run the user cancelled.
    static const int cancelledExitCode = -2;
    // How long a cancelled script has to end its compiler and itself before
    // it is killed.
    static const int cancelGraceInterval = 3000; // ms
    // The most of one run's output kept in memory and written to the logs;
    // the rest is dropped with a note, so a runaway output cannot fill
    // the memory or the disk.
    static const int maxRunOutputBytes = 4 * 1024 * 1024;

    ~BuildScriptRunner() override;

    // The error list of the last parse; owned by the parser, callers may empty it.
    QList<SourceCodeError> *getErrorList();
    void reset();
    // Handles one piece of the script's output, from either channel.
    void parseBuildOutput(const QByteArray &chunk);
    // Adds what the logs have gained since they were last written to the end
    // of the run log and, once this run has failed, of its failure copy.
    // Output is written a few times per second and when the run ends, not on
    // every chunk; the first write of a file in this program's life replaces
    // what an earlier session left there.
    void flushLogs();
    static const int logFlushInterval = 250; // ms

    bool isRunning() const;
    // Stops the running script with everything it started; the run then ends
    // with cancelledExitCode and no failure message. Nothing when no script runs.
    void cancel();

    // Errors of this run in files other than the sketch (a header of the
    // core library): listed to the user, never matched to blocks by line.
    const QList<SourceCodeError> &otherFileErrors() const;
    // The interpreter to start; "python3" unless changed.
    void setInterpreter(const QString &program);
    // Where the script finds the ground station; 127.0.0.1:3333 unless changed.
    void setGroundStation(const QString &address, int port);
    // Folder that holds the script and becomes the script's working folder.
    // Empty (the default) means the studio's own working folder.
    void setScriptFolder(const QString &folder);

signals:
    void progressUpdated(int progress);
    void uploadFinished(int errorCode);

public slots:
    void processFinished(int exitCode);
    void readyReadStandardOutput();
    void readyReadStandardError();

protected:
    struct ChunkOutcome
    {
        QString failureMessage; // empty when this chunk brings no message
        int progress = 0;       // value to announce for this chunk
    };

    static const int failedState = 3;
    static const char *const scriptName;

    // How the log files keep the script's bytes.
    enum class LogEncoding {
        Raw, // byte for byte
        Utf8 // readable UTF-8: broken sequences become replacement characters
    };

    BuildScriptRunner(const char *translationContext,
                      const QString &logFileName,
                      const QString &failureLogPrefix,
                      LogEncoding logEncoding,
                      QObject *parent);

    // The arguments every run passes before the target-specific ones.
    QStringList connectionArguments() const;
    static QString boardDefine(int board);

    // Starts the bookkeeping of a new run: names, per-run flags, error list.
    void beginRun(const QString &folder, const QString &name);
    // Starts the script; tells the user when it cannot be started.
    void startScript(const QStringList &arguments);
    // Reads this runner's marks out of one chunk and updates progress and state.
    virtual ChunkOutcome scanChunk(const QByteArray &chunk) = 0;
    QString translate(const char *sourceText) const;
    // Adds text of the studio's own to the run log.
    void appendToLog(const QByteArray &text);
    // The sketch file of this run, as passed to the script with "-f".
    QString sketchPath() const;

    QProcess process;
    QString sketchName;
    QString buildFolder;
    int runState = 0;
    IErrorParser *errorParser;
    // This run's output, up to maxRunOutputBytes; the log files hold all runs.
    QByteArray outputLog;

private:
    void processEnded(int exitCode, QProcess::ExitStatus status);
    void processError(QProcess::ProcessError error);
    void reportStartFailure(const QString &text);
    void parseCurrentRunErrors();
    // Keeps the sketch's own errors in the error list and moves the others
    // to otherErrors.
    void separateOtherFileErrors();
    void scheduleLogFlush();
    // The pending bytes ready for the files; in UTF-8 logs a character cut
    // by the end of a chunk waits for its rest unless the run has ended.
    QByteArray takePendingLog(bool runEnded);
    void flushLogsOf(bool runEnded);
    // Starts the failed run's copy of the log with what the run log holds.
    void startFailureCopy();
    // Adds bytes to the build folder + fileName; false when that failed (the
    // user has been told once in this run).
    bool saveLog(const QString &fileName, const QByteArray &bytes);
    void reportLogFailure(const QString &path, const QString &errorText);
    void killAfterGrace();

    const char *translationContext;
    QString runLogFileName;
    QString failureLogPrefix;
    LogEncoding logEncoding;
    QTimer logFlushTimer;
    QTimer cancelTimer;
    bool logDirty = false;
    bool cancelRequested = false;
    bool outputCut = false;
    // Bytes not yet in the log files.
    QByteArray pendingLog;
    // Log files this runner has written in this program's life; later
    // writes add to them.
    QSet<QString> startedLogs;
    // The run log has every byte this runner gave it.
    bool runLogComplete = true;
    QList<SourceCodeError> otherErrors;
    // The failed run's copy of the log, named by the time of the failure;
    // empty while the run has not failed.
    QString failureLogName;
    QString interpreter = QStringLiteral("python3");
    QString scriptFolder;
    QString stationAddress = QStringLiteral("127.0.0.1");
    int stationPort = 3333;
    // Where this run's output begins in outputLog: only that part is parsed.
    int runOutputStart = 0;
    bool failureMessageShown = false;
    bool logFailureShown = false;
};
