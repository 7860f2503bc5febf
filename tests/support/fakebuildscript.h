#pragma once

// Helpers shared by the build driver and uploader tests: stand-ins for the
// build script and a recorder for the messages the runners want to show.

#include "support/messagesink.h"
#include "support/wholefile.h"
#include "toolchain/buildscriptrunner.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QList>
#include <QSignalSpy>
#include <QStringList>
#include <QtTest>

// Writes a stand-in for run-platformio.py with the given Python statements;
// false when it could not be written.
[[nodiscard]] inline bool writeFakeScript(const QString &folder, const QByteArray &statements)
{
    QFile script(QDir(folder).filePath("run-platformio.py"));
    const QByteArray text = "import json, os, signal, sys, time\n" + statements;
    return script.open(QIODevice::WriteOnly) && script.write(text) == text.size();
}

// Exits at once without output, so tests can feed the output themselves.
inline const QByteArray silentScript()
{
    return "sys.exit(0)\n";
}

// Records its command line in args.json of its working folder.
inline QByteArray argumentRecordingScript(int exitCode)
{
    return "json.dump(sys.argv, open('args.json', 'w'))\nsys.exit(" + QByteArray::number(exitCode) +
           ")\n";
}

inline QStringList recordedArguments(const QString &folder)
{
    QFile file(QDir(folder).filePath("args.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {"<no args.json>"};
    QStringList arguments;
    for (const QJsonValue &value : QJsonDocument::fromJson(file.readAll()).array())
        arguments << value.toString();
    return arguments;
}

inline QByteArray readGccFixture(const QString &name)
{
    return readWholeFile(QStringLiteral(KIVORA_TEST_DATA "/gcc/") + name);
}

inline QList<int> intArguments(const QSignalSpy &spy)
{
    QList<int> values;
    for (const QList<QVariant> &call : spy)
        values << call.at(0).toInt();
    return values;
}

// Files of the folder whose names begin with the prefix.
inline QStringList filesStartingWith(const QString &folder, const QString &prefix)
{
    return QDir(folder).entryList({prefix + "*"}, QDir::Files, QDir::Name);
}
