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
#include <QVector>

#include <cmath>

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

// The commands the compiled sketch carries out in the simulated aircraft:
// its track lines from the flight script's start (the wait before it is the
// generated loop()'s), with the time and position after each. Empty when the
// sketch did not build or the aircraft did not end its run; log then says why.
inline QVector<FlightStep> simulatedSteps(const QString &sketch, QString &log)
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
    QVector<FlightStep> steps;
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
        steps << step;
    }
    return steps;
}

// The same, in the preview's wording (see describe()).
inline QStringList simulatedFlight(const QString &sketch, QString &log)
{
    QStringList flight;
    for (const FlightStep &step : simulatedSteps(sketch, log))
        flight << describe(step);
    return flight;
}

// Where two flights part: empty when they carry out the same commands, each
// within 1 cm and the simulator's printed millisecond of the other (and
// 0.1 degree of heading); else the first pair that differs.
inline QString firstDifference(const QVector<FlightStep> &preview,
                               const QVector<FlightStep> &aircraft)
{
    for (int i = 0; i < qMax(preview.size(), aircraft.size()); ++i) {
        if (i >= preview.size() || i >= aircraft.size())
            return QStringLiteral("%1 commands against %2")
                .arg(preview.size())
                .arg(aircraft.size());
        const FlightStep &a = preview.at(i);
        const FlightStep &b = aircraft.at(i);
        const double turn = std::fmod(std::fabs(a.yaw - b.yaw), 360.0);
        const bool same = a.command == b.command && std::fabs(a.t - b.t) <= 0.0011 &&
                          std::fabs(a.x - b.x) <= 0.01 && std::fabs(a.y - b.y) <= 0.01 &&
                          std::fabs(a.z - b.z) <= 0.01 && qMin(turn, 360.0 - turn) <= 0.1;
        if (!same)
            return QStringLiteral("command %1: %2 against %3").arg(i).arg(describe(a), describe(b));
    }
    return QString();
}

} // namespace SimulatedFlight
