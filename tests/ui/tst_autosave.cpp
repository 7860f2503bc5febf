// The recovery copy of unsaved work, driven through the real main window:
// when it is written, that it never touches the saved project, that saving
// and a clean exit remove it, that a full disk stays quiet, and the offer to
// restore it at the next start.
#define QTEST_QPA_MOUSE_HANDLING

#include "support/windowdriver.h"

#include "app/preferencesmanager.h"
#include "storage/codesaver.h"
#include "support/messagesink.h"
#include "support/wholefile.h"
#include "ui/autosaver.h"
#include "ui/runpanel.h"
#include "ui/saveloadpanel.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

using namespace windowdriver;

namespace {

// Returns the project named in the note beside the recovery copy. A note that does not parse, or
// one without the key, also gives an empty string, the same answer as for a copy of a new canvas,
// so a test expecting an empty path must check separately that the note exists.
QString infoProjectPath()
{
    return QJsonDocument::fromJson(readWholeFile(Autosaver::recoveryInfoPath()))
        .object()
        .value(QStringLiteral("project_path"))
        .toString();
}

// Leaves a recovery copy under the first copy's name as a killed run would.
[[nodiscard]] bool
leaveRecovery(const QByteArray &project, const QString &belongsTo, const QDateTime &written)
{
    return leaveRecoveryCopy(Autosaver::recoveryFilePath(), project, belongsTo, written);
}

// Backdates or advances a file so that age comparisons at start do not depend on how fast the test
// runs. QVERIFY returns from this helper only: a failure is recorded, but the calling test carries
// on.
void setFileTime(const QString &path, const QDateTime &time)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
}

// Lives at namespace scope because a Qt message handler is a plain function and cannot carry state
// of its own. Clear it before each use, since it keeps its entries from one test to the next.
QStringList autosaveWarnings;

// Keeps only warnings that begin with the autosave failure text. Nothing is passed on to the
// previous handler, so all other output is swallowed while this one is installed.
void recordAutosaveWarnings(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtWarningMsg && text.startsWith(QLatin1String("Autosave failed")))
        autosaveWarnings << text;
}

} // namespace

// Qt Test runs init() and cleanup() around each test and around each row of a _data() function, so
// each row starts with its own window and its own user. A test prepares files and preferences
// first and then calls openWindow(), because the offer to restore and the reading of preferences
// happen while the window starts. Tests then either call autosave() directly or set off one of its
// triggers, and destroy the window to stand for a clean exit.
class tst_Autosave : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void modifiedCanvasIsCopied_data();
    void modifiedCanvasIsCopied();
    void unmodifiedCanvasWritesNoCopy();
    void copyNeverTouchesTheSavedProject();
    void successfulSaveRemovesCopy_data();
    void successfulSaveRemovesCopy();
    void cleanExitRemovesCopy();
    void fullDiskLogsOnceAndShowsNoBox();
    void projectNamedLikeTheCopyIsNeverOverwritten_data();
    void projectNamedLikeTheCopyIsNeverOverwritten();
    void intervalComesFromPreferences_data();
    void intervalComesFromPreferences();

    void offerAtStart_data();
    void offerAtStart();
    void restoredCopyKeepsItsProjectAndStaysUnsaved();
    void declinedCopyStaysUntilCleanExit();
    void newCanvasCopyIsOfferedAndRestored();

private:
    MainWindow *openWindow(const QString &projectPath = QString());
    // Goes through the current window on each call, so it is valid only between openWindow() and
    // window.reset().
    UI_Manager *ui() const { return window->uiManager; }
    QString copyOfWorkedExample(const QString &name);
    void modify();

    std::unique_ptr<MainWindow> window;
    // Shared by all tests of the run, so files left by an earlier test or row are still there.
    QTemporaryDir dir;
    // The user, who declines every offer unless a test says otherwise.
    std::unique_ptr<RecordingMessageSink> user;
};

void tst_Autosave::init()
{
    startAfresh();
    // The interval is a static value that outlives a window, so without this a row that loaded
    // 2500 would pass it on to the next test.
    PreferencesManager::autosaveIntervalMs = PreferencesManager::defaultAutosaveIntervalMs;
    user.reset(new RecordingMessageSink(UserMessages::Answer::No));
    // A message box nobody expected is printed to the log but does not fail the test by itself.
    user->whenShown = [](const UserMessages::Message &message) {
        qWarning("unexpected message: %s %s", qPrintable(message.title), qPrintable(message.text));
    };
}

void tst_Autosave::cleanup()
{
    // The window goes first, while the user is still there to answer anything it asks on the way
    // out. Left to the destructor, the order would be the reverse, as user is declared after
    // window.
    window.reset();
    user.reset();
    // A test that fails half-way returns with its failing hook still set, which would break the
    // writes of the tests after it.
    CodeSaver::writeHook = nullptr;
}

// Opens the main window as a fresh start of the studio. An empty path means no project was asked
// for. By the time it returns, any offer has been made and answered, so the files and answers must
// be in place before the call. The test object keeps ownership of the returned window.
MainWindow *tst_Autosave::openWindow(const QString &projectPath)
{
    // The old window must be gone before the new one is built. With a single reset(new ...) both
    // would exist for a while, and the old one's exit would remove the recovery copy after the new
    // one had started.
    window.reset();
    window.reset(new MainWindow(projectPath));
    showWindow(window.get());
    return window.get();
}

QString tst_Autosave::copyOfWorkedExample(const QString &name)
{
    const QString path = dir.filePath(name);
    // QFile::copy() refuses to replace an existing file, and a previous row may have left one
    // under this name.
    QFile::remove(path);
    QFile::copy(QStringLiteral(KIVORA_TEST_DATA "/storage/worked_example.kvsp"), path);
    // The copy inherits the permissions of the test data, which may be read-only in the source
    // tree; saving into it needs write access.
    QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOwner);
    return path;
}

// Makes one real edit by dragging a block with the mouse, so the modified flag is set the way a
// user would set it. Each further drag changes the canvas again.
void tst_Autosave::modify()
{
    QVERIFY2(dragForwardBlockBelowStart(window.get()) != nullptr, "no block under Start");
    QVERIFY(ui()->isCodeModified());
}

// ---- Writing the copy ----

void tst_Autosave::modifiedCanvasIsCopied_data()
{
    QTest::addColumn<bool>("byUploadStart");
    QTest::newRow("timer tick") << false;
    QTest::newRow("upload start") << true;
}

void tst_Autosave::modifiedCanvasIsCopied()
{
    QFETCH(bool, byUploadStart);
    openWindow();
    modify();
    // The edit alone writes nothing; the copy waits for a trigger.
    QVERIFY(!QFile::exists(Autosaver::recoveryFilePath()));

    if (byUploadStart) {
        // The copy is expected as soon as emit returns, without a wait: the state must be on disk
        // before the upload goes on.
        emit ui()->runPanel()->uploadStarted();
    } else {
        // Restarted at the shortest allowed interval, so the row does not sit through the default
        // 30 s. qWaitFor() runs the event loop, without which the timer could not fire, and gives
        // up after five seconds.
        ui()->autosaver->timer()->start(PreferencesManager::minAutosaveIntervalMs);
        QVERIFY(QTest::qWaitFor([] { return QFile::exists(Autosaver::recoveryFilePath()); }));
    }

    // The copy is the project the canvas would be saved as, openable as one.
    const QString reference = dir.filePath(QStringLiteral("reference.kvsp"));
    // Saving through the saver directly leaves the recovery copy in place, unlike a save from the
    // panel or with Ctrl+S, so both files can be compared afterwards.
    QVERIFY(ui()->saver->saveCodeAs(ui()->codeField, reference));
    QCOMPARE(readWholeFile(Autosaver::recoveryFilePath()), readWholeFile(reference));
    QCOMPARE(readWholeFile(reference), CodeSaver::projectBytes(ui()->codeField));
    QVERIFY(QFile::exists(Autosaver::recoveryInfoPath()));
    // An empty path marks a canvas that was never saved. The check above shows that the note
    // really exists and that the emptiness is not just a missing file.
    QCOMPARE(infoProjectPath(), QString());
}

void tst_Autosave::unmodifiedCanvasWritesNoCopy()
{
    openWindow(copyOfWorkedExample(QStringLiteral("untouched.kvsp")));
    QVERIFY(!ui()->isCodeModified());
    // True means that nothing failed, not that a copy was written: an unmodified canvas has
    // nothing to lose.
    QVERIFY(ui()->autosaver->autosave());
    emit ui()->runPanel()->uploadStarted();
    QVERIFY(!QFile::exists(Autosaver::recoveryFilePath()));
}

void tst_Autosave::copyNeverTouchesTheSavedProject()
{
    // A folder of its own, because the shared one holds files of other tests and would spoil the
    // listing at the end.
    QTemporaryDir folder;
    const QString project = folder.filePath(QStringLiteral("flight.kvsp"));
    QVERIFY(QFile::copy(copyOfWorkedExample(QStringLiteral("flight.kvsp")), project));
    const QByteArray saved = readWholeFile(project);
    openWindow(project);
    modify();
    QVERIFY(ui()->autosaver->autosave());

    QCOMPARE(readWholeFile(project), saved);
    // The edit is in the copy, which rules out that the project stayed unchanged merely because
    // nothing was written.
    QVERIFY(readWholeFile(Autosaver::recoveryFilePath()) != saved);
    QCOMPARE(infoProjectPath(), project);
    // Only the copy and its note were added beside the project.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files),
             QStringList{QStringLiteral("flight.kvsp")});
}

void tst_Autosave::successfulSaveRemovesCopy_data()
{
    QTest::addColumn<bool>("byButton");
    QTest::newRow("Ctrl+S") << false;
    QTest::newRow("save button of the panel") << true;
}

void tst_Autosave::successfulSaveRemovesCopy()
{
    QFETCH(bool, byButton);
    const QString project = copyOfWorkedExample(QStringLiteral("saved.kvsp"));
    openWindow(project);
    modify();
    QVERIFY(ui()->autosaver->autosave());
    QVERIFY(QFile::exists(Autosaver::recoveryFilePath()));

    if (byButton)
        ui()->saveLoadPanel()->saveButton->click();
    else
        QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    QVERIFY(!QFile::exists(Autosaver::recoveryFilePath()));
    QVERIFY(!QFile::exists(Autosaver::recoveryInfoPath()));

    // Saved, the canvas is unmodified: the project holds it all.
    QVERIFY(!ui()->isCodeModified());
    // A tick after the save must not bring the copy back.
    QVERIFY(ui()->autosaver->autosave());
    QVERIFY(!QFile::exists(Autosaver::recoveryFilePath()));
}

void tst_Autosave::cleanExitRemovesCopy()
{
    openWindow();
    modify();
    QVERIFY(ui()->autosaver->autosave());
    QVERIFY(QFile::exists(Autosaver::recoveryFilePath()));
    // While it exists, this second sink takes the questions in place of the default user, so the
    // one about unsaved changes can be counted on its own.
    RecordingMessageSink answerer(UserMessages::Answer::No); // leave without saving
    QVERIFY(window->close());
    QCOMPARE(answerer.questions.size(), 1);
    window.reset();
    QVERIFY(!QFile::exists(Autosaver::recoveryFilePath()));
    QVERIFY(!QFile::exists(Autosaver::recoveryInfoPath()));
}

void tst_Autosave::fullDiskLogsOnceAndShowsNoBox()
{
    openWindow();
    modify();
    QVERIFY(ui()->autosaver->autosave());
    const QByteArray lastGoodCopy = readWholeFile(Autosaver::recoveryFilePath());

    // From now on every write stops part-way, as on a full disk.
    RecordingMessageSink boxes;
    // Writes at most the first ten bytes and then reports failure by returning false. The data
    // goes to a QSaveFile, which replaces its target only on commit, so a broken write must leave
    // the last good copy whole.
    const CodeSaver::WriteHook failing = [](QSaveFile &file, const QByteArray &data) {
        file.write(data.left(10));
        return false;
    };
    CodeSaver::writeHook = failing;
    // Makes the canvas differ from the copy already on disk, so the later check that the copy
    // caught up can tell the two apart.
    QVERIFY(dragForwardBlockBelowStart(window.get()) != nullptr); // a second change
    autosaveWarnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(recordAutosaveWarnings);
    // Three failed ticks in a row stand for a disk that stays full; each reports failure to its
    // caller, but only the first may log.
    for (int tick = 0; tick < 3; ++tick)
        QVERIFY(!ui()->autosaver->autosave());
    // Put back before the comparisons, so that their own output goes through the normal handler.
    qInstallMessageHandler(previous);

    QCOMPARE(autosaveWarnings.size(), 1);
    QVERIFY(boxes.messages.isEmpty());
    QCOMPARE(readWholeFile(Autosaver::recoveryFilePath()), lastGoodCopy);
    // A save by the user still reports its failure.
    QVERIFY(!ui()->saver->saveCodeAs(ui()->codeField, dir.filePath(QStringLiteral("user.kvsp"))));
    QCOMPARE(boxes.messages.size(), 1);

    // Once the disk has room again the copy catches up, and a later failure is logged again.
    CodeSaver::writeHook = nullptr;
    // The success in between is what arms the warning again; without it the next failure would
    // count as part of the same series and stay silent.
    QVERIFY(ui()->autosaver->autosave());
    QVERIFY(readWholeFile(Autosaver::recoveryFilePath()) != lastGoodCopy);
    CodeSaver::writeHook = failing;
    QVERIFY(dragForwardBlockBelowStart(window.get()) != nullptr);
    autosaveWarnings.clear();
    qInstallMessageHandler(recordAutosaveWarnings);
    QVERIFY(!ui()->autosaver->autosave());
    qInstallMessageHandler(previous);
    QCOMPARE(autosaveWarnings.size(), 1);
}

void tst_Autosave::projectNamedLikeTheCopyIsNeverOverwritten_data()
{
    QTest::addColumn<bool>("savedOverOwnCopy"); // else opened under the first copy's name
    QTest::newRow("project opened from the first copy's name") << false;
    QTest::newRow("project saved under the studio's own copy name") << true;
}

void tst_Autosave::projectNamedLikeTheCopyIsNeverOverwritten()
{
    QFETCH(bool, savedOverOwnCopy);
    QString project;
    if (savedOverOwnCopy) {
        openWindow();
        modify();
        QVERIFY(ui()->autosaver->autosave());
        // The project is saved to the very path this studio uses for its copy, so from here on the
        // file belongs to the user and may be neither overwritten nor removed at exit.
        project = ui()->autosaver->copyPath();
        ui()->saveLoadPanel()->projectPath = project;
        ui()->saveLoadPanel()->saveButton->click();
        // The save takes the note away but leaves the file, which is now the project.
        QVERIFY(!QFile::exists(Autosaver::infoPathOf(project)));
    } else {
        // No window has been opened yet in this row, so the application folder may not exist, and
        // QFile::copy() does not create it.
        QDir().mkpath(PreferencesManager::appFolderPath());
        project = Autosaver::recoveryFilePath();
        QVERIFY(
            QFile::copy(QStringLiteral(KIVORA_TEST_DATA "/storage/worked_example.kvsp"), project));
        QFile::setPermissions(project, QFile::permissions(project) | QFile::WriteOwner);
        openWindow(project); // opening the copy's file itself offers nothing
        QVERIFY(user->questions.isEmpty());
    }
    const QByteArray saved = readWholeFile(project);
    QVERIFY(!saved.isEmpty());
    modify();

    // A studio that opened it writes its copy under another name; one whose
    // copy it is writes none.
    QCOMPARE(ui()->autosaver->autosave(), !savedOverOwnCopy);
    // The upload trigger must respect the same rule as the direct call.
    emit ui()->runPanel()->uploadStarted();
    QCOMPARE(readWholeFile(project), saved);
    QVERIFY(!QFile::exists(Autosaver::infoPathOf(project)));
    if (!savedOverOwnCopy) {
        QVERIFY(ui()->autosaver->copyPath() != project);
        QCOMPARE(readWholeFile(ui()->autosaver->copyPath()),
                 CodeSaver::projectBytes(ui()->codeField));
    }
    window.reset(); // a clean exit leaves the user's project alone too
    QCOMPARE(readWholeFile(project), saved);
}

void tst_Autosave::intervalComesFromPreferences_data()
{
    // The raw text of the preferences file, so that malformed values can be tried too. Numbers
    // under the minimum are raised to it, so 10 and -5 both give 1000, while a value of the wrong
    // type counts as missing and gives 30000.
    QTest::addColumn<QByteArray>("prefs");
    QTest::addColumn<int>("interval");
    QTest::newRow("missing key keeps 30 s") << QByteArray("{}") << 30000;
    QTest::newRow("short interval is used")
        << QByteArray("{\"autosave_interval_ms\": 2500}") << 2500;
    QTest::newRow("below a second is clamped")
        << QByteArray("{\"autosave_interval_ms\": 10}") << 1000;
    QTest::newRow("negative is clamped") << QByteArray("{\"autosave_interval_ms\": -5}") << 1000;
    QTest::newRow("text is ignored") << QByteArray("{\"autosave_interval_ms\": \"fast\"}") << 30000;
}

void tst_Autosave::intervalComesFromPreferences()
{
    QFETCH(QByteArray, prefs);
    QFETCH(int, interval);
    QDir().mkpath(PreferencesManager::appFolderPath());
    QFile file(PreferencesManager::prefsFilePath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(prefs);
    // Closing flushes the text to disk before the window reads it.
    file.close();

    openWindow();
    QCOMPARE(ui()->autosaver->timer()->interval(), interval);
    QVERIFY(ui()->autosaver->timer()->isActive());
    // The preferences are read back only after the window is gone, when they have been written.
    // The file then holds the interval in use, not the one typed in: 10 has become 1000.
    window.reset();
    // Kept for the next run.
    const QJsonObject written =
        QJsonDocument::fromJson(readWholeFile(PreferencesManager::prefsFilePath())).object();
    // toInt() gives 0 for a missing key or a text, so a match also shows that a number was stored.
    QCOMPARE(written.value(QStringLiteral("autosave_interval_ms")).toInt(), interval);
}

// ---- The offer at start ----

void tst_Autosave::offerAtStart_data()
{
    QTest::addColumn<bool>("requestProject");
    QTest::addColumn<bool>("copyBelongsToProject");
    // Added to the project's file time, which is an hour ago: 60 puts the copy 59 minutes back and
    // -60 puts it 61 minutes back. Both lie in the past, so neither file seems to come from the
    // future.
    QTest::addColumn<int>("copyAgeToProject"); // seconds; positive: copy is newer
    QTest::addColumn<bool>("copyEqualsProject");
    QTest::addColumn<bool>("offered");
    QTest::addColumn<bool>("copyKept");
    QTest::newRow("any copy is offered when no project is asked for")
        << false << false << 0 << false << true << true;
    QTest::newRow("copy newer than the asked project is offered")
        << true << true << 60 << false << true << true;
    QTest::newRow("copy of another project newer than the asked one is offered")
        << true << false << 60 << false << true << true;
    // Not offering is not the same as deleting: the older copy still differs from the project, so
    // it is kept. Only a copy with the same content as its project is dropped, as in the next row,
    // even though it is newer.
    QTest::newRow("project saved after the copy is opened without offer")
        << true << true << -60 << false << false << true;
    QTest::newRow("copy equal to its saved project is dropped silently")
        << false << true << 60 << true << false << false;
}

void tst_Autosave::offerAtStart()
{
    QFETCH(bool, requestProject);
    QFETCH(bool, copyBelongsToProject);
    QFETCH(int, copyAgeToProject);
    QFETCH(bool, copyEqualsProject);
    QFETCH(bool, offered);
    QFETCH(bool, copyKept);

    const QString project = copyOfWorkedExample(QStringLiteral("asked.kvsp"));
    const QDateTime projectTime = QDateTime::currentDateTime().addSecs(-3600);
    setFileTime(project, projectTime);
    QByteArray copy = readWholeFile(project);
    // Changes one block's number from 50 to 70, which keeps the project loadable while making its
    // bytes differ from the saved one.
    if (!copyEqualsProject)
        copy.replace("\"50\"", "\"70\"");
    QVERIFY(leaveRecovery(
        copy, copyBelongsToProject ? project : QString(), projectTime.addSecs(copyAgeToProject)));

    openWindow(requestProject ? project : QString());
    // The user declines here, so the rows compare whether the question came up, not what a restore
    // does.
    QCOMPARE(user->questions.size(), offered ? 1 : 0);
    if (offered) {
        // The question names the project the copy belongs to, or a new program.
        const QString text = user->questions.first().text;
        if (copyBelongsToProject)
            QVERIFY2(text.contains(project), qPrintable(text));
        else
            QVERIFY2(text.contains(QStringLiteral("новую программу")), qPrintable(text));
    }
    QCOMPARE(QFile::exists(Autosaver::recoveryFilePath()), copyKept);
    // Neither a declined offer nor a dropped copy may leave the canvas looking edited.
    QVERIFY(!ui()->isCodeModified());
}

void tst_Autosave::restoredCopyKeepsItsProjectAndStaysUnsaved()
{
    const QString project = copyOfWorkedExample(QStringLiteral("belongs.kvsp"));
    const QString other = copyOfWorkedExample(QStringLiteral("other.kvsp"));
    // Both projects are older than the copy, so the offer is made whichever of them the age is
    // measured against.
    setFileTime(project, QDateTime::currentDateTime().addSecs(-3600));
    setFileTime(other, QDateTime::currentDateTime().addSecs(-3600));
    const QByteArray saved = readWholeFile(project);
    QByteArray copy = saved;
    copy.replace("\"50\"", "\"70\"");
    QVERIFY(leaveRecovery(copy, project, QDateTime::currentDateTime().addSecs(-60)));

    // Set before the window opens, because the question is asked during that call.
    user->fixedAnswer = UserMessages::Answer::Yes;
    openWindow(other); // the copy belongs to another project than the one asked for

    // The 70 appears only in the copy, so finding it in the generated sketch proves that the copy
    // was loaded and not a project file.
    QVERIFY(sketchText(window.get()).contains(QLatin1String("vantor.moveForward(70 * 0.01f);")));
    // The panel now points to the copy's own project. Had it kept the requested one, the next
    // Ctrl+S would write this work over an unrelated file.
    QCOMPARE(ui()->saveLoadPanel()->projectPath, project);
    QCOMPARE(window->windowTitle(), window->baseTitle + " [" + project + "]");
    QVERIFY(ui()->isCodeModified());
    // Until it is saved the copy stays: a second crash must not lose it.
    QVERIFY(QFile::exists(Autosaver::recoveryFilePath()));
    QCOMPARE(readWholeFile(project), saved);

    // Ctrl+S writes it into its own project, and the copy goes.
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    QVERIFY(readWholeFile(project).contains("\"70\""));
    // The project asked for at start must come through untouched.
    QVERIFY(!readWholeFile(other).contains("\"70\""));
    QVERIFY(!QFile::exists(Autosaver::recoveryFilePath()));
}

void tst_Autosave::declinedCopyStaysUntilCleanExit()
{
    const QString project = copyOfWorkedExample(QStringLiteral("declined.kvsp"));
    QByteArray copy = readWholeFile(project);
    copy.replace("\"50\"", "\"70\"");
    QVERIFY(leaveRecovery(copy, QString(), QDateTime::currentDateTime()));

    openWindow(); // the user declines
    QVERIFY(!sketchText(window.get()).contains(QLatin1String("70 * 0.01f")));
    // Kept while the studio runs: a mis-click can still be undone by opening it.
    QCOMPARE(readWholeFile(Autosaver::recoveryFilePath()), copy);
    QVERIFY(ui()->autosaver->autosave()); // an unmodified canvas leaves it alone
    QCOMPARE(readWholeFile(Autosaver::recoveryFilePath()), copy);
    // Destroying the window is the clean exit here; the declined copy goes only now.
    window.reset();
    QVERIFY(!QFile::exists(Autosaver::recoveryFilePath()));
}

void tst_Autosave::newCanvasCopyIsOfferedAndRestored()
{
    const QString project = copyOfWorkedExample(QStringLiteral("boxed.kvsp"));
    setFileTime(project, QDateTime::currentDateTime().addSecs(-3600));
    QByteArray copy = readWholeFile(project);
    copy.replace("\"50\"", "\"70\"");
    // The empty path marks the copy as work on a new canvas that has no project to return to.
    QVERIFY(leaveRecovery(copy, QString(), QDateTime::currentDateTime()));

    user->fixedAnswer = UserMessages::Answer::Yes;
    openWindow(project);
    QCOMPARE(user->questionTitles(),
             QStringList{QStringLiteral("Восстановить несохранённую работу?")});
    const UserMessages::Question &question = user->questions.first();
    QVERIFY(question.text.contains(QStringLiteral("новую программу")));
    QVERIFY(question.informativeText.contains(Autosaver::recoveryFilePath()));
    QVERIFY(question.buttons == UserMessages::Question::Buttons::YesNo);
    // Enter restores and Escape declines. Declining by accident is the milder slip, as the copy
    // stays on disk while the studio runs.
    QVERIFY(question.defaultAnswer == UserMessages::Answer::Yes);
    QVERIFY(question.escapeAnswer == UserMessages::Answer::No);
    QVERIFY(sketchText(window.get()).contains(QLatin1String("vantor.moveForward(70 * 0.01f);")));
    // A restored new canvas is no longer the project that was asked for.
    QVERIFY(ui()->saveLoadPanel()->projectPath.isEmpty());
    // The title carries no project name, so it agrees with the empty path: a save cannot land in
    // the project named at start.
    QCOMPARE(window->windowTitle(), window->baseTitle);
    QVERIFY(ui()->isCodeModified());
}

// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header; without it the test slots would have no meta-object to be found through.
QTEST_MAIN(tst_Autosave)
#include "tst_autosave.moc"
