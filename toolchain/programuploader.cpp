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
    // The message instead when the program did not compile in this run;
    // null: the same message.
    const char *buildFailedMessage;
};

// The program did not compile on its way to the aircraft: the link is not
// at fault, and trying again changes nothing.
const char *const buildFailedText =
    QT_TRANSLATE_NOOP("ProgramUploader",
                      "Программа не скомпилировалась, поэтому в Vantor ничего не загружено. "
                      "Исправьте отмеченные блоки: что в них не так, написано в панели запуска.");
// The compiler ran over its time limit on the way to the aircraft.
const char *const buildTooLongText =
    QT_TRANSLATE_NOOP("ProgramUploader",
                      "Компиляция длилась слишком долго и была остановлена, поэтому в Vantor "
                      "ничего не загружено. Попробуйте еще раз.");
// The script's lines when the compiler starts on the sketch and once the
// program is built; the talk with the station follows.
const QByteArray buildStartMark = QByteArrayLiteral("Compiling ");
const QByteArray buildDoneMark = QByteArrayLiteral("Checking size");
const QByteArray timeLimitMark = QByteArrayLiteral("time_limit_exceeded");
// A compiler diagnostic line: "sketch.ino:12:5: error: ..." or a fatal one;
// the script's own "... error:-1" texts have no ": " before the word.
const QByteArray compilerErrorMark = QByteArrayLiteral(": error: ");
const QByteArray compilerFatalMark = QByteArrayLiteral(": fatal error: ");
const QByteArray flashedMark = QByteArrayLiteral(" bytes flashed into ");
const QByteArray flashedLineStart = QByteArrayLiteral("Firmware of ");
// Longer names are cut: the name comes from the aircraft.
const int maxAircraftNameLength = 64;

// Tested in this order; a later match replaces the message of an earlier one.
const UploadFailureText uploadFailureTexts[] = {
    {{"avrdude: can't open input file", nullptr},
     false,
     0,
     QT_TRANSLATE_NOOP("ProgramUploader", "Программатор не может найти файл прошивки"),
     nullptr},
    {{"can't open device", nullptr},
     false,
     0,
     QT_TRANSLATE_NOOP("ProgramUploader", "Не удается подключиться к плате"),
     nullptr},
    {{QT_TRANSLATE_NOOP("ProgramUploader", "Произошла ошибка при загрузке вашей программы в плату"),
      nullptr},
     true,
     0,
     nullptr,
     nullptr},
    {{"programmer is not responding", "espcomm_upload_mem failed"},
     false,
     0,
     QT_TRANSLATE_NOOP(
         "ProgramUploader",
         "Программатор не отвечает. Проверьте правильность выбранной платы или порта"),
     nullptr},
    {{"brenquist error:-1", "brenquist error:-2"},
     false,
     0,
     QT_TRANSLATE_NOOP("ProgramUploader",
                       "Произошла ошибка при загрузке прошивки. Убедитесь что программа "
                       "VantorGroundStation запущена и попробуйте снова."),
     nullptr},
    // The script stopped a compiler or a station conversation that ran over
    // its time limit; it then ends with "error code: 8".
    {{"time_limit_exceeded", nullptr},
     false,
     1,
     QT_TRANSLATE_NOOP("ProgramUploader",
                       "Загрузка длилась слишком долго и была остановлена. Проверьте, что "
                       "программа VantorGroundStation запущена и Vantor подключен к ней, и "
                       "попробуйте еще раз."),
     buildTooLongText},
    {{"error code: 6", nullptr},
     false,
     1,
     QT_TRANSLATE_NOOP("ProgramUploader",
                       "Произошла ошибка при загрузке прошивки. Убедитесь что компьютер "
                       "подключен к Wi-Fi сети Vantor и отображается в VantorGroundStation."),
     nullptr},
    {{"error code: 5", nullptr},
     false,
     1,
     QT_TRANSLATE_NOOP("ProgramUploader",
                       "Произошла ошибка при загрузке прошивки. Vantor отключился от "
                       "VantorGroundStation во время прошивки. Подключите его снова или "
                       "перезагрузите питание Vantor."),
     nullptr},
    {{"error code:", nullptr},
     false,
     1,
     QT_TRANSLATE_NOOP("ProgramUploader",
                       "Произошла ошибка при загрузке прошивки. Попробуйте еще раз."),
     buildFailedText},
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
    aircraftName.clear();
    buildFailed = false;
    compiling = false;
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
    if (chunk.contains(buildStartMark))
        compiling = true;
    if (chunk.contains(buildDoneMark))
        compiling = false;
    // Errors of the compiler, or its time running out while it compiled: the
    // program never reached the aircraft.
    if (chunk.contains(compilerErrorMark) || chunk.contains(compilerFatalMark) ||
        (compiling && chunk.contains(timeLimitMark)))
        buildFailed = true;
    if (runState != failedState)
        outcome.failureMessage = matchFailureTexts(chunk);
    readFlashedAircraft(chunk);
    outcome.progress = uploadProgress;
    return outcome;
}

namespace {

// The script quotes a name from elsewhere: in double quotes, with quotes,
// backslashes, control characters and the start of its own marks written
// as "\ooo" octal escapes.
QString unquotedName(const QByteArray &text)
{
    QByteArray quoted = text.trimmed();
    if (quoted.size() >= 2 && quoted.startsWith('"') && quoted.endsWith('"'))
        quoted = quoted.mid(1, quoted.size() - 2);
    QByteArray bytes;
    for (int i = 0; i < quoted.size(); ++i) {
        const QByteArray digits = quoted.mid(i + 1, 3);
        bool octal = quoted.at(i) == '\\' && digits.size() == 3;
        for (const char digit : digits)
            octal = octal && digit >= '0' && digit <= '7';
        if (octal) {
            bytes.append(char(digits.toInt(nullptr, 8)));
            i += 3;
        } else {
            bytes.append(quoted.at(i));
        }
    }
    QString name = QString::fromUtf8(bytes).simplified();
    if (name.size() > maxAircraftNameLength)
        name = name.left(maxAircraftNameLength - 1) + QChar(0x2026);
    return name;
}

} // namespace

void ProgramUploader::readFlashedAircraft(const QByteArray &chunk)
{
    const int at = chunk.indexOf(flashedMark);
    if (at < 0)
        return;
    const int lineStart = chunk.lastIndexOf('\n', at) + 1;
    if (!chunk.mid(lineStart, at - lineStart).trimmed().startsWith(flashedLineStart))
        return;
    const int nameStart = at + flashedMark.size();
    const int lineEnd = chunk.indexOf('\n', nameStart);
    aircraftName = unquotedName(chunk.mid(nameStart, lineEnd < 0 ? -1 : lineEnd - nameStart));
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
        if (buildFailed && failure.buildFailedMessage)
            message = translate(failure.buildFailedMessage);
        else if (failure.message)
            message = translate(failure.message);
    }
    return message;
}
