#include "toolchain/programcompiler.h"

#include <QDebug>

ProgramCompiler *ProgramCompiler::instance = nullptr;

namespace {

// The script prints nothing that tells how far a build is, so every chunk of
// output moves the bar by the same step.
const float progressPerChunk = 3.5f;
// The script's own line when it stopped a compiler that ran over its limit.
const QByteArray timeLimitMark = QByteArrayLiteral("time_limit_exceeded");

} // namespace

ProgramCompiler::ProgramCompiler(QObject *parent)
    : BuildScriptRunner("ProgramCompiler",
                        QStringLiteral("compile_log.txt"),
                        QStringLiteral("compile_failure_"),
                        LogEncoding::Raw,
                        parent)
{}

ProgramCompiler *ProgramCompiler::getInstance()
{
    if (!instance)
        instance = new ProgramCompiler;
    return instance;
}

void ProgramCompiler::compileProgram(QString buildFolder,
                                     QString sketchName,
                                     QString portName,
                                     ArduinoBoard board,
                                     ArduinoProgrammer programmer)
{
    Q_UNUSED(portName)
    Q_UNUSED(programmer)
    emit progressUpdated(0);
    runState = 0;
    progressValue = 0;
    beginRun(buildFolder, sketchName);

    const QStringList arguments = connectionArguments() << "-f" << buildFolder + sketchName + ".ino"
                                                        << "-b" << boardDefine(board) << "-t"
                                                        << "build";

    // The log shows which build the following output belongs to.
    QByteArray header = "python.exe arguments: ";
    for (const QString &argument : arguments)
        header.append(argument.toUtf8() + ' ');
    appendToLog(header);

    startScript(arguments);
}

BuildScriptRunner::ChunkOutcome ProgramCompiler::scanChunk(const QByteArray &chunk)
{
    ChunkOutcome outcome;
    if (runState != failedState)
        progressValue += progressPerChunk;

    if (chunk.contains("error:")) {
        // Nothing is flashed by a build: the message says the program is at fault.
        outcome.failureMessage = tr("Программа не скомпилировалась: в ней есть ошибки. Блоки с "
                                    "ошибками отмечены, а что в них не так, написано в панели "
                                    "запуска.");
        runState = failedState;
        qDebug() << chunk;
        progressValue = 0;
    }
    if (chunk.contains(timeLimitMark)) {
        // Not an error in the program: say what happened instead.
        outcome.failureMessage = tr("Компиляция длилась слишком долго и была остановлена. "
                                    "Попробуйте еще раз.");
        runState = failedState;
        progressValue = 0;
    }

    if (runState != failedState && chunk.contains("Checking size"))
        progressValue = 100;
    outcome.progress = int(progressValue);
    return outcome;
}
