// Kills a running studio that holds unsaved work and starts it again: the
// autosaved copy must bring back exactly the program that was on the canvas.
//
// The killed studio is this test program started a second time as a child
// process: it builds the real main window, changes the canvas with real
// pointer events (the only way to change it, and not possible from outside an
// offscreen program) and then just runs the event loop, with the autosave
// interval of its preferences, until the test kills it with SIGKILL.
#define QTEST_QPA_MOUSE_HANDLING

#include "support/windowdriver.h"

#include "app/preferencesmanager.h"
#include "app/resources.h"
#include "support/messagesink.h"
#include "support/wholefile.h"
#include "ui/autosaver.h"
#include "ui/saveloadpanel.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTranslator>

#include <cstdio>

using namespace windowdriver;

namespace {

const char *childVariable = "TST_RECOVERY_CHILD";
const char *projectVariable = "TST_RECOVERY_PROJECT";
const char *sketchVariable = "TST_RECOVERY_SKETCH";
const char *modifiedMark = "CANVAS MODIFIED";
// Longest wait for the child's start-up and first autosave; it normally takes
// about two seconds.
const int childWaitMs = 60000;

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// The studio that gets killed: opens the project of the environment (or a
// new canvas), drags a block under Start, reports the sketch the canvas now
// generates and runs until killed.
int runModifiedStudio()
{
    MainWindow window(qEnvironmentVariable(projectVariable));
    showWindow(&window);
    if (dragForwardBlockBelowStart(&window) == nullptr || !window.uiManager->isCodeModified())
        return 3;
    if (!writeFile(qEnvironmentVariable(sketchVariable), sketchText(&window).toUtf8()))
        return 4;
    std::printf("%s\n", modifiedMark);
    std::fflush(stdout);
    return QApplication::exec();
}

// Points the home folder, and so the application folder, somewhere else for
// as long as it lives.
class HomeFolder
{
public:
    explicit HomeFolder(const QString &path) : previous(qgetenv("HOME"))
    {
        qputenv("HOME", path.toLocal8Bit());
    }
    ~HomeFolder() { qputenv("HOME", previous); }
    HomeFolder(const HomeFolder &) = delete;
    HomeFolder &operator=(const HomeFolder &) = delete;

private:
    QByteArray previous;
};

} // namespace

class tst_Recovery : public QObject
{
    Q_OBJECT

private slots:
    void killedStudioComesBackAsAutosaved_data();
    void killedStudioComesBackAsAutosaved();
    void offerHasEnglishTranslation_data();
    void offerHasEnglishTranslation();
};

void tst_Recovery::killedStudioComesBackAsAutosaved_data()
{
    QTest::addColumn<bool>("withProject");
    QTest::newRow("new canvas") << false;
    QTest::newRow("saved project opened from the command line") << true;
}

void tst_Recovery::killedStudioComesBackAsAutosaved()
{
    QFETCH(bool, withProject);
    QTemporaryDir home;
    const QString appFolder = home.filePath(QStringLiteral("KivoraStudioForVantor"));
    QVERIFY(QDir().mkpath(appFolder));
    QVERIFY(writeFile(appFolder + QStringLiteral("/prefs.json"),
                      QByteArray("{\n    \"autosave_interval_ms\": 1000\n}\n")));
    const QString recovery = appFolder + QStringLiteral("/recovery.kvsp");
    const QString recoveryInfo = appFolder + QStringLiteral("/recovery.json");
    const QString recoveryLock = appFolder + QStringLiteral("/recovery.lock");

    QString project;
    QByteArray savedProject;
    if (withProject) {
        project = home.filePath(QStringLiteral("flight.kvsp"));
        savedProject =
            readWholeFile(QStringLiteral(KIVORA_TEST_DATA "/storage/worked_example.kvsp"));
        QVERIFY(writeFile(project, savedProject));
        QFile file(project);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                 QFileDevice::FileModificationTime));
    }
    const QString sketchPath = home.filePath(QStringLiteral("sketch-before-kill.txt"));

    QProcess studio;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QLatin1String(childVariable), QStringLiteral("1"));
    env.insert(QLatin1String(projectVariable), project);
    env.insert(QLatin1String(sketchVariable), sketchPath);
    studio.setProcessEnvironment(env);
    studio.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    studio.start(QCoreApplication::applicationFilePath(), QStringList());
    QVERIFY(studio.waitForStarted());

    QByteArray output;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < childWaitMs && studio.state() == QProcess::Running) {
        studio.waitForReadyRead(100);
        output += studio.readAllStandardOutput();
        if (output.contains(modifiedMark) && QFile::exists(recovery) && QFile::exists(recoveryInfo))
            break;
    }
    QVERIFY2(output.contains(modifiedMark), output.constData());
    QVERIFY2(QFile::exists(recovery), "no autosave while the canvas was modified");
    studio.kill();
    QVERIFY(studio.waitForFinished());
    QCOMPARE(studio.exitStatus(), QProcess::CrashExit);

    // The killed studio left its copy and never touched the saved project;
    // its lock stays behind, naming a process that is gone.
    QVERIFY(QFile::exists(recovery));
    QVERIFY(QFile::exists(recoveryLock));
    if (withProject)
        QCOMPARE(readWholeFile(project), savedProject);
    const QString sketchBeforeKill = QString::fromUtf8(readWholeFile(sketchPath));
    QVERIFY(sketchBeforeKill.contains(QLatin1String("vantor.moveForward(")));

    // The next start, in this process, finds the copy and offers it.
    HomeFolder homeFolder(home.path());
    {
        RecordingMessageSink answerer(UserMessages::Answer::Yes);
        MainWindow window(project);
        showWindow(&window);
        QCOMPARE(answerer.questionTitles(),
                 QStringList{QStringLiteral("Восстановить несохранённую работу?")});
        QCOMPARE(answerer.texts(), QStringList());
        const QString text = answerer.questions.first().text;
        if (withProject)
            QVERIFY2(text.contains(project), qPrintable(text));

        QCOMPARE(sketchText(&window), sketchBeforeKill);
        QCOMPARE(window.uiManager->saveLoadPanel()->projectPath, project);
        QVERIFY(window.uiManager->isCodeModified());
        if (withProject) {
            QCOMPARE(window.windowTitle(), window.baseTitle + " [" + project + "]");
            // Ctrl+S now puts the recovered program into its project.
            QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
            QVERIFY(readWholeFile(project) != savedProject);
            QVERIFY(!QFile::exists(recovery));
        } else {
            QCOMPARE(window.windowTitle(), window.baseTitle);
        }
    }
    // The window was closed cleanly: nothing is offered again.
    QVERIFY(!QFile::exists(recovery));
    QVERIFY(!QFile::exists(recoveryInfo));
    QVERIFY(!QFile::exists(recoveryLock));
}

void tst_Recovery::offerHasEnglishTranslation_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("english");
    QTest::newRow("title") << QStringLiteral("Восстановить несохранённую работу?")
                           << QStringLiteral("Restore unsaved work?");
    QTest::newRow("new canvas") << QStringLiteral(
                                       "Студия была закрыта, не сохранив новую программу.\n"
                                       "Восстановить копию, сохранённую %1?")
                                << QStringLiteral(
                                       "The studio was closed without saving the new program.\n"
                                       "Restore the copy saved at %1?");
    QTest::newRow("project") << QStringLiteral(
                                    "Студия была закрыта, не сохранив изменения проекта %1.\n"
                                    "Восстановить копию, сохранённую %2?")
                             << QStringLiteral("The studio was closed without saving the changes "
                                               "to the project %1.\n"
                                               "Restore the copy saved at %2?");
    QTest::newRow("declining") << QStringLiteral("Если отказаться, копию можно открыть как файл %1 "
                                                 "до следующего сохранения или выхода "
                                                 "из программы.")
                               << QStringLiteral("If you decline, the copy can still be opened as "
                                                 "the file %1 until the next save or until the "
                                                 "studio is closed.");
}

void tst_Recovery::offerHasEnglishTranslation()
{
    QFETCH(QString, source);
    QFETCH(QString, english);
    initKivoraResources();
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(":Translations/KivoraStudio_en")));
    QCOMPARE(translator.translate("Autosaver", source.toUtf8().constData()), english);
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(childVariable))
        return runModifiedStudio();
    app.setAttribute(Qt::AA_Use96Dpi, true);
    tst_Recovery test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_recovery.moc"
