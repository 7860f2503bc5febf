/*
 * Saves sketch text through a CodeSaver into temporary folders and compares the bytes found on
 * disk. The saver keeps a folder and a name without extension, and a save may replace both through
 * its second and third arguments. Folder strings end in a slash, because the expected path is
 * simply the folder, the name and ".ino" joined. A save that cannot write must return false, tell
 * the user once and leave no file.
 */
#include "storage/codesaver.h"
#include "support/messagesink.h"
#include "support/wholefile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class tst_CodeSaverSketch : public QObject
{
    Q_OBJECT

private slots:
    void writesTheSketchTextAsUtf8_data();
    void writesTheSketchTextAsUtf8();
    void nonEmptyArgumentsReplaceTheStoredFolderAndName();
    void createsAMissingBuildFolder();
    void unwritableSketchIsReported_data();
    void unwritableSketchIsReported();
};

void tst_CodeSaverSketch::writesTheSketchTextAsUtf8_data()
{
    QTest::addColumn<QString>("code");

    QTest::newRow("empty sketch gives an empty file") << QString();
    QTest::newRow("plain sketch is written without an added line break")
        << QStringLiteral("void loop() {\n}");
    QTest::newRow("cyrillic comment is written as utf-8 without byte order mark")
        << QStringLiteral("// Вперед на 50 см\nvantor.moveForward(50 * 0.01f);");
}

void tst_CodeSaverSketch::writesTheSketchTextAsUtf8()
{
    QFETCH(QString, code);
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    QFile old(folder + "sketch.ino");
    // The longer file is put there first: a save that overwrote only its beginning would leave a
    // tail, and the comparison below would fail, most plainly for the empty sketch.
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("a much longer sketch that must disappear completely when the new one is written");
    old.close();

    CodeSaver saver(folder, "sketch");
    // Null strings keep the folder and name given to the constructor.
    QVERIFY(saver.saveInoCode(code, QString(), QString()));
    QCOMPARE(readWholeFile(folder + "sketch.ino"), code.toUtf8());
}

void tst_CodeSaverSketch::nonEmptyArgumentsReplaceTheStoredFolderAndName()
{
    QTemporaryDir first;
    QTemporaryDir second;
    CodeSaver saver(first.path() + "/", "sketch");

    QVERIFY(saver.saveInoCode("one", second.path() + "/", "flight"));
    QCOMPARE(readWholeFile(second.path() + "/flight.ino"), QByteArray("one"));

    QVERIFY(saver.saveInoCode("two", QString(), QString()));
    QCOMPARE(readWholeFile(second.path() + "/flight.ino"), QByteArray("two"));
    // The second save passed empty arguments and still went to the second folder, so nothing ever
    // reached the first one.
    QVERIFY(!QFile::exists(first.path() + "/sketch.ino"));
    QCOMPARE(saver.getSketchFolder(), second.path() + "/");
    QCOMPARE(saver.getSketchName(), QStringLiteral("flight"));
}

void tst_CodeSaverSketch::createsAMissingBuildFolder()
{
    QTemporaryDir dir;
    // QTemporaryDir creates only its own folder, so exactly one level is missing here; two missing
    // levels are a failure, tested below.
    const QString folder = dir.path() + "/build/";
    CodeSaver saver(folder, "sketch");
    QVERIFY(saver.saveInoCode("void setup() {}", QString(), QString()));
    QCOMPARE(readWholeFile(folder + "sketch.ino"), QByteArray("void setup() {}"));
}

void tst_CodeSaverSketch::unwritableSketchIsReported_data()
{
    QTest::addColumn<QString>("folderInTemp");
    QTest::addColumn<QString>("sketchPathInTemp");

    QTest::newRow("folder two levels below a missing one is not created")
        << "/missing/build/"
        << "/missing/build/sketch.ino";
    QTest::newRow("sketch path that names a folder is left alone") << "/build/"
                                                                   << "/build/sketch.ino";
}

void tst_CodeSaverSketch::unwritableSketchIsReported()
{
    QFETCH(QString, folderInTemp);
    QFETCH(QString, sketchPathInTemp);
    QTemporaryDir dir;
    // Makes a folder called sketch.ino, which cannot be opened as a file for writing. The other
    // row's "missing" folder stays absent.
    QDir(dir.path()).mkpath("build/sketch.ino");

    CodeSaver saver(dir.path() + folderInTemp, "sketch");
    RecordingMessageSink messages;
    QVERIFY(!saver.saveInoCode("void loop() {}", QString(), QString()));

    QCOMPARE(messages.messages.size(), 1);
    QCOMPARE(messages.messages.first().kind, UserMessages::Message::Kind::Information);
    QCOMPARE(messages.titles(), QStringList{QStringLiteral("ino file error")});
    QVERIFY(!messages.texts().first().isEmpty());
    // isFile() is false for an absent path and for a folder alike, so one check serves both rows.
    QVERIFY(!QFileInfo(dir.path() + sketchPathInTemp).isFile());
}

QTEST_MAIN(tst_CodeSaverSketch)
#include "tst_codesaversketch.moc"
