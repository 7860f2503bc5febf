#pragma once

// Reading a file whole, for tests that compare what was written.

#include <QByteArray>
#include <QFile>
#include <QString>

// The file's bytes; a file that cannot be opened reads as a marker naming it,
// so it never passes for an empty or expected file and the failure shows which.
inline QByteArray readWholeFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<missing " + path.toUtf8() + ">";
    return file.readAll();
}
