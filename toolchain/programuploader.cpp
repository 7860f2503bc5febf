#include "toolchain/programuploader.h"

#include <QDebug>

const QString ProgramUploader::boardsNames[2] = {QStringLiteral("Vantor v8"),
                                                 QStringLiteral("Vantor v7")};
const QString ProgramUploader::programmersNames = QStringLiteral("Wireless");

namespace {

// A text in the script's output that means the upload has failed.
struct UploadFailureText
{
    const char *marks[2];  // the chunk contains either of them
    bool markIsTranslated; // the first mark is the translated text in the current language
    int exclusiveGroup;    // within a group only the first matching text counts
    const char *message;   // null: the failure keeps the message it already has
};

// Tested in this order; a later match replaces the message of an earlier one.
const UploadFailureText uploadFailureTexts[] = {
    {{"avrdude: can't open input file", nullptr},
     false,
     0,
     QT_TRANSLATE_NOOP("ProgramUploader", "Программатор не может найти файл прошивки")},
    {{"can't open device", nullptr},
     false,
     0,
     QT_TRANSLATE_NOOP("ProgramUploader", "Не удается подключиться к плате")},
    {{QT_TRANSLATE_NOOP("ProgramUploader", "Произошла ошибка при загрузке вашей программы в плату"),
      nullptr},
     true,
     0,
     nullptr},
    {{"programmer is not responding", "espcomm_upload_mem failed"},
     false,
     0,
     QT_TRANSLATE_NOOP(
         "ProgramUploader",
         "Программатор не отвечает. Проверьте правильность выбранной платы или порта")},
    {{"brenquist error:-1", "brenquist error:-2"},
     false,
     0,
     QT_TRANSLATE_NOOP("ProgramUploader",
                       "Произошла ошибка при загрузке прошивки. Убедитесь что программа "
                       "VantorGroundStation запущена и попробуйте снова.")},
    // The script stopped a compiler or a station conversation that ran over
    // its time limit; it then ends with "error code: 8".
    {{"time_limit_exceeded", nullptr},
     false,
     1,
     QT_TRANSLATE_NOOP("ProgramUploader",
                       "Загрузка длилась слишком долго и была остановлена. Проверьте, что "
                       "программа VantorGroundStation запущена и Vantor подключен к ней, и "
                       "попробуйте еще раз.")},
    {{"error code: 6", nullptr},
     false,
     1,
     QT_TRANSLATE_NOOP("ProgramUploader",
                       "Произошла ошибка при загрузке прошивки. Убедитесь что компьютер "
                       "подключен к Wi-Fi сети Vantor и отображается в VantorGroundStation.")},
    {{"error code: 5", nullptr},
     false,
     1,
     QT_TRANSLATE_NOOP("ProgramUploader",
                       "Произошла ошибка при загрузке прошивки. Vantor отключился от "
                       "VantorGroundStation во время прошивки. Подключите его снова или "
                       "перезагрузите питание Vantor.")},
    {{"error code:", nullptr},
     false,
     1,
     QT_TRANSLATE_NOOP("ProgramUploader",
                       "Произошла ошибка при загрузке прошивки. Попробуйте еще раз.")},
};

} // namespace

ProgramUploader::ProgramUploader(QString programFolder, QObject *parent)
    : BuildScriptRunner("ProgramUploader",
                        QStringLiteral("upload_log.txt"),
                        QStringLiteral("upload_failure_"),
                        LogEncoding::Utf8,
                        parent),
      programFolder(programFolder)
{}

void ProgramUploader::uploadProgram(QString buildFolder,
                                    QString sketchName,
                                    QString portName,
                                    ArduinoBoard board,
                                    ArduinoProgrammer programmer)
{
    Q_UNUSED(portName)
    Q_UNUSED(programmer)
    emit progressUpdated(0);
    // Every run counts its own marks: one that carried over the last run's
    // count would show it full before anything was sent.
    uploadProgress = 0;
    progressSymbolsCounter = 0;
    runState = countingState;
    beginRun(buildFolder, sketchName);

    // The sketch the studio has just written, named as for a build: the
    // script must not work out another one from the preferences.
    startScript(connectionArguments() << "-f" << sketchPath() << "-b" << boardDefine(board) << "-t"
                                      << "upload");
}

QString ProgramUploader::getDefaultProgrammerName(ArduinoBoard board) const
{
    Q_UNUSED(board)
    // Both boards are flashed wirelessly.
    return programmersNames;
}

BuildScriptRunner::ChunkOutcome ProgramUploader::scanChunk(const QByteArray &chunk)
{
    ChunkOutcome outcome;
    if (chunk.contains("start_upload_firmware")) {
        runState = countingState;
        progressSymbolsCounter = 0;
        qDebug() << "buildCharsCounter = " << 0;
    }
    if (runState == countingState) {
        // The script prints one mark per percent of the firmware sent.
        progressSymbolsCounter += chunk.count(".*#");
        uploadProgress = progressSymbolsCounter;
        qDebug() << "progressSymbolsCounter = " << progressSymbolsCounter;
    }
    if (runState != failedState)
        outcome.failureMessage = matchFailureTexts(chunk);
    outcome.progress = uploadProgress;
    return outcome;
}

QString ProgramUploader::matchFailureTexts(const QByteArray &chunk)
{
    QString message;
    int matchedGroup = 0;
    for (const UploadFailureText &failure : uploadFailureTexts) {
        if (failure.exclusiveGroup != 0 && failure.exclusiveGroup == matchedGroup)
            continue;
        bool matched = false;
        for (const char *mark : failure.marks) {
            if (!mark)
                continue;
            const QByteArray bytes =
                failure.markIsTranslated ? translate(mark).toUtf8() : QByteArray(mark);
            matched = matched || chunk.contains(bytes);
        }
        if (!matched)
            continue;
        if (failure.exclusiveGroup != 0)
            matchedGroup = failure.exclusiveGroup;
        uploadProgress = 0;
        runState = failedState;
        if (failure.message)
            message = translate(failure.message);
    }
    return message;
}
