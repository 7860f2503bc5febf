/*
 * Makes fingerprints from a file on disk or from bytes just written to one, and compares them with
 * each other or with bytes. Each way of making one begins with an empty result that has only the
 * path, so a missing or unreadable file still yields a fingerprint that names its path but is not
 * present. The modification time only decides whether an earlier hash can be reused; both
 * comparisons rest on the hash.
 */
#include "storage/filefingerprint.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

namespace {

const QCryptographicHash::Algorithm hashAlgorithm = QCryptographicHash::Sha256;

} // namespace

QByteArray FileFingerprint::hashOf(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, hashAlgorithm);
}

FileFingerprint FileFingerprint::of(const QString &path)
{
    return of(path, FileFingerprint());
}

FileFingerprint FileFingerprint::of(const QString &path, const FileFingerprint &previous)
{
    FileFingerprint result;
    result.filePath = path;
    const QFileInfo info(path);
    if (!info.isFile())
        return result;
    result.size = info.size();
    result.modified = info.lastModified();
    // An unreadable file leaves its size and time in the result without being present, so asking
    // for present here makes the next call try to read it again.
    if (previous.filePath == path && previous.present && previous.size == result.size &&
        previous.modified == result.modified)
        return previous;
    QFile file(path);
    QCryptographicHash hash(hashAlgorithm);
    // A file that cannot be read counts as missing: there is nothing in it
    // the studio could lose by writing.
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return result;
    result.present = true;
    result.hash = hash.result();
    return result;
}

FileFingerprint FileFingerprint::ofWritten(const QString &path, const QByteArray &bytes)
{
    FileFingerprint result;
    result.filePath = path;
    const QFileInfo info(path);
    result.present = true;
    result.size = bytes.size();
    result.modified = info.lastModified();
    result.hash = hashOf(bytes);
    return result;
}

FileFingerprint FileFingerprint::absent(const QString &path)
{
    FileFingerprint result;
    result.filePath = path;
    return result;
}

bool FileFingerprint::sameContentAs(const FileFingerprint &other) const
{
    if (!isKnown() || filePath != other.filePath || present != other.present)
        return false;
    return !present || hash == other.hash;
}

bool FileFingerprint::holds(const QByteArray &bytes) const
{
    // The size goes first: bytes of another length are turned down without being hashed.
    return present && size == bytes.size() && hash == hashOf(bytes);
}
