#pragma once

#include <QByteArray>
#include <QString>

// Adds bytes at the end of the log file at path, creating it (owner only) when
// it is missing. A symbolic link at path is followed only when it leads to a
// file in the same folder: a link planted in the build folder must not make
// the studio write into a file elsewhere. A write cut short (full disk, file
// size limit) is taken back, so the file ends where it ended before. On
// failure, errorText gets a plain-words sentence naming the file and the cause.
bool appendToLogFile(const QString &path, const QByteArray &bytes, QString *errorText);
