#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QSaveFile;

// writeFileSafely (storage/safefile.h) with a write hook: writeHook, when
// set, writes instead of QIODevice::write; tests inject one that fails
// part-way. On failure, errorText gets the reason in plain words.
using WholeFileWriteHook = std::function<bool(QSaveFile &file, const QByteArray &data)>;
bool writeWholeFile(const QString &path,
                    const QByteArray &data,
                    const WholeFileWriteHook &writeHook,
                    QString *errorText);
