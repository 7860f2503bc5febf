#pragma once

// The same program flown two ways, in words that compare: the preview's
// record, and the compiled sketch in the simulated aircraft (its track lines).
// Both become one line per command: name, start time, position and heading.

#include "preview/flightrecord.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

namespace SimulatedFlight {

// Two decimals, and no "-0.00" for a rounding crumb below zero.
inline QString metres(double value)
{
    return QString::number(qRound(value * 100) / 100.0 + 0.0, 'f', 2);
}

inline QString describe(const FlightStep &step)
{
    return QStringLiteral("%1 t=%2 (%3, %4, %5) yaw %6")
        .arg(step.command)
        .arg(metres(step.t), metres(step.x), metres(step.y), metres(step.z))
        .arg(qRound(step.yaw) % 360);
}

inline QStringList described(const FlightRecord &record)
{
    QStringList text;
    for (const FlightStep &step : record.steps)
        text << describe(step);
    return text;
}

// Runs a program and returns its merged output; empty when it did not end well.
inline QString output(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAll());
}

// The flight the compiled sketch flies in the simulated aircraft: its track
// lines from the flight script's start (the wait before it is the generated
// loop()'s), in the preview's wording. Empty when the sketch did not build or
// the aircraft did not end its run; log then says why.
inline QStringList simulatedFlight(const QString &sketch, QString &log)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("sketch.ino");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(sketch.toUtf8());
    file.close();
    log = output("python3",
                 {QString(KIVORA_BINARY_DIR) + "/run-platformio.py",
                  "-f",
                  path,
                  "-b",
                  "UNDEF",
                  "-t",
                  "build"});
    if (log.isEmpty())
        return {};
    log = output(folder.filePath("sketch.elf"), {"--track", "1"});
    const QRegularExpression track(R"(\[\s*([0-9.]+) s\] track (\w+) (\S+) (\S+) (\S+) (\S+))");
    QStringList flight;
    double startSeconds = -1;
    for (const QString &line : log.split('\n')) {
        const QRegularExpressionMatch match = track.match(line);
        if (!match.hasMatch())
            continue;
        if (startSeconds < 0) { // the generated loop()'s wait
            startSeconds = match.captured(1).toDouble() + 1.0;
            continue;
        }
        FlightStep step;
        step.command = match.captured(2);
        step.t = match.captured(1).toDouble() - startSeconds;
        step.x = match.captured(3).toDouble();
        step.y = match.captured(4).toDouble();
        step.z = match.captured(5).toDouble();
        step.yaw = match.captured(6).toDouble();
        flight << describe(step);
    }
    return flight;
}

} // namespace SimulatedFlight
