// Compile and Flash pressed in the real window, with the real build script and
// the simulated ground station: the sketch flashed is the one the studio has
// just written, whatever the preferences file holds; what the station says
// never changes the outcome; a slow station meets the upload's time limit;
// and Cancel ends a hanging run with its compiler and lets the next one start.
#define QTEST_QPA_MOUSE_HANDLING

#include "app/mainwindow.h"
#include "app/preferencesmanager.h"
#include "storage/codesaver.h"
#include "support/groundstation.h"
#include "support/messagesink.h"
#include "support/processes.h"
#include "support/wholefile.h"
#include "support/windowdriver.h"
#include "toolchain/programcompiler.h"
#include "toolchain/programuploader.h"
#include "ui/runpanel.h"
#include "ui/ui_manager.h"

#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

const QString platformFolder = QStringLiteral(KIVORA_BINARY_DIR);
const QString slowStationText =
    QStringLiteral("Загрузка длилась слишком долго и была остановлена. Проверьте, что программа "
                   "VantorGroundStation запущена и Vantor подключен к ней, и попробуйте еще раз.");

// A sketch that builds; "marker" tells it apart from the sketch on the screen.
QByteArray olderSketch(const QByteArray &marker)
{
    return "#include \"VantorCore.h\"\nusing namespace VantorCore;\n"
           "MainController & vantor = MainController::getInstance();\n"
           "void setup() { }\nvoid loop() { vantor.sendLogMsg(\"" +
           marker + "\"); }\n";
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// Sets an environment variable of this process, which the build script
// inherits, for as long as it lives.
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char *name, const QByteArray &value)
        : name(name), previous(qgetenv(name)), hadValue(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value);
    }
    ~ScopedEnvironment()
    {
        if (hadValue)
            qputenv(name, previous);
        else
            qunsetenv(name);
    }

private:
    const char *name;
    QByteArray previous;
    bool hadValue;
};

} // namespace

class tst_StudioRuns : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void flashSendsTheSketchOnTheScreen_data();
    void flashSendsTheSketchOnTheScreen();
    void stationTextsNeverDecideTheOutcome_data();
    void stationTextsNeverDecideTheOutcome();
    void cancelEndsTheRunAndItsCompiler_data();
    void cancelEndsTheRunAndItsCompiler();

private:
    // Shows a new canvas with the run panel open and the runners on the real
    // script and the station.
    void openStudio(int stationPort);
    // Presses Compile or Flash; returns the spy on the run's end.
    std::unique_ptr<QSignalSpy> press(bool compile);
    UI_Manager *ui() const { return window->uiManager; }

    std::unique_ptr<MainWindow> window;
    QTemporaryDir work;
};

void tst_StudioRuns::initTestCase()
{
    QVERIFY(work.isValid());
    QVERIFY2(QFile::exists(platformFolder + "/run-platformio.py"),
             "the platform files are copied next to the program");
}

void tst_StudioRuns::init()
{
    windowdriver::startAfresh();
}

void tst_StudioRuns::cleanup()
{
    window.reset();
    ProgramCompiler::getInstance()->setScriptFolder(QString());
    QFile::remove(PreferencesManager::prefsFilePath());
}

void tst_StudioRuns::openStudio(int stationPort)
{
    windowdriver::reopen(window);
    // A preferences file without a window size gives the smallest window.
    window->resize(1100, 760);
    QTest::qWait(50);
    for (BuildScriptRunner *runner :
         {static_cast<BuildScriptRunner *>(ProgramCompiler::getInstance()),
          static_cast<BuildScriptRunner *>(ui()->uploader)}) {
        runner->setScriptFolder(platformFolder);
        runner->setInterpreter(python());
        runner->setGroundStation(QStringLiteral("127.0.0.1"), stationPort);
    }
    RunPanel *panel = ui()->runPanel();
    panel->portLister = [] { return QStringList(); };
    windowdriver::click(window.get(), windowdriver::ticketCentre(window.get(), 2));
    QVERIFY(panel->opened);
}

std::unique_ptr<QSignalSpy> tst_StudioRuns::press(bool compile)
{
    RunPanel *panel = ui()->runPanel();
    std::unique_ptr<QSignalSpy> ends(new QSignalSpy(
        panel, compile ? &RunPanel::compileFinishedSignal : &RunPanel::uploadFinishedSignal));
    QPushButton *button = compile ? panel->compileButton : panel->uploadButton;
    windowdriver::click(window.get(), button->mapTo(window.get(), button->rect().center()));
    return ends;
}

void tst_StudioRuns::flashSendsTheSketchOnTheScreen_data()
{
    // Preferences that the studio and a reader of its own could take
    // differently: a number out of range, and the mark Notepad writes.
    QTest::addColumn<QByteArray>("prefsStart");
    QTest::newRow("number out of range") << QByteArray("{\n    \"window_width\": 1e400,\n");
    QTest::newRow("byte-order mark") << QByteArray("\xef\xbb\xbf{\n");
}

void tst_StudioRuns::flashSendsTheSketchOnTheScreen()
{
    QFETCH(QByteArray, prefsStart);
    const QString elsewhere = work.filePath("elsewhere") + "/";
    const QString appFolder = PreferencesManager::appFolderPath();
    QVERIFY(writeFile(PreferencesManager::prefsFilePath(),
                      prefsStart + "    \"build_folder\": \"" + elsewhere.toUtf8() + "\"\n}\n"));
    // Older sketches wherever either reading of the file would look.
    for (const QString &folder : {appFolder, elsewhere}) {
        QVERIFY(writeFile(folder + "sketch.ino", olderSketch("older sketch")));
        QFile::remove(folder + "sketch.elf");
    }
    const QString firmware = work.filePath("flashed.elf");
    QFile::remove(firmware);
    GroundStation station;
    QVERIFY(station.start({"--save", firmware}, work.filePath("station.log")));
    RecordingMessageSink user;
    openStudio(station.port);

    const auto ends = press(false);
    QVERIFY(ends->wait(120000) || !ends->isEmpty());

    QCOMPARE(ends->at(0).at(0).toInt(), 0);
    const QString written = ui()->runPanel()->codeSaver->getSketchFolder();
    QVERIFY(written == appFolder || written == elsewhere);
    const QByteArray sketch = readWholeFile(written + "sketch.ino");
    QVERIFY2(!sketch.contains("older sketch"), sketch.constData());
    QVERIFY(sketch.contains("flightScript"));
    // The station got the program built from that sketch, and no other was built.
    QCOMPARE(readWholeFile(firmware), readWholeFile(written + "sketch.elf"));
    const QString other = written == appFolder ? elsewhere : appFolder;
    QVERIFY(!QFile::exists(other + "sketch.elf"));
}

void tst_StudioRuns::stationTextsNeverDecideTheOutcome_data()
{
    QTest::addColumn<QStringList>("stationOptions");
    QTest::addColumn<QByteArray>("uploadSeconds");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<int>("progress");
    QTest::addColumn<QStringList>("messages");

    // The only word is the note of success, with the name as the aircraft gave it.
    QTest::newRow("aircraft named like failure marks is flashed and named as it is")
        << QStringList{"--aircraft-name", "error:-1 upload_script_finished error code: 6"}
        << QByteArray() << 0 << 100
        << QStringList{"Программа загружена в error:-1 upload_script_finished error code: 6"};
    QTest::newRow("station answering every line late is stopped at the upload's limit")
        << QStringList{"--answer-delay", "0.05"} << QByteArray("1.5") << 8 << 0
        << QStringList{slowStationText};
}

void tst_StudioRuns::stationTextsNeverDecideTheOutcome()
{
    QFETCH(QStringList, stationOptions);
    QFETCH(QByteArray, uploadSeconds);
    QFETCH(int, exitCode);
    QFETCH(int, progress);
    QFETCH(QStringList, messages);
    GroundStation station;
    QVERIFY(station.start(stationOptions, work.filePath("station.log")));
    std::unique_ptr<ScopedEnvironment> limit;
    if (!uploadSeconds.isEmpty())
        limit.reset(new ScopedEnvironment("KIVORA_UPLOAD_SECONDS", uploadSeconds));
    RecordingMessageSink user;
    openStudio(station.port);

    const auto ends = press(false);
    QVERIFY(ends->wait(120000) || !ends->isEmpty());

    QCOMPARE(ends->at(0).at(0).toInt(), exitCode);
    QCOMPARE(ui()->runPanel()->uploadProgressBar->value(), progress);
    QCOMPARE(user.texts(), messages);
    QVERIFY(!ui()->runPanel()->showErrors);
}

void tst_StudioRuns::cancelEndsTheRunAndItsCompiler_data()
{
    QTest::addColumn<bool>("compile");
    QTest::newRow("Compile") << true;
    QTest::newRow("Flash") << false;
}

void tst_StudioRuns::cancelEndsTheRunAndItsCompiler()
{
    QFETCH(bool, compile);
    // A compiler that never ends, nor does the child it starts.
    const QString tools = work.filePath("hanging");
    const QString pids = work.filePath("pids");
    QDir(pids).removeRecursively();
    QVERIFY(QDir().mkpath(pids));
    QVERIFY(writeFile(tools + "/g++",
                      "#!/bin/sh\ncase \"$1\" in -dump*) echo 12; exit 0;; esac\n"
                      "sleep 600 &\necho $! > \"$PIDS/child\"\necho $$ > \"$PIDS/compiler\"\n"
                      "wait\n"));
    QFile::setPermissions(tools + "/g++", QFile::permissions(tools + "/g++") | QFile::ExeOwner);
    GroundStation station;
    QVERIFY(station.start({}, work.filePath("station.log")));
    RecordingMessageSink user;
    openStudio(station.port);
    RunPanel *panel = ui()->runPanel();
    QProgressBar *bar = compile ? panel->compileProgressBar : panel->uploadProgressBar;
    QVERIFY(!panel->cancelButton->isVisible());

    std::unique_ptr<QSignalSpy> ends;
    {
        ScopedEnvironment path("PATH", tools.toUtf8() + ":" + qgetenv("PATH"));
        ScopedEnvironment pidFolder("PIDS", pids.toUtf8());
        ends = press(compile);
    }
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(pids + "/compiler") && QFile::exists(pids + "/child"),
                             30000);
    QVERIFY(panel->cancelButton->isVisible());
    QTest::mouseClick(panel->cancelButton, Qt::LeftButton);
    QVERIFY(ends->wait(30000) || !ends->isEmpty());

    QCOMPARE(ends->at(0).at(0).toInt(), BuildScriptRunner::cancelledExitCode);
    QCOMPARE(user.texts(), QStringList());
    QCOMPARE(bar->value(), 0);
    QCOMPARE(bar->text(), QStringLiteral("Отменено"));
    QVERIFY(!panel->cancelButton->isVisible());
    QVERIFY(!panel->showErrors);
    for (const QString &name : {"compiler", "child"}) {
        const QByteArray pid = readWholeFile(pids + "/" + name).trimmed();
        QTRY_VERIFY_WITH_TIMEOUT(!processRuns(pid), 5000);
    }

    // The next run starts at once and goes through with the real compiler.
    const auto next = press(compile);
    QVERIFY(next->wait(120000) || !next->isEmpty());
    QCOMPARE(next->at(0).at(0).toInt(), 0);
    QCOMPARE(bar->value(), 100);
    // Only a flash that went through says so.
    QCOMPARE(user.texts(),
             compile ? QStringList() : QStringList{"Программа загружена в Vantor-01"});
}

QTEST_MAIN(tst_StudioRuns)
#include "tst_studioruns.moc"
