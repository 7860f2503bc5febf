#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QSaveFile;

// Writes data as the whole new content of the file at path: beside the old
// file first, renamed over it only when complete, so a failed write (missing
// folder, full disk) leaves the previous file as it was and no temporary file
// behind. writeHook, when set, writes instead of QIODevice::write; tests
// inject one that fails part-way. On failure, errorText gets the reason.
using WholeFileWriteHook = std::function<bool(QSaveFile &file, const QByteArray &data)>;
bool writeWholeFile(const QString &path,
                    const QByteArray &data,
                    const WholeFileWriteHook &writeHook,
                    QString *errorText);
