// The studio with the real build script and the simulated ground station:
// Compile and Flash pressed in the window build the generated sketch with the
// machine's compiler, send it to the station, and bring a compiler error back
// to the block that made the line.
#define QTEST_QPA_MOUSE_HANDLING

#include "app/mainwindow.h"
#include "blocks/codeblock.h"
#include "editor/codefield.h"
#include "preview/findingtext.h"
#include "support/fakebuildscript.h"
#include "support/groundstation.h"
#include "support/messagesink.h"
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
#include <QTextEdit>

#include <memory>

namespace {

const QString platformFolder = QStringLiteral(KIVORA_BINARY_DIR);
const QString buildFailedText =
    QStringLiteral("Программа не скомпилировалась: в ней есть ошибки. Блоки с ошибками "
                   "отмечены, а что в них не так, написано в панели запуска.");
const QString flashBuildFailedText =
    QStringLiteral("Программа не скомпилировалась, поэтому в Vantor ничего не загружено. "
                   "Исправьте отмеченные блоки: что в них не так, написано в панели запуска.");

// Runners of their own, pointed at the real script, for runs started
// side by side without the window.
class FreshCompiler : public ProgramCompiler
{
};

template <typename Runner>
void useRealScript(Runner *runner, int stationPort)
{
    runner->setScriptFolder(platformFolder);
    runner->setInterpreter(python());
    runner->setGroundStation(QStringLiteral("127.0.0.1"), stationPort);
}

// The line of the sketch, counted from 1.
QString sketchLine(const QString &sketch, int line)
{
    return sketch.split(QLatin1Char('\n')).value(line - 1);
}

} // namespace

class tst_RealBuildChain : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void ownFunctionsBuildAndFlash();
    void errorInAnOwnFunctionIsListedAndMarked_data();
    void errorInAnOwnFunctionIsListedAndMarked();
    void buildAndUploadTogetherBothSucceed();

private:
    // Opens a copy of the project with own functions, with the run panel open
    // and the runners on the real script and the station. The "2" that
    // Удвоить multiplies by reads overTheTwo when given, as in a file a pupil
    // brings.
    void openOwnFunctionsProject(const QByteArray &overTheTwo = QByteArray());
    // Presses Compile or Flash and waits for the end; returns the exit code.
    int run(bool compile);
    CodeBlock *functionHeader(const QString &signature) const;
    UI_Manager *ui() const { return window->uiManager; }

    std::unique_ptr<MainWindow> window;
    QTemporaryDir work;
    GroundStation station;
};

void tst_RealBuildChain::initTestCase()
{
    QVERIFY(work.isValid());
    QVERIFY2(QFile::exists(platformFolder + "/run-platformio.py"),
             "the platform files are copied next to the program");
    QVERIFY(station.start({}, work.filePath("station.log")));
}

void tst_RealBuildChain::init()
{
    windowdriver::startAfresh();
}

void tst_RealBuildChain::cleanup()
{
    window.reset();
    ProgramCompiler::getInstance()->setScriptFolder(QString());
}

void tst_RealBuildChain::openOwnFunctionsProject(const QByteArray &overTheTwo)
{
    const QString project = work.filePath("own_functions.kvsp");
    QFile::remove(project);
    QVERIFY(QFile::copy(KIVORA_TEST_DATA "/storage/own_functions.kvsp", project));
    if (!overTheTwo.isEmpty()) {
        QFile file(project);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray text = file.readAll();
        file.close();
        const QByteArray two = "\"LineEditText\": \"2\",";
        QCOMPARE(text.count(two), 1);
        text.replace(two, "\"LineEditText\": \"" + overTheTwo + "\",");
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(text), text.size());
        file.close();
    }
    windowdriver::reopen(window, project);
    useRealScript(ProgramCompiler::getInstance(), station.port);
    useRealScript(ui()->uploader, station.port);
    RunPanel *panel = ui()->runPanel();
    panel->portLister = [] { return QStringList(); };
    windowdriver::click(window.get(), windowdriver::ticketCentre(window.get(), 2));
    QVERIFY(panel->opened);
}

int tst_RealBuildChain::run(bool compile)
{
    RunPanel *panel = ui()->runPanel();
    QSignalSpy ends(panel,
                    compile ? &RunPanel::compileFinishedSignal : &RunPanel::uploadFinishedSignal);
    QPushButton *button = compile ? panel->compileButton : panel->uploadButton;
    windowdriver::click(window.get(), button->mapTo(window.get(), button->rect().center()));
    if (!ends.wait(120000) && ends.isEmpty())
        return -100;
    return ends.at(0).at(0).toInt();
}

CodeBlock *tst_RealBuildChain::functionHeader(const QString &signature) const
{
    for (CodeBlock *header : ui()->codeField->getFunctionHeaders()) {
        if (header->signature == signature)
            return header;
    }
    return nullptr;
}

void tst_RealBuildChain::ownFunctionsBuildAndFlash()
{
    openOwnFunctionsProject();
    RecordingMessageSink user;
    RunPanel *panel = ui()->runPanel();

    QCOMPARE(run(true), 0);
    QCOMPARE(panel->compileProgressBar->value(), 100);
    QCOMPARE(run(false), 0);
    QCOMPARE(panel->uploadProgressBar->value(), 100);

    // The build says nothing; the flash names the aircraft the station reported.
    QCOMPARE(user.texts(), QStringList{QStringLiteral("Программа загружена в Vantor-01")});
    QVERIFY(!user.messages.first().modal);
    QVERIFY(!panel->showErrors);
    QFile log(work.filePath("station.log"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(log.readAll().contains("flashed"));
}

void tst_RealBuildChain::errorInAnOwnFunctionIsListedAndMarked_data()
{
    QTest::addColumn<bool>("compile");
    QTest::newRow("Compile") << true;
    QTest::newRow("Flash") << false;
}

void tst_RealBuildChain::errorInAnOwnFunctionIsListedAndMarked()
{
    QFETCH(bool, compile);
    // "return (число * dva)": a name nothing declares, which the slot's own
    // check would refuse if typed, comes in a file a pupil brings.
    openOwnFunctionsProject("dva");
    RecordingMessageSink user;
    CodeBlock *header = functionHeader(QStringLiteral("int:Удвоить %int"));
    QVERIFY(header);
    CodeBlock *giveBack = header->next;
    QVERIFY(giveBack && giveBack->args && !giveBack->args->isEmpty());
    const int line = giveBack->getSourceCodeLine();
    QVERIFY2(sketchLine(windowdriver::sketchText(window.get()), line).contains("(chislo * dva)"),
             qPrintable(windowdriver::sketchText(window.get())));

    // The preview cannot fly a name nothing declares and says so before a
    // flash; the child flies anyway and the compiler has the last word.
    if (!compile)
        user.answers.enqueue(UserMessages::Answer::Yes);
    QVERIFY(run(compile) != 0);

    // Each message names what failed: the program, never the link.
    QCOMPARE(user.texts(), QStringList{compile ? buildFailedText : flashBuildFailedText});
    QCOMPARE(user.questions.size(), compile ? 0 : 1);
    RunPanel *panel = ui()->runPanel();
    QVERIFY(panel->showErrors);
    // What is wrong and on which block, in plain words ...
    const QString plain = panel->errorText->toPlainText();
    QVERIFY2(
        plain.contains(
            QStringLiteral("Блок «%1»:\nИмя «dva» здесь неизвестно").arg(blockTitle(giveBack))),
        qPrintable(plain));
    QVERIFY2(!plain.contains(QStringLiteral("Line:")), qPrintable(plain));
    // ... and the compiler's text under Details.
    QPushButton *details = panel->errorText->detailsButton();
    QVERIFY(details->isVisible());
    QCOMPARE(details->text(), QStringLiteral("Подробнее"));
    windowdriver::click(window.get(), details->mapTo(window.get(), details->rect().center()));
    QCOMPARE(details->text(), QStringLiteral("Скрыть"));
    QVERIFY2(panel->errorText->toPlainText().contains(QStringLiteral("Line:%1,").arg(line)),
             qPrintable(panel->errorText->toPlainText()));
    QVERIFY2(panel->errorText->toPlainText().contains(QStringLiteral("was not declared")),
             qPrintable(panel->errorText->toPlainText()));
    QVERIFY(giveBack->getCodeError());
    QCOMPARE(giveBack->getCodeError()->line, line);
    QVERIFY(!header->getCodeError());
    QVERIFY(!ui()->codeField->getStartBlock()->getCodeError());
}

void tst_RealBuildChain::buildAndUploadTogetherBothSucceed()
{
    // The studio's sketch, where the upload finds it.
    openOwnFunctionsProject();
    RecordingMessageSink user;
    QCOMPARE(run(true), 0);
    const QString folder = QDir::homePath() + QStringLiteral("/KivoraStudioForVantor/");
    QVERIFY(QFile::exists(folder + "sketch.ino"));

    FreshCompiler compiler;
    ProgramUploader uploader(platformFolder);
    useRealScript(&compiler, station.port);
    useRealScript(&uploader, station.port);
    QSignalSpy built(&compiler, &ProgramCompiler::uploadFinished);
    QSignalSpy uploaded(&uploader, &ProgramUploader::uploadFinished);
    compiler.compileProgram(
        folder, "sketch", QString(), ProgramCompiler::VANTOR_V8, ProgramCompiler::WIRELESS);
    uploader.uploadProgram(
        folder, "sketch", QString(), ProgramUploader::VANTOR_V8, ProgramUploader::WIRELESS);

    QTRY_VERIFY_WITH_TIMEOUT(built.count() == 1 && uploaded.count() == 1, 120000);
    QCOMPARE(built.at(0).at(0).toInt(), 0);
    QCOMPARE(uploaded.at(0).at(0).toInt(), 0);
    QVERIFY(compiler.getErrorList()->isEmpty());
    QVERIFY(uploader.getErrorList()->isEmpty());
    QCOMPARE(user.texts(), QStringList());
}

QTEST_MAIN(tst_RealBuildChain)
#include "tst_realbuildchain.moc"
