#include "storage/safefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("SafeFile", text);
}

QString nativePath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// Where a link at path finally leads, followed as QSaveFile follows it: link
// by link, so that a chain ending in nothing yet still has a destination.
QString linkDestination(const QFileInfo &link)
{
    QFileInfo destination = link;
    for (int depth = 0; depth < 128 && destination.isSymLink(); ++depth)
        destination.setFile(destination.symLinkTarget());
    return destination.absoluteFilePath();
}

bool linkLeavesFolder(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isSymLink())
        return false;
    const QString ownFolder = QFileInfo(info.absolutePath()).canonicalFilePath();
    const QString destinationFolder = QFileInfo(linkDestination(info)).absolutePath();
    return QFileInfo(destinationFolder).canonicalFilePath() != ownFolder;
}

// Why the file could not be created, from what its folder looks like: the
// error number of the failed open is gone by the time QSaveFile returns.
QString creationReason(const QString &path, const QSaveFile &file)
{
    const QFileInfo info(path);
    const QFileInfo folder(info.absolutePath());
    if (!folder.exists())
        return tr("папки %1 нет").arg(nativePath(folder.absoluteFilePath()));
    if (!folder.isDir())
        return tr("%1 — это файл, а не папка").arg(nativePath(folder.absoluteFilePath()));
    if (info.isDir())
        return tr("по этому пути лежит папка");
    if (!folder.isWritable())
        return tr("в папку %1 нельзя записывать: она только для чтения или у вас нет на неё прав")
            .arg(nativePath(folder.absoluteFilePath()));
    return tr("ошибка системы: %1").arg(file.errorString());
}

// The reason for a system error number in plain words; empty for one that has
// no words of its own.
QString systemReason(int error, const QString &folder)
{
    switch (error) {
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return tr("на диске не осталось места");
    case EFBIG:
        return tr("файл больше, чем система разрешает записать");
    case EROFS:
        return tr("диск только для чтения");
    case EIO:
        return tr("диск не принял данные (ошибка ввода-вывода)");
    case EACCES:
    case EPERM:
        return tr("в папку %1 нельзя записывать: она только для чтения или у вас нет на неё прав")
            .arg(folder);
    case ENOENT:
    case ENOTDIR:
        return tr("папки %1 нет").arg(folder);
    case EISDIR:
        return tr("по этому пути лежит папка");
    case ELOOP:
        return tr("это ссылка на файл в другой папке, а по таким ссылкам студия не пишет");
    default:
        return QString();
    }
}

QString writingReason(int error, const QString &path, const QSaveFile &file)
{
    const QString reason = systemReason(error, nativePath(QFileInfo(path).absolutePath()));
    return reason.isEmpty() ? tr("ошибка системы: %1").arg(file.errorString()) : reason;
}

SafeWriteFailure
fail(SafeWriteFailure failure, const QString &path, const QString &reason, QString *errorText)
{
    if (errorText)
        *errorText = tr("Файл %1 не записан: %2.").arg(nativePath(path), reason);
    return failure;
}

// Drops the temporary file; the file at the path is not touched.
void cancel(QSaveFile &file)
{
    file.cancelWriting();
    file.commit();
}

} // namespace

SafeWriteFailure writeFileSafelyWith(const QString &path,
                                     const QByteArray &bytes,
                                     const SafeWriteOptions &options,
                                     QString *errorText)
{
    if (!options.followLinksAnywhere && linkLeavesFolder(path))
        return fail(SafeWriteFailure::LinkLeavesFolder,
                    path,
                    tr("это ссылка на файл в другой папке, а по таким ссылкам студия не пишет"),
                    errorText);

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(SafeWriteFailure::CannotCreate, path, creationReason(path, file), errorText);

    // A small write only fills Qt's buffer, and commit() does not notice when
    // emptying that buffer fails: the flush is where a full disk shows.
    errno = 0;
    const bool written =
        options.writeHook ? options.writeHook(file, bytes) : file.write(bytes) == bytes.size();
    const bool flushed = written && file.flush();
    const int error = errno;
    if (!written || !flushed || file.error() != QFileDevice::NoError) {
        const QString reason = writingReason(error, path, file);
        cancel(file);
        return fail(SafeWriteFailure::CannotWrite, path, reason, errorText);
    }
    errno = 0;
    if (!file.commit()) {
        const QString reason = writingReason(errno, path, file);
        return fail(SafeWriteFailure::CannotWrite, path, reason, errorText);
    }
    return SafeWriteFailure::None;
}

bool writeFileSafely(const QString &path, const QByteArray &bytes, QString *errorText)
{
    return writeFileSafelyWith(path, bytes, SafeWriteOptions(), errorText) ==
           SafeWriteFailure::None;
}

bool makePrivateFolder(const QString &path)
{
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
#ifdef Q_OS_UNIX
    // Each missing level is made 0700 at once, so no other user ever sees it
    // open; the umask can only narrow that further.
    const QStringList levels = absolute.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current;
    for (const QString &level : levels) {
        current += QLatin1Char('/') + level;
        if (QFileInfo(current).isDir())
            continue;
        if (::mkdir(QFile::encodeName(current).constData(), S_IRWXU) != 0 && errno != EEXIST)
            return false;
    }
    if (!QFileInfo(absolute).isDir())
        return false;
    struct stat status;
    const QByteArray native = QFile::encodeName(absolute);
    if (::stat(native.constData(), &status) == 0 && status.st_uid == ::geteuid() &&
        (status.st_mode & 07777) != S_IRWXU)
        ::chmod(native.constData(), S_IRWXU);
    return true;
#else
    return QDir().mkpath(absolute);
#endif
}

QString writeFailureText(const QString &path, int error)
{
    QString reason = systemReason(error, nativePath(QFileInfo(path).absolutePath()));
    if (reason.isEmpty())
        reason = tr("ошибка системы: %1").arg(QString::fromLocal8Bit(std::strerror(error)));
    return tr("Файл %1 не записан: %2.").arg(nativePath(path), reason);
}
