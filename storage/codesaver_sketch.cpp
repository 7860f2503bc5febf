#include "storage/codesaver.h"

#include "app/usermessages.h"
#include "storage/wholefile.h"

#include <QDir>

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

    if (!QDir(sketchFolder).exists())
        QDir().mkdir(sketchFolder);

    // The previous sketch stays intact when the new one cannot be written
    // completely (full disk), so the build never sees half a sketch.
    QString errorText;
    if (!writeWholeFile(sketchFolder + sketchName + ".ino", code.toUtf8(), writeHook, &errorText)) {
        showInoFileError(errorText);
        return false;
    }
    return true;
}
