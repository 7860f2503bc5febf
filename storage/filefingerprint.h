#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// What a file held at one moment: whether it was there, its size, its
// modification time and a hash of its bytes. The studio keeps one of the
// project file it opened or last wrote, to notice before the next save, or
// while it sits unmodified, that another program (another studio) wrote the
// file meanwhile. Size and time only say cheaply that a file may have
// changed; the content hash decides.
class FileFingerprint
{
public:
    // Knows no file: it matches no other fingerprint.
    FileFingerprint() = default;

    // The file as it is now, its bytes hashed.
    static FileFingerprint of(const QString &path);
    // The same, but a previous fingerprint of the file with the same size and
    // time is taken as it is, unhashed.
    static FileFingerprint of(const QString &path, const FileFingerprint &previous);
    // The file just written with these bytes: they are hashed instead of the
    // file, so a write by another program right after ours is still noticed.
    static FileFingerprint ofWritten(const QString &path, const QByteArray &bytes);
    // A file taken as missing, whatever is there now.
    static FileFingerprint absent(const QString &path);

    QString path() const { return filePath; }
    bool isKnown() const { return !filePath.isEmpty(); }
    bool exists() const { return present; }
    // Both of one file, and both missing, or both there with the same bytes.
    bool sameContentAs(const FileFingerprint &other) const;
    // The file is there and holds exactly these bytes.
    bool holds(const QByteArray &bytes) const;

private:
    static QByteArray hashOf(const QByteArray &bytes);

    QString filePath;
    bool present = false;
    qint64 size = -1;
    QDateTime modified;
    QByteArray hash;
};
