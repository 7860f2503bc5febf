#include "toolchain/buildscriptrunner.h"

#include "app/usermessages.h"
#include "storage/safefile.h"
#include "toolchain/errorparsergcc.h"
#include "toolchain/logappend.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

const char *const BuildScriptRunner::scriptName = "run-platformio.py";
BuildScriptRunner::WriteHook BuildScriptRunner::writeHook;

namespace {

const char *const scriptMissingText = "Не найден сценарий сборки %1";
const char *const interpreterMissingText =
    "Не удается запустить интерпретатор Python 3 (%1). Проверьте, что Python 3 установлен.";
const char *const scriptStoppedText = "Сценарий сборки неожиданно остановился. Попробуйте еще раз.";
// The script's own last line: the run is over, the line itself tells nothing.
const QByteArray endMark = QByteArrayLiteral("upload_script_finished");
const QByteArray cutNote =
    QByteArrayLiteral("\n[The rest of this run's output is not kept: it is longer than 4 MB.]\n");
const QByteArray cancelNote = QByteArrayLiteral("\n[Run cancelled by the user.]\n");

// A failed run is told in a plain message without title.
void showFailure(const QString &text)
{
    UserMessages::show(UserMessages::Message::Kind::Plain, QString(), text);
}

bool endsFailedBuild(const QByteArray &chunk)
{
    return chunk.contains("exit status") || chunk.contains("error code:");
}

} // namespace

BuildScriptRunner::BuildScriptRunner(const char *translationContext,
                                     const QString &logFileName,
                                     const QString &failureLogPrefix,
                                     LogEncoding logEncoding,
                                     QObject *parent)
    : QObject(parent), errorParser(new ErrorParserGCC), translationContext(translationContext),
      runLogFileName(logFileName), failureLogPrefix(failureLogPrefix), logEncoding(logEncoding)
{
    cancelTimer.setSingleShot(true);
    cancelTimer.setInterval(cancelGraceInterval);
    connect(&cancelTimer, &QTimer::timeout, this, &BuildScriptRunner::killAfterGrace);
    logFlushTimer.setSingleShot(true);
    logFlushTimer.setInterval(logFlushInterval);
    connect(&logFlushTimer, &QTimer::timeout, this, &BuildScriptRunner::flushLogs);
    connect(&process,
            &QProcess::readyReadStandardOutput,
            this,
            &BuildScriptRunner::readyReadStandardOutput);
    connect(&process,
            &QProcess::readyReadStandardError,
            this,
            &BuildScriptRunner::readyReadStandardError);
    connect(&process,
            QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished),
            this,
            &BuildScriptRunner::processEnded);
    connect(&process, &QProcess::errorOccurred, this, &BuildScriptRunner::processError);
}

BuildScriptRunner::~BuildScriptRunner()
{
    // The derived part is gone already: no more output may reach the slots.
    process.disconnect(this);
    // Until the script has started, the child is still a copy of this program,
    // and the signal would run this program's handlers instead of ending the script.
    if (process.state() == QProcess::Starting)
        process.waitForStarted(3000);
    if (process.state() != QProcess::NotRunning) {
        process.terminate();
        if (!process.waitForFinished(cancelGraceInterval)) {
            process.kill();
            process.waitForFinished(3000);
        }
    }
    flushLogsOf(true);
    delete errorParser;
}

bool BuildScriptRunner::isRunning() const
{
    return process.state() != QProcess::NotRunning;
}

void BuildScriptRunner::cancel()
{
    if (!isRunning() || cancelRequested)
        return;
    cancelRequested = true;
    qDebug() << "build script cancelled by the user";
    // Until the script has started, the child is still a copy of this program.
    if (process.state() == QProcess::Starting)
        process.waitForStarted(3000);
    // The script ends the compiler it runs, with all its children, on SIGTERM.
    process.terminate();
    cancelTimer.start();
}

void BuildScriptRunner::killAfterGrace()
{
    if (isRunning())
        process.kill();
}

const QList<SourceCodeError> &BuildScriptRunner::otherFileErrors() const
{
    return otherErrors;
}

QString BuildScriptRunner::sketchPath() const
{
    return buildFolder + sketchName + QStringLiteral(".ino");
}

QList<SourceCodeError> *BuildScriptRunner::getErrorList()
{
    return errorParser->getErrorList();
}

void BuildScriptRunner::reset()
{
    emit progressUpdated(0);
}

void BuildScriptRunner::setInterpreter(const QString &program)
{
    interpreter = program;
}

void BuildScriptRunner::setScriptFolder(const QString &folder)
{
    scriptFolder = folder;
}

void BuildScriptRunner::setGroundStation(const QString &address, int port)
{
    stationAddress = address;
    stationPort = port;
}

QStringList BuildScriptRunner::connectionArguments() const
{
    return {QString::fromLatin1(scriptName),
            "-i",
            stationAddress,
            "-p",
            QString::number(stationPort),
            "-c",
            "8266"};
}

QString BuildScriptRunner::boardDefine(int board)
{
    switch (board) {
    case VANTOR_V8:
        return QStringLiteral("VANTOR_V8");
    case VANTOR_V7:
        return QStringLiteral("VANTOR_V7");
    default:
        return QStringLiteral("UNDEF");
    }
}

QString BuildScriptRunner::translate(const char *sourceText) const
{
    return QCoreApplication::translate(translationContext, sourceText);
}

void BuildScriptRunner::beginRun(const QString &folder, const QString &name)
{
    // What the previous run left unwritten belongs to its own files.
    flushLogsOf(true);
    buildFolder = folder;
    sketchName = name;
    failureMessageShown = false;
    logFailureShown = false;
    cancelRequested = false;
    cancelTimer.stop();
    failureLogName.clear();
    outputLog.clear();
    outputCut = false;
    runOutputStart = 0;
    // Errors listed at the end of this run must come from this run.
    errorParser->getErrorList()->clear();
    otherErrors.clear();
}

void BuildScriptRunner::startScript(const QStringList &arguments)
{
    qDebug() << "python.exe arguments: " << arguments;
    runOutputStart = outputLog.size();

    const QString workingFolder = scriptFolder.isEmpty() ? QDir::currentPath() : scriptFolder;
    const QString scriptPath = QDir(workingFolder).filePath(arguments.value(0));
    if (!QFileInfo(scriptPath).isFile()) {
        reportStartFailure(translate(scriptMissingText).arg(QDir::toNativeSeparators(scriptPath)));
        return;
    }
    if (!scriptFolder.isEmpty())
        process.setWorkingDirectory(scriptFolder);
    process.start(interpreter, arguments, QIODevice::ReadWrite);
    // Nothing is ever written to the script: its input ends at once, so
    // nothing it starts can wait for the studio to type.
    process.closeWriteChannel();
}

void BuildScriptRunner::processError(QProcess::ProcessError error)
{
    if (error == QProcess::FailedToStart)
        reportStartFailure(translate(interpreterMissingText).arg(interpreter));
}

void BuildScriptRunner::reportStartFailure(const QString &text)
{
    qDebug() << "build script not started:" << text;
    runState = failedState;
    emit progressUpdated(0);
    showFailure(text);
    processFinished(runFailedExitCode);
}

void BuildScriptRunner::processEnded(int exitCode, QProcess::ExitStatus status)
{
    if (cancelRequested) {
        // Whatever the script printed on its way out, the user asked for the
        // stop: no failure message, no errors to mark.
        cancelTimer.stop();
        qDebug() << "build script ended after cancel:" << exitCode << status;
        runState = failedState;
        appendToLog(cancelNote);
        errorParser->getErrorList()->clear();
        otherErrors.clear();
        emit progressUpdated(0);
        processFinished(cancelledExitCode);
        return;
    }
    if (status == QProcess::CrashExit) {
        // A killed or crashed script has not built anything, whatever code it left.
        qDebug() << "build script crashed:" << process.errorString();
        runState = failedState;
        emit progressUpdated(0);
        if (!failureMessageShown) {
            failureMessageShown = true;
            showFailure(translate(scriptStoppedText));
        }
        processFinished(runFailedExitCode);
        return;
    }
    processFinished(exitCode);
}

void BuildScriptRunner::processFinished(int exitCode)
{
    flushLogsOf(true);
    emit uploadFinished(exitCode);
}

void BuildScriptRunner::readyReadStandardOutput()
{
    const QByteArray chunk = process.readAllStandardOutput();
    qDebug() << chunk;
    parseBuildOutput(chunk);
}

void BuildScriptRunner::readyReadStandardError()
{
    const QByteArray chunk = process.readAllStandardError();
    qDebug() << chunk;
    parseBuildOutput(chunk);
}

void BuildScriptRunner::parseBuildOutput(const QByteArray &chunk)
{
    appendToLog(chunk);
    // What a cancelled script still prints is logged, never read for marks.
    if (cancelRequested)
        return;
    // A failure may arrive in the same write as the end mark: only the mark
    // itself is passed over.
    QByteArray output = chunk;
    output.replace(endMark, QByteArray());
    if (output.trimmed().isEmpty() && chunk.contains(endMark))
        return;

    const ChunkOutcome outcome = scanChunk(output);
    if (runState == failedState) {
        // The error list and the failure copy are ready before the message box
        // runs its own event loop, in which the end of the run may arrive.
        if (endsFailedBuild(output))
            parseCurrentRunErrors();
        if (failureLogName.isEmpty())
            startFailureCopy();
        if (!outcome.failureMessage.isEmpty() && !failureMessageShown) {
            failureMessageShown = true;
            showFailure(outcome.failureMessage);
        }
    }
    emit progressUpdated(outcome.progress);
}

void BuildScriptRunner::parseCurrentRunErrors()
{
    // Every byte is decoded, a NUL in the output included.
    const QByteArray runOutput = outputLog.mid(runOutputStart);
    errorParser->parseErrors(QString::fromUtf8(runOutput.constData(), runOutput.size()));
    separateOtherFileErrors();
}

void BuildScriptRunner::separateOtherFileErrors()
{
    // The blocks know the sketch's line numbers only: line 12 of a header is
    // not the block on line 12 of the sketch. A name without a folder is the
    // sketch's own file name as the compiler printed it in the build folder.
    const QString sketch = QDir::cleanPath(sketchPath());
    const QDir folder(buildFolder.isEmpty() ? QStringLiteral(".") : buildFolder);
    QList<SourceCodeError> *errors = errorParser->getErrorList();
    otherErrors.clear();
    for (int i = errors->size() - 1; i >= 0; --i) {
        const QString file = QDir::cleanPath(folder.absoluteFilePath(errors->at(i).file));
        const bool ownLine = errors->at(i).file == sketchPath() || file == sketch ||
                             file == QDir::cleanPath(folder.absoluteFilePath(sketch));
        if (!ownLine)
            otherErrors.prepend(errors->takeAt(i));
    }
}

void BuildScriptRunner::appendToLog(const QByteArray &text)
{
    if (outputCut)
        return;
    const int room = maxRunOutputBytes - outputLog.size();
    const QByteArray kept = text.left(room);
    outputLog.append(kept);
    pendingLog.append(kept);
    if (kept.size() < text.size()) {
        outputCut = true;
        pendingLog.append(cutNote);
    }
    logDirty = true;
    scheduleLogFlush();
}

void BuildScriptRunner::scheduleLogFlush()
{
    // The first write of a quiet spell waits at most one interval; output
    // that keeps coming does not push it back.
    if (!logFlushTimer.isActive())
        logFlushTimer.start();
}

void BuildScriptRunner::flushLogs()
{
    flushLogsOf(false);
}

void BuildScriptRunner::flushLogsOf(bool runEnded)
{
    logFlushTimer.stop();
    if (!logDirty)
        return;
    const QByteArray bytes = takePendingLog(runEnded);
    logDirty = !pendingLog.isEmpty();
    if (bytes.isEmpty())
        return;
    if (!saveLog(runLogFileName, bytes))
        runLogComplete = false;
    if (!failureLogName.isEmpty())
        saveLog(failureLogName, bytes);
}

QByteArray BuildScriptRunner::takePendingLog(bool runEnded)
{
    int ready = pendingLog.size();
    if (logEncoding == LogEncoding::Utf8 && !runEnded) {
        // Back to the start of the last character; it waits when incomplete.
        int start = ready - 1;
        while (start >= 0 && start > ready - 4 && (uchar(pendingLog.at(start)) & 0xC0) == 0x80)
            --start;
        if (start >= 0) {
            const uchar lead = uchar(pendingLog.at(start));
            const int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
            if (ready - start < length)
                ready = start;
        }
    }
    const QByteArray bytes = pendingLog.left(ready);
    pendingLog.remove(0, ready);
    if (logEncoding == LogEncoding::Raw)
        return bytes;
    // Readable UTF-8: broken sequences become replacement characters.
    return QString::fromUtf8(bytes.constData(), bytes.size()).toUtf8();
}

void BuildScriptRunner::startFailureCopy()
{
    flushLogsOf(true);
    const QString stamp =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HH-mm-ss"));
    failureLogName = failureLogPrefix + stamp + ".txt";
    // The copy holds what the run log holds: every run since the program
    // started. When that file is not whole, the copy keeps this run at least.
    QByteArray content;
    QFile runLog(buildFolder + runLogFileName);
    if (runLogComplete && startedLogs.contains(runLog.fileName()) &&
        runLog.open(QIODevice::ReadOnly))
        content = runLog.readAll();
    else
        content = outputLog;
    startedLogs.remove(buildFolder + failureLogName);
    saveLog(failureLogName, content);
}

bool BuildScriptRunner::saveLog(const QString &fileName, const QByteArray &bytes)
{
    const QString path = buildFolder + fileName;
    QString errorText;
    bool saved;
    if (startedLogs.contains(path)) {
        saved = appendToLogFile(path, bytes, &errorText);
    } else {
        SafeWriteOptions options;
        options.writeHook = writeHook;
        saved = writeFileSafelyWith(path, bytes, options, &errorText) == SafeWriteFailure::None;
        if (saved)
            startedLogs.insert(path);
    }
    if (!saved)
        reportLogFailure(path, errorText);
    return saved;
}

void BuildScriptRunner::reportLogFailure(const QString &path, const QString &errorText)
{
    // One box per run is enough: the same folder fails for every chunk.
    if (logFailureShown)
        return;
    logFailureShown = true;
    UserMessages::show(
        UserMessages::Message::Kind::Information,
        QCoreApplication::translate("QMessageBox", "Не удается открыть файл лога: ") + path,
        errorText);
}
