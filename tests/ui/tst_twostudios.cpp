// Several studios at once, each a real main window in this one process: every
// studio keeps a recovery copy of its own, and a studio that starts offers
// the copies of studios that are gone and never one whose studio still runs.
#define QTEST_QPA_MOUSE_HANDLING

#include "support/windowdriver.h"

#include "app/preferencesmanager.h"
#include "storage/codesaver.h"
#include "support/messagesink.h"
#include "support/wholefile.h"
#include "ui/autosaver.h"
#include "ui/saveloadpanel.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>

#include <memory>

using namespace windowdriver;

namespace {

QString infoProjectPath(const QString &copy)
{
    return QJsonDocument::fromJson(readWholeFile(Autosaver::infoPathOf(copy)))
        .object()
        .value(QStringLiteral("project_path"))
        .toString();
}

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

QString copyNamed(const QString &name)
{
    return PreferencesManager::appFolderPath() + name;
}

// A lock file as a studio that was killed leaves it: it names a process of
// this program that has ended.
void leaveStaleLock(const QString &copy)
{
    QProcess ended;
    ended.start(QStringLiteral("true"), QStringList());
    QVERIFY(ended.waitForStarted());
    const qint64 pid = ended.processId();
    QVERIFY(ended.waitForFinished());
    QFile lock(Autosaver::lockPathOf(copy));
    QVERIFY(lock.open(QIODevice::WriteOnly));
    lock.write(QByteArray::number(pid) + '\n' + QCoreApplication::applicationName().toUtf8() +
               '\n' + QSysInfo::machineHostName().toUtf8() + '\n');
}

} // namespace

class tst_TwoStudios : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void eachStudioKeepsItsOwnCopy();
    void leftCopyIsOfferedOnlyWhenItsStudioIsGone_data();
    void leftCopyIsOfferedOnlyWhenItsStudioIsGone();
    void everyLeftCopyIsOfferedNewestFirst();
    void restoringOneCopyLeavesTheOthersForTheNextStudio();

private:
    QString projectFile(const QString &name);

    QTemporaryDir dir;
    // The user, who declines every offer unless a test says otherwise.
    std::unique_ptr<RecordingMessageSink> user;
};

void tst_TwoStudios::init()
{
    startAfresh();
    user.reset(new RecordingMessageSink(UserMessages::Answer::No));
}

void tst_TwoStudios::cleanup()
{
    user.reset();
    removeRecoveryCopies();
}

QString tst_TwoStudios::projectFile(const QString &name)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(workedExampleFlying(50));
    file.close();
    file.open(QIODevice::ReadWrite);
    file.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                     QFileDevice::FileModificationTime);
    return path;
}

void tst_TwoStudios::eachStudioKeepsItsOwnCopy()
{
    const QString firstProject = projectFile(QStringLiteral("first.kvsp"));
    const QString secondProject = projectFile(QStringLiteral("second.kvsp"));
    std::unique_ptr<MainWindow> first;
    std::unique_ptr<MainWindow> second;

    reopen(first, firstProject);
    QVERIFY(dragForwardBlockBelowStart(first.get()));
    QVERIFY(first->uiManager->autosaver->autosave());
    const QString firstCopy = first->uiManager->autosaver->copyPath();
    const QByteArray firstBytes = CodeSaver::projectBytes(first->uiManager->codeField);
    QCOMPARE(readWholeFile(firstCopy), firstBytes);

    // The second studio does not offer the running first one's copy, and
    // writes another program into a copy of its own.
    reopen(second, secondProject);
    QCOMPARE(user->questions.size(), 0);
    QVERIFY(dragForwardBlockBelowStart(second.get()));
    QVERIFY(dragForwardBlockBelowStart(second.get()));
    QVERIFY(second->uiManager->autosaver->autosave());
    const QString secondCopy = second->uiManager->autosaver->copyPath();
    QVERIFY(secondCopy != firstCopy);
    const QByteArray secondBytes = CodeSaver::projectBytes(second->uiManager->codeField);
    QVERIFY(secondBytes != firstBytes);
    QCOMPARE(readWholeFile(secondCopy), secondBytes);
    QVERIFY(first->uiManager->autosaver->autosave());
    QCOMPARE(readWholeFile(firstCopy), firstBytes);
    QCOMPARE(infoProjectPath(firstCopy), firstProject);
    QCOMPARE(infoProjectPath(secondCopy), secondProject);

    // Saving removes the saver's own copy only.
    QTest::keyClick(second.get(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(readWholeFile(secondProject), secondBytes);
    QVERIFY(!QFile::exists(secondCopy));
    QCOMPARE(readWholeFile(firstCopy), firstBytes);

    // A third studio started meanwhile offers nothing and takes nothing.
    std::unique_ptr<MainWindow> third;
    reopen(third);
    QCOMPARE(user->questions.size(), 0);
    third.reset();
    QCOMPARE(readWholeFile(firstCopy), firstBytes);

    // A clean exit removes the leaving studio's copy only.
    QVERIFY(dragForwardBlockBelowStart(second.get()));
    QVERIFY(second->uiManager->autosaver->autosave());
    QVERIFY(QFile::exists(secondCopy));
    second.reset();
    QVERIFY(!QFile::exists(secondCopy));
    QCOMPARE(readWholeFile(firstCopy), firstBytes);
    first.reset();
    QVERIFY(!QFile::exists(firstCopy));
}

void tst_TwoStudios::leftCopyIsOfferedOnlyWhenItsStudioIsGone_data()
{
    QTest::addColumn<QString>("copyName");
    QTest::addColumn<QString>("lock"); // "none", "stale" or "held"
    QTest::addColumn<bool>("offered");
    QTest::newRow("copy of an earlier version under the old name, never locked") << "recovery.kvsp"
                                                                                 << "none" << true;
    QTest::newRow("copy under the old name whose studio was killed") << "recovery.kvsp"
                                                                     << "stale" << true;
    QTest::newRow("copy of a later studio that was killed") << "recovery-3.kvsp"
                                                            << "stale" << true;
    QTest::newRow("copy under the old name whose studio still runs") << "recovery.kvsp"
                                                                     << "held" << false;
    QTest::newRow("copy of a later studio that still runs") << "recovery-3.kvsp"
                                                            << "held" << false;
}

void tst_TwoStudios::leftCopyIsOfferedOnlyWhenItsStudioIsGone()
{
    QFETCH(QString, copyName);
    QFETCH(QString, lock);
    QFETCH(bool, offered);
    const QString copy = copyNamed(copyName);
    const QByteArray copyBytes = workedExampleFlying(70);
    QVERIFY(leaveRecoveryCopy(copy, copyBytes, QString(), QDateTime::currentDateTime()));
    std::unique_ptr<QLockFile> runningStudio;
    if (lock == QLatin1String("stale"))
        leaveStaleLock(copy);
    if (lock == QLatin1String("held")) {
        runningStudio.reset(new QLockFile(Autosaver::lockPathOf(copy)));
        QVERIFY(runningStudio->tryLock(0));
    }

    std::unique_ptr<MainWindow> window;
    reopen(window);
    QCOMPARE(user->questions.size(), offered ? 1 : 0);
    if (offered)
        QVERIFY(user->questions.first().informativeText.contains(copy));

    // The studio's own copy never lands on the copy it found.
    QVERIFY(dragForwardBlockBelowStart(window.get()));
    QVERIFY(window->uiManager->autosaver->autosave());
    QVERIFY(window->uiManager->autosaver->copyPath() != copy);
    QCOMPARE(readWholeFile(copy), copyBytes);

    // A declined copy goes with the clean exit, as the question says; the
    // copy of a running studio stays, and is offered once that studio is gone.
    window.reset();
    QCOMPARE(QFile::exists(copy), !offered);
    if (!offered) {
        runningStudio.reset();
        user->clear();
        reopen(window);
        QCOMPARE(user->questions.size(), 1);
        QVERIFY(user->questions.first().informativeText.contains(copy));
    }
}

void tst_TwoStudios::everyLeftCopyIsOfferedNewestFirst()
{
    const QString project = projectFile(QStringLiteral("flight.kvsp"));
    const QString older = copyNamed(QStringLiteral("recovery.kvsp"));
    const QString newer = copyNamed(QStringLiteral("recovery-2.kvsp"));
    QVERIFY(leaveRecoveryCopy(
        older, workedExampleFlying(90), QString(), QDateTime::currentDateTime().addSecs(-120)));
    QVERIFY(leaveRecoveryCopy(
        newer, workedExampleFlying(70), project, QDateTime::currentDateTime().addSecs(-60)));

    std::unique_ptr<MainWindow> first;
    reopen(first);
    QCOMPARE(user->questions.size(), 2);
    QVERIFY(user->questions.at(0).text.contains(project));
    QVERIFY(user->questions.at(0).informativeText.contains(newer));
    QVERIFY(user->questions.at(1).text.contains(QStringLiteral("новую программу")));
    QVERIFY(user->questions.at(1).informativeText.contains(older));
    QVERIFY(!sketchText(first.get()).contains(flightLine(70)));
    QVERIFY(!sketchText(first.get()).contains(flightLine(90)));

    // Declined copies belong to the studio that declined them while it runs.
    user->clear();
    std::unique_ptr<MainWindow> second;
    reopen(second);
    QCOMPARE(user->questions.size(), 0);
    second.reset();
    QVERIFY(QFile::exists(older));
    QVERIFY(QFile::exists(newer));
    first.reset();
    QVERIFY(!QFile::exists(older));
    QVERIFY(!QFile::exists(newer));
}

void tst_TwoStudios::restoringOneCopyLeavesTheOthersForTheNextStudio()
{
    const QString older = copyNamed(QStringLiteral("recovery.kvsp"));
    const QString newer = copyNamed(QStringLiteral("recovery-2.kvsp"));
    QVERIFY(leaveRecoveryCopy(
        older, workedExampleFlying(90), QString(), QDateTime::currentDateTime().addSecs(-120)));
    QVERIFY(leaveRecoveryCopy(
        newer, workedExampleFlying(70), QString(), QDateTime::currentDateTime().addSecs(-60)));

    user->fixedAnswer = UserMessages::Answer::Yes;
    std::unique_ptr<MainWindow> first;
    reopen(first);
    QCOMPARE(user->questions.size(), 1);
    QVERIFY(sketchText(first.get()).contains(flightLine(70)));
    QVERIFY(first->uiManager->isCodeModified());
    QCOMPARE(user->titles(), QStringList{QStringLiteral("Есть ещё несохранённая работа")});
    QVERIFY(user->texts().first().contains(QLatin1String(": 1.")));

    // The copy not offered waits for the next studio, even while this one runs.
    user->clear();
    std::unique_ptr<MainWindow> second;
    reopen(second);
    QCOMPARE(user->questions.size(), 1);
    QVERIFY(user->questions.first().informativeText.contains(older));
    QVERIFY(sketchText(second.get()).contains(flightLine(90)));
    QVERIFY(user->messages.isEmpty());

    // Each restored copy stays until its own studio's clean exit.
    second.reset();
    QVERIFY(!QFile::exists(older));
    QVERIFY(QFile::exists(newer));
    first.reset();
    QVERIFY(!QFile::exists(newer));
}

QTEST_MAIN(tst_TwoStudios)
#include "tst_twostudios.moc"
