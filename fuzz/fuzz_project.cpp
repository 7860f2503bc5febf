// libFuzzer target: arbitrary bytes opened as a project file, the way the
// studio's open does (CodeSaver::loadCode into a real code field and palette),
// and pasted as the clipboard file (CodeField::pasteFromClipboard) at a point.
// After each reading the program must keep the canvas rules and the sketch
// must generate with only the lines the generator writes and no "#", comment
// or open literal of the file's making; a broken rule aborts, so libFuzzer
// keeps the input. The
// project reader must also accept exactly the inputs QJsonDocument accepts.
//
// The application, palette, code field and saver are made once and reused:
// each input only clears the canvas, the variables and the My blocks tab.
// Nothing is painted besides what reading itself renders (slot text images):
// the palette's painter is closed once the palette is built.

#include "support/programinvariant.h"

#include "fuzz/sketchrules.h"

#include "app/usermessages.h"
#include "blocks/codeblock.h"
#include "codegen/codegenerator.h"
#include "editor/codeblocksdrawtheme.h"
#include "editor/codefield.h"
#include "library/blockslibrary.h"
#include "storage/codesaver.h"
#include "storage/jsonreader.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QJsonDocument>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

// Rejects every modal dialog as soon as it is shown, should any open despite
// the quiet message sink: a waiting box would stop the fuzzer. The reject is queued
// so that it runs inside the dialog's own event loop.
class ModalDialogCloser : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            auto *dialog = qobject_cast<QDialog *>(watched);
            if (dialog && dialog->isModal())
                QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
        }
        return false;
    }
};

// Files often repeat a variable name; a message box laid out and shown for
// each would be most of the work per input.
class QuietSink : public UserMessages::Sink
{
public:
    void show(const UserMessages::Message &) override {}
    UserMessages::Answer ask(const UserMessages::Question &question) override
    {
        return question.escapeAnswer;
    }
};

struct FuzzStudio
{
    FuzzStudio() : palettePixmap(260, 600)
    {
        layout = new QVBoxLayout(&host);
        painter.begin(&palettePixmap);
        field = new CodeField(&painter, QPoint(0, 0), QPoint(260, 0), layout);
        // Reading redraws the palette several times per input, which is most
        // of the work and none of the reader's: with the painter closed, the
        // palette still lays itself out but paints nothing.
        painter.end();
        // The My blocks tab shows what the file's function headers made, and
        // only that; the default tab would lay out the whole Motion catalogue.
        field->library->selectedTab = BlocksLibrary::userBlocksTabIndex;
    }

    void clear()
    {
        field->resetState();
        field->clearCodeBlocks();
        if (!field->library->variables.isEmpty())
            field->library->removeAllVariables();
        field->library->clearUserFunctionsTab();
    }

    QWidget host;
    QVBoxLayout *layout = nullptr;
    QPixmap palettePixmap;
    QPainter painter;
    CodeField *field = nullptr; // lives until the process ends
};

QApplication *application = nullptr;
FuzzStudio *studio = nullptr;
CodeSaver *saver = nullptr;
QString inputPath;

void checkProgram(const char *stage)
{
    const QString broken = ProgramInvariant::brokenRule(*studio->field->codeBlocks);
    if (!broken.isEmpty()) {
        fprintf(stderr, "broken program after %s: %s\n", stage, qPrintable(broken));
        abort();
    }
    // The studio regenerates the sketch on every repaint after opening.
    CodeGenerator generator;
    QList<CodeBlock *> headers = studio->field->getFunctionHeaders();
    const QString sketch = generator.generateCode(studio->field->getStartBlock(),
                                                  &headers,
                                                  &studio->field->library->variables,
                                                  QStringLiteral("VANTOR_V8"));
    const QString sketchBroken = SketchRules::brokenRule(
        sketch, studio->field->getStartBlock(), headers, studio->field->library->variables.size());
    if (!sketchBroken.isEmpty()) {
        fprintf(stderr,
                "sketch after %s holds code of the file's making: %s\n",
                stage,
                qPrintable(sketchBroken));
        abort();
    }
}

bool writeInput(const uint8_t *data, size_t size)
{
    QFile file(inputPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size)) ==
           static_cast<qint64>(size);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    (void)argc;
    (void)argv;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "*.debug=false;*.warning=false");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    static int appArgc = 1;
    static char appName[] = "fuzz_project";
    static char *appArgv[] = {appName, nullptr};
    application = new QApplication(appArgc, appArgv);
    application->installEventFilter(new ModalDialogCloser);

    CodeBlocksDrawTheme::computeThemeSizes(10);
    BlocksLibrary::initUISizes(1.0f);
    static QuietSink quiet;
    UserMessages::setSink(&quiet);
    CodeSaver::writeHook = nullptr;

    // One input file per process, in memory when /dev/shm is there.
    const QString folder =
        QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    inputPath = QStringLiteral("%1/kivora-fuzz-%2.kvsp").arg(folder).arg(getpid());
    static const QByteArray inputFile = QFile::encodeName(inputPath);
    atexit([] { unlink(inputFile.constData()); });
    saver = new CodeSaver(folder + QLatin1Char('/'), QStringLiteral("sketch"));
    studio = new FuzzStudio;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<int>(size));
    if (JsonDocument(bytes.constData(), bytes.size()).root().isUndefined() !=
        QJsonDocument::fromJson(bytes).isNull()) {
        fprintf(stderr, "the project reader and QJsonDocument disagree on the input\n");
        abort();
    }

    if (!writeInput(data, size))
        return 0;

    saver->loadCode(studio->field, inputPath);
    checkProgram("opening");

    // Pasted over the opened program, as a paste onto a canvas that holds one.
    studio->field->pasteFromClipboard(saver, inputPath, QPoint(40, 60));
    checkProgram("pasting");

    studio->clear();

    // The studio runs an event loop between the user's actions; without one,
    // deferred deletions and Qt's own cache clean-ups would never happen and
    // a long run would grow for reasons of its own.
    static unsigned inputs = 0;
    if (++inputs % 256 == 0) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    return 0;
}
