#include "storage/wholefile.h"

#include <QSaveFile>

bool writeWholeFile(const QString &path,
                    const QByteArray &data,
                    const WholeFileWriteHook &writeHook,
                    QString *errorText)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *errorText = file.errorString();
        return false;
    }
    const bool written = writeHook ? writeHook(file, data) : file.write(data) == data.size();
    if (!written) {
        *errorText = file.errorString();
        file.cancelWriting();
        file.commit(); // drops the temporary file
        return false;
    }
    if (!file.commit()) {
        *errorText = file.errorString();
        return false;
    }
    return true;
}
