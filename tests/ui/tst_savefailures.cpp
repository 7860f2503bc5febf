// Saves that fail for real, driven through the real main window: Ctrl+S on a
// full disk (a file size limit stands in for it) says so and leaves the
// project file as it was; leaving after that keeps the recovery copy, brought
// up to date; an application folder where nothing can be written is told
// once, in plain words, by autosave and by Compile; the studio's folders are
// made for their owner only.
#define QTEST_QPA_MOUSE_HANDLING

#include "support/windowdriver.h"

#include "app/preferencesmanager.h"
#include "storage/codesaver.h"
#include "support/filesizelimit.h"
#include "support/messagesink.h"
#include "support/wholefile.h"
#include "ui/autosaver.h"
#include "ui/runpanel.h"
#include "ui/saveloadpanel.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <memory>

#include <sys/stat.h>

using namespace windowdriver;

namespace {

QStringList folderEntries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

mode_t modeOf(const QString &path)
{
    struct stat status;
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return 0;
    return status.st_mode & 07777;
}

void setMode(const QString &path, mode_t mode)
{
    QVERIFY(::chmod(QFile::encodeName(path).constData(), mode) == 0);
}

void writePreferences(const QByteArray &content)
{
    QFile file(PreferencesManager::prefsFilePath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// Smaller than any project the studio writes, larger than nothing.
const rlim_t fullDisk = 64;

} // namespace

class tst_SaveFailures : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void saveOnAFullDiskKeepsTheOldFileAndTheWork();
    void unwritableApplicationFolderIsToldOnce();
    void studioFoldersAreForTheirOwnerOnly();

private:
    MainWindow *openWindow(const QString &projectPath = QString());
    UI_Manager *ui() const { return window->uiManager; }

    std::unique_ptr<MainWindow> window;
    QTemporaryDir dir;
    // The person in front of the studio, for the whole test: no real box opens.
    std::unique_ptr<RecordingMessageSink> user;
};

namespace {

// A file left in place of the application folder by a test cut short would
// fail every later one.
void removeFolderBlocker()
{
    const QString appFolder = QDir::cleanPath(PreferencesManager::appFolderPath());
    if (QFileInfo(appFolder).isFile())
        QFile::remove(appFolder);
}

} // namespace

void tst_SaveFailures::init()
{
    removeFolderBlocker();
    startAfresh();
    user.reset(new RecordingMessageSink(UserMessages::Answer::No));
}

void tst_SaveFailures::cleanup()
{
    // While the sink still answers: leaving may have something to say.
    window.reset();
    user.reset();
    removeFolderBlocker();
}

MainWindow *tst_SaveFailures::openWindow(const QString &projectPath)
{
    return reopen(window, projectPath);
}

void tst_SaveFailures::saveOnAFullDiskKeepsTheOldFileAndTheWork()
{
    const QString project = copyOfWorkedExample(dir.path());
    const QByteArray saved = readWholeFile(project);
    openWindow(project);
    QVERIFY(dragForwardBlockBelowStart(window.get()) != nullptr);
    QVERIFY(ui()->autosaver->autosave());
    const QByteArray earlierCopy = readWholeFile(Autosaver::recoveryFilePath());
    QVERIFY(dragForwardBlockBelowStart(window.get()) != nullptr); // work newer than the copy
    const QByteArray work = CodeSaver::projectBytes(ui()->codeField);
    const QStringList projectFolder = folderEntries(dir.path());

    user->answers << UserMessages::Answer::Yes; // save and leave
    {
        FileSizeLimit limit(fullDisk);
        QVERIFY(limit.isActive());
        QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);

        QCOMPARE(readWholeFile(project), saved);
        QCOMPARE(folderEntries(dir.path()), projectFolder);
        QCOMPARE(user->titles(), QStringList{"json file open error"});
        const QString text = user->texts().first();
        QVERIFY2(text.contains(QDir::toNativeSeparators(project)), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("файл на диске остался прежним")), qPrintable(text));
        // The copy could not catch up on the full disk either, and is not lost.
        QCOMPARE(readWholeFile(Autosaver::recoveryFilePath()), earlierCopy);

        // Yes to the close question saves again, fails again, and stays.
        QVERIFY(!window->close());
        QCOMPARE(user->questions.size(), 1);
        QCOMPARE(user->titles().size(), 2);
        QVERIFY(window->isVisible());
        QCOMPARE(readWholeFile(project), saved);
        QCOMPARE(readWholeFile(Autosaver::recoveryFilePath()), earlierCopy);
    }

    // With room again the user leaves without saving: after the failed save
    // the copy is the only record of the work, so it stays, up to date.
    user->answers << UserMessages::Answer::No;
    QVERIFY(window->close());
    window.reset();
    QCOMPARE(readWholeFile(project), saved);
    QCOMPARE(readWholeFile(Autosaver::recoveryFilePath()), work);

    // The next start offers it.
    user->answers << UserMessages::Answer::Yes;
    openWindow(project);
    QCOMPARE(user->questions.size(), 3);
    QCOMPARE(CodeSaver::projectBytes(ui()->codeField), work);
}

void tst_SaveFailures::unwritableApplicationFolderIsToldOnce()
{
    // A file where the application folder should be: nothing can be created
    // in it, as in a read-only folder, but root is stopped by it as well.
    const QString appFolder = QDir::cleanPath(PreferencesManager::appFolderPath());
    QVERIFY(QDir(appFolder).removeRecursively());
    QFile blocker(appFolder);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    openWindow();
    CodeBlock *forward = dragForwardBlockBelowStart(window.get());
    QVERIFY(forward != nullptr);
    // A distance in its slot: a program that compiles, so Compile writes the sketch.
    QVERIFY(windowdriver::typeIntoSlot(window.get(), forward->getArgBlock(0), "50"));
    for (int tick = 0; tick < 3; ++tick)
        QVERIFY(!ui()->autosaver->autosave());
    QCOMPARE(user->titles(), QStringList{"Автосохранение не работает"});
    QVERIFY2(user->texts().first().contains(QDir::toNativeSeparators(appFolder)),
             qPrintable(user->texts().first()));

    user->messages.clear();
    ui()->runPanel()->compileButton->click();
    QCOMPARE(user->titles(), QStringList{"ino file error"});
    const QString text = user->texts().first();
    QVERIFY2(text.contains(QStringLiteral("sketch.ino")) &&
                 text.contains(QStringLiteral("это файл, а не папка")),
             qPrintable(text));
    QVERIFY(QFileInfo(appFolder).isFile());

    // Leaving cannot keep the preferences either, and says so.
    user->messages.clear();
    window.reset();
    QCOMPARE(user->titles(), QStringList{"Preferences json file open error!"});
}

void tst_SaveFailures::studioFoldersAreForTheirOwnerOnly()
{
    const QString appFolder = QDir::cleanPath(PreferencesManager::appFolderPath());
    QVERIFY(QDir(appFolder).removeRecursively());
    openWindow();
    QCOMPARE(modeOf(appFolder), mode_t(0700));
    window.reset();

    // An earlier version made it open to everyone.
    setMode(appFolder, 0755);
    openWindow();
    QCOMPARE(modeOf(appFolder), mode_t(0700));
    window.reset();

    // A build folder the user chose keeps its permissions; one the studio
    // makes is the user's alone.
    const QString chosen = dir.filePath("shared-build");
    QVERIFY(QDir().mkpath(chosen));
    setMode(chosen, 0755);
    writePreferences("{\"build_folder\": \"" + chosen.toUtf8() + "\"}");
    openWindow();
    QCOMPARE(modeOf(chosen), mode_t(0755));
    window.reset();

    const QString made = dir.filePath("new-build");
    writePreferences("{\"build_folder\": \"" + made.toUtf8() + "\"}");
    openWindow();
    QCOMPARE(modeOf(made), mode_t(0700));
}

QTEST_MAIN(tst_SaveFailures)
#include "tst_savefailures.moc"
