#include "toolchain/buildscriptrunner.h"

#include "app/usermessages.h"
#include "storage/wholefile.h"
#include "toolchain/errorparsergcc.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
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
        if (!process.waitForFinished(3000)) {
            process.kill();
            process.waitForFinished(3000);
        }
    }
    flushLogs();
    delete errorParser;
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
    flushLogs();
    buildFolder = folder;
    sketchName = name;
    failureMessageShown = false;
    logFailureShown = false;
    failureLogName.clear();
    runOutputStart = outputLog.size();
    // Errors listed at the end of this run must come from this run.
    errorParser->getErrorList()->clear();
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
    flushLogs();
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
        if (failureLogName.isEmpty()) {
            const QString stamp =
                QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HH-mm-ss"));
            failureLogName = failureLogPrefix + stamp + ".txt";
            logDirty = true;
            flushLogs();
        }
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
}

void BuildScriptRunner::appendToLog(const QByteArray &text)
{
    outputLog.append(text);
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
    logFlushTimer.stop();
    if (!logDirty)
        return;
    logDirty = false;
    saveLog(runLogFileName);
    if (!failureLogName.isEmpty())
        saveLog(failureLogName);
}

QByteArray BuildScriptRunner::logFileContent() const
{
    if (logEncoding == LogEncoding::Raw)
        return outputLog;
    return QString::fromUtf8(outputLog.constData(), outputLog.size()).toUtf8();
}

void BuildScriptRunner::saveLog(const QString &fileName)
{
    const QString path = buildFolder + fileName;
    QString errorText;
    if (writeWholeFile(path, logFileContent(), writeHook, &errorText))
        return;
    // One box per run is enough: the same folder fails for every chunk.
    if (logFailureShown)
        return;
    logFailureShown = true;
    UserMessages::show(
        UserMessages::Message::Kind::Information,
        QCoreApplication::translate("QMessageBox", "Не удается открыть файл лога: ") + path,
        errorText);
}
