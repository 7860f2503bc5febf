// Starts the real program offscreen and checks what its entry does: the log
// file, the translation it picks for the system language and the project path.
#include "app/resources.h"
#include "app/startup.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLibraryInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QResource>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCodec>
#include <QTranslator>

namespace {

// What one run of the program left behind. If the program could not be copied, the fields keep
// their defaults: no lines, no output, no log.
struct StudioRun
{
    QStringList logLines;  // log.txt, split into lines (empty when there was none)
    QString standardError; // what went to standard error
    bool logExists = false;
};

// Copies the program into a folder of its own (it makes its own folder the
// working directory, where log.txt lives), starts it, waits for the last line of
// its start-up and stops it.
// What a run needs beyond the defaults: projects put into the program's
// folder, a folder of compiled locales, the log line that ends the wait.
struct RunSetup
{
    QStringList projects; // names of copies of a sample project
    QString localeFolder;
    // Looked for in the log and in standard error alike, so one text ends the wait with or without
    // a log file.
    QString waitFor = QStringLiteral("appFolderPath: ");
};

// logCodec must be a name QTextCodec knows and the encoding the program uses for its log in this
// run. The temporary folder disappears on return, so whatever a test needs from it is copied into
// the result.
StudioRun runStudio(const QStringList &arguments,
                    const QString &lang,
                    bool withLogFile,
                    const char *logCodec = "UTF-8",
                    const RunSetup &setup = RunSetup())
{
    StudioRun run;
    QTemporaryDir dir;
    // The copies land beside the program, in the folder the process is also started in, so a bare
    // file name among the arguments can refer to one.
    for (const QString &name : setup.projects)
        QFile::copy(QStringLiteral(KIVORA_TEST_DATA "/storage/worked_example.kvsp"),
                    dir.filePath(name));
    const QString program = dir.filePath(QStringLiteral("KivoraStudio"));
    if (!QFile::copy(QStringLiteral(KIVORA_BINARY_DIR "/KivoraStudio"), program)) {
        qWarning("cannot copy the program");
        return run;
    }
    QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner);
    const QString logPath = dir.filePath(QStringLiteral("log.txt"));
    // An empty log.txt has to be there before the start: it is what makes the program log to a
    // file instead of standard error.
    if (withLogFile) {
        QFile log(logPath);
        log.open(QIODevice::WriteOnly);
    }

    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LANG"), lang);
    // These variables take precedence over LANG, so a value inherited from the shell that runs the
    // tests would hide the language being tested.
    env.remove(QStringLiteral("LC_ALL"));
    env.remove(QStringLiteral("LC_MESSAGES"));
    env.remove(QStringLiteral("LANGUAGE"));
    env.remove(QStringLiteral("XDG_RUNTIME_DIR")); // makes Qt send a warning
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // glibc searches LOCPATH for compiled locales, which lets a test supply one that the machine
    // does not have installed.
    if (!setup.localeFolder.isEmpty())
        env.insert(QStringLiteral("LOCPATH"), setup.localeFolder);
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(dir.path());
    process.start(program, arguments);
    process.waitForStarted();

    QTextCodec *codec = QTextCodec::codecForName(logCodec);
    QElapsedTimer clock;
    clock.start();
    QString logText;
    // Gives up after 20 seconds without reporting it; the checks of each test then judge whatever
    // was collected.
    while (clock.elapsed() < 20000) {
        process.waitForReadyRead(100);
        run.standardError += QString::fromUtf8(process.readAllStandardError());
        // The log is read from its beginning on each pass and replaces logText, so a character
        // caught half written is whole the next time. Standard error is appended instead, because
        // reading it empties the channel.
        QFile log(logPath);
        if (log.open(QIODevice::ReadOnly))
            logText = codec->toUnicode(log.readAll());
        if (logText.contains(setup.waitFor) || run.standardError.contains(setup.waitFor))
            break;
    }
    process.kill();
    // The process must be gone before its last error output is collected and its folder is
    // removed.
    process.waitForFinished();
    run.standardError += QString::fromUtf8(process.readAllStandardError());
    run.logExists = QFile::exists(logPath);
    // Holds what the last pass read, so lines logged after the awaited text may be absent. Blank
    // lines are dropped and do not count in the indexes the tests use.
    run.logLines = logText.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return run;
}

} // namespace

// The tests start the program through runStudio and examine its output, except
// translationsAreInTheResources, which loads the resources into the test process itself. Qt Test
// runs a test once for each row of the slot that bears its name with _data added.
class tst_Entry : public QObject
{
    Q_OBJECT

private slots:
    void withoutLogFileMessagesGoToStandardError();
    void logFileHoldsDebugLinesOnly();
    void translationFollowsSystemLanguage_data();
    void translationFollowsSystemLanguage();
    void projectPathFromCommandLine_data();
    void projectPathFromCommandLine();
    void russianLogIsWrittenInIbm866();
    void relativeProjectPathOpens();
    void russianSystemOpensACyrillicPath();
    void translationsAreInTheResources();
};

void tst_Entry::withoutLogFileMessagesGoToStandardError()
{
    const StudioRun run = runStudio({}, QStringLiteral("en_US.UTF-8"), false);
    // The program must not create log.txt by itself.
    QVERIFY(!run.logExists);
    QVERIFY(run.standardError.contains(QLatin1String("System language name: ")));
    QVERIFY(run.standardError.contains(QLatin1String("Selected translation: ")));
}

void tst_Entry::logFileHoldsDebugLinesOnly()
{
    const StudioRun run = runStudio({}, QStringLiteral("en_US.UTF-8"), true);
    QVERIFY(run.logExists);
    // Checked before the indexed reads below, which need the lines to exist.
    QVERIFY(run.logLines.size() >= 3);
    // The two spaces and the quotes belong to the expected text: qDebug puts a separator before a
    // streamed QString and quotes it.
    QCOMPARE(run.logLines.at(0), QStringLiteral("Debug: System language name:  \"English\""));
    QCOMPARE(run.logLines.at(1),
             QStringLiteral("Debug: Selected translation:  \":Translations/KivoraStudio_en\""));
    for (const QString &line : run.logLines) {
        // Holds for each line, not each message: a message that ran over two lines would fail
        // here, as its second line has no prefix.
        QVERIFY2(line.startsWith(QLatin1String("Debug: ")) ||
                     line.startsWith(QLatin1String("Critical: ")) ||
                     line.startsWith(QLatin1String("Fatal: ")),
                 qPrintable(line));
    }
    // Qt warns about the missing runtime folder; warnings never reach the log,
    // and with the handler installed they reach standard error neither.
    QVERIFY(!run.logLines.join('\n').contains(QLatin1String("XDG_RUNTIME_DIR")));
    // Only means something because runStudio removes the variable; with it set there would be no
    // warning to keep out.
    QVERIFY(!run.standardError.contains(QLatin1String("XDG_RUNTIME_DIR")));
}

void tst_Entry::translationFollowsSystemLanguage_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("languageName");
    QTest::addColumn<QString>("translation");
    QTest::newRow("Russian system gets Russian") << "ru_RU.UTF-8"
                                                 << "Russian"
                                                 << ":Translations/KivoraStudio_ru";
    QTest::newRow("English system gets English") << "en_US.UTF-8"
                                                 << "English"
                                                 << ":Translations/KivoraStudio_en";
    // This row and the next stand for languages without a translation of their own, which fall
    // back to English.
    QTest::newRow("Ukrainian system gets English") << "uk_UA.UTF-8"
                                                   << "Ukrainian"
                                                   << ":Translations/KivoraStudio_en";
    QTest::newRow("German system gets English") << "de_DE.UTF-8"
                                                << "German"
                                                << ":Translations/KivoraStudio_en";
}

void tst_Entry::translationFollowsSystemLanguage()
{
    QFETCH(QString, lang);
    QFETCH(QString, languageName);
    QFETCH(QString, translation);
    // IBM866 serves the English runs too: the lines compared are plain ASCII, which has the same
    // bytes in both encodings.
    const StudioRun run = runStudio({}, lang, true, "IBM866");
    QVERIFY(run.logLines.size() >= 2);
    QCOMPARE(run.logLines.at(0),
             QStringLiteral("Debug: System language name:  \"%1\"").arg(languageName));
    QCOMPARE(run.logLines.at(1),
             QStringLiteral("Debug: Selected translation:  \"%1\"").arg(translation));
    // The function called directly must agree with the choice the started program logged.
    QCOMPARE(translationPathForLanguage(languageName), translation);
    // Qt's own texts follow a Russian interface; an English one needs none.
    const bool russian = languageName == QLatin1String("Russian");
    const QString log = run.logLines.join('\n');
    QCOMPARE(log.contains(QLatin1String("Qt translation:")), russian);
    // The file comes with the Qt installation, not with the program, so a successful load is
    // demanded only where it is present.
    const bool qtFileInstalled =
        QFile::exists(QLibraryInfo::location(QLibraryInfo::TranslationsPath) + "/qtbase_ru.qm");
    if (russian && qtFileInstalled)
        QVERIFY2(log.contains(QLatin1String("\"ru_RU\"")) && log.contains(QLatin1String("loaded")),
                 qPrintable(log));
}

void tst_Entry::projectPathFromCommandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("projectGiven");
    // No row creates the files it names: the test looks at how the arguments are taken, not at
    // whether a project loads.
    QTest::newRow("no argument opens no project") << QStringList() << false;
    QTest::newRow("one argument is the project") << QStringList{"/tmp/flight.kvsp"} << true;
    QTest::newRow("two arguments open no project") << QStringList{"a.kvsp", "b.kvsp"} << false;
}

void tst_Entry::projectPathFromCommandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, projectGiven);
    const StudioRun run = runStudio(arguments, QStringLiteral("en_US.UTF-8"), true);
    const QString log = run.logLines.join('\n');
    // Just one of the two lines may appear. With one argument projectGiven is true, so the first
    // must be there and the second must not; the other rows turn this round. Both checks rely on
    // the lines being logged before the default waitFor text ends the run.
    QCOMPARE(log.contains(QLatin1String("Project opened, current dir set to: ")), projectGiven);
    QCOMPARE(log.contains(QLatin1String("Current execution dir (without project): ")),
             !projectGiven);
}

void tst_Entry::russianLogIsWrittenInIbm866()
{
    // The Russian system writes the log through the IBM866 codec; the
    // Cyrillic project path must survive both the command line and the log.
    const QString path = QStringLiteral("/tmp/полёт.kvsp");
    const StudioRun run = runStudio({path}, QStringLiteral("ru_RU.UTF-8"), true, "IBM866");
    // The path is found only if the bytes really are IBM866: полёт takes five bytes there and ten
    // in UTF-8, so a log in the wrong encoding decodes to other characters.
    QVERIFY2(run.logLines.join('\n').contains(path), qPrintable(run.logLines.join('\n')));
}

void tst_Entry::relativeProjectPathOpens()
{
    // "KivoraStudio flight.kvsp" in the folder that holds the project.
    RunSetup setup;
    setup.projects = QStringList{"flight.kvsp"};
    // The line checked below also ends the wait, so the program is not stopped before logging it
    // unless the time runs out.
    setup.waitFor = QStringLiteral("Project loaded: ");
    const StudioRun run =
        runStudio({"flight.kvsp"}, QStringLiteral("en_US.UTF-8"), true, "UTF-8", setup);
    const QString log = run.logLines.join('\n');
    // The pattern wants an absolute path although a relative one was given: "/tmp/x/flight.kvsp"
    // matches, a bare "flight.kvsp" does not.
    QVERIFY2(log.contains(QRegularExpression("Project loaded:  \"/.+/flight\\.kvsp\"")),
             qPrintable(log));
}

void tst_Entry::russianSystemOpensACyrillicPath()
{
    // A real Russian UTF-8 locale, compiled into a folder of the test's own.
    QTemporaryDir locales;
    // The output folder is named exactly like the LANG value passed below, which is how the locale
    // is found under LOCPATH.
    const int compiled = QProcess::execute(
        QStringLiteral("localedef"),
        {"-i", "ru_RU", "-f", "UTF-8", locales.filePath(QStringLiteral("ru_RU.UTF-8"))});
    // localedef returns 1 when it wrote the locale but had warnings. Other codes fail, among them
    // the negative ones QProcess::execute gives when the tool cannot be started or crashes.
    QVERIFY2(compiled == 0 || compiled == 1, "localedef cannot compile ru_RU.UTF-8");

    RunSetup setup;
    setup.projects = QStringList{QStringLiteral("полёт.kvsp")};
    // The folder has to outlive the run, since the program reads the locale from it; locales
    // therefore belongs to the test and not to runStudio.
    setup.localeFolder = locales.path();
    setup.waitFor = QStringLiteral("Project loaded: ");
    const StudioRun run = runStudio(
        {QStringLiteral("полёт.kvsp")}, QStringLiteral("ru_RU.UTF-8"), true, "IBM866", setup);
    const QString log = run.logLines.join('\n');
    QVERIFY2(log.contains(QStringLiteral("System language name:  \"Russian\"")), qPrintable(log));
    // The Cyrillic name has to come through the command line, the file system and the IBM866 log
    // unchanged.
    QVERIFY2(
        log.contains(QRegularExpression(QStringLiteral("Project loaded:  \"/.+/полёт\\.kvsp\""))),
        qPrintable(log));
}

void tst_Entry::translationsAreInTheResources()
{
    // Comes before the lookups, which need the resources registered in this process.
    initKivoraResources();
    QResource russian(QStringLiteral(":/Translations/KivoraStudio_ru.qm"));
    QResource english(QStringLiteral(":/Translations/KivoraStudio_en.qm"));
    QVERIFY(russian.isValid());
    QVERIFY(english.isValid());
    QCOMPARE(russian.compressionAlgorithm(), QResource::NoCompression);
    // The English file is stored compressed, so the load below also shows that QTranslator copes
    // with a compressed resource.
    QCOMPARE(english.compressionAlgorithm(), QResource::ZlibCompression);

    QTranslator translator;
    // The path has the form translationPathForLanguage returns, without the suffix; QTranslator
    // adds .qm itself.
    QVERIFY(translator.load(
        QStringLiteral(":Translations/KivoraStudio_en"), QString(), QString(), QString()));
    // The source texts are Russian, so the English result can only come from the loaded file; a
    // text it lacked would give an empty string.
    QCOMPARE(translator.translate("QCoreApplication", "void:иначе:"), QStringLiteral("void:else:"));
}

// No GUI application is needed here, as the windows belong to the separate process; the test
// itself runs without a display.
QTEST_GUILESS_MAIN(tst_Entry)
#include "tst_entry.moc"
