// Draws the pictures of the README and of docs/first-lesson.md from the real
// studio window, offscreen and in Russian, the language of the classroom:
//
//     kivora-shots OUTPUT_FOLDER
//
// The window runs in a home folder of its own, so no preferences of the user
// are read or written. Flashing goes to the simulated ground station, started
// on a loopback port for the picture and stopped afterwards.
#define QTEST_QPA_MOUSE_HANDLING

#include "app/interfacelocale.h"
#include "app/mainwindow.h"
#include "app/resources.h"
#include "blocks/codeblock.h"
#include "editor/arglineedit.h"
#include "editor/codefield.h"
#include "editor/codefieldrenderer.h"
#include "library/blockcatalogue.h"
#include "library/blockslibrary.h"
#include "support/groundstation.h"
#include "support/messagesink.h"
#include "support/programfactory.h"
#include "support/windowdriver.h"
#include "toolchain/programuploader.h"
#include "ui/flightpreviewpanel.h"
#include "ui/runpanel.h"
#include "ui/ui_manager.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTextStream>

#include <memory>

namespace {

const QSize windowSize(1280, 720);

struct Step
{
    int tab;
    const char *signature;
    const char *typed;
};

// Takes off, flies a square of one metre and lands.
const Step squareFlight[] = {
    {BlockCatalogue::MotionTab, "void:Автовзлет", nullptr},
    {BlockCatalogue::MotionTab, "void:Вперед на %int см", "100"},
    {BlockCatalogue::MotionTab, "void:Вправо на %int см", "100"},
    {BlockCatalogue::MotionTab, "void:Назад на %int см", "100"},
    {BlockCatalogue::MotionTab, "void:Влево на %int см", "100"},
    {BlockCatalogue::MotionTab, "void:Автопосадка", nullptr},
};

const Step firstFlight[] = {
    {BlockCatalogue::MotionTab, "void:Автовзлет", nullptr},
    {BlockCatalogue::MotionTab, "void:Вперед на %int см", "50"},
    {BlockCatalogue::MotionTab, "void:Автопосадка", nullptr},
};

class Photographer
{
public:
    explicit Photographer(const QString &folder) : folder(folder) {}

    bool takeAll();

private:
    MainWindow *open(const QString &project = QString());
    template <std::size_t N>
    void build(const Step (&steps)[N]);
    void togglePanel(int index);
    bool save(const QString &name);
    bool flashToStation();

    QString folder;
    std::unique_ptr<MainWindow> window;
    RecordingMessageSink messages;
    QTextStream err{stderr};
};

MainWindow *Photographer::open(const QString &project)
{
    windowdriver::startAfresh();
    windowdriver::reopen(window, project);
    window->resize(windowSize);
    QTest::qWait(50);
    return window.get();
}

template <std::size_t N>
void Photographer::build(const Step (&steps)[N])
{
    UI_Manager *ui = window->uiManager;
    CodeField *field = ui->codeField;
    QList<QPair<CodeBlock *, QString>> typing;
    for (const Step &step : steps) {
        CodeBlock *block =
            ProgramParts::copyOf(*field->library, step.tab, QString::fromUtf8(step.signature));
        if (!block) {
            err << "kivora-shots: no block " << step.signature << "\n";
            continue;
        }
        if (step.typed)
            typing.append({block, QString::fromUtf8(step.typed)});
        block->linkAfter(field->getStartBlock()->getLast());
    }
    ui->repaintProgram();
    // Numbers are typed into the slots as a child types them, so the slots
    // show them as the studio draws typed text.
    ArgLineEdit *edit = &ui->codeRenderer->argLineEdit;
    for (const auto &typed : qAsConst(typing)) {
        const CodeBlock *slot = typed.first->getArgBlock(0);
        windowdriver::click(
            window.get(),
            windowdriver::blockToWindow(
                window.get(),
                slot->position + QPoint(slot->size.width() / 2, slot->size.height() / 2)));
        if (!edit->isVisible()) {
            err << "kivora-shots: the slot of " << typed.first->signature << " did not open\n";
            continue;
        }
        QTest::keyClicks(edit, typed.second);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    ui->repaintProgram();
    // The pointer rests on the empty canvas, away from every control.
    windowdriver::hover(window.get(), QPoint(windowSize.width() / 2, windowSize.height() - 40));
}

void Photographer::togglePanel(int index)
{
    windowdriver::click(window.get(), windowdriver::ticketCentre(window.get(), index));
    QTest::qWait(50);
}

bool Photographer::save(const QString &name)
{
    QTest::qWait(50);
    const QString path = QDir(folder).filePath(name);
    if (!window->grab().save(path, "PNG")) {
        err << "kivora-shots: cannot write " << path << "\n";
        return false;
    }
    QTextStream(stdout) << path << "\n";
    return true;
}

bool Photographer::flashToStation()
{
    QTemporaryDir work;
    GroundStation station;
    if (!work.isValid() || !station.start({}, work.filePath("station.log"))) {
        err << "kivora-shots: the simulated ground station did not start\n";
        return false;
    }
    UI_Manager *ui = window->uiManager;
    ui->uploader->setInterpreter(python());
    ui->uploader->setGroundStation(QStringLiteral("127.0.0.1"), station.port);
    RunPanel *panel = ui->runPanel();
    panel->portLister = [] { return QStringList(); };
    QSignalSpy ends(panel, &RunPanel::uploadFinishedSignal);
    QPushButton *flash = panel->uploadButton;
    windowdriver::click(window.get(), flash->mapTo(window.get(), flash->rect().center()));
    const bool finished = ends.wait(180000) || !ends.isEmpty();
    station.stop();
    if (!finished || ends.at(0).at(0).toInt() != 0) {
        err << "kivora-shots: flashing to the simulated station failed\n";
        return false;
    }
    windowdriver::hover(window.get(), QPoint(windowSize.width() / 2, windowSize.height() - 40));
    return true;
}

bool Photographer::takeAll()
{
    bool written = true;

    // The README's picture: the worked example with its sketch beside it.
    QTemporaryDir projects;
    const QString example = windowdriver::copyOfWorkedExample(projects.path());
    open(example);
    togglePanel(UI_Manager::CodeBrowserIndex);
    written &= save(QStringLiteral("screenshot.png"));

    // The first lesson: the studio as it opens, a first flight, its preview
    // and the flight flashed to the simulated ground station.
    open();
    written &= save(QStringLiteral("first-lesson-start.png"));
    build(firstFlight);
    togglePanel(UI_Manager::CodeBrowserIndex);
    written &= save(QStringLiteral("first-lesson-first-flight.png"));

    open();
    build(squareFlight);
    togglePanel(UI_Manager::FlightPreviewIndex);
    FlightPreviewPanel *preview = window->uiManager->flightPreviewPanel();
    // Stopped on the third command: the path so far, its block outlined.
    preview->slider->setValue(3);
    // Shown both in the README and in the first lesson.
    written &= save(QStringLiteral("flightpreview.png"));

    open();
    build(firstFlight);
    togglePanel(UI_Manager::RunIndex);
    if (flashToStation())
        written &= save(QStringLiteral("first-lesson-flash.png"));
    else
        written = false;
    window.reset();
    return written;
}

} // namespace

int main(int argc, char *argv[])
{
    QTextStream err(stderr);
    if (argc != 2) {
        err << "usage: kivora-shots OUTPUT_FOLDER\n";
        return 2;
    }
    // A home of its own, and no screen needed.
    QTemporaryDir home;
    if (!home.isValid()) {
        err << "kivora-shots: no temporary folder\n";
        return 1;
    }
    qputenv("HOME", home.path().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    initKivoraResources();
    // No translation installed: the studio speaks its own Russian.
    setInterfaceLanguage(QLocale::Russian);
    // Absolute now: the window makes the program's folder the working one.
    const QString folder = QDir(QFile::decodeName(argv[1])).absolutePath();
    if (!QDir().mkpath(folder)) {
        err << "kivora-shots: cannot make " << folder << "\n";
        return 1;
    }
    Photographer photographer(folder);
    return photographer.takeAll() ? 0 : 1;
}
