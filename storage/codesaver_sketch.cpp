#include "storage/codesaver.h"

#include <QDir>
#include <QMessageBox>
#include <QSaveFile>

namespace {

void showInoFileError(const QString &text)
{
    if (CodeSaver::messageHook) {
        CodeSaver::messageHook(QStringLiteral("ino file error"), text);
        return;
    }
    QMessageBox box(
        QMessageBox::Information, QStringLiteral("ino file error"), text, QMessageBox::Ok);
    box.exec();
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

    // A save file keeps the previous sketch intact when the new one cannot be
    // written completely (full disk), so the build never sees half a sketch.
    QSaveFile file(sketchFolder + sketchName + ".ino");
    if (!file.open(QIODevice::WriteOnly)) {
        showInoFileError(file.errorString());
        return false;
    }
    const QByteArray data = code.toUtf8();
    const bool written =
        CodeSaver::writeHook ? CodeSaver::writeHook(file, data) : file.write(data) == data.size();
    if (!written) {
        const QString errorText = file.errorString();
        file.cancelWriting();
        file.commit(); // drops the temporary file
        showInoFileError(errorText);
        return false;
    }
    if (!file.commit()) {
        showInoFileError(file.errorString());
        return false;
    }
    return true;
}
