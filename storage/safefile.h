#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QSaveFile;

// Writes bytes as the whole new content of the file at path: beside the old
// file first, renamed over it only once every byte is on the disk. Each step
// is checked (open, write, flush, commit), so a full disk or a size limit
// leaves the previous file as it was and no temporary file behind, and the
// result never says "written" when it was not. A symbolic link at path that
// leads out of the file's own folder is not written through: a link planted in
// the studio's folders must not make it overwrite a file elsewhere. On
// failure, errorText gets a plain-words sentence saying which file and why.
bool writeFileSafely(const QString &path, const QByteArray &bytes, QString *errorText = nullptr);

// Creates the folder and its missing parents readable by the owner only
// (0700); a folder that already exists is tightened to 0700. For the studio's
// own folders, never for a folder the user chose. False when the folder is
// not there afterwards.
bool makePrivateFolder(const QString &path);

// The sentence that tells the user a write of path failed with the system's
// error number, in the words writeFileSafely uses.
QString writeFailureText(const QString &path, int error);

// What failed, for writers that treat a folder that cannot be written at all
// differently from a write cut short.
enum class SafeWriteFailure {
    None,
    LinkLeavesFolder, // a symbolic link to somewhere outside the folder
    CannotCreate,     // the file could not be created (folder missing, read-only, ...)
    CannotWrite       // created, but the bytes did not all reach the disk
};

struct SafeWriteOptions
{
    // A file the user picked (a project) may be a link anywhere; the files the
    // studio keeps in its own folders may not.
    bool followLinksAnywhere = false;
    // Writes instead of QIODevice::write; tests inject one that fails part-way.
    std::function<bool(QSaveFile &file, const QByteArray &data)> writeHook;
};

SafeWriteFailure writeFileSafelyWith(const QString &path,
                                     const QByteArray &bytes,
                                     const SafeWriteOptions &options,
                                     QString *errorText = nullptr);
