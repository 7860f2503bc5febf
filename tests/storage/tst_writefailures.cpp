// Every file the studio writes, failing at every byte: the write is reported
// the way the studio reports it, the previous file stays byte for byte as it
// was, and no temporary file is left beside it. The same with a real failing
// write (a file size limit standing in for a full disk), and links planted
// where the studio keeps its files.
#include "support/filesizelimit.h"
#include "support/projectfiles.h"

#include "app/preferencesmanager.h"
#include "support/messagesink.h"
#include "toolchain/programcompiler.h"
#include "toolchain/programuploader.h"

#include <QDirIterator>
#include <QMap>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {

using WriteHook = std::function<bool(QSaveFile &file, const QByteArray &data)>;

const QString logTitlePrefix = QStringLiteral("Не удается открыть файл лога: ");

QByteArray testData(const QString &relativePath)
{
    return readWholeFile(QStringLiteral(KIVORA_TEST_DATA) + QLatin1Char('/') + relativePath);
}

// The build driver and the uploader with the start of a run open to the test,
// which feeds the script's output itself.
class TestCompiler : public ProgramCompiler
{
public:
    TestCompiler() {}
    using BuildScriptRunner::beginRun;
};

class TestUploader : public ProgramUploader
{
public:
    TestUploader() : ProgramUploader(QString()) {}
    using BuildScriptRunner::beginRun;
};

// Output of a build that went through, a few kilobytes as a real one.
QByteArray successfulBuildOutput()
{
    QByteArray output;
    for (int i = 0; i < 40; ++i)
        output += "Compiling .pio/build/vantor_v8/lib/VantorCore/module" + QByteArray::number(i) +
                  ".cpp.o\n";
    return output + "Linking .pio/build/vantor_v8/firmware.elf\nChecking size\n";
}

QByteArray failedBuildOutput()
{
    return successfulBuildOutput() + testData("gcc/two_functions.txt") +
           "*** [firmware.elf] Error 1\nexit status 1\n";
}

QByteArray failedUploadOutput()
{
    QByteArray output = successfulBuildOutput() + "start_upload_firmware\n";
    for (int i = 0; i < 60; ++i)
        output += ".*#";
    return output + "\nbrenquist error code: 6\nОтправка прервана\n";
}

// Every file of the folder with its bytes: what a failed write must not change.
QMap<QString, QByteArray> folderSnapshot(const QString &folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(
        folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(folder).relativeFilePath(path), readWholeFile(path));
    }
    return files;
}

// One of the files the studio writes, set up in its own folder with an
// earlier version of it, and the way the studio writes it.
struct WriterBench
{
    // In memory where there is such a folder: a save file syncs to disk even
    // when the write is cancelled, and this test writes thousands of them.
    QTemporaryDir dir{QDir("/dev/shm").exists()
                          ? QStringLiteral("/dev/shm/tst_writefailures-XXXXXX")
                          : QDir::tempPath() + "/tst_writefailures-XXXXXX"};
    QString folder;                // where the file lies, with nothing else changing there
    QString target;                // the file a complete write produces
    QByteArray previous;           // what an earlier write left there
    QString failingName;           // the hook fails writes to files whose name contains it
    QString titlePrefix;           // how the failure message's title begins
    RecordingMessageSink messages; // what the user is told while the bench lives
    std::function<bool()> write;   // false when the writer says it failed
    std::function<void(const WriteHook &)> setHook;

    // Titles of the failure messages shown; a failed build's own message is plain.
    QStringList titles() const { return messages.titles(UserMessages::Message::Kind::Information); }
};

void setCodeSaverHook(const WriteHook &hook)
{
    CodeSaver::writeHook = hook;
}

// A program as a user makes it: the worked example with a condition, two
// variables, Cyrillic names and typed numbers.
void loadRealisticProgram(StudioField &studio, CodeSaver &saver)
{
    QVERIFY(
        saver.loadCode(studio.field.get(),
                       QStringLiteral(KIVORA_TEST_DATA) + "/storage/sketch_worked_example.kvsp"));
    QVERIFY(studio.library().addVariable("высота", SlotType::Int, QColor(98, 178, 175)));
    QVERIFY(studio.library().addVariable("скорость_полета", SlotType::Float, QColor(98, 178, 175)));
}

void selectEverything(StudioField &studio)
{
    for (CodeBlock *head : studio.heads()) {
        for (CodeBlock *block = head; block; block = block->next)
            block->selected = true;
    }
}

enum class Writer {
    Project,
    Clipboard,
    Sketch,
    Preferences,
    CompileLog,
    UploadLog,
    CompileFailureCopy,
    UploadFailureCopy
};

} // namespace

Q_DECLARE_METATYPE(Writer)

class tst_WriteFailures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void failingAtAnyByteKeepsThePreviousFile_data();
    void failingAtAnyByteKeepsThePreviousFile();
    void failingForRealKeepsThePreviousFile_data();
    void failingForRealKeepsThePreviousFile();
    void linkOutOfTheFolderIsNotWrittenThrough_data();
    void linkOutOfTheFolderIsNotWrittenThrough();

private:
    void setUpBench(WriterBench &bench, Writer writer);
    void setUpCodeSaverBench(WriterBench &bench, Writer writer);
    void setUpPreferencesBench(WriterBench &bench);
    void setUpLogBench(WriterBench &bench, Writer writer);

    StudioField *studio = nullptr;
    CodeSaver *saver = nullptr;
};

void tst_WriteFailures::initTestCase()
{
    CodeBlocksDrawTheme::computeThemeSizes(10);
    BlocksLibrary::initUISizes(1.0f);
}

void tst_WriteFailures::cleanup()
{
    CodeSaver::writeHook = nullptr;
    PreferencesManager::writeHook = nullptr;
    BuildScriptRunner::writeHook = nullptr;
    delete saver;
    saver = nullptr;
    delete studio;
    studio = nullptr;
}

void tst_WriteFailures::setUpCodeSaverBench(WriterBench &bench, Writer writer)
{
    studio = new StudioField;
    saver = new CodeSaver(bench.dir.path() + "/", "sketch");
    loadRealisticProgram(*studio, *saver);
    bench.setHook = setCodeSaverHook;
    bench.titlePrefix = QStringLiteral("json file open error");

    switch (writer) {
    case Writer::Project:
        bench.target = bench.dir.filePath("project.kvsp");
        bench.previous = testData("storage/worked_example.kvsp");
        bench.write = [this, &bench] { return saver->saveCode(studio->field.get(), bench.target); };
        break;
    case Writer::Clipboard:
        bench.target = CodeField::clipboardFilePath(bench.dir.path());
        bench.previous = testData("storage/worked_example.kvsp");
        selectEverything(*studio);
        bench.write = [this, &bench] {
            return studio->field->copyToClipboard(saver, bench.target);
        };
        break;
    default: {
        bench.target = bench.dir.filePath("sketch.ino");
        bench.previous = testData("codegen/worked_example.ino");
        bench.titlePrefix = QStringLiteral("ino file error");
        const QString sketch = studio->sketch();
        bench.write = [this, &bench, sketch] {
            return saver->saveInoCode(sketch, bench.dir.path() + "/", "sketch");
        };
        break;
    }
    }
    bench.failingName = QFileInfo(bench.target).fileName();
}

void tst_WriteFailures::setUpPreferencesBench(WriterBench &bench)
{
    // HOME is this test's own folder; the preferences go to its application folder.
    QVERIFY(QDir().mkpath(PreferencesManager::appFolderPath()));
    QVERIFY(bench.dir.isValid());
    bench.folder = PreferencesManager::appFolderPath();
    bench.target = PreferencesManager::prefsFilePath();
    bench.previous = "{\n    \"ui_scale_factor\": 1.5\n}\n";
    bench.failingName = QFileInfo(bench.target).fileName();
    bench.titlePrefix = QStringLiteral("Preferences json file open error!");
    PreferencesManager::lastProjectPath = QStringLiteral("/home/учитель/проекты/облет.kvsp");
    bench.setHook = [](const WriteHook &hook) { PreferencesManager::writeHook = hook; };
    bench.write = [&bench] {
        const int before = bench.titles().size();
        PreferencesManager::saveAllPreferences();
        return bench.titles().size() == before;
    };
}

void tst_WriteFailures::setUpLogBench(WriterBench &bench, Writer writer)
{
    const bool upload = writer == Writer::UploadLog || writer == Writer::UploadFailureCopy;
    const bool failureCopy =
        writer == Writer::CompileFailureCopy || writer == Writer::UploadFailureCopy;
    const QString logName = upload ? "upload_log.txt" : "compile_log.txt";
    const QByteArray output = failureCopy ? (upload ? failedUploadOutput() : failedBuildOutput())
                                          : successfulBuildOutput();
    const QString folder = bench.dir.path() + "/";

    bench.target = bench.dir.filePath(logName);
    bench.previous = "Compiling an earlier sketch\nChecking size\n";
    bench.failingName = failureCopy ? (upload ? "upload_failure_" : "compile_failure_") : logName;
    bench.titlePrefix = logTitlePrefix + folder + bench.failingName;
    bench.setHook = [](const WriteHook &hook) { BuildScriptRunner::writeHook = hook; };
    // A fresh runner per write: one run shows at most one log failure, and
    // every run writes the same output.
    bench.write = [&bench, upload, output, folder] {
        const int before = bench.titles().size();
        std::unique_ptr<BuildScriptRunner> runner;
        if (upload) {
            auto *uploader = new TestUploader;
            uploader->beginRun(folder, "sketch");
            runner.reset(uploader);
        } else {
            auto *compiler = new TestCompiler;
            compiler->beginRun(folder, "sketch");
            runner.reset(compiler);
        }
        runner->parseBuildOutput(output);
        runner->flushLogs();
        return bench.titles().size() == before;
    };
}

void tst_WriteFailures::setUpBench(WriterBench &bench, Writer writer)
{
    QVERIFY(bench.dir.isValid());
    bench.folder = bench.dir.path();
    switch (writer) {
    case Writer::Project:
    case Writer::Clipboard:
    case Writer::Sketch:
        setUpCodeSaverBench(bench, writer);
        break;
    case Writer::Preferences:
        setUpPreferencesBench(bench);
        break;
    default:
        setUpLogBench(bench, writer);
        break;
    }
}

void tst_WriteFailures::failingAtAnyByteKeepsThePreviousFile_data()
{
    QTest::addColumn<Writer>("writer");
    QTest::newRow("project save") << Writer::Project;
    QTest::newRow("clipboard copy") << Writer::Clipboard;
    QTest::newRow("sketch file") << Writer::Sketch;
    QTest::newRow("preferences") << Writer::Preferences;
    QTest::newRow("compile log") << Writer::CompileLog;
    QTest::newRow("upload log") << Writer::UploadLog;
    QTest::newRow("compile failure copy") << Writer::CompileFailureCopy;
    QTest::newRow("upload failure copy") << Writer::UploadFailureCopy;
}

void tst_WriteFailures::failingAtAnyByteKeepsThePreviousFile()
{
    QFETCH(Writer, writer);
    WriterBench bench;
    setUpBench(bench, writer);
    if (QTest::currentTestFailed())
        return;

    // A write that goes through: this is what every failing one cuts short.
    QByteArray complete;
    bench.setHook([&bench, &complete](QSaveFile &file, const QByteArray &data) {
        if (file.fileName().contains(bench.failingName))
            complete = data;
        return file.write(data) == data.size();
    });
    QVERIFY(bench.write());
    QCOMPARE(bench.titles(), QStringList());
    QVERIFY2(complete.size() > 400, qPrintable(QString::number(complete.size())));
    const bool failureCopy =
        writer == Writer::CompileFailureCopy || writer == Writer::UploadFailureCopy;
    if (failureCopy) {
        // The copy is named by the time of the failure; the earlier state of
        // the folder has the log but no copy.
        for (const QString &name : QDir(bench.dir.path()).entryList({"*_failure_*"}, QDir::Files))
            QVERIFY(QFile::remove(bench.dir.filePath(name)));
    } else {
        QCOMPARE(readWholeFile(bench.target), complete);
        QVERIFY(writeBytes(bench.target, bench.previous));
    }
    const QMap<QString, QByteArray> before = folderSnapshot(bench.folder);

    // Writes the first k bytes for real, then fails as a full disk would.
    for (int k = 0; k <= complete.size(); ++k) {
        bench.setHook([&bench, k](QSaveFile &file, const QByteArray &data) {
            if (!file.fileName().contains(bench.failingName))
                return file.write(data) == data.size();
            file.write(data.left(k));
            return false;
        });
        bench.messages.clear();
        const bool reportedSuccess = bench.write();

        const QString at = QStringLiteral("failing at byte %1 of %2").arg(k).arg(complete.size());
        QVERIFY2(!reportedSuccess, qPrintable("failure reported as success, " + at));
        QVERIFY2(bench.titles().size() == 1 && bench.titles().first().startsWith(bench.titlePrefix),
                 qPrintable("messages [" + bench.titles().join("; ") + "], " + at));
        QVERIFY2(folderSnapshot(bench.folder) == before,
                 qPrintable("files changed or left behind, " + at));
    }
}

void tst_WriteFailures::failingForRealKeepsThePreviousFile_data()
{
    QTest::addColumn<Writer>("writer");
    QTest::newRow("project save") << Writer::Project;
    QTest::newRow("clipboard copy") << Writer::Clipboard;
    QTest::newRow("sketch file") << Writer::Sketch;
    QTest::newRow("preferences") << Writer::Preferences;
}

// No hook: the bytes go to the disk through Qt's buffer, and the disk refuses
// them when the buffer is emptied, where commit() alone does not look.
void tst_WriteFailures::failingForRealKeepsThePreviousFile()
{
    QFETCH(Writer, writer);
    WriterBench bench;
    setUpBench(bench, writer);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(writeBytes(bench.target, bench.previous));
    const QMap<QString, QByteArray> before = folderSnapshot(bench.folder);

    bool reportedSuccess = true;
    {
        FileSizeLimit limit(64);
        QVERIFY(limit.isActive());
        reportedSuccess = bench.write();
    }

    QVERIFY(!reportedSuccess);
    QCOMPARE(bench.titles().size(), 1);
    QVERIFY(bench.titles().first().startsWith(bench.titlePrefix));
    const QString text = bench.messages.texts().first();
    QVERIFY2(text.contains(QDir::toNativeSeparators(bench.target)), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("файл больше, чем система разрешает записать")),
             qPrintable(text));
    QVERIFY(folderSnapshot(bench.folder) == before);
}

void tst_WriteFailures::linkOutOfTheFolderIsNotWrittenThrough_data()
{
    QTest::addColumn<Writer>("writer");
    QTest::addColumn<bool>("followed");
    QTest::newRow("clipboard file in the build folder") << Writer::Clipboard << false;
    QTest::newRow("sketch file in the build folder") << Writer::Sketch << false;
    QTest::newRow("preferences in the application folder") << Writer::Preferences << false;
    // The user picked the project file, and may keep it anywhere.
    QTest::newRow("project the user chose") << Writer::Project << true;
}

void tst_WriteFailures::linkOutOfTheFolderIsNotWrittenThrough()
{
    QFETCH(Writer, writer);
    QFETCH(bool, followed);
    WriterBench bench;
    setUpBench(bench, writer);
    if (QTest::currentTestFailed())
        return;
    QTemporaryDir elsewhere;
    const QString victim = elsewhere.filePath("victim.txt");
    QVERIFY(writeBytes(victim, "precious"));
    QFile::remove(bench.target);
    QVERIFY(QFile::link(victim, bench.target));

    const bool written = bench.write();
    const QByteArray victimAfter = readWholeFile(victim);
    const bool stillALink = QFileInfo(bench.target).isSymLink();
    QFile::remove(bench.target); // the preferences' folder outlives this test

    QVERIFY(stillALink);
    if (followed) {
        QVERIFY(written);
        QCOMPARE(bench.titles(), QStringList());
        QVERIFY(victimAfter != "precious");
    } else {
        QVERIFY(!written);
        QCOMPARE(bench.titles().size(), 1);
        QVERIFY(bench.titles().first().startsWith(bench.titlePrefix));
        QVERIFY2(bench.messages.texts().first().contains(QStringLiteral("ссылка")),
                 qPrintable(bench.messages.texts().first()));
        QCOMPARE(victimAfter, QByteArray("precious"));
    }
}

QTEST_MAIN(tst_WriteFailures)
#include "tst_writefailures.moc"
