#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QtTest>

// A test program started by hand, with the user's own HOME, works in a home
// folder of its own and leaves the user's untouched.
class tst_TestHome : public QObject
{
    Q_OBJECT

private slots:
    void writesIntoItsOwnHome();
    void startedByHandLeavesTheUsersHomeAlone();
};

void tst_TestHome::writesIntoItsOwnHome()
{
    // Run as the child of the test below, and as an ordinary test.
    QDir home = QDir::home();
    QVERIFY(home.mkpath("KivoraStudioForVantor"));
    QFile marker(home.filePath("KivoraStudioForVantor/prefs.json"));
    QVERIFY(marker.open(QIODevice::WriteOnly));
    marker.write("{}");
    printf("home=%s\n", qPrintable(QDir::homePath()));
}

void tst_TestHome::startedByHandLeavesTheUsersHomeAlone()
{
    QTemporaryDir usersHome;
    QVERIFY(usersHome.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("KIVORA_TEST_HOME");
    environment.insert("HOME", usersHome.path());
    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {"writesIntoItsOwnHome"});
    QVERIFY(child.waitForFinished(60000));
    const QString output = QString::fromLocal8Bit(child.readAllStandardOutput());
    QCOMPARE(child.exitCode(), 0);

    QCOMPARE(
        QDir(usersHome.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList());
    const QRegularExpressionMatch used = QRegularExpression("home=(.*)\n").match(output);
    QVERIFY2(used.hasMatch(), qPrintable(output));
    QVERIFY(used.captured(1) != usersHome.path());
    // The folder it made for itself is gone with it.
    QVERIFY2(!QFileInfo::exists(used.captured(1)), qPrintable(used.captured(1)));
}

QTEST_GUILESS_MAIN(tst_TestHome)
#include "tst_testhome.moc"
