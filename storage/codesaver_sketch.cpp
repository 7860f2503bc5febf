#include "storage/codesaver.h"

#include "app/usermessages.h"
#include "storage/safefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

void showInoFileError(const QString &text)
{
    UserMessages::show(
        UserMessages::Message::Kind::Information, QStringLiteral("ino file error"), text);
}

} // namespace

bool CodeSaver::saveInoCode(const QString &code, QString folder, QString name)
{
    if (!folder.isEmpty())
        sketchFolder = folder;
    if (!name.isEmpty())
        sketchName = name;

    // One level only, so a mistyped build folder does not grow a tree, and for
    // the user alone: the folder holds the program and its logs. A folder that
    // is already there is the user's choice and keeps its permissions.
    const QFileInfo folderInfo(QDir::cleanPath(sketchFolder));
    if (!folderInfo.exists() && folderInfo.dir().exists())
        makePrivateFolder(folderInfo.filePath());

    // The previous sketch stays intact when the new one cannot be written
    // completely (full disk), so the build never sees half a sketch; a link
    // planted in the build folder does not make it overwrite a file elsewhere.
    SafeWriteOptions options;
    options.writeHook = writeHook;
    QString errorText;
    if (writeFileSafelyWith(
            sketchFolder + sketchName + ".ino", code.toUtf8(), options, &errorText) !=
        SafeWriteFailure::None) {
        showInoFileError(errorText + QLatin1Char('\n') +
                         QCoreApplication::translate(
                             "CodeSaver", "Поэтому программа не собрана и не загружена."));
        return false;
    }
    return true;
}
