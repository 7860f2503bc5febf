// kivora-sketch [--png FILE | --svg FILE] PROJECT.kvsp [BOARD]: opens the
// project as the studio does and prints the sketch the studio would generate
// for it, or writes the picture of the program its "Save picture" writes (on
// white).
// kivora-sketch --flight PROJECT.kvsp: prints the flight preview's recorded
// flight and findings as JSON lines.
#include "app/resources.h"
#include "app/startup.h"
#include "app/usermessages.h"
#include "blocks/codeblock.h"
#include "codegen/codegenerator.h"
#include "editor/codeblocksdrawtheme.h"
#include "editor/codefield.h"
#include "editor/programpicture.h"
#include "library/blockslibrary.h"
#include "preview/flightpreview.h"
#include "storage/codesaver.h"
#include "toolchain/programuploader.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPixmap>
#include <QStringList>
#include <QTranslator>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <utility>

namespace {

const int exitBadInput = 2;
const QPoint fieldOrigin(260, 0);

// The studio's diagnostic lines go to its log file only; here they would mix
// with the one-line messages on standard error, so they are dropped.
void dropDiagnostics(QtMsgType, const QMessageLogContext &, const QString &) {}

// One line on standard error: the program name, the title and the text with
// its line breaks turned into spaces.
void printLine(const QString &title, const QString &text)
{
    QString line = QStringLiteral("kivora-sketch: ");
    if (!title.isEmpty())
        line += title + QStringLiteral(": ");
    line += text.simplified();
    std::fputs(line.toUtf8().constData(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

// Stands in for the person in front of the studio: every message is printed
// and every question gets the answer closing the box would give, so that the
// work goes on without a window.
class StandardErrorSink : public UserMessages::Sink
{
public:
    void show(const UserMessages::Message &message) override
    {
        printLine(message.title, message.text);
    }
    UserMessages::Answer ask(const UserMessages::Question &question) override
    {
        printLine(question.title, question.text);
        return question.escapeAnswer;
    }
};

int fail(const QString &text)
{
    printLine(QString(), text);
    return exitBadInput;
}

bool isKnownBoard(const QString &board)
{
    for (const QString &name : ProgramUploader::boardsNames) {
        if (name == board)
            return true;
    }
    return false;
}

// The board define of the run panel: upper case, spaces and "-" as "_".
QString boardMacroName(const QString &board)
{
    QString name = board.toUpper();
    name.replace(QLatin1Char(' '), QLatin1Char('_'));
    name.replace(QLatin1Char('-'), QLatin1Char('_'));
    return name;
}

void writeToStandardOutput(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

struct Request
{
    QString projectPath;
    QString board;
    QString picturePath;
    ProgramPicture::Format pictureFormat = ProgramPicture::Format::Png;
    bool flight = false;
};

// Opens the project in a palette and canvas that are never shown and returns
// One compact JSON object per line.
QString jsonLine(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)) +
           QLatin1Char('\n');
}

QString flightLines(const FlightRecord &record)
{
    QString text;
    for (const FlightStep &step : record.steps) {
        text += jsonLine(QJsonObject{{QStringLiteral("t"), step.t},
                                     {QStringLiteral("x"), step.x},
                                     {QStringLiteral("y"), step.y},
                                     {QStringLiteral("z"), step.z},
                                     {QStringLiteral("yaw"), step.yaw},
                                     {QStringLiteral("command"), step.command},
                                     {QStringLiteral("line"), step.line}});
    }
    for (const FlightFinding &finding : record.findings) {
        text += jsonLine(QJsonObject{{QStringLiteral("check"), finding.check},
                                     {QStringLiteral("line"), finding.line},
                                     {QStringLiteral("message"), finding.message}});
    }
    return text;
}

// Opens the project in a palette and canvas that are never shown and returns
// the sketch (with flight: the recorded flight as JSON lines), or writes its
// picture; false when the studio could not open the file either or the picture
// could not be written.
bool exportProject(const Request &request, QString &sketch)
{
    CodeBlocksDrawTheme::computeThemeSizes(10);
    BlocksLibrary::initUISizes(1.0f);

    QWidget host; // holds the palette controls; never shown
    auto *layout = new QVBoxLayout(&host);
    QPixmap palettePixmap(fieldOrigin.x(), 600);
    QPainter palettePainter(&palettePixmap);
    CodeField field(&palettePainter, QPoint(0, 0), fieldOrigin, layout);

    CodeSaver saver(QString(), QStringLiteral("sketch"));
    if (!saver.loadCode(&field, request.projectPath))
        return false;

    if (!request.picturePath.isEmpty()) {
        const ProgramPicture picture(*field.codeBlocks, false);
        if (picture.isEmpty()) {
            printLine(QString(), QStringLiteral("the project has no blocks to draw"));
            return false;
        }
        if (!picture.write(request.picturePath, request.pictureFormat, Qt::white)) {
            printLine(
                QString(),
                QStringLiteral("cannot write the picture to \"%1\"").arg(request.picturePath));
            return false;
        }
        return true;
    }

    QList<CodeBlock *> headers = field.getFunctionHeaders();
    CodeGenerator generator;
    sketch = generator.generateCode(
        field.getStartBlock(), &headers, &field.library->variables, boardMacroName(request.board));
    if (request.flight) {
        // Writing the sketch gave the blocks the lines the flight names.
        sketch = flightLines(FlightPreview::fly(
            FlightPreview::programOf(field.getStartBlock(), headers, field.library->variables)));
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    qInstallMessageHandler(dropDiagnostics);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    initKivoraResources();
    QStringList arguments = app.arguments().mid(1);
    const bool flight = arguments.value(0) == QLatin1String("--flight");
    if (flight)
        arguments.removeFirst();

    QTranslator translator;
    installSystemTranslation(app, translator);

    const QString usage =
        QStringLiteral("usage: kivora-sketch [--png FILE | --svg FILE] PROJECT.kvsp [BOARD] | "
                       "kivora-sketch --flight PROJECT.kvsp");
    Request request;
    request.flight = flight;
    for (const auto &option :
         {std::make_pair(QStringLiteral("--png"), ProgramPicture::Format::Png),
          std::make_pair(QStringLiteral("--svg"), ProgramPicture::Format::Svg)}) {
        const int at = arguments.indexOf(option.first);
        if (at < 0)
            continue;
        if (flight || !request.picturePath.isEmpty() || at + 1 >= arguments.size())
            return fail(usage);
        request.picturePath = arguments.at(at + 1);
        request.pictureFormat = option.second;
        arguments.erase(arguments.begin() + at, arguments.begin() + at + 2);
    }
    if (arguments.isEmpty() || arguments.size() > (flight ? 1 : 2))
        return fail(usage);
    const QString board = arguments.value(1, ProgramUploader::boardsNames[0]);
    if (!isKnownBoard(board)) {
        return fail(QStringLiteral("unknown board \"%1\" (known: %2)")
                        .arg(board,
                             QStringList(std::begin(ProgramUploader::boardsNames),
                                         std::end(ProgramUploader::boardsNames))
                                 .join(QStringLiteral(", "))));
    }

    StandardErrorSink printer;
    UserMessages::ScopedSink printed(&printer);

    request.projectPath = arguments.first();
    request.board = board;
    QString sketch;
    if (!exportProject(request, sketch))
        return exitBadInput; // the reason is already on standard error
    if (request.picturePath.isEmpty())
        writeToStandardOutput(sketch);
    return 0;
}
