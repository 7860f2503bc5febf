/*
 * Forwards a write and its hook to writeFileSafelyWith, leaving followLinksAnywhere false, so
 * links out of the folder are refused.
 */
#include "storage/wholefile.h"

#include "storage/safefile.h"

bool writeWholeFile(const QString &path,
                    const QByteArray &data,
                    const WholeFileWriteHook &writeHook,
                    QString *errorText)
{
    SafeWriteOptions options;
    options.writeHook = writeHook;
    return writeFileSafelyWith(path, data, options, errorText) == SafeWriteFailure::None;
}
