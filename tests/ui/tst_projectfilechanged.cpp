// A project file written by someone else while a studio has it open: another
// studio on the same file, or another program. A save asks before it
// overwrites what the other wrote; an unmodified canvas is offered the new
// file; and a start with recovery copies of several projects offers the
// opened project's copy first, each named by its project and time.
#define QTEST_QPA_MOUSE_HANDLING

#include "support/windowdriver.h"

#include "storage/codesaver.h"
#include "support/messagesink.h"
#include "support/wholefile.h"
#include "ui/autosaver.h"
#include "ui/saveloadpanel.h"

#include <QDateTime>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

using namespace windowdriver;

Q_DECLARE_METATYPE(UserMessages::Answer)

namespace {

using Answer = UserMessages::Answer;

const QString changedFileTitle = QStringLiteral("Файл проекта изменён");
// Long enough for the file watch to settle and the offer to come, had there been one.
const int quietMs = 1000;

// The worked example with its first distance changed, which the sketch shows
// as "vantor.moveForward(<distance> * 0.01f);".
QByteArray workedExampleFlying(int distance)
{
    QByteArray project =
        readWholeFile(QStringLiteral(KIVORA_TEST_DATA "/storage/worked_example.kvsp"));
    project.replace("\"50\"", "\"" + QByteArray::number(distance) + "\"");
    return project;
}

QString flightLine(int distance)
{
    return QStringLiteral("vantor.moveForward(%1 * 0.01f);").arg(distance);
}

QByteArray programOf(MainWindow *window)
{
    return CodeSaver::projectBytes(window->uiManager->codeField);
}

// The user comes to the window, as a click on it would.
void activate(MainWindow *window)
{
    QApplication::setActiveWindow(window);
    QCoreApplication::processEvents();
}

void saveByKeys(MainWindow *window)
{
    activate(window);
    QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
}

// Another program writes the file: in place, as a plain write does, or
// beside it and renamed over it, as careful editors do.
enum class Write { InPlace, RenamedOver };

[[nodiscard]] bool writeFromOutside(const QString &path, const QByteArray &bytes, Write how)
{
    if (how == Write::RenamedOver) {
        QSaveFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() &&
               file.commit();
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

QString writtenLabel(const QDateTime &written)
{
    return written.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

} // namespace

class tst_ProjectFileChanged : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void saveOverAnotherWriteAsks_data();
    void saveOverAnotherWriteAsks();
    void saveWithoutQuestion_data();
    void saveWithoutQuestion();
    void restoredCopyOlderThanItsProjectAsksBeforeSaving();

    void unmodifiedCanvasIsOfferedTheNewFile_data();
    void unmodifiedCanvasIsOfferedTheNewFile();
    void declinedFileIsNotOfferedAgainAndTheSaveAsks();
    void nothingToOffer_data();
    void nothingToOffer();

    void recoveryOffersTheOpenedProjectFirst_data();
    void recoveryOffersTheOpenedProjectFirst();

private:
    QString projectFile(const QString &name = QStringLiteral("flight.kvsp"));

    std::unique_ptr<QTemporaryDir> dir;
    // The user, who gives the queued answers, then closes each box.
    std::unique_ptr<RecordingMessageSink> user;
    std::unique_ptr<MainWindow> first;
    std::unique_ptr<MainWindow> second;
};

void tst_ProjectFileChanged::init()
{
    startAfresh();
    dir.reset(new QTemporaryDir);
    user.reset(new RecordingMessageSink);
}

void tst_ProjectFileChanged::cleanup()
{
    // Nothing asked at exit may wait for an answer.
    user->fixedAnswer = Answer::No;
    second.reset();
    first.reset();
    user.reset();
    removeRecoveryCopies();
    dir.reset();
}

QString tst_ProjectFileChanged::projectFile(const QString &name)
{
    const QString path = dir->filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(workedExampleFlying(50));
    file.close();
    // Older than anything the test writes, so no copy is out of date by it.
    file.open(QIODevice::ReadWrite);
    file.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                     QFileDevice::FileModificationTime);
    return path;
}

void tst_ProjectFileChanged::saveOverAnotherWriteAsks_data()
{
    QTest::addColumn<bool>("byOtherStudio"); // else another program, renaming over
    QTest::addColumn<Answer>("answer");
    QTest::newRow("other studio saved, overwrite: this program wins") << true << Answer::Yes;
    QTest::newRow("other studio saved, new name: both programs kept") << true << Answer::No;
    QTest::newRow("other studio saved, cancel: nothing written, still unsaved")
        << true << Answer::Cancel;
    QTest::newRow("other program renamed a file over it, overwrite") << false << Answer::Yes;
    QTest::newRow("other program renamed a file over it, cancel") << false << Answer::Cancel;
}

void tst_ProjectFileChanged::saveOverAnotherWriteAsks()
{
    QFETCH(bool, byOtherStudio);
    QFETCH(Answer, answer);
    const QString project = projectFile();
    const QString newName = dir->filePath(QStringLiteral("mine.kvsp"));

    // This studio adds two blocks; the other one, or another program, writes
    // a different program meanwhile.
    reopen(second, project);
    QVERIFY(dragForwardBlockBelowStart(second.get()));
    QVERIFY(dragForwardBlockBelowStart(second.get()));
    QByteArray theirs;
    if (byOtherStudio) {
        reopen(first, project);
        QVERIFY(dragForwardBlockBelowStart(first.get()));
        theirs = programOf(first.get());
        saveByKeys(first.get());
    } else {
        theirs = workedExampleFlying(70);
        QVERIFY(writeFromOutside(project, theirs, Write::RenamedOver));
    }
    QCOMPARE(readWholeFile(project), theirs);
    QVERIFY(user->questions.isEmpty());

    const QByteArray mine = programOf(second.get());
    QVERIFY(mine != theirs);
    second->uiManager->saveLoadPanel()->fileDialogHook =
        [&](SaveLoadPanel::FileDialogKind, const QString &, const QString &, const QString &) {
            return newName;
        };
    user->answers.enqueue(answer);
    saveByKeys(second.get());

    QCOMPARE(user->questionTitles(), QStringList{changedFileTitle});
    const UserMessages::Question &question = user->questions.first();
    QVERIFY2(question.text.contains(project), qPrintable(question.text));
    QVERIFY(question.buttons == UserMessages::Question::Buttons::YesNoCancel);
    QCOMPARE(question.yesText, QStringLiteral("Перезаписать"));
    QCOMPARE(question.noText, QStringLiteral("Сохранить под новым именем"));
    QVERIFY(question.escapeAnswer == Answer::Cancel);

    const SaveLoadPanel *panel = second->uiManager->saveLoadPanel();
    QCOMPARE(readWholeFile(project), answer == Answer::Yes ? mine : theirs);
    QCOMPARE(QFile::exists(newName), answer == Answer::No);
    if (answer == Answer::No)
        QCOMPARE(readWholeFile(newName), mine);
    QCOMPARE(panel->projectPath, answer == Answer::No ? newName : project);
    QCOMPARE(second->uiManager->hasUnsavedWork(), answer == Answer::Cancel);

    // A save that went through is what the next one compares with: asked
    // again only when nothing was written.
    user->clear();
    user->fixedAnswer = Answer::Cancel;
    saveByKeys(second.get());
    QCOMPARE(user->questions.size(), answer == Answer::Cancel ? 1 : 0);
}

void tst_ProjectFileChanged::saveWithoutQuestion_data()
{
    QTest::addColumn<QString>("meanwhile");
    QTest::newRow("file untouched since opening") << "nothing";
    QTest::newRow("file saved by this studio before") << "own save";
    QTest::newRow("file deleted: nothing in it to lose") << "deleted";
    QTest::newRow("file rewritten with the very program to be saved") << "same program";
}

void tst_ProjectFileChanged::saveWithoutQuestion()
{
    QFETCH(QString, meanwhile);
    const QString project = projectFile();
    reopen(first, project);
    QVERIFY(dragForwardBlockBelowStart(first.get()));
    if (meanwhile == QLatin1String("own save")) {
        saveByKeys(first.get());
        QVERIFY(dragForwardBlockBelowStart(first.get()));
    } else if (meanwhile == QLatin1String("deleted")) {
        QVERIFY(QFile::remove(project));
    } else if (meanwhile == QLatin1String("same program")) {
        QVERIFY(writeFromOutside(project, programOf(first.get()), Write::InPlace));
    }

    saveByKeys(first.get());

    QVERIFY(user->questions.isEmpty());
    QVERIFY(user->messages.isEmpty());
    QCOMPARE(readWholeFile(project), programOf(first.get()));
    QVERIFY(!first->uiManager->hasUnsavedWork());
}

void tst_ProjectFileChanged::restoredCopyOlderThanItsProjectAsksBeforeSaving()
{
    // A studio was killed with unsaved work; the project was saved again
    // since, by another studio. The copy, restored on a start without a
    // project, lacks that save: the first Ctrl+S asks before dropping it.
    const QString project = projectFile();
    const QString copy = Autosaver::recoveryFilePath();
    QVERIFY(leaveRecoveryCopy(
        copy, workedExampleFlying(90), project, QDateTime::currentDateTime().addSecs(-7200)));
    user->answers.enqueue(Answer::Yes); // restore
    reopen(first);
    QCOMPARE(user->questions.size(), 1);
    QCOMPARE(first->uiManager->saveLoadPanel()->projectPath, project);
    QVERIFY(sketchText(first.get()).contains(flightLine(90)));

    user->answers.enqueue(Answer::Cancel);
    saveByKeys(first.get());
    QCOMPARE(user->questionTitles().last(), changedFileTitle);
    QCOMPARE(readWholeFile(project), workedExampleFlying(50));
    QVERIFY(first->uiManager->hasUnsavedWork());
}

void tst_ProjectFileChanged::unmodifiedCanvasIsOfferedTheNewFile_data()
{
    QTest::addColumn<QString>("writer");
    QTest::newRow("written in place while the studio is in front") << "in place";
    QTest::newRow("written beside and renamed over, as editors do") << "renamed over";
    QTest::newRow("saved by another studio: offered on coming back") << "other studio";
}

void tst_ProjectFileChanged::unmodifiedCanvasIsOfferedTheNewFile()
{
    QFETCH(QString, writer);
    const QString project = projectFile();
    reopen(first, project);
    QVERIFY(!first->uiManager->hasUnsavedWork());

    QByteArray written = workedExampleFlying(70);
    if (writer == QLatin1String("other studio")) {
        reopen(second, project);
        QVERIFY(dragForwardBlockBelowStart(second.get()));
        written = programOf(second.get());
        saveByKeys(second.get());
        // Not while the user works in the other studio.
        QTest::qWait(quietMs);
        QVERIFY(user->questions.isEmpty());
        user->fixedAnswer = Answer::Yes;
        activate(first.get());
    } else {
        user->fixedAnswer = Answer::Yes;
        const Write how = writer == QLatin1String("in place") ? Write::InPlace : Write::RenamedOver;
        QVERIFY(writeFromOutside(project, written, how));
    }

    QTRY_COMPARE(user->questions.size(), 1);
    QCOMPARE(user->questionTitles(), QStringList{changedFileTitle});
    QVERIFY(user->questions.first().defaultAnswer == Answer::Yes);
    QVERIFY(user->questions.first().escapeAnswer == Answer::No);
    if (writer == QLatin1String("other studio"))
        QCOMPARE(programOf(first.get()), written);
    else
        QVERIFY(sketchText(first.get()).contains(flightLine(70)));
    QCOMPARE(first->uiManager->saveLoadPanel()->projectPath, project);
    QVERIFY(!first->uiManager->hasUnsavedWork());

    // The file opened again is this studio's file now: its next save asks nothing.
    QVERIFY(dragForwardBlockBelowStart(first.get()));
    saveByKeys(first.get());
    QCOMPARE(user->questions.size(), 1);
    QCOMPARE(readWholeFile(project), programOf(first.get()));
}

void tst_ProjectFileChanged::declinedFileIsNotOfferedAgainAndTheSaveAsks()
{
    const QString project = projectFile();
    reopen(first, project);
    const QByteArray opened = programOf(first.get());
    QVERIFY(writeFromOutside(project, workedExampleFlying(70), Write::InPlace));
    QTRY_COMPARE(user->questions.size(), 1);
    QCOMPARE(programOf(first.get()), opened);

    // Coming back to the window does not ask about the same file again.
    activate(first.get());
    QTest::qWait(quietMs);
    QCOMPARE(user->questions.size(), 1);

    // The canvas kept is not the file's program: a save asks first.
    QVERIFY(dragForwardBlockBelowStart(first.get()));
    user->answers.enqueue(Answer::Cancel);
    saveByKeys(first.get());
    QCOMPARE(user->questionTitles(), QStringList({changedFileTitle, changedFileTitle}));
    QVERIFY(user->questions.last().buttons == UserMessages::Question::Buttons::YesNoCancel);
    QCOMPARE(readWholeFile(project), workedExampleFlying(70));
}

void tst_ProjectFileChanged::nothingToOffer_data()
{
    QTest::addColumn<QString>("meanwhile");
    QTest::newRow("unsaved work on the canvas is never replaced") << "rewritten while modified";
    QTest::newRow("file only touched: its program is the same") << "touched";
    QTest::newRow("file deleted: nothing to open") << "deleted";
}

void tst_ProjectFileChanged::nothingToOffer()
{
    QFETCH(QString, meanwhile);
    user->fixedAnswer = Answer::Yes;
    const QString project = projectFile();
    reopen(first, project);
    const bool modified = meanwhile == QLatin1String("rewritten while modified");
    if (modified)
        QVERIFY(dragForwardBlockBelowStart(first.get()));
    const QByteArray before = programOf(first.get());

    if (modified) {
        QVERIFY(writeFromOutside(project, workedExampleFlying(70), Write::RenamedOver));
    } else if (meanwhile == QLatin1String("touched")) {
        QFile file(project);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime));
    } else {
        QVERIFY(QFile::remove(project));
    }
    QTest::qWait(quietMs);
    // Nor when the user comes back to the window.
    QApplication::setActiveWindow(nullptr);
    activate(first.get());
    QTest::qWait(quietMs);

    QVERIFY(user->questions.isEmpty());
    QCOMPARE(programOf(first.get()), before);
    QCOMPARE(first->uiManager->hasUnsavedWork(), modified);
}

void tst_ProjectFileChanged::recoveryOffersTheOpenedProjectFirst_data()
{
    QTest::addColumn<QString>("opened"); // a project name, or empty for none
    QTest::addColumn<QStringList>("order");
    // Copies: "flight" the oldest, "other" newer, "new program" the newest.
    QTest::newRow("opened project's copy first, though the oldest")
        << "flight" << QStringList{"flight", "new program", "other"};
    QTest::newRow("the other project opened: its copy first")
        << "other" << QStringList{"other", "new program", "flight"};
    QTest::newRow("no project opened: newest first")
        << "" << QStringList{"new program", "other", "flight"};
}

void tst_ProjectFileChanged::recoveryOffersTheOpenedProjectFirst()
{
    QFETCH(QString, opened);
    QFETCH(QStringList, order);
    const QString flight = projectFile(QStringLiteral("flight.kvsp"));
    const QString other = projectFile(QStringLiteral("other.kvsp"));
    const QDateTime now = QDateTime::currentDateTime();
    struct Copy
    {
        QString label;
        QString project;
        QDateTime written;
        QString path;
    };
    const QList<Copy> copies = {
        {QStringLiteral("flight"), flight, now.addSecs(-300), Autosaver::recoveryFilePath()},
        {QStringLiteral("other"),
         other,
         now.addSecs(-200),
         PreferencesManager::appFolderPath() + QStringLiteral("recovery-2.kvsp")},
        {QStringLiteral("new program"),
         QString(),
         now.addSecs(-100),
         PreferencesManager::appFolderPath() + QStringLiteral("recovery-3.kvsp")},
    };
    for (const Copy &copy : copies)
        QVERIFY(leaveRecoveryCopy(copy.path, workedExampleFlying(60), copy.project, copy.written));

    user->fixedAnswer = Answer::No;
    reopen(first, opened.isEmpty() ? QString() : dir->filePath(opened + ".kvsp"));

    QCOMPARE(user->questions.size(), copies.size());
    for (int i = 0; i < order.size(); ++i) {
        const Copy &copy = *std::find_if(
            copies.begin(), copies.end(), [&](const Copy &c) { return c.label == order.at(i); });
        const UserMessages::Question &question = user->questions.at(i);
        const QString name = copy.project.isEmpty()
                                 ? QStringLiteral("новую программу")
                                 : QStringLiteral("«%1» (%2)").arg(copy.label, copy.project);
        QVERIFY2(question.text.contains(name), qPrintable(question.text));
        QVERIFY2(question.text.contains(writtenLabel(copy.written)), qPrintable(question.text));
        QVERIFY2(question.informativeText.startsWith(
                     QStringLiteral("Копия %1 из %2.").arg(i + 1).arg(copies.size())),
                 qPrintable(question.informativeText));
        QVERIFY(question.informativeText.contains(copy.path));
    }
}

QTEST_MAIN(tst_ProjectFileChanged)
#include "tst_projectfilechanged.moc"
