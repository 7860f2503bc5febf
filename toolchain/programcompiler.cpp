#include "toolchain/programcompiler.h"

#include <QDebug>

ProgramCompiler *ProgramCompiler::instance = nullptr;

namespace {

// The script prints nothing that tells how far a build is, so every chunk of
// output moves the bar by the same step.
const float progressPerChunk = 3.5f;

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
        outcome.failureMessage = tr("Загрузка невозможна. В программе были найдены ошибки.");
        runState = failedState;
        qDebug() << chunk;
        progressValue = 0;
    }

    if (runState != failedState && chunk.contains("Checking size"))
        progressValue = 100;
    outcome.progress = int(progressValue);
    return outcome;
}
