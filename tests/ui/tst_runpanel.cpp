/*
 * Runs the run panel against a real code generator, saver and uploader and the shared compiler,
 * with small fake scripts standing in for the build. A button click saves the sketch under build/,
 * starts the script in the temporary folder and turns its output into progress, messages and a
 * list of errors; the panel then emits a finished signal, which RunEnds records. Tests that only
 * concern the display fill the uploader's error list and emit its uploadFinished themselves, so no
 * process is needed. Preferences, the scale factor and the compiler outlive a test, so init() must
 * reset them before a panel is built.
 */
#include "support/fakebuildscript.h"

#include "app/preferencesmanager.h"
#include "app/resources.h"
#include "codegen/codegenerator.h"
#include "storage/codesaver.h"
#include "toolchain/programbuilder.h"
#include "toolchain/programcompiler.h"
#include "toolchain/programuploader.h"
#include "ui/highlighter.h"
#include "ui/manuallayout.h"
#include "ui/runpanel.h"
#include "ui/surface.h"

#include <QApplication>
#include <QComboBox>
#include <QLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTranslator>
#include <QtTest>

#include <memory>

namespace {

// The expected positions are sums of these values: with a 50 px ticket, widgets start at x = 800 +
// 50 + 6 = 856.
const int surfaceX = 800;
const int surfaceY = 10;
const int surfaceHeight = 600;
// Upper limit in milliseconds for waiting on a script. The waits poll and return once their
// condition holds, so a generous value costs time only when a test fails.
const int runTimeout = 30000;

// The file is the sketch itself, so the panel lists the record as "Line:…"; an error from another
// file is listed under its path instead.
SourceCodeError makeError(int line, int column, const QString &context, const QString &message)
{
    SourceCodeError error;
    error.file = QStringLiteral("sketch.ino");
    error.line = line;
    error.column = column;
    error.context = context;
    error.message = message;
    return error;
}

// Reduces errors to their line numbers, keeping order and duplicates, so a whole list can be
// compared in one QCOMPARE.
QList<int> errorLines(const QList<SourceCodeError> &errors)
{
    QList<int> lines;
    for (const SourceCodeError &error : errors)
        lines << error.line;
    return lines;
}

// What the panel announced at the ends of its runs.
struct RunEnds
{
    // Takes the signal as a template argument so that one recorder serves both
    // compileFinishedSignal and uploadFinishedSignal, which carry the same arguments.
    template <typename Signal>
    RunEnds(RunPanel *panel, Signal signal)
    {
        // The lambda holds this, so the recorder must stay at the same address for as long as the
        // panel may emit.
        QObject::connect(panel, signal, [this](int errorCode, QList<SourceCodeError> &errors) {
            codes << errorCode;
            lines = errorLines(errors);
        });
    }

    // Grows by one entry per finished run, so waiting for its size or content also waits for the
    // run to end.
    QList<int> codes;
    // Replaced at every end: it holds the lines of the latest run only. The error list arrives by
    // reference, so the numbers are copied out while the signal is being handled.
    QList<int> lines;
};

} // namespace

// Qt Test calls init() and cleanup() around every test function and every data row, so each row
// starts with a new window, folder and uploader.
class tst_RunPanel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void constructionBuildsFixedWidthPanel();
    void widgetsArePlacedAfterTheTicket_data();
    void widgetsArePlacedAfterTheTicket();
    void placementFollowsTheSurface();
    void rememberedBoardIsSelected_data();
    void rememberedBoardIsSelected();
    void runRemembersChoicesAndWritesTheSketch();
    void compileButtonRunsTheBuild_data();
    void compileButtonRunsTheBuild();
    void uploadButtonListsCompilerErrors();
    void uploadButtonFollowsFlashingProgress();
    void uploadErrorsAreListedVerbatim();
    void successfulUploadHidesTheErrorList();
    void successfulFlashNamesTheAircraft_data();
    void successfulFlashNamesTheAircraft();
    void unwritableSketchStartsNoRun();
    void portListDropsBuiltInUartsAndSorts_data();
    void portListDropsBuiltInUartsAndSorts();
    void portRefreshKeepsTheUsersChoice();
    void portRefreshRunsOnTheTimer();
    void englishTranslationNamesTheRunTexts();
    void errorsOfOtherFilesAreListedButNotPassedOn();
    void cancelStopsTheRunAndTheNextOneStarts_data();
    void cancelStopsTheRunAndTheNextOneStarts();

private:
    RunPanel *makePanel();
    [[nodiscard]] bool writeScript(const QByteArray &statements);
    void openAndShow(RunPanel *panel);

    // Holds the fake script and the files it reads or writes; the sketch goes to its build/
    // subfolder.
    std::unique_ptr<QTemporaryDir> dir;
    // Owned here and deleted in cleanup(). The surface, the layout and the panel are its children
    // and go with it.
    QWidget *window = nullptr;
    ManualLayout *layout = nullptr;
    Surface *surface = nullptr;
    // The panel gets plain pointers to the generator, the saver and the uploader, so these three
    // must outlive it.
    std::unique_ptr<CodeGenerator> generator;
    std::unique_ptr<CodeSaver> saver;
    std::unique_ptr<ProgramUploader> uploader;
    // What the build driver, the uploader and the saver tell the user.
    RecordingMessageSink messages;
};

void tst_RunPanel::init()
{
    // Static, and set to 1.5 by some tests. A panel reads it while it is built, so it has to be
    // back at 1 before makePanel().
    UI_Panel::uiScaleFactor = 1.0f;
    // A click on Compile or Flash stores the choices here. Cleared, they cannot preselect a board
    // or a port in the next test.
    PreferencesManager::lastSelectedBoard.clear();
    PreferencesManager::lastSelectedProgrammer.clear();
    PreferencesManager::lastSelectedCOM.clear();

    dir.reset(new QTemporaryDir);
    QVERIFY(dir->isValid());
    // The saver writes to build/, apart from the script, which lies in the folder above.
    QVERIFY(QDir(dir->path()).mkdir("build"));

    window = new QWidget;
    window->resize(1000, 640);
    layout = new ManualLayout(window);
    surface = new Surface;
    surface->setParent(window);
    surface->setGeometry(surfaceX, surfaceY, 180, surfaceHeight);

    generator.reset(new CodeGenerator);
    saver.reset(new CodeSaver(dir->path() + "/build/", "sketch"));
    uploader.reset(new ProgramUploader(dir->path()));
    uploader->setScriptFolder(dir->path());

    // The compiler is a single shared object, so it still points at the folder of the previous
    // test, which is already deleted. It has to be redirected each time.
    ProgramCompiler *compiler = ProgramCompiler::getInstance();
    compiler->setScriptFolder(dir->path());
    // The sink belongs to the test object and lives through all tests; without this, message
    // counts would include those of earlier rows.
    messages.clear();
}

// The order matters: the window goes first and takes the panel with it, while the uploader, saver
// and generator the panel points to still exist.
void tst_RunPanel::cleanup()
{
    delete window;
    window = nullptr;
    uploader.reset();
    saver.reset();
    generator.reset();
    // Let a build still running end before its folder goes.
    QTest::qWait(0);
    dir.reset();
}

RunPanel *tst_RunPanel::makePanel()
{
    auto *panel = new RunPanel(surface,
                               layout,
                               QString(),
                               QSize(37, 37),
                               QPoint(2, 0),
                               140,
                               generator.get(),
                               saver.get(),
                               uploader.get(),
                               nullptr);
    // Parented to the window so it goes before the widgets it placed there.
    panel->setParent(window);
    // Replaced before the event loop runs, so the timed refresh fills the port box from this empty
    // list and not from the ports of the machine. Tests that need ports set their own lister.
    panel->portLister = [] { return QStringList(); };
    return panel;
}

bool tst_RunPanel::writeScript(const QByteArray &statements)
{
    return writeFakeScript(dir->path(), statements);
}

// Opens the panel by setting its flag and rendering, without a click on the ticket. Tests that
// press buttons or check isVisible() need this, since a child of a hidden window is never visible.
void tst_RunPanel::openAndShow(RunPanel *panel)
{
    panel->opened = true;
    panel->render();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
}

// Built at scale 1.5 to show that the open width stays at 180; the placement test relies on the
// same 180 at both scales.
void tst_RunPanel::constructionBuildsFixedWidthPanel()
{
    UI_Panel::uiScaleFactor = 1.5f;
    RunPanel *panel = makePanel();

    QCOMPARE(panel->openWidth, 180);
    QCOMPARE(panel->openColor, QColor(108, 178, 55, 200));
    QCOMPARE(panel->closedColor, QColor(108, 178, 55, 100));
    const QList<QWidget *> expectedWidgets = {panel->compileButton,
                                              panel->uploadButton,
                                              panel->boardBox,
                                              panel->programmerBox,
                                              panel->compileProgressBar,
                                              panel->uploadProgressBar,
                                              panel->errorText};
    QList<QWidget *> widgets;
    // The panel keeps guarded pointers, so they are unwrapped to plain ones for the comparison.
    // qAsConst keeps the range loop from detaching the shared list.
    for (const QPointer<QWidget> &widget : qAsConst(panel->widgets))
        widgets << widget.data();
    // Compares the order as well as the content, so a widget added to the panel has to be added at
    // the same place in the expected list.
    QCOMPARE(widgets, expectedWidgets);
    for (QWidget *widget : expectedWidgets)
        QCOMPARE(widget->parentWidget(), window);
    // The port box carries the remembered port only; it is never shown.
    QVERIFY(!panel->widgets.contains(panel->portBox));
    QVERIFY(panel->portBox->parentWidget() == nullptr);

    QCOMPARE(panel->boardBox->count(), 2);
    QCOMPARE(panel->boardBox->itemText(0), QString("Vantor v8"));
    QCOMPARE(panel->boardBox->itemText(1), QString("Vantor v7"));
    // Shown in the interface language; the preferences keep the name.
    QCOMPARE(panel->programmerBox->currentText(), QString("По Wi-Fi"));
    // The item's data holds the untranslated name. That is the value a run stores in the
    // preferences, so a stored choice does not depend on the interface language.
    QCOMPARE(panel->programmerBox->currentData().toString(), QString("Wireless"));
    QCOMPARE(panel->compileProgressBar->maximum(), 100);
    QCOMPARE(panel->uploadProgressBar->maximum(), 100);
    QCOMPARE(panel->compileButton->text(), QString("Компиляция \n программы"));
    QCOMPARE(panel->uploadButton->text(), QString("Загрузить \n программу"));

    QCOMPARE(panel->errorText->font().family(), QString("Courier"));
    QCOMPARE(panel->errorText->font().pointSize(), 15);
    QVERIFY(panel->errorText->isReadOnly());
    QCOMPARE(panel->errorHighlighter->document(), panel->errorText->document());
    QVERIFY(!panel->showErrors);
    QVERIFY(panel->portRefreshTimer->isActive());
    QCOMPARE(panel->portRefreshTimer->interval(), 500);
    // The panel uses the shared compiler, which is why init() can redirect its builds without
    // access to the panel.
    QCOMPARE(panel->builder->compiler, ProgramCompiler::getInstance());
}

// The ticket column is the scaled ticket width: 50 × 1.5 = 75.
void tst_RunPanel::widgetsArePlacedAfterTheTicket_data()
{
    QTest::addColumn<float>("scale");
    QTest::addColumn<int>("ticket");
    QTest::newRow("scale 1: the widgets fill the 120 px body") << 1.0f << 50;
    QTest::newRow("scale 1.5: a wider ticket narrows the widgets") << 1.5f << 75;
}

void tst_RunPanel::widgetsArePlacedAfterTheTicket()
{
    QFETCH(float, scale);
    QFETCH(int, ticket);
    UI_Panel::uiScaleFactor = scale;
    RunPanel *panel = makePanel();
    panel->resize();

    // For ticket 50 this gives x = 856 and width 120; for ticket 75, x = 881 and width 95. The
    // right edge stays at 976 in both rows. Heights and vertical offsets do not scale.
    const int x = surfaceX + ticket + 6;
    const int width = 180 - ticket - 10;
    const auto geometryOf = [](QWidget *widget) { return widget->geometry(); };
    QCOMPARE(geometryOf(panel->boardBox), QRect(x, surfaceY + 20, width, 25));
    QCOMPARE(geometryOf(panel->programmerBox), QRect(x, surfaceY + 50, width, 25));
    // The port box spans 80 to 105 px below the surface's top and so overlaps the Compile button
    // at 90. That does no harm because the box is never shown.
    QCOMPARE(geometryOf(panel->portBox), QRect(x, surfaceY + 80, width, 25));
    QCOMPARE(geometryOf(panel->compileButton), QRect(x, surfaceY + 90, width, 50));
    QCOMPARE(geometryOf(panel->compileProgressBar), QRect(x + 2, surfaceY + 145, width, 25));
    QCOMPARE(geometryOf(panel->uploadButton), QRect(x, surfaceY + 180, width, 50));
    QCOMPARE(geometryOf(panel->uploadProgressBar), QRect(x + 2, surfaceY + 235, width, 25));
    QCOMPARE(panel->errorText->pos(), QPoint(x, surfaceY + 265));
    // Without errors the list is collapsed to nothing; other tests use this zero size as the sign
    // that it is hidden.
    QCOMPARE(panel->errorText->size(), QSize(0, 0));

    // Shown, the error list reaches down to 5 px above the surface's bottom.
    uploader->getErrorList()->append(makeError(12, 3, "ctx", "message"));
    emit uploader->uploadFinished(1);
    QVERIFY(panel->showErrors);
    // The list starts at y = 275 and is 600 - 275 - 5 = 320 px high, whatever the scale.
    QCOMPARE(panel->errorText->geometry(),
             QRect(x, surfaceY + 265, width, surfaceHeight - (surfaceY + 265) - 5));
}

void tst_RunPanel::placementFollowsTheSurface()
{
    RunPanel *panel = makePanel();
    // Moved after the panel was built, so resize() has to read the surface's current geometry and
    // cannot rely on what it was at construction.
    surface->setGeometry(700, 0, 300, 400);

    panel->resize();

    QCOMPARE(panel->panelHeight, 400);
    // 700 + 50 + 6 = 756, and 20 px below the surface's top at 0.
    QCOMPARE(panel->boardBox->pos(), QPoint(756, 20));
    QCOMPARE(panel->uploadProgressBar->pos(), QPoint(758, 235));
    // The surface is 300 px wide here, yet the button keeps 180 - 50 - 10 = 120: widths follow the
    // panel's open width, not the surface.
    QCOMPARE(panel->compileButton->size(), QSize(120, 50));
}

void tst_RunPanel::rememberedBoardIsSelected_data()
{
    QTest::addColumn<QString>("remembered");
    QTest::addColumn<int>("current");
    QTest::newRow("remembered board") << "Vantor v7" << 1;
    QTest::newRow("names compare case-sensitively") << "vantor v7" << 0;
    QTest::newRow("unknown board keeps the first") << "Vantor v9" << 0;
    QTest::newRow("nothing remembered keeps the first") << "" << 0;
}

void tst_RunPanel::rememberedBoardIsSelected()
{
    QFETCH(QString, remembered);
    QFETCH(int, current);
    // Set before makePanel(), because the remembered board is picked during construction.
    PreferencesManager::lastSelectedBoard = remembered;

    RunPanel *panel = makePanel();

    QCOMPARE(panel->boardBox->currentIndex(), current);
    // The macro name passed to the build must follow the selected item, also when an unknown name
    // has left the first board selected.
    QCOMPARE(panel->boardMacroName(), current == 1 ? QString("VANTOR_V7") : QString("VANTOR_V8"));
}

void tst_RunPanel::runRemembersChoicesAndWritesTheSketch()
{
    QVERIFY(writeScript(argumentRecordingScript(0)));
    RunPanel *panel = makePanel();
    panel->portLister = [] { return QStringList{"ttyUSB3"}; };
    // Called directly, so the port is in the box before the click and the test need not wait for
    // the refresh timer.
    panel->readSystemCOMs();
    panel->boardBox->setCurrentIndex(1);
    openAndShow(panel);
    QSignalSpy started(panel, &RunPanel::uploadStarted);
    RunEnds ends(panel, &RunPanel::uploadFinishedSignal);

    QTest::mouseClick(panel->uploadButton, Qt::LeftButton);

    // Checked without waiting: the start is announced, and the preferences are stored, before the
    // click returns.
    QCOMPARE(started.count(), 1);
    QCOMPARE(PreferencesManager::lastSelectedBoard, QString("Vantor v7"));
    QCOMPARE(PreferencesManager::lastSelectedProgrammer, QString("Wireless"));
    QCOMPARE(PreferencesManager::lastSelectedCOM, QString("ttyUSB3"));
    QTRY_COMPARE_WITH_TIMEOUT(ends.codes, QList<int>{0}, runTimeout);
    const QStringList arguments = recordedArguments(dir->path());
    // Takes the argument after the flag. If the flag were missing, indexOf would give -1 and
    // value(0) the first argument, so the comparison fails without reading out of range.
    QCOMPARE(arguments.value(arguments.indexOf("-b") + 1), QString("VANTOR_V7"));
    QCOMPARE(arguments.value(arguments.indexOf("-t") + 1), QString("upload"));
    const QByteArray sketch = readWholeFile(dir->path() + "/build/sketch.ino");
    // The board chosen in the box reaches the sketch as its very first line, ahead of everything
    // the generator writes.
    QVERIFY2(sketch.startsWith("#define VANTOR_V7 1\n"), sketch.left(80).constData());
    QVERIFY(sketch.contains("flightScript()"));
}

void tst_RunPanel::compileButtonRunsTheBuild_data()
{
    // The last three columns are what the panel should show at the end: the bar's value, the
    // number of messages to the user, and the error lines passed on with the finished signal.
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<int>("progress");
    QTest::addColumn<int>("messages");
    QTest::addColumn<QList<int>>("lines");

    QTest::newRow("successful build fills the bar")
        << QByteArray("print('Compiling .pio/build/sketch.o', flush=True)\n"
                      "time.sleep(0.2)\n"
                      "print('Checking size .pio/build/firmware.elf', flush=True)\n"
                      "sys.exit(0)\n")
        << 0 << 100 << 0 << QList<int>();
    QTest::newRow("failed build empties the bar and lists the errors")
        << QByteArray("sys.stdout.write(open('gcc.txt').read() + '*** exit status 1\\n')\n"
                      "sys.stdout.flush()\n"
                      "sys.exit(1)\n")
        << 1 << 0 << 1 << QList<int>{2, 7};
}

void tst_RunPanel::compileButtonRunsTheBuild()
{
    QFETCH(QByteArray, script);
    QFETCH(int, exitCode);
    QFETCH(int, progress);
    QFETCH(int, messages);
    QFETCH(QList<int>, lines);
    // The script opens gcc.txt by its bare name, so the sample output is copied into the script's
    // folder. The successful row does not read it.
    QVERIFY(QFile::copy(KIVORA_TEST_DATA "/gcc/two_functions.txt", dir->path() + "/gcc.txt"));
    QVERIFY(writeScript(script));
    RunPanel *panel = makePanel();
    openAndShow(panel);
    // A value that is neither result, so both the jump to 100 and the fall to 0 prove that the run
    // set the bar.
    panel->compileProgressBar->setValue(50);
    QSignalSpy started(panel, &RunPanel::compileStarted);
    RunEnds ends(panel, &RunPanel::compileFinishedSignal);

    QTest::mouseClick(panel->compileButton, Qt::LeftButton);

    QCOMPARE(started.count(), 1);
    // The sketch is on disk as soon as the click returns, before the script has ended.
    QVERIFY(QFileInfo::exists(dir->path() + "/build/sketch.ino"));
    QTRY_COMPARE_WITH_TIMEOUT(ends.codes, QList<int>{exitCode}, runTimeout);
    QCOMPARE(panel->compileProgressBar->value(), progress);
    // The fetched count hides the member of the same name, so the sink is reached through this.
    QCOMPARE(this->messages.messages.size(), messages);
    QCOMPARE(ends.lines, lines);
    // A failed build lists where its errors are, as a failed upload does.
    QCOMPARE(panel->showErrors, !lines.isEmpty());
    if (lines.isEmpty()) {
        QCOMPARE(panel->errorText->size(), QSize(0, 0));
        QCOMPARE(panel->errorText->toPlainText(), QString("Ошибки в программе:\n"));
    } else {
        QVERIFY(panel->errorText->isVisible());
        // Plain words first, by line where no block made it; the compiler's
        // own text waits under Details.
        const QString text = panel->errorText->toPlainText();
        QVERIFY2(text.startsWith("Ошибки в программе:\nСтрока 2:\nИмя «liftUp» здесь неизвестно"),
                 qPrintable(text));
        QVERIFY2(!text.contains("was not declared"), qPrintable(text));
        QTest::mouseClick(panel->errorText->detailsButton(), Qt::LeftButton);
        // Details are appended after the plain text. Skipping its length plus one separating
        // character leaves just the compiler's records.
        const QString records = panel->errorText->toPlainText().mid(text.size() + 1);
        QVERIFY2(records.startsWith("Line:2, column: 3, "), qPrintable(records));
        QVERIFY2(records.contains("‘missingCounter’ was not declared in this scope"),
                 qPrintable(records));
    }
}

void tst_RunPanel::uploadButtonListsCompilerErrors()
{
    QVERIFY(QFile::copy(KIVORA_TEST_DATA "/gcc/two_functions.txt", dir->path() + "/gcc.txt"));
    QVERIFY(writeScript("sys.stdout.write(open('gcc.txt').read() + 'error code: 1\\n')\n"
                        "sys.stdout.flush()\n"
                        "sys.exit(1)\n"));
    RunPanel *panel = makePanel();
    openAndShow(panel);
    // Starts above zero so that the check for 0 after the failure shows a real reset.
    panel->uploadProgressBar->setValue(30);
    RunEnds ends(panel, &RunPanel::uploadFinishedSignal);

    QTest::mouseClick(panel->uploadButton, Qt::LeftButton);

    QTRY_COMPARE_WITH_TIMEOUT(ends.codes, QList<int>{1}, runTimeout);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments;
    // lists with one element do without them.
    QCOMPARE(ends.lines, (QList<int>{2, 7}));
    QCOMPARE(panel->uploadProgressBar->value(), 0);
    QCOMPARE(messages.messages.size(), 1);
    QVERIFY(panel->showErrors);
    QVERIFY(panel->errorText->isVisible());
    QCOMPARE(panel->errorText->height(), surfaceHeight - (surfaceY + 265) - 5);
    const QString text = panel->errorText->toPlainText();
    QVERIFY2(text.startsWith("Ошибки в программе:\nСтрока 2:\nИмя «liftUp» здесь неизвестно"),
             qPrintable(text));
    // Entries in the plain list are separated by an empty line.
    QVERIFY2(text.contains("\n\nСтрока 7:\nИмя «missingCounter» здесь неизвестно"),
             qPrintable(text));
    QTest::mouseClick(panel->errorText->detailsButton(), Qt::LeftButton);
    const QString records = panel->errorText->toPlainText().mid(text.size() + 1);
    QVERIFY2(records.startsWith("Line:2, column: 3, "), qPrintable(records));
    QVERIFY2(records.contains("\n‘liftUp’ was not declared in this scope\n\nLine:7, column: 11, "),
             qPrintable(records));
    // Every record ends with an empty line, the last one included.
    QVERIFY2(records.endsWith("\n‘missingCounter’ was not declared in this scope\n\n"),
             qPrintable(records));
}

void tst_RunPanel::uploadButtonFollowsFlashingProgress()
{
    // Forty marks after the start line have to give exactly 40: each '.*#' counts as one percent.
    QVERIFY(writeScript("print('start_upload_firmware\\n' + '.*#' * 40, flush=True)\n"
                        "sys.exit(0)\n"));
    RunPanel *panel = makePanel();
    openAndShow(panel);
    RunEnds ends(panel, &RunPanel::uploadFinishedSignal);

    QTest::mouseClick(panel->uploadButton, Qt::LeftButton);

    QTRY_COMPARE_WITH_TIMEOUT(ends.codes, QList<int>{0}, runTimeout);
    // Success leaves the bar at its last value and the list hidden.
    QCOMPARE(panel->uploadProgressBar->value(), 40);
    QVERIFY(!panel->showErrors);
    QCOMPARE(panel->errorText->size(), QSize(0, 0));
    // The script names no aircraft, so even a successful flash reports nothing to the user.
    QVERIFY(messages.messages.isEmpty());
}

// Compiler text may contain %1, %2 or a lone percent sign. If the list were built by putting such
// text through chained arg() calls, these would be taken for placeholders and replaced; the
// expected text has them unchanged.
void tst_RunPanel::uploadErrorsAreListedVerbatim()
{
    RunPanel *panel = makePanel();
    QList<SourceCodeError> *errors = uploader->getErrorList();
    errors->append(makeError(12, 5, "In function ‘void flightScript()’", "width %1 is 100%"));
    errors->append(makeError(30, 1, "", "expected ‘;’ before ‘}’ token %2"));
    // An error outside any function: the parser's context is a bare line break.
    errors->append(makeError(2, 1, "\n ", "‘x’ does not name a type"));

    emit uploader->uploadFinished(1);
    const QString plain = panel->errorText->toPlainText();
    // Switched on by a call because the window is not shown in this test, so there is no button on
    // screen to click.
    panel->errorText->setDetailsShown(true);

    // The context is followed by a comma only when it has visible text. An empty context and the
    // bare line break both leave "column: 1," with nothing after it.
    QCOMPARE(panel->errorText->toPlainText().mid(plain.size() + 1),
             QString("Line:12, column: 5, In function ‘void flightScript()’,\n"
                     "width %1 is 100%\n\n"
                     "Line:30, column: 1,\n"
                     "expected ‘;’ before ‘}’ token %2\n\n"
                     "Line:2, column: 1,\n"
                     "‘x’ does not name a type\n\n"));
}

void tst_RunPanel::successfulUploadHidesTheErrorList()
{
    RunPanel *panel = makePanel();
    uploader->getErrorList()->append(makeError(12, 5, "ctx", "message"));
    emit uploader->uploadFinished(1);
    QVERIFY(panel->showErrors);
    // Gives the bar a value of its own, to show below that a successful end leaves it alone.
    panel->updateProgress(70);

    // The panel reads this same list at each end, so it has to be emptied to stand for a run
    // without errors.
    uploader->getErrorList()->clear();
    emit uploader->uploadFinished(0);

    QVERIFY(!panel->showErrors);
    QCOMPARE(panel->errorText->size(), QSize(0, 0));
    QCOMPARE(panel->errorText->toPlainText(), QString("Ошибки в программе:\n"));
    QCOMPARE(panel->uploadProgressBar->value(), 70);
}

void tst_RunPanel::successfulFlashNamesTheAircraft_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<bool>("english");
    QTest::addColumn<QStringList>("texts");
    // A complete flash: one hundred marks, then the line from which the aircraft's name is taken.
    // The rows differ in what follows it.
    const QByteArray flashed = "print('start_upload_firmware\\n' + '.*#' * 100, flush=True)\n"
                               "print('Firmware of \"512\" bytes flashed into \"Vantor-01\"', "
                               "flush=True)\n";

    QTest::newRow("flashed program is named with its aircraft")
        << flashed + "sys.exit(0)\n"
        << false << QStringList{"Программа загружена в Vantor-01"};
    QTest::newRow("English studio says it in English")
        << flashed + "sys.exit(0)\n"
        << true << QStringList{"Program uploaded to Vantor-01"};
    QTest::newRow("a script that names no aircraft gets no claim")
        << QByteArray("print('start_upload_firmware\\n' + '.*#' * 100, flush=True)\n"
                      "sys.exit(0)\n")
        << false << QStringList();
    // The line with the aircraft's name is printed here too, so the exit code has to decide: only
    // the error message may appear.
    QTest::newRow("a failed run is no success")
        << flashed + "print('error code: 9', flush=True)\nsys.exit(9)\n"
        << false << QStringList{"Произошла ошибка при загрузке прошивки. Попробуйте еще раз."};
}

void tst_RunPanel::successfulFlashNamesTheAircraft()
{
    QFETCH(QByteArray, script);
    QFETCH(bool, english);
    QFETCH(QStringList, texts);
    QVERIFY(writeScript(script));
    initKivoraResources();
    QTranslator translator;
    if (english) {
        // The .qm file lies in the program's resources, so initKivoraResources() has to run first
        // or the path is not found.
        QVERIFY(translator.load(":/Translations/KivoraStudio_en.qm"));
        QCoreApplication::installTranslator(&translator);
    }
    RunPanel *panel = makePanel();
    openAndShow(panel);
    RunEnds ends(panel, &RunPanel::uploadFinishedSignal);

    QTest::mouseClick(panel->uploadButton, Qt::LeftButton);

    // Waits for the number of ends and not for a code, because the rows end with different codes.
    // The translator stays installed until then, since the message is made at the end of the run.
    QTRY_COMPARE_WITH_TIMEOUT(ends.codes.size(), 1, runTimeout);
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(messages.texts(), texts);
    // The success note asks nothing: the work goes on while it shows.
    for (const UserMessages::Message &message : messages.messages)
        QCOMPARE(message.modal, message.text.contains("Vantor-01") ? false : true);
}

void tst_RunPanel::unwritableSketchStartsNoRun()
{
    // The sketch folder names a file, so the sketch cannot be written.
    QFile blocker(dir->path() + "/blocker");
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Replaced before the panel is built: the panel keeps the plain pointer it is given and would
    // otherwise hold the deleted saver.
    saver.reset(new CodeSaver(blocker.fileName() + "/", "sketch"));
    QVERIFY(writeScript(argumentRecordingScript(0)));
    RunPanel *panel = new RunPanel(surface,
                                   layout,
                                   QString(),
                                   QSize(37, 37),
                                   QPoint(2, 0),
                                   140,
                                   generator.get(),
                                   saver.get(),
                                   uploader.get(),
                                   nullptr);
    panel->setParent(window);
    openAndShow(panel);
    // Brings up an error list first, so that the later check can show the clicks hiding it.
    uploader->getErrorList()->append(makeError(12, 5, "ctx", "message"));
    emit uploader->uploadFinished(1);
    QSignalSpy compileStarted(panel, &RunPanel::compileStarted);
    QSignalSpy uploadStarted(panel, &RunPanel::uploadStarted);
    // Drops anything reported so far, so the count of 2 below is one message for each button.
    messages.clear();

    QTest::mouseClick(panel->compileButton, Qt::LeftButton);
    QTest::mouseClick(panel->uploadButton, Qt::LeftButton);

    QCOMPARE(messages.messages.size(), 2);
    QCOMPARE(compileStarted.count(), 0);
    QCOMPARE(uploadStarted.count(), 0);
    // The start of a run hides the last error list even when it goes no further.
    QVERIFY(!panel->showErrors);
    QCOMPARE(panel->errorText->size(), QSize(0, 0));
    // The recording script leaves args.json when it runs; its absence proves that neither click
    // started a process.
    QVERIFY(!QFileInfo::exists(dir->path() + "/args.json"));
}

void tst_RunPanel::portListDropsBuiltInUartsAndSorts_data()
{
    QTest::addColumn<QStringList>("ports");
    QTest::addColumn<QString>("remembered");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("current");

    // The filter is case-sensitive, so ttyama1 stays while ttyAMA0 goes. Sorting is by character
    // code, in which lower-case a comes after U, so ttyama1 is first in descending order.
    QTest::newRow("built-in UARTs dropped, names in descending order")
        << QStringList{"ttyUSB0", "ttyAMA0", "ttyACM0", "ttyUSB1", "ttyama1"} << ""
        << QStringList{"ttyama1", "ttyUSB1", "ttyUSB0", "ttyACM0"} << "ttyama1";
    QTest::newRow("remembered port becomes current")
        << QStringList{"ttyUSB0", "ttyUSB1"} << "ttyUSB0" << QStringList{"ttyUSB1", "ttyUSB0"}
        << "ttyUSB0";
    // No match, so the first item of the sorted list stays current: ttyUSB1, not ttyUSB0.
    QTest::newRow("remembered port compares case-sensitively")
        << QStringList{"ttyUSB0", "ttyUSB1"} << "TTYUSB0" << QStringList{"ttyUSB1", "ttyUSB0"}
        << "ttyUSB1";
    // The remembered port is itself filtered out, so there is nothing to select.
    QTest::newRow("only built-in UARTs leave the box empty")
        << QStringList{"ttyAMA0", "ttyAMA1"} << "ttyAMA0" << QStringList() << "";
}

void tst_RunPanel::portListDropsBuiltInUartsAndSorts()
{
    QFETCH(QStringList, ports);
    QFETCH(QString, remembered);
    QFETCH(QStringList, items);
    QFETCH(QString, current);
    PreferencesManager::lastSelectedCOM = remembered;
    RunPanel *panel = makePanel();
    panel->portLister = [ports] { return ports; };

    panel->readSystemCOMs();

    QStringList shown;
    for (int i = 0; i < panel->portBox->count(); ++i)
        shown << panel->portBox->itemText(i);
    QCOMPARE(shown, items);
    QCOMPARE(panel->portBox->currentText(), current);
}

void tst_RunPanel::portRefreshKeepsTheUsersChoice()
{
    PreferencesManager::lastSelectedCOM = "ttyUSB2";
    RunPanel *panel = makePanel();
    QStringList ports = {"ttyUSB0"};
    // Captured by reference: assigning to ports later acts like plugging in or pulling out a
    // device before the next refresh.
    panel->portLister = [&ports] { return ports; };

    panel->readSystemCOMs();
    QCOMPARE(panel->portBox->currentText(), QString("ttyUSB0"));
    // The flag stays false while the remembered port is missing, so a later refresh still looks
    // for it.
    QVERIFY(!panel->savedPortApplied);

    // The remembered port is applied when it appears ...
    ports = QStringList{"ttyUSB0", "ttyUSB1", "ttyUSB2"};
    panel->readSystemCOMs();
    QCOMPARE(panel->portBox->currentText(), QString("ttyUSB2"));
    QVERIFY(panel->savedPortApplied);

    // ... and only once: later the user's own choice survives the refresh.
    panel->portBox->setCurrentIndex(panel->portBox->findText("ttyUSB1"));
    panel->readSystemCOMs();
    QCOMPARE(panel->portBox->currentText(), QString("ttyUSB1"));

    // A port that has gone is not restored.
    ports = QStringList{"ttyUSB0", "ttyUSB2"};
    panel->readSystemCOMs();
    // ttyUSB1 is gone, so the selection falls to the first item in descending order, which is
    // ttyUSB2.
    QCOMPARE(panel->portBox->currentText(), QString("ttyUSB2"));
    ports = QStringList{"ttyUSB0"};
    panel->readSystemCOMs();
    QCOMPARE(panel->portBox->currentText(), QString("ttyUSB0"));
}

void tst_RunPanel::portRefreshRunsOnTheTimer()
{
    RunPanel *panel = makePanel();
    panel->portLister = [] { return QStringList{"ttyUSB0"}; };

    // Nothing calls readSystemCOMs() here: the box can only be filled by the panel's 500 ms timer,
    // which fires while this wait runs the event loop.
    QTRY_COMPARE_WITH_TIMEOUT(panel->portBox->count(), 1, runTimeout);
    QCOMPARE(panel->portBox->currentText(), QString("ttyUSB0"));
}

void tst_RunPanel::englishTranslationNamesTheRunTexts()
{
    initKivoraResources();
    QTranslator english;
    QVERIFY(english.load(":/Translations/KivoraStudio_en.qm"));
    // Installed before the panel is built, because the button texts are translated during
    // construction.
    QCoreApplication::installTranslator(&english);
    RunPanel *panel = makePanel();
    // An upload that ends without errors makes the panel write its list anew, leaving just the
    // heading, now in English.
    emit uploader->uploadFinished(0);
    // Removed before the comparisons, as a failed one leaves the function at once. The texts were
    // set while the translator was active and do not change back.
    QCoreApplication::removeTranslator(&english);

    QCOMPARE(panel->compileButton->text(), QString("Compile \n program"));
    QCOMPARE(panel->uploadButton->text(), QString("Flash \n program"));
    QCOMPARE(panel->errorText->toPlainText(), QString("Errors in the program:\n"));
}

void tst_RunPanel::errorsOfOtherFilesAreListedButNotPassedOn()
{
    writeScript(silentScript());
    RunPanel *panel = makePanel();
    RunEnds ends(panel, &RunPanel::uploadFinishedSignal);
    const QString build = dir->path() + "/build/";
    // Started so that the uploader knows the folder and name of its sketch before the output is
    // parsed; the parser needs them to tell the sketch's own errors from those of a header.
    uploader->uploadProgram(
        build, "sketch", QString(), ProgramUploader::VANTOR_V8, ProgramUploader::WIRELESS);
    uploader->parseBuildOutput(
        "/opt/kivora/include/VantorCore.h:12:5: error: 'x' was not declared in this scope\n"
        "   12 |     x();\n      |     ^\n" +
        build.toUtf8() +
        "sketch.ino:14:3: error: 'y' was not declared in this scope\n"
        "   14 |   y();\n      |   ^\nerror code: 1\n");

    emit uploader->uploadFinished(1);

    // Line 12 of the header is no block's line: it is listed with its file only.
    QCOMPARE(ends.lines, QList<int>{14});
    const QString plain = panel->errorText->toPlainText();
    QVERIFY2(plain.startsWith("Ошибки в программе:\nСтрока 14:\nИмя «y» здесь неизвестно"),
             qPrintable(plain));
    QVERIFY2(plain.contains("Ошибка в библиотеке Vantor, а не в блоках."), qPrintable(plain));
    panel->errorText->setDetailsShown(true);
    const QString text = panel->errorText->toPlainText().mid(plain.size() + 1);
    QVERIFY2(text.startsWith("Line:14, column: 3,"), qPrintable(text));
    // The header's error came first in the output but is listed last, with its path and position
    // in place of "Line:".
    QVERIFY2(text.endsWith("/opt/kivora/include/VantorCore.h:12:5:\n"
                           "'x' was not declared in this scope\n\n"),
             qPrintable(text));
    QVERIFY(panel->showErrors);
}

void tst_RunPanel::cancelStopsTheRunAndTheNextOneStarts_data()
{
    QTest::addColumn<bool>("compile");
    QTest::newRow("Compile") << true;
    QTest::newRow("Flash") << false;
}

void tst_RunPanel::cancelStopsTheRunAndTheNextOneStarts()
{
    QFETCH(bool, compile);
    // Prints two marks and then sleeps for 600 seconds, far beyond the 30-second limit of the
    // waits, so the run can end in time only by being cancelled.
    writeScript("print('start_upload_firmware .*#.*#', flush=True)\ntime.sleep(600)\n");
    RunPanel *panel = makePanel();
    openAndShow(panel);
    QPushButton *button = compile ? panel->compileButton : panel->uploadButton;
    QProgressBar *bar = compile ? panel->compileProgressBar : panel->uploadProgressBar;
    RunEnds ends(panel,
                 compile ? &RunPanel::compileFinishedSignal : &RunPanel::uploadFinishedSignal);
    QVERIFY(!panel->cancelButton->isVisible());

    QTest::mouseClick(button, Qt::LeftButton);
    // Waits for output from the script, so that Cancel meets a process that is really running and
    // a bar that has something to reset.
    QTRY_VERIFY_WITH_TIMEOUT(bar->value() > 0, runTimeout);
    QVERIFY(panel->cancelButton->isVisible());
    // 10 + 265 = 275, the same height at which the error list begins.
    QCOMPARE(panel->cancelButton->geometry().top(), surfaceY + 265);
    QTest::mouseClick(panel->cancelButton, Qt::LeftButton);

    // A cancelled run still ends with the normal finished signal, but with a code of its own, by
    // which it differs from a failure and raises no message.
    QTRY_COMPARE_WITH_TIMEOUT(
        ends.codes, QList<int>{BuildScriptRunner::cancelledExitCode}, runTimeout);
    QCOMPARE(bar->value(), 0);
    QCOMPARE(bar->text(), QString("Отменено"));
    QVERIFY(!panel->cancelButton->isVisible());
    QVERIFY(messages.messages.isEmpty());

    // No "wait" box: the next run starts, and its bar shows percent again.
    writeScript(argumentRecordingScript(0));
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(ends.codes.size(), 2, runTimeout);
    QCOMPARE(ends.codes.at(1), 0);
    QVERIFY(messages.messages.isEmpty());
    // The cancelled text must not stick: the bar is back to its value followed by a percent sign,
    // such as "0%" for 0.
    QCOMPARE(bar->text(), QString("%1%").arg(bar->value()));
}

QTEST_MAIN(tst_RunPanel)
#include "tst_runpanel.moc"
