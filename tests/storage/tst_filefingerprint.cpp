// What a project file held when the studio opened or wrote it, compared with
// what it holds later: the content decides, never the time alone.
#include "storage/filefingerprint.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// True only if all bytes were accepted. The QFile is closed on return, which flushes it, so the
// next look at the path finds the full content.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// setFileTime needs an open file. ReadWrite opens it without emptying it, which WriteOnly alone
// would do.
bool setTime(const QString &path, const QDateTime &time)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite) &&
           file.setFileTime(time, QFileDevice::FileModificationTime);
}

} // namespace

class tst_FileFingerprint : public QObject
{
    Q_OBJECT

private slots:
    void laterLookComparedWithFirst_data();
    void laterLookComparedWithFirst();
    void writtenBytesStandForTheFile();
    void fingerprintsOfOtherFilesNeverMatch();
    void unchangedFileIsNotReadAgain();
};

void tst_FileFingerprint::laterLookComparedWithFirst_data()
{
    QTest::addColumn<QByteArray>("first"); // empty: no file
    QTest::addColumn<QByteArray>("later"); // empty: no file
    QTest::addColumn<bool>("laterTimeChanged");
    QTest::addColumn<bool>("same");
    QTest::newRow("untouched") << QByteArray("{\"a\":1}") << QByteArray("{\"a\":1}") << false
                               << true;
    QTest::newRow("only touched: same bytes, new time")
        << QByteArray("{\"a\":1}") << QByteArray("{\"a\":1}") << true << true;
    // Both texts are 7 bytes long and get the same time, so only reading the content can tell them
    // apart.
    QTest::newRow("same size, other bytes, same time")
        << QByteArray("{\"a\":1}") << QByteArray("{\"a\":2}") << false << false;
    QTest::newRow("rewritten longer")
        << QByteArray("{\"a\":1}") << QByteArray("{\"a\":10}") << true << false;
    QTest::newRow("deleted") << QByteArray("{\"a\":1}") << QByteArray() << true << false;
    QTest::newRow("made where there was none") << QByteArray() << QByteArray("{}") << true << false;
    // Two looks at one path with no file there agree, whereas two fingerprints that know no path
    // do not, as tested further down.
    QTest::newRow("missing both times") << QByteArray() << QByteArray() << false << true;
}

void tst_FileFingerprint::laterLookComparedWithFirst()
{
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, later);
    QFETCH(bool, laterTimeChanged);
    QFETCH(bool, same);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.kvsp"));
    // Set explicitly on both writes, so the rows decide whether the times differ and not the speed
    // of the test.
    const QDateTime time = QDateTime::currentDateTime().addSecs(-600);
    if (!first.isEmpty()) {
        QVERIFY(writeFile(path, first));
        QVERIFY(setTime(path, time));
    }
    // Both looks are taken without an earlier fingerprint, so neither can reuse a hash from the
    // other.
    const FileFingerprint before = FileFingerprint::of(path);
    QCOMPARE(before.exists(), !first.isEmpty());

    // The file is removed in every row. When "later" is empty it stays away, and laterTimeChanged
    // then has no effect.
    QFile::remove(path);
    if (!later.isEmpty()) {
        QVERIFY(writeFile(path, later));
        QVERIFY(setTime(path, laterTimeChanged ? time.addSecs(5) : time));
    }
    const FileFingerprint after = FileFingerprint::of(path);

    // Compared in both directions, since the order of the two looks must not matter.
    QCOMPARE(after.sameContentAs(before), same);
    QCOMPARE(before.sameContentAs(after), same);
    // A missing file holds nothing, not even empty bytes: in the "missing both times" row the
    // fingerprints agree, yet holds() must be false.
    QCOMPARE(after.holds(first), !first.isEmpty() && same);
}

void tst_FileFingerprint::writtenBytesStandForTheFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.kvsp"));
    const QByteArray bytes("{\"heads\":[]}");
    QVERIFY(writeFile(path, bytes));
    // Made from the bytes handed in, and must agree with a fingerprint read from the file while
    // nobody else has written to it.
    const FileFingerprint written = FileFingerprint::ofWritten(path, bytes);
    QVERIFY(written.exists());
    QVERIFY(written.holds(bytes));
    QVERIFY(FileFingerprint::of(path).sameContentAs(written));

    // Another program wrote right after: its bytes are not taken for ours.
    QVERIFY(writeFile(path, "{\"heads\":[1]}"));
    QVERIFY(!FileFingerprint::of(path).sameContentAs(written));
}

void tst_FileFingerprint::fingerprintsOfOtherFilesNeverMatch()
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.kvsp"));
    const QString b = dir.filePath(QStringLiteral("b.kvsp"));
    QVERIFY(writeFile(a, "{}"));
    QVERIFY(writeFile(b, "{}"));
    // Both files hold the same two bytes, so the path must count in the comparison as well as the
    // content.
    QVERIFY(!FileFingerprint::of(a).sameContentAs(FileFingerprint::of(b)));
    // Knowing no file matches nothing, not even itself.
    QVERIFY(!FileFingerprint().sameContentAs(FileFingerprint()));
    // A file taken as missing differs from whatever is there.
    QVERIFY(!FileFingerprint::absent(a).sameContentAs(FileFingerprint::of(a)));
}

void tst_FileFingerprint::unchangedFileIsNotReadAgain()
{
    // A look that finds the size and time as before keeps the earlier hash:
    // looking on every window activation costs no reading.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.kvsp"));
    // Both versions get this same time and are 7 bytes long, so size and time give no hint of the
    // change.
    const QDateTime time = QDateTime::currentDateTime().addSecs(-600);
    QVERIFY(writeFile(path, "{\"a\":1}"));
    QVERIFY(setTime(path, time));
    const FileFingerprint first = FileFingerprint::of(path);
    QVERIFY(writeFile(path, "{\"a\":2}"));
    QVERIFY(setTime(path, time));
    // The bytes did change, and that is how the test sees that nothing was read: with the earlier
    // fingerprint passed in, the old hash is kept and the two still match.
    QVERIFY(FileFingerprint::of(path, first).sameContentAs(first));
    // Without the earlier fingerprint the file is read, and the difference shows.
    QVERIFY(!FileFingerprint::of(path).sameContentAs(first));
}

QTEST_MAIN(tst_FileFingerprint)
#include "tst_filefingerprint.moc"
