#pragma once

// The compiled sketch flown in the simulated aircraft (compiled by the
// platform's build script, run with --track 1, its track read back as the
// preview's steps), and the two flights in words that compare: one line per
// command, with its name, start time, position and heading.

#include "preview/flightrecord.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QVector>

#include <cmath>
#include <memory>
#include <vector>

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

// A sketch for the simulated aircraft, with the simulator's options besides --track.
struct Job
{
    QString sketch;
    QStringList arguments;
};

// What the simulated aircraft did with a sketch.
struct Flight
{
    bool compiled = false;
    bool ranToEnd = false; // the aircraft ended its run well (exit code 0)
    QString log;           // the build's output when it failed, else the aircraft's
    QVector<FlightStep> track;
};

// The track lines from the flight script's start (the wait before it is the
// generated loop()'s), with the time and position after each command.
inline QVector<FlightStep> trackOf(const QString &log)
{
    static const QRegularExpression track(
        R"(\[\s*([0-9.]+) s\] track (\w+) (\S+) (\S+) (\S+) (\S+))");
    QVector<FlightStep> steps;
    double startSeconds = -1;
    for (const QString &line : log.split('\n')) {
        const QRegularExpressionMatch match = track.match(line);
        if (!match.hasMatch())
            continue;
        if (startSeconds < 0) {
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

// Starts the platform's build script on the sketch, written into the folder.
inline QProcess *startBuild(const QTemporaryDir &folder, const QString &sketch)
{
    auto *build = new QProcess;
    build->setProcessChannelMode(QProcess::MergedChannels);
    const QString path = folder.filePath("sketch.ino");
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(sketch.toUtf8());
    file.close();
    build->start("python3",
                 {QStringLiteral(KIVORA_BINARY_DIR "/run-platformio.py"),
                  "-f",
                  path,
                  "-b",
                  "UNDEF",
                  "-t",
                  "build"});
    return build;
}

// Compiles the sketches and flies them in the simulated aircraft, a few at once.
inline QVector<Flight> fly(const QVector<Job> &jobs, int atOnce = 3)
{
    QVector<Flight> flights(jobs.size());
    for (int first = 0; first < jobs.size(); first += atOnce) {
        const int end = qMin(int(jobs.size()), first + atOnce);
        std::vector<std::unique_ptr<QTemporaryDir>> folders;
        std::vector<std::unique_ptr<QProcess>> builds;
        for (int i = first; i < end; ++i) {
            folders.emplace_back(new QTemporaryDir);
            builds.emplace_back(startBuild(*folders.back(), jobs.at(i).sketch));
        }
        std::vector<std::unique_ptr<QProcess>> runs;
        for (int i = first; i < end; ++i) {
            QProcess &build = *builds.at(size_t(i - first));
            Flight &flight = flights[i];
            build.waitForFinished(300000);
            flight.compiled = build.exitStatus() == QProcess::NormalExit && build.exitCode() == 0;
            flight.log = QString::fromUtf8(build.readAll());
            runs.emplace_back(new QProcess);
            if (flight.compiled) {
                runs.back()->setProcessChannelMode(QProcess::MergedChannels);
                runs.back()->start(folders.at(size_t(i - first))->filePath("sketch.elf"),
                                   QStringList{"--track", "1"} + jobs.at(i).arguments);
            }
        }
        for (int i = first; i < end; ++i) {
            QProcess &run = *runs.at(size_t(i - first));
            Flight &flight = flights[i];
            if (!flight.compiled)
                continue;
            flight.ranToEnd = run.waitForFinished(300000) &&
                              run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0;
            // A sketch that dies (a stack run out, a division by zero) has
            // flown what it printed.
            flight.log = QString::fromUtf8(run.readAll());
            flight.track = trackOf(flight.log);
        }
    }
    return flights;
}

// The commands the compiled sketch carries out in the simulated aircraft.
// Empty when the sketch did not build or the aircraft did not end its run
// well; log then says why.
inline QVector<FlightStep> simulatedSteps(const QString &sketch, QString &log)
{
    const Flight flight = fly(QVector<Job>{Job{sketch, QStringList()}}).constFirst();
    log = flight.log;
    return flight.ranToEnd ? flight.track : QVector<FlightStep>();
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
