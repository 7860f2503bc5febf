#include "toolchain/logappend.h"

#include "storage/safefile.h"

#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool fail(const QString &path, int error, QString *errorText)
{
    if (errorText)
        *errorText = writeFailureText(path, error);
    return false;
}

// The file to open for path: path itself, or where its link leads when that
// is in the same folder; empty when the link leads elsewhere or nowhere.
QString fileToOpen(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isSymLink())
        return path;
    const QString destination = info.canonicalFilePath();
    if (destination.isEmpty())
        return QString();
    const QString ownFolder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return QFileInfo(destination).absolutePath() == ownFolder ? destination : QString();
}

bool writeAll(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = EIO;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

} // namespace

bool appendToLogFile(const QString &path, const QByteArray &bytes, QString *errorText)
{
    const QString target = fileToOpen(path);
    if (target.isEmpty())
        return fail(path, ELOOP, errorText);
    // O_NOFOLLOW: a link put in place after the check above is not followed.
    const int fd = ::open(QFile::encodeName(target).constData(),
                          O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC,
                          S_IRUSR | S_IWUSR);
    if (fd < 0)
        return fail(path, errno, errorText);
    struct stat before;
    if (::fstat(fd, &before) != 0) {
        const int error = errno;
        ::close(fd);
        return fail(path, error, errorText);
    }
    if (!S_ISREG(before.st_mode)) {
        ::close(fd);
        return fail(path, S_ISDIR(before.st_mode) ? EISDIR : EINVAL, errorText);
    }
    // Plain write() calls: each one reports a full disk itself, with no
    // buffer in between that could hide it.
    const bool written = writeAll(fd, bytes);
    const int error = errno;
    if (!written) {
        // Half an addition would leave a log that ends in the middle of a line.
        while (::ftruncate(fd, before.st_size) != 0 && errno == EINTR) {
        }
    }
    ::close(fd);
    return written || fail(path, error, errorText);
}
