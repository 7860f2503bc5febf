#pragma once

// Child processes of the programs under test: is one still running, and
// running the sketch exporter as a user would from the command line.

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

// A process that has ended and waits to be reaped counts as gone.
inline bool processRuns(const QByteArray &pid)
{
    QFile stat("/proc/" + pid + "/stat");
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray fields = stat.readAll();
    return !fields.mid(fields.lastIndexOf(')') + 2, 1).startsWith('Z');
}

struct ExporterRun
{
    int exitCode = -1; // -1: it did not end by itself in time
    QByteArray out;
    QByteArray err;
};

// Runs kivora-sketch without a display platform of its own choosing: it must
// fall back to the offscreen one by itself.
inline ExporterRun runExporter(const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("QT_QPA_PLATFORM");
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(KIVORA_BINARY_DIR "/tools/kivora-sketch/kivora-sketch"),
                  arguments);
    ExporterRun run;
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}
