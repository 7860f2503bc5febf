// The flight preview through the real window: the panel opens from its
// ticket, playing and the slider highlight the block of each step on the
// canvas, a clicked block moves the slider, findings mark their blocks while
// the program is faulty, the preferences set the ceiling, and Flash asks
// before flying a program with findings. The charts are numbered in the
// interface's locale under a legend, playback moves the aircraft through each
// command to the end of the flight, and still commands leave the path alone.
#define QTEST_QPA_MOUSE_HANDLING

#include "support/fakebuildscript.h"
#include "support/messagesink.h"
#include "support/programfactory.h"
#include "support/windowdriver.h"

#include "app/interfacelocale.h"
#include "library/blockcatalogue.h"
#include "toolchain/programcompiler.h"
#include "toolchain/programuploader.h"
#include "ui/flightpreviewpanel.h"
#include "ui/flightview.h"
#include "ui/runpanel.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>

#include <memory>

namespace {

const char *const takeoffBlock = "void:Автовзлет";
const char *const landBlock = "void:Автопосадка";
const char *const forwardBlock = "void:Вперед на %int см";
const char *const raiseBlock = "void:Увеличить высоту на %int см";
const char *const frontLightBlock = "void:Передний светодиод R:%int G:%int B:%int";
const char *const waitBlock = "void:Подождать %n секунд";
const QString sideTitlePrefix = QStringLiteral("Высота за время полёта: ");
const int runTimeout = 30000;

QList<CodeBlock *> selection(UI_Manager *ui)
{
    return *ui->codeField->selectedBlocks;
}

// Amber pixels on the canvas along the top of the block's finding mark, which
// runs a few pixels above the block.
int markPixelsAbove(UI_Manager *ui, const CodeBlock *block)
{
    const QImage canvas = ui->canvasSurface->pixmap->toImage();
    const double zoom = ui->codeField->zoom;
    int count = 0;
    for (int dy = 1; dy <= 5; ++dy) {
        const int y = int(block->position.y() * zoom) - dy;
        for (int x = int(block->position.x() * zoom); x < int(block->position.x() * zoom) + 40;
             ++x) {
            const QColor colour = canvas.pixelColor(x, y);
            if (colour.red() > 200 && colour.green() > 120 && colour.green() < 210 &&
                colour.blue() < 60)
                ++count;
        }
    }
    return count;
}

} // namespace

class tst_FlightPreviewPanel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void playAndSliderHighlightTheBlockOfEachStep();
    void clickedBlockMovesTheSliderToItsFirstStep();
    void findingMarksFollowTheProgram();
    void flashAsksOnceWhenThePreviewFindsProblems_data();
    void flashAsksOnceWhenThePreviewFindsProblems();
    void ceilingComesFromThePreferences_data();
    void ceilingComesFromThePreferences();
    void chartsAreNumberedInTheInterfaceLocaleUnderALegend_data();
    void chartsAreNumberedInTheInterfaceLocaleUnderALegend();
    void playbackMovesThroughEachCommandToTheEndOfTheFlight_data();
    void playbackMovesThroughEachCommandToTheEndOfTheFlight();
    void stillCommandsAddNoPathPoints();
    void aFlightPastTheFenceStaysInView();

private:
    UI_Manager *ui() const { return window->uiManager; }
    FlightPreviewPanel *panel() const { return ui()->flightPreviewPanel(); }
    // The panel marks the block for the canvas to draw.
    bool isMarked(const CodeBlock *block) const { return panel()->marks().isMarked(block->id()); }
    // Appends a Motion statement with the typed text below the last block of
    // the main script and paints the program as an edit would.
    CodeBlock *append(const char *signature, const QString &typed = QString());
    // The same from any tab, with a text typed into each slot in turn.
    CodeBlock *appendFrom(int tab, const char *signature, const QStringList &typed);
    void openPanel();
    void clickOnBlock(CodeBlock *block);
    void clickWidget(QWidget *widget, QPoint at);

    std::unique_ptr<MainWindow> window;
};

void tst_FlightPreviewPanel::init()
{
    windowdriver::startAfresh();
    PreferencesManager::flightCeilingMetres = PreferencesManager::defaultFlightCeilingMetres;
    PreferencesManager::flightFenceMetres = PreferencesManager::defaultFlightFenceMetres;
    windowdriver::reopen(window);
}

void tst_FlightPreviewPanel::cleanup()
{
    window.reset();
    setInterfaceLanguage(QLocale::Russian);
    ProgramCompiler::getInstance()->setScriptFolder(QString());
}

CodeBlock *tst_FlightPreviewPanel::append(const char *signature, const QString &typed)
{
    return appendFrom(
        BlockCatalogue::MotionTab, signature, typed.isEmpty() ? QStringList() : QStringList{typed});
}

CodeBlock *
tst_FlightPreviewPanel::appendFrom(int tab, const char *signature, const QStringList &typed)
{
    CodeField *field = ui()->codeField;
    CodeBlock *block = ProgramParts::copyOf(*field->library, tab, QString::fromUtf8(signature));
    if (block == nullptr)
        return nullptr;
    for (int i = 0; i < typed.size(); ++i)
        ProgramParts::typeIn(block, i, typed.at(i));
    block->linkAfter(field->getStartBlock()->getLast());
    ui()->repaintProgram();
    panel()->waitForFlight();
    return block;
}

void tst_FlightPreviewPanel::openPanel()
{
    windowdriver::click(window.get(),
                        windowdriver::ticketCentre(window.get(), UI_Manager::FlightPreviewIndex));
    QVERIFY(panel()->opened);
    QVERIFY(panel()->body->isVisible());
    panel()->waitForFlight();
}

void tst_FlightPreviewPanel::clickOnBlock(CodeBlock *block)
{
    // Near the left edge, away from the slots.
    const QPoint grip(8, block->size.height() / 2);
    windowdriver::click(window.get(),
                        windowdriver::canvasToWindow(
                            window.get(), (block->position + grip) * ui()->codeField->zoom));
}

void tst_FlightPreviewPanel::clickWidget(QWidget *widget, QPoint at)
{
    windowdriver::click(window.get(), widget->mapTo(window.get(), at));
}

void tst_FlightPreviewPanel::playAndSliderHighlightTheBlockOfEachStep()
{
    CodeBlock *takeoff = append(takeoffBlock);
    CodeBlock *forward = append(forwardBlock, QStringLiteral("100"));
    CodeBlock *land = append(landBlock);
    openPanel();
    const FlightRecord &flight = panel()->flight();
    QCOMPARE(flight.steps.size(), 3);
    const QList<const CodeBlock *> issuers{takeoff, forward, land};
    for (int i = 0; i < 3; ++i)
        QCOMPARE(flight.steps.at(i).blockId, issuers.at(i)->id());
    QVERIFY(flight.findings.isEmpty());
    QCOMPARE(panel()->findingsList->item(0)->text(), QStringLiteral("Проблем не найдено."));

    // Far away first: each highlight must bring its block back into view.
    ui()->codeField->panCanvas(QPoint(2000, 2000));
    ui()->repaintProgram();
    QVERIFY(!ui()->visibleCanvas().contains(takeoff->position));

    struct Seen
    {
        int step;
        QList<CodeBlock *> selected;
        bool inView;
    };
    QList<Seen> seen;
    connect(panel(), &FlightPreviewPanel::showCodeLine, this, [&] {
        const int step = panel()->currentStep();
        // The steps name their issuers in order (checked above).
        const CodeBlock *block = issuers.value(step, nullptr);
        seen.append({step,
                     selection(ui()),
                     block != nullptr && ui()->visibleCanvas().contains(block->position)});
    });
    clickWidget(panel()->playButton, panel()->playButton->rect().center());
    QVERIFY(panel()->isPlaying());
    QCOMPARE(panel()->playButton->text(), QStringLiteral("Пауза"));
    QTRY_VERIFY_WITH_TIMEOUT(!panel()->isPlaying(), 15000);
    QCOMPARE(panel()->playButton->text(), QStringLiteral("Пуск"));
    QCOMPARE(panel()->currentStep(), 2);
    QCOMPARE(seen.size(), 3);
    for (int i = 0; i < seen.size(); ++i) {
        QCOMPARE(seen.at(i).step, i);
        QCOMPARE(seen.at(i).selected, QList<CodeBlock *>{const_cast<CodeBlock *>(issuers.at(i))});
        QVERIFY(seen.at(i).inView);
    }

    // The slider, moved by hand, does the same.
    panel()->slider->setValue(1);
    QCOMPARE(selection(ui()), QList<CodeBlock *>{forward});

    // A point of the path in the top view: the take-off spot is the start.
    clickWidget(panel()->view, panel()->view->topViewPosition(0).toPoint());
    QCOMPARE(panel()->currentStep(), 0);
    QCOMPARE(selection(ui()), QList<CodeBlock *>{takeoff});
}

void tst_FlightPreviewPanel::clickedBlockMovesTheSliderToItsFirstStep()
{
    append(takeoffBlock);
    CodeBlock *forward = append(forwardBlock, QStringLiteral("100"));
    CodeBlock *land = append(landBlock);
    openPanel();
    QCOMPARE(panel()->currentStep(), 0);
    // The open panel leaves a narrow canvas: the program moves to its left edge.
    ui()->codeField->panCanvas(QPoint(10 - land->position.x(), 0));
    ui()->repaintProgram();

    clickOnBlock(land);
    QCOMPARE(panel()->currentStep(), 2);
    clickOnBlock(forward);
    QCOMPARE(panel()->currentStep(), 1);
    // The jump highlights nothing: the click leaves the selection as it was.
    QVERIFY(selection(ui()).isEmpty());
}

void tst_FlightPreviewPanel::findingMarksFollowTheProgram()
{
    append(takeoffBlock);
    CodeBlock *forward = append(forwardBlock, QStringLiteral("100"));
    // Closed, the panel marks nothing.
    QVERIFY(!isMarked(forward));
    QCOMPARE(markPixelsAbove(ui(), forward), 0);
    openPanel();
    QVERIFY(isMarked(forward));
    QTRY_VERIFY(markPixelsAbove(ui(), forward) > 0);
    QCOMPARE(panel()->findingsList->count(), 1);
    QListWidgetItem *finding = panel()->findingsList->item(0);
    QVERIFY2(finding->text().contains(QStringLiteral("посадку")), qPrintable(finding->text()));

    // A click on the finding highlights the block to blame.
    ui()->codeField->resetBlocksSelection();
    clickWidget(panel()->findingsList->viewport(),
                panel()->findingsList->visualItemRect(finding).center());
    QCOMPARE(selection(ui()), QList<CodeBlock *>{forward});

    // Fixed by dragging a landing from the palette under the last block.
    CodeBlock *entry = windowdriver::paletteEntry(window.get(), 0, QString::fromUtf8(landBlock));
    QVERIFY(entry);
    const QPoint grip(8, entry->size.height() / 2);
    const QPoint pressAt = entry->position + grip;
    const QPoint dropAt = windowdriver::canvasToWindow(
                              window.get(), forward->position + QPoint(0, forward->size.height())) +
                          grip;
    windowdriver::drag(window.get(),
                       {pressAt, (pressAt + dropAt) / 2, dropAt + QPoint(2, 3), dropAt});
    panel()->waitForFlight();
    QVERIFY(forward->next != nullptr);
    QCOMPARE(forward->next->signature, QString::fromUtf8(landBlock));
    QVERIFY(!isMarked(forward));
    QTRY_COMPARE(markPixelsAbove(ui(), forward), 0);
    QCOMPARE(panel()->findingsList->item(0)->text(), QStringLiteral("Проблем не найдено."));

    // Faulty again, then the panel closes: the marks go with it.
    CodeBlock *landing = forward->next;
    landing->unlink();
    CodeBlock::deleteTree(landing);
    ui()->repaintProgram();
    panel()->waitForFlight();
    QVERIFY(isMarked(forward));
    windowdriver::click(window.get(),
                        windowdriver::ticketCentre(window.get(), UI_Manager::FlightPreviewIndex));
    QVERIFY(!panel()->opened);
    QVERIFY(!isMarked(forward));
    QTRY_COMPARE(markPixelsAbove(ui(), forward), 0);
}

void tst_FlightPreviewPanel::flashAsksOnceWhenThePreviewFindsProblems_data()
{
    QTest::addColumn<bool>("lands");
    QTest::addColumn<bool>("yes"); // the answer, when asked
    QTest::addColumn<bool>("flashed");
    QTest::newRow("findings, no: nothing is flashed") << false << false << false;
    QTest::newRow("findings, yes: flashed anyway") << false << true << true;
    QTest::newRow("no findings: flashed without a question") << true << false << true;
}

void tst_FlightPreviewPanel::flashAsksOnceWhenThePreviewFindsProblems()
{
    QFETCH(bool, lands);
    QFETCH(bool, yes);
    QFETCH(bool, flashed);
    append(takeoffBlock);
    append(forwardBlock, QStringLiteral("100"));
    if (lands)
        append(landBlock);

    QTemporaryDir scripts;
    const QString runs = scripts.filePath(QStringLiteral("runs.txt"));
    QVERIFY(writeFakeScript(scripts.path(),
                            "target = sys.argv[sys.argv.index('-t') + 1]\n"
                            "open('" +
                                runs.toUtf8() +
                                "', 'a').write(target + '\\n')\n"
                                "sys.exit(0)\n"));
    ui()->uploader->setScriptFolder(scripts.path());
    ProgramCompiler::getInstance()->setScriptFolder(scripts.path());
    RunPanel *run = ui()->runPanel();
    run->portLister = [] { return QStringList(); };
    QSignalSpy compileEnds(run, &RunPanel::compileFinishedSignal);
    QSignalSpy uploadEnds(run, &RunPanel::uploadFinishedSignal);
    RecordingMessageSink user(yes ? UserMessages::Answer::Yes : UserMessages::Answer::No);
    // The preview panel stays closed: the flight is worked out for the flash.
    windowdriver::click(window.get(),
                        windowdriver::ticketCentre(window.get(), UI_Manager::RunIndex));
    QVERIFY(run->opened);

    clickWidget(run->compileButton, run->compileButton->rect().center());
    QTRY_COMPARE_WITH_TIMEOUT(compileEnds.count(), 1, runTimeout);
    QVERIFY(user.questions.isEmpty());

    clickWidget(run->uploadButton, run->uploadButton->rect().center());
    QCOMPARE(user.questions.size(), lands ? 0 : 1);
    if (!lands) {
        const UserMessages::Question &question = user.questions.first();
        QCOMPARE(question.text,
                 QStringLiteral("Предпросмотр полёта нашёл проблем: 1. Всё равно лететь?"));
        QCOMPARE(question.buttons, UserMessages::Question::Buttons::YesNo);
        QVERIFY(question.defaultAnswer == UserMessages::Answer::No);
        QVERIFY(question.escapeAnswer == UserMessages::Answer::No);
    }
    if (flashed)
        QTRY_COMPARE_WITH_TIMEOUT(uploadEnds.count(), 1, runTimeout);
    else
        QTest::qWait(200);
    QCOMPARE(readWholeFile(runs), QByteArray(flashed ? "build\nupload\n" : "build\n"));
    QVERIFY(!panel()->opened);
}

void tst_FlightPreviewPanel::ceilingComesFromThePreferences_data()
{
    // Take-off climbs to 1 m, so the raise sets the highest altitude.
    QTest::addColumn<QByteArray>("member");
    QTest::addColumn<QString>("raiseCm");
    QTest::addColumn<bool>("aboveCeiling");
    QTest::newRow("missing: 2.5 m catches 2.6 m") << QByteArray() << "160" << true;
    QTest::newRow("missing: 2.5 m lets 2.4 m pass") << QByteArray() << "140" << false;
    QTest::newRow("3 m lets 2.6 m pass")
        << QByteArray(R"("flight_ceiling_m": 3)") << "160" << false;
    QTest::newRow("2 m catches 2.4 m") << QByteArray(R"("flight_ceiling_m": 2)") << "140" << true;
    QTest::newRow("negative means 2.5 m")
        << QByteArray(R"("flight_ceiling_m": -1)") << "140" << false;
    QTest::newRow("zero means 2.5 m") << QByteArray(R"("flight_ceiling_m": 0)") << "140" << false;
    QTest::newRow("text means 2.5 m") << QByteArray(R"("flight_ceiling_m": "3")") << "160" << true;
}

void tst_FlightPreviewPanel::ceilingComesFromThePreferences()
{
    QFETCH(QByteArray, member);
    QFETCH(QString, raiseCm);
    QFETCH(bool, aboveCeiling);
    window.reset();
    QVERIFY(QDir().mkpath(PreferencesManager::appFolderPath()));
    QFile file(PreferencesManager::prefsFilePath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The window keeps its usual size; only the row's member varies.
    file.write("{\"window_width\": 720, \"window_height\": 540" +
               (member.isEmpty() ? QByteArray() : ", " + member) + "}");
    file.close();
    windowdriver::reopen(window);

    append(takeoffBlock);
    CodeBlock *raise = append(raiseBlock, raiseCm);
    append(landBlock);
    openPanel();
    QStringList checks;
    for (const FlightFinding &finding : panel()->flight().findings)
        checks << finding.check;
    QCOMPARE(checks, aboveCeiling ? QStringList{"above-ceiling"} : QStringList());
    QCOMPARE(isMarked(raise), aboveCeiling);
}

void tst_FlightPreviewPanel::chartsAreNumberedInTheInterfaceLocaleUnderALegend_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QChar>("decimalMark");
    QTest::addColumn<QChar>("wrongMark");
    QTest::newRow("Russian interface: decimal comma")
        << int(QLocale::Russian) << QChar(',') << QChar('.');
    QTest::newRow("English interface: decimal point")
        << int(QLocale::English) << QChar('.') << QChar(',');
}

void tst_FlightPreviewPanel::chartsAreNumberedInTheInterfaceLocaleUnderALegend()
{
    QFETCH(int, language);
    QFETCH(QChar, decimalMark);
    QFETCH(QChar, wrongMark);
    setInterfaceLanguage(QLocale::Language(language));
    append(takeoffBlock);
    append(forwardBlock, QStringLiteral("150"));
    append(landBlock);
    openPanel();
    // Painted once, as the panel shows it.
    QVERIFY(!panel()->view->grab().isNull());
    const QStringList texts = panel()->view->texts();
    const QString all = texts.join(QLatin1Char('|'));
    const QString tenths = QStringLiteral("2") + decimalMark + QStringLiteral("5");

    // The legend: the start, the fence and the ceiling.
    QVERIFY2(texts.contains(QStringLiteral("старт")), qPrintable(all));
    QVERIFY2(texts.contains(QStringLiteral("ограждение 4 × 4 м")), qPrintable(all));
    QVERIFY2(texts.count(QStringLiteral("потолок ") + tenths + QStringLiteral(" м")) >= 1,
             qPrintable(all));
    // Units on both charts: metres on each, seconds where time runs.
    QVERIFY2(texts.count(QStringLiteral("м")) >= 3, qPrintable(all));
    QVERIFY2(texts.contains(QStringLiteral("с")), qPrintable(all));

    // Numbered axes: metres across and up the top view (the fence reaches
    // -2 and 2), seconds and metres on the side view; no number anywhere is
    // written the other language's way.
    QStringList numbers;
    for (const QString &text : texts) {
        bool isNumber = false;
        interfaceLocale().toDouble(text, &isNumber);
        if (isNumber)
            numbers << text;
    }
    for (const char *metres : {"-2", "0", "2"})
        QVERIFY2(numbers.count(QLatin1String(metres)) >= 2, qPrintable(numbers.join(' ')));
    QVERIFY2(numbers.size() >= 10, qPrintable(numbers.join(' ')));
    const QRegularExpression otherWay(QStringLiteral("\\d\\") + wrongMark + QStringLiteral("\\d"));
    QVERIFY2(!all.contains(otherWay), qPrintable(all));

    // The title and the clock say the time the same way: take-off 3 s, 1.5 m
    // at 0.5 m/s with 0.2 s to settle, landing 3 s.
    const QString seconds = QStringLiteral("9") + decimalMark + QStringLiteral("2");
    QVERIFY2(texts.contains(sideTitlePrefix + seconds + QStringLiteral(" с")), qPrintable(all));
    panel()->slider->setValue(panel()->slider->maximum());
    QCOMPARE(panel()->timeLabel->text(), seconds + QStringLiteral(" с"));
}

void tst_FlightPreviewPanel::playbackMovesThroughEachCommandToTheEndOfTheFlight_data()
{
    // Take-off, the command, a landing; Play from the command's step.
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("step");
    QTest::addColumn<char>("axis"); // 'x' forward or 'z' up
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::newRow("a move") << QByteArray(forwardBlock) << "100" << 1 << 'x' << 0.0 << 1.0;
    QTest::newRow("a climb") << QByteArray(raiseBlock) << "100" << 1 << 'z' << 1.0 << 2.0;
    // No command between: the landing itself is the step played.
    QTest::newRow("a landing") << QByteArray() << QString() << 1 << 'z' << 1.0 << 0.0;
}

void tst_FlightPreviewPanel::playbackMovesThroughEachCommandToTheEndOfTheFlight()
{
    QFETCH(QByteArray, command);
    QFETCH(QString, typed);
    QFETCH(int, step);
    QFETCH(char, axis);
    QFETCH(double, from);
    QFETCH(double, to);
    append(takeoffBlock);
    if (!command.isEmpty())
        append(command.constData(), typed);
    append(landBlock);
    openPanel();
    const FlightStep played = panel()->flight().steps.at(step);
    FlightView *view = panel()->view;

    struct Sample
    {
        double seconds;
        double along;
        QString clock;
    };
    QVector<Sample> samples;
    // After the panel's own handler: what the frame shows.
    connect(panel()->playTimer, &QTimer::timeout, this, [&] {
        const FlightView::Place place = view->placeAt(view->moment());
        samples.append(
            {view->moment(), axis == 'x' ? place.x : place.z, panel()->timeLabel->text()});
    });
    panel()->slider->setValue(step);
    clickWidget(panel()->playButton, panel()->playButton->rect().center());
    QVERIFY(panel()->isPlaying());
    QTRY_VERIFY_WITH_TIMEOUT(!panel()->isPlaying(), 15000);

    // Part way through the command the aircraft is part way, and it only
    // ever goes on towards the command's end.
    const double begin = played.t;
    const double end = played.t + played.seconds;
    int during = 0;
    double last = from;
    for (const Sample &sample : qAsConst(samples)) {
        if (sample.seconds <= begin || sample.seconds >= end)
            continue;
        ++during;
        QVERIFY2(qMin(from, to) < sample.along && sample.along < qMax(from, to),
                 qPrintable(QStringLiteral("%1 at %2 s").arg(sample.along).arg(sample.seconds)));
        QVERIFY(std::abs(sample.along - from) >= std::abs(last - from) - 1e-9);
        last = sample.along;
    }
    QVERIFY2(during >= 3, qPrintable(QString::number(during)));

    // The end: the command done, the clock at the time the title gives.
    const FlightView::Place place = view->placeAt(view->moment());
    QCOMPARE(view->moment(), panel()->flight().seconds);
    QCOMPARE(place.z, 0.0);
    if (axis == 'x')
        QCOMPARE(place.x, to);
    QCOMPARE(panel()->currentStep(), panel()->flight().steps.size() - 1);
    QString title;
    for (const QString &text : view->texts()) {
        if (text.startsWith(sideTitlePrefix))
            title = text.mid(sideTitlePrefix.size());
    }
    QCOMPARE(panel()->timeLabel->text(), title);
    QCOMPARE(samples.constLast().clock, title);
}

void tst_FlightPreviewPanel::stillCommandsAddNoPathPoints()
{
    append(takeoffBlock);
    appendFrom(BlockCatalogue::ControlTab, frontLightBlock, {"255", "0", "0"});
    appendFrom(BlockCatalogue::ControlTab, waitBlock, {"1"});
    append(forwardBlock, QStringLiteral("100"));
    append(landBlock);
    openPanel();
    const FlightRecord &flight = panel()->flight();
    QCOMPARE(flight.steps.size(), 5);
    QCOMPARE(flight.path, (QVector<int>{0, 3, 4}));
    QCOMPARE(panel()->view->pathSize(), 3);
    // The light and the wait leave the aircraft where the take-off did, and
    // the slider on them shows it there.
    QCOMPARE(panel()->view->topViewPosition(2), panel()->view->topViewPosition(0));
    panel()->slider->setValue(2);
    const FlightView::Place waiting = panel()->view->placeAt(panel()->view->moment());
    QCOMPARE(waiting.x, 0.0);
    QCOMPARE(waiting.z, 1.0);
}

void tst_FlightPreviewPanel::aFlightPastTheFenceStaysInView()
{
    append(takeoffBlock);
    append(forwardBlock, QStringLiteral("600"));
    append(landBlock);
    openPanel();
    FlightView *view = panel()->view;
    QVERIFY(!view->grab().isNull());
    // Six metres forward, three past the fence: the chart takes it in.
    const QPointF farthest = view->topViewPosition(1);
    QVERIFY2(view->topViewArea().contains(farthest),
             qPrintable(QStringLiteral("%1, %2").arg(farthest.x()).arg(farthest.y())));
    QVERIFY(farthest.y() < view->topViewPosition(0).y());
}

QTEST_MAIN(tst_FlightPreviewPanel)
#include "tst_flightpreviewpanel.moc"
