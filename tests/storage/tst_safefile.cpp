// The one way the studio writes a file: a write that fails for real (a file
// size limit standing in for a full disk) is reported and keeps the old file;
// links that lead out of the folder are not written through; the studio's
// folders are made for their owner only.
#include "storage/safefile.h"
#include "support/filesizelimit.h"
#include "support/wholefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Sets up files through plain QFile, so that the starting state does not depend on the functions
// under test. The bytes may still sit in Qt's buffer when the result is computed; the file's
// destructor flushes them before the caller goes on.
bool writeDirectly(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// QDir::System makes the listing include links whose target is missing, and Hidden shows temporary
// files with a leading dot. QDir sorts by name by default, so two listings can be compared
// directly.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden |
                                  QDir::NoDotAndDotDot);
}

// Keeps the permission, set-id and sticky bits and drops the file type: a folder with st_mode
// 040700 gives 0700. A failed stat gives 0, which no test here expects, so a missing folder fails
// the comparison.
mode_t modeOf(const QString &path)
{
    struct stat status;
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return 0;
    return status.st_mode & 07777;
}

} // namespace

class tst_SafeFile : public QObject
{
    Q_OBJECT

private slots:
    void writeCutShortKeepsTheOldFile_data();
    void writeCutShortKeepsTheOldFile();
    void fileThatCannotBeCreatedIsExplained_data();
    void fileThatCannotBeCreatedIsExplained();
    void linksAreFollowedOnlyWithinTheFolder_data();
    void linksAreFollowedOnlyWithinTheFolder();
    void userChosenFileMayBeALinkAnywhere();
    void privateFolderIsMadeForItsOwnerOnly();
    void privateFolderRefusesAFile();
};

void tst_SafeFile::writeCutShortKeepsTheOldFile_data()
{
    QTest::addColumn<int>("size");
    // Below Qt's write buffer the bytes only reach the disk when the buffer is
    // emptied, which commit() alone does not check.
    QTest::newRow("small file, failing at the flush") << 3000;
    // Both sizes are past the 1024 bytes the test allows, so neither row can succeed while the
    // limit holds.
    QTest::newRow("large file, failing in the write") << 200000;
}

void tst_SafeFile::writeCutShortKeepsTheOldFile()
{
    QFETCH(int, size);
    QTemporaryDir dir;
    const QString path = dir.filePath("project.kvsp");
    const QByteArray old = "{ \"the\": \"saved project\" }\n";
    QVERIFY(writeDirectly(path, old));

    QString errorText;
    SafeWriteFailure failure;
    {
        // The limit lives only in this block. It has to be gone before the write at the end of the
        // test, which sends the same bytes and must succeed.
        FileSizeLimit limit(1024);
        QVERIFY(limit.isActive());
        SafeWriteOptions options;
        failure = writeFileSafelyWith(path, QByteArray(size, 'x'), options, &errorText);
    }
    QCOMPARE(failure, SafeWriteFailure::CannotWrite);
    QCOMPARE(readWholeFile(path), old);
    // A temporary file left from the cut-short write would appear as a second entry.
    QCOMPARE(entries(dir.path()), QStringList{"project.kvsp"});
    QVERIFY2(errorText.contains(QDir::toNativeSeparators(path)), qPrintable(errorText));
    // This is the system's English wording for the error; the user must get the studio's own
    // explanation instead.
    QVERIFY2(!errorText.contains("File too large"), qPrintable(errorText));

    // With room again, the same write goes through.
    QVERIFY(writeFileSafely(path, QByteArray(size, 'x')));
    QCOMPARE(readWholeFile(path), QByteArray(size, 'x'));
}

void tst_SafeFile::fileThatCannotBeCreatedIsExplained_data()
{
    QTest::addColumn<QString>("relativePath");
    // Names the part of the path that is at fault, which may be a parent: for missing/sketch.ino
    // it is the folder, not the sketch.
    QTest::addColumn<QString>("named"); // what the explanation must name
    QTest::newRow("inside a missing folder") << "missing/sketch.ino"
                                             << "missing";
    QTest::newRow("path names a folder") << "folder"
                                         << "folder";
    QTest::newRow("inside something that is a file") << "plain.txt/sketch.ino"
                                                     << "plain.txt";
}

void tst_SafeFile::fileThatCannotBeCreatedIsExplained()
{
    QFETCH(QString, relativePath);
    QFETCH(QString, named);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("folder"));
    QVERIFY(writeDirectly(dir.filePath("plain.txt"), "text"));
    const QStringList before = entries(dir.path());

    QString errorText;
    const SafeWriteFailure failure =
        writeFileSafelyWith(dir.filePath(relativePath), "bytes", SafeWriteOptions(), &errorText);

    QCOMPARE(failure, SafeWriteFailure::CannotCreate);
    QVERIFY2(errorText.contains(named), qPrintable(errorText));
    // Also proves that the missing parent folder was not created on the way.
    QCOMPARE(entries(dir.path()), before);
    QCOMPARE(readWholeFile(dir.filePath("plain.txt")), QByteArray("text"));
}

void tst_SafeFile::linksAreFollowedOnlyWithinTheFolder_data()
{
    QTest::addColumn<QString>("linkTarget"); // relative to the test folder
    QTest::addColumn<bool>("followed");
    QTest::newRow("link to a file in another folder is refused") << "elsewhere/victim.txt" << false;
    QTest::newRow("link to a missing file in another folder is refused")
        << "elsewhere/new.txt" << false;
    // Here sketch.ino points to app/hop, which points to elsewhere/victim.txt. The first step
    // stays inside app, so looking only at the link's direct target would let the write out; the
    // whole chain has to be resolved.
    QTest::newRow("link to a link that leaves the folder is refused") << "app/hop" << false;
    QTest::newRow("link to a file beside it is written through") << "app/real.ino" << true;
}

void tst_SafeFile::linksAreFollowedOnlyWithinTheFolder()
{
    QFETCH(QString, linkTarget);
    QFETCH(bool, followed);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("app"));
    QVERIFY(QDir(dir.path()).mkpath("elsewhere"));
    QVERIFY(writeDirectly(dir.filePath("elsewhere/victim.txt"), "precious"));
    QVERIFY(writeDirectly(dir.filePath("app/real.ino"), "old sketch"));
    QVERIFY(QFile::link(dir.filePath("elsewhere/victim.txt"), dir.filePath("app/hop")));
    const QString link = dir.filePath("app/sketch.ino");
    // The target is given as a full path and need not exist: for elsewhere/new.txt this makes a
    // dangling link, and writing through it would create the file.
    QVERIFY(QFile::link(dir.filePath(linkTarget), link));

    QString errorText;
    const SafeWriteFailure failure =
        writeFileSafelyWith(link, "new sketch", SafeWriteOptions(), &errorText);

    // Holds for refused and followed links alike. Renaming a finished temporary file over the link
    // itself would turn it into a plain file and leave the real target old.
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(readWholeFile(dir.filePath("elsewhere/victim.txt")), QByteArray("precious"));
    if (followed) {
        QCOMPARE(failure, SafeWriteFailure::None);
        QCOMPARE(readWholeFile(dir.filePath(linkTarget)), QByteArray("new sketch"));
    } else {
        QCOMPARE(failure, SafeWriteFailure::LinkLeavesFolder);
        QVERIFY2(errorText.contains(QDir::toNativeSeparators(link)), qPrintable(errorText));
        // Catches the dangling-link row, where victim.txt would stay intact even if new.txt had
        // been created.
        QCOMPARE(entries(dir.filePath("elsewhere")), QStringList{"victim.txt"});
        QCOMPARE(readWholeFile(dir.filePath("app/real.ino")), QByteArray("old sketch"));
    }
}

void tst_SafeFile::userChosenFileMayBeALinkAnywhere()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("projects"));
    QVERIFY(QDir(dir.path()).mkpath("share"));
    QVERIFY(writeDirectly(dir.filePath("share/flight.kvsp"), "old"));
    QVERIFY(QFile::link(dir.filePath("share/flight.kvsp"), dir.filePath("projects/flight.kvsp")));
    SafeWriteOptions options;
    // The link has the same shape as the refused ones, from one folder into a sibling; this option
    // alone turns the refusal into a write.
    options.followLinksAnywhere = true;

    QCOMPARE(writeFileSafelyWith(dir.filePath("projects/flight.kvsp"), "new", options),
             SafeWriteFailure::None);
    QCOMPARE(readWholeFile(dir.filePath("share/flight.kvsp")), QByteArray("new"));
    QVERIFY(QFileInfo(dir.filePath("projects/flight.kvsp")).isSymLink());
}

void tst_SafeFile::privateFolderIsMadeForItsOwnerOnly()
{
    QTemporaryDir dir;
    // Every level the call makes is the owner's alone.
    QVERIFY(makePrivateFolder(dir.filePath("a/b/c")));
    // Checks the parents too, since a private c inside an open a or a/b would pass a check of the
    // last level only.
    for (const QString level : {"a", "a/b", "a/b/c"})
        QCOMPARE(modeOf(dir.filePath(level)), mode_t(0700));

    // A folder an earlier version made open to everyone is tightened.
    QVERIFY(QDir(dir.path()).mkdir("old"));
    // The mode is set explicitly because what mkdir gives depends on the process umask; under a
    // strict one the folder would start at 0700 and the test would prove nothing.
    QVERIFY(::chmod(QFile::encodeName(dir.filePath("old")).constData(), 0755) == 0);
    QVERIFY(makePrivateFolder(dir.filePath("old")));
    QCOMPARE(modeOf(dir.filePath("old")), mode_t(0700));
}

void tst_SafeFile::privateFolderRefusesAFile()
{
    QTemporaryDir dir;
    QVERIFY(writeDirectly(dir.filePath("file"), "text"));
    QVERIFY(!makePrivateFolder(dir.filePath("file")));
    // Here the file stands where a parent folder is needed, so the call must fail without
    // replacing it; the last check confirms that its text survived both calls.
    QVERIFY(!makePrivateFolder(dir.filePath("file/sub")));
    QCOMPARE(readWholeFile(dir.filePath("file")), QByteArray("text"));
}

QTEST_MAIN(tst_SafeFile)
#include "tst_safefile.moc"
