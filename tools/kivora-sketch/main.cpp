// kivora-sketch [--png FILE | --svg FILE] PROJECT.kvsp [BOARD]: opens the
// project as the studio does and prints the sketch the studio would generate
// for it, or writes the picture of the program its "Save picture" writes (on
// white).
// kivora-sketch --flight PROJECT.kvsp: prints the flight preview's sensor
// assumptions, recorded flight and findings as JSON lines.
// --help and --version print what they say; a wrong argument prints the usage
// line on standard error and exits with 2.
#include "app/preferencesmanager.h"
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
#include <QCommandLineParser>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPixmap>
#include <QStringList>
#include <QTranslator>
#include <QVBoxLayout>
#include <QWidget>

#include <cmath>
#include <cstdio>
#include <utility>

namespace {

const int exitBadInput = 2;
const char *const usageLine =
    "usage: kivora-sketch [--png FILE | --svg FILE] PROJECT.kvsp [BOARD] | "
    "kivora-sketch --flight PROJECT.kvsp";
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

// The value rounded to 1/perUnit, or nothing at all when it is no number:
// JSON has no NaN, and null would stand where a reader expects a number.
void insertRounded(QJsonObject &object, const QString &key, double value, double perUnit)
{
    if (!std::isfinite(value))
        return;
    const double scaled = std::round(value * perUnit);
    // Dividing by the whole number prints the shortest form ("1.001").
    double rounded = std::isfinite(scaled) ? scaled / perUnit : value;
    if (rounded == 0)
        rounded = 0; // no "-0"
    object.insert(key, rounded);
}

const double millimetresPerMetre = 1000.0;
const double tenthsPerDegree = 10.0;

QJsonObject stepObject(const FlightStep &step)
{
    QJsonObject object;
    if (std::isfinite(step.t))
        object.insert(QStringLiteral("t"), step.t);
    insertRounded(object, QStringLiteral("x"), step.x, millimetresPerMetre);
    insertRounded(object, QStringLiteral("y"), step.y, millimetresPerMetre);
    insertRounded(object, QStringLiteral("z"), step.z, millimetresPerMetre);
    // 359.96 degrees rounds to a full turn, which the heading calls 0.
    const double yaw = std::round(step.yaw * tenthsPerDegree) == 3600 ? 0.0 : step.yaw;
    insertRounded(object, QStringLiteral("yaw"), yaw, tenthsPerDegree);
    object.insert(QStringLiteral("command"), step.command);
    object.insert(QStringLiteral("line"), step.line);
    return object;
}

// What the flight assumed the sensors read: the sensors the program reads
// (and any with values assumed), each with where its value comes from and
// the values assumed from a moment on.
QString assumptionsLine(const FlightProgram &program)
{
    static const char *const sources[] = {"flight", "constant", "position", "clock", "first-read"};
    QJsonArray sensors;
    const QStringList read = FlightSensors::readBy(program.start, program.functionHeaders);
    for (const QString &call : FlightSensors::listed(read, program.assumptions)) {
        const FlightSensors::Sensor *sensor = FlightSensors::find(call);
        QJsonObject entry{{QStringLiteral("sensor"), call},
                          {QStringLiteral("model"), QLatin1String(sources[int(sensor->source)])}};
        if (sensor->source == FlightSensors::Source::Constant)
            entry.insert(QStringLiteral("value"), sensor->constant);
        if (FlightSensors::canBeAssumed(*sensor)) {
            QJsonArray changes;
            for (const SensorChange &change : program.assumptions.changesOf(call)) {
                changes.append(QJsonObject{{QStringLiteral("from"), change.fromSeconds},
                                           {QStringLiteral("value"), change.value}});
            }
            entry.insert(QStringLiteral("changes"), changes);
        }
        sensors.append(entry);
    }
    return jsonLine(QJsonObject{{QStringLiteral("assumed"), sensors}});
}

QString flightLines(const FlightRecord &record)
{
    QString text;
    for (const FlightStep &step : record.steps)
        text += jsonLine(stepObject(step));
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
        FlightProgram program =
            FlightPreview::programOf(field.getStartBlock(), headers, field.library->variables);
        program.assumptions = field.flightAssumptions;
        sketch = assumptionsLine(program) + flightLines(FlightPreview::fly(program));
    }
    return true;
}

// The request the command line makes; false (the reason printed) when it
// makes none. Options are read by name, never taken for a project file.
bool readCommandLine(const QStringList &arguments, Request &request)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Prints the sketch KivoraStudio generates for a project, or writes the "
                       "picture of its program, or its recorded flight."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption png(QStringLiteral("png"),
                                 QStringLiteral("Write the program's picture as PNG to FILE."),
                                 QStringLiteral("FILE"));
    const QCommandLineOption svg(QStringLiteral("svg"),
                                 QStringLiteral("Write the program's picture as SVG to FILE."),
                                 QStringLiteral("FILE"));
    const QCommandLineOption flight(
        QStringLiteral("flight"),
        QStringLiteral("Print the flight preview's recorded flight and findings as JSON lines."));
    parser.addOptions({png, svg, flight});
    parser.addPositionalArgument(QStringLiteral("PROJECT.kvsp"),
                                 QStringLiteral("The project file to read."));
    parser.addPositionalArgument(QStringLiteral("BOARD"),
                                 QStringLiteral("The board to generate for (default \"%1\").")
                                     .arg(ProgramUploader::boardsNames[0]),
                                 QStringLiteral("[BOARD]"));

    if (!parser.parse(arguments)) {
        // One line, as for every other failure: what was wrong, then the usage.
        printLine(QString(),
                  parser.errorText() + QLatin1Char(' ') + QString::fromLatin1(usageLine));
        return false;
    }
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0); // exits
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion(); // exits

    request.flight = parser.isSet(flight);
    const int pictures = int(parser.isSet(png)) + int(parser.isSet(svg));
    const QStringList positional = parser.positionalArguments();
    if (positional.isEmpty() || positional.size() > (request.flight ? 1 : 2) || pictures > 1 ||
        (request.flight && pictures > 0) || parser.values(png).size() > 1 ||
        parser.values(svg).size() > 1) {
        printLine(QString(), QString::fromLatin1(usageLine));
        return false;
    }
    if (parser.isSet(png)) {
        request.picturePath = parser.value(png);
        request.pictureFormat = ProgramPicture::Format::Png;
    } else if (parser.isSet(svg)) {
        request.picturePath = parser.value(svg);
        request.pictureFormat = ProgramPicture::Format::Svg;
    }
    request.projectPath = positional.first();
    request.board = positional.value(1, ProgramUploader::boardsNames[0]);
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    qInstallMessageHandler(dropDiagnostics);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kivora-sketch"));
    QCoreApplication::setApplicationVersion(PreferencesManager::studioVersion);
    initKivoraResources();

    QTranslator translator;
    installSystemTranslation(app, translator);

    Request request;
    if (!readCommandLine(app.arguments(), request))
        return exitBadInput;
    if (!isKnownBoard(request.board)) {
        return fail(QStringLiteral("unknown board \"%1\" (known: %2)")
                        .arg(request.board,
                             QStringList(std::begin(ProgramUploader::boardsNames),
                                         std::end(ProgramUploader::boardsNames))
                                 .join(QStringLiteral(", "))));
    }

    StandardErrorSink printer;
    UserMessages::ScopedSink printed(&printer);

    QString sketch;
    if (!exportProject(request, sketch))
        return exitBadInput; // the reason is already on standard error
    if (request.picturePath.isEmpty())
        writeToStandardOutput(sketch);
    return 0;
}
