#pragma once

// The host platform as the tests start it: the Python interpreter the studio
// finds, and the simulated ground station on a loopback port of its own.

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

// The interpreter the studio finds as "python3"; the system one when present,
// since a version-manager shim in front of it costs a second per start.
inline QString python()
{
    return QFile::exists("/usr/bin/python3") ? QString("/usr/bin/python3") : QString("python3");
}

// The interpreter's arguments for a build of the sketch.
inline QStringList buildCommand(const QString &sketchPath, const QString &board = "VANTOR_V8")
{
    return {QString(KIVORA_BINARY_DIR) + "/run-platformio.py",
            "-i",
            "127.0.0.1",
            "-p",
            "3333",
            "-c",
            "8266",
            "-f",
            sketchPath,
            "-b",
            board,
            "-t",
            "build"};
}

// The simulated ground station on a free loopback port, stopped with the test.
class GroundStation
{
public:
    bool start(const QStringList &options, const QString &logPath)
    {
        process.start(python(),
                      QStringList{QString(KIVORA_BINARY_DIR) + "/ground_station_sim.py",
                                  "--port",
                                  "0",
                                  "--idle-timeout",
                                  "60",
                                  "--log",
                                  logPath} +
                          options);
        while (!process.canReadLine()) {
            if (!process.waitForReadyRead(20000))
                return false;
        }
        const QString first = QString::fromUtf8(process.readLine()).trimmed();
        port = first.section(' ', 1).toInt();
        return first.startsWith("PORT ") && port > 0;
    }
    void stop()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(10000)) {
            process.kill();
            process.waitForFinished();
        }
    }
    ~GroundStation() { stop(); }

    QProcess process;
    int port = 0;
};
