#include "flightpreviewpanel.h"

#include "app/interfacelocale.h"
#include "app/preferencesmanager.h"
#include "app/usermessages.h"
#include "blocks/codeblock.h"
#include "editor/codefield.h"
#include "flightview.h"
#include "library/blockslibrary.h"
#include "preview/flightsnapshot.h"
#include "sensorassumptionsview.h"
#include "surface.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const int previewWidth = 360;
const QColor previewColor(90, 160, 220, 200);
const int bodyMargin = 2;
const int playIntervalMs = 40;
// Playback runs this many times faster than the flight.
const double playSpeed = 2.0;
const QColor noFindingsColor(90, 90, 90);
// A flight shown within this long after an edit needs no note that it is
// being worked out: the note would only flicker.
const int flyingNoteDelayMs = 250;

// What a step of this command does that the flight does not show; empty
// when it shows all of it.
QString stepNoteOf(const QString &command)
{
    const FlightModel::CoreCall *call = FlightModel::findCoreCall(command, true);
    if (!call || call->kind != FlightModel::CallKind::Attitude)
        return QString();
    return FlightPreviewPanel::tr("Предпросмотр не показывает движение от наклона, крена и "
                                  "скорости поворота: настоящий коптер от них сдвинется.");
}

} // namespace

FlightPreviewPanel::FlightPreviewPanel(Surface *surface,
                                       QLayout *layout,
                                       const QString &iconPath,
                                       const QSize &iconSize,
                                       const QPoint &iconOffset,
                                       int ticketTop,
                                       CodeField *codeField)
    : UI_Panel(surface, layout, iconPath, iconSize, iconOffset, ticketTop), codeField(codeField)
{
    openWidth = int(float(previewWidth) * uiScaleFactor);
    panelWidth = openWidth;
    setPanelColors(previewColor);

    body = new QWidget();
    body->setObjectName(QStringLiteral("flightPreviewBody"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);

    view = new FlightView();
    column->addWidget(view, 3);

    auto *controls = new QHBoxLayout();
    playButton = new QPushButton();
    controls->addWidget(playButton);
    slider = new QSlider(Qt::Horizontal);
    controls->addWidget(slider, 1);
    timeLabel = new QLabel();
    controls->addWidget(timeLabel);
    column->addLayout(controls);
    stepNote = new QLabel();
    stepNote->setWordWrap(true);
    stepNote->hide();
    column->addWidget(stepNote);
    flyingNote = new QLabel(tr("Полёт пересчитывается…"));
    flyingNote->hide();
    column->addWidget(flyingNote);

    column->addWidget(new QLabel(tr("Проверки перед полётом:")));
    findingsList = new QListWidget();
    findingsList->setWordWrap(true);
    column->addWidget(findingsList, 1);

    assumptionsView = new SensorAssumptionsView();
    column->addWidget(assumptionsView, 1);
    connect(assumptionsView,
            &SensorAssumptionsView::assumptionsEdited,
            this,
            &FlightPreviewPanel::assumptionsEdited);

    runner = new FlightRunner(this);
    connect(runner, &FlightRunner::flown, this, &FlightPreviewPanel::showFlight);
    flyingNoteDelay = new QTimer(this);
    flyingNoteDelay->setSingleShot(true);
    flyingNoteDelay->setInterval(flyingNoteDelayMs);
    connect(
        flyingNoteDelay, &QTimer::timeout, this, [this] { flyingNote->setVisible(isFlying()); });

    playTimer = new QTimer(this);
    playTimer->setInterval(playIntervalMs);
    connect(playTimer, &QTimer::timeout, this, &FlightPreviewPanel::advancePlayback);
    connect(playButton, &QPushButton::clicked, this, [this] { setPlaying(!isPlaying()); });
    connect(slider, &QSlider::valueChanged, this, &FlightPreviewPanel::stepChanged);
    // Dragging the slider takes the playback over.
    connect(slider, &QSlider::sliderPressed, this, [this] { setPlaying(false); });
    connect(view, &FlightView::stepClicked, this, [this](int index) {
        setPlaying(false);
        slider->setValue(index);
    });
    connect(findingsList, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        const int line = item->data(Qt::UserRole).toInt();
        if (line > 0)
            emit showCodeLine(line);
    });

    updatePlayButton();
    stepChanged(0);
    addWidget(body);
    placeBody();
}

FlightPreviewPanel::~FlightPreviewPanel() = default;

void FlightPreviewPanel::resize()
{
    UI_Panel::resize();
    placeBody();
}

void FlightPreviewPanel::placeBody()
{
    if (surface == nullptr || body == nullptr)
        return;
    const QRect area = surface->geometry();
    const int t = ticketWidth;
    body->move(area.x() + t + bodyMargin, area.y() + bodyMargin);
    body->setFixedSize(qMax(0, panelWidth - t - 2 * bodyMargin),
                       qMax(0, area.height() - 2 * bodyMargin));
}

void FlightPreviewPanel::render()
{
    UI_Panel::render();
    if (opened == wasOpened)
        return;
    wasOpened = opened;
    // Opening needs nothing here: the sketch generated after this paint
    // arrives through programChanged and is flown then.
    if (!opened)
        forgetFlight();
}

void FlightPreviewPanel::forgetFlight()
{
    runner->abandon();
    flyingNoteDelay->stop();
    flyingNote->hide();
    setPlaying(false);
    hasFlight = false;
    flownCode.clear();
    record = FlightRecord();
    sensorsRead.clear();
    if (findingMarks.clear())
        emit marksChanged();
}

FlightLimits FlightPreviewPanel::limits() const
{
    FlightLimits limits;
    limits.ceilingMetres = PreferencesManager::flightCeilingMetres;
    limits.fenceSideMetres = PreferencesManager::flightFenceMetres;
    return limits;
}

FlightRecord FlightPreviewPanel::flyNow() const
{
    if (codeField == nullptr || codeField->library == nullptr)
        return FlightRecord();
    // The studio has just written the sketch: its blocks hold their lines.
    FlightProgram program = FlightPreview::programOf(
        codeField->getStartBlock(), codeField->getFunctionHeaders(), codeField->library->variables);
    program.assumptions = codeField->flightAssumptions;
    return FlightPreview::fly(program, limits());
}

void FlightPreviewPanel::programChanged(const QString &code)
{
    // A flight under way of the same text is as good as one shown.
    if (!opened || ((hasFlight || isFlying()) && code == flownCode))
        return;
    flownCode = code;
    fly();
}

void FlightPreviewPanel::programReplaced()
{
    flownCode.clear();
}

FlightSource FlightPreviewPanel::programNow() const
{
    FlightSource source;
    source.start = codeField->getStartBlock();
    source.functionHeaders = codeField->getFunctionHeaders();
    source.variables = codeField->library->variables;
    source.assumptions = codeField->flightAssumptions;
    return source;
}

void FlightPreviewPanel::fly()
{
    if (codeField == nullptr || codeField->library == nullptr)
        return;
    // The studio has just written the sketch: its blocks hold their lines.
    runner->start([this] { return programNow(); }, limits());
    if (!flyingNoteDelay->isActive() && !flyingNote->isVisible())
        flyingNoteDelay->start();
}

bool FlightPreviewPanel::isFlying() const
{
    return runner->isFlying();
}

void FlightPreviewPanel::waitForFlight()
{
    runner->waitForFlight();
}

void FlightPreviewPanel::showFlight(const FlightResult &result)
{
    flyingNoteDelay->stop();
    flyingNote->hide();
    // The flight being played is gone; the new one waits at the same step.
    setPlaying(false);
    record = result.record;
    hasFlight = true;

    QVector<FlightView::Point> points;
    points.reserve(record.path.size());
    for (const int index : qAsConst(record.path)) {
        const FlightStep &step = record.steps.at(index);
        points.append({step.t, step.seconds, step.x, step.y, step.z, step.yaw, index});
    }
    const FlightLimits used = limits();
    view->setFlight(points, record.seconds, used.ceilingMetres, used.fenceSideMetres);
    {
        // Editing must not move the highlight: only the slider's own moves do.
        const QSignalBlocker quiet(slider);
        slider->setRange(0, qMax(0, record.steps.size() - 1));
        slider->setEnabled(!record.steps.isEmpty());
    }
    stepChanged(-1);
    showFindings();
    sensorsRead = result.sensorsRead;
    showAssumptions(sensorsRead);
    if (findingMarks.markFindings(record.findings))
        emit marksChanged();
}

void FlightPreviewPanel::showFindings()
{
    findingsList->clear();
    for (const FlightFinding &finding : qAsConst(record.findings)) {
        auto *item = new QListWidgetItem(finding.message, findingsList);
        item->setData(Qt::UserRole, finding.line);
    }
    if (record.findings.isEmpty()) {
        auto *item = new QListWidgetItem(tr("Проблем не найдено."), findingsList);
        item->setForeground(noFindingsColor);
        item->setFlags(Qt::NoItemFlags);
    }
}

int FlightPreviewPanel::currentStep() const
{
    return record.steps.isEmpty() ? -1 : slider->value();
}

double FlightPreviewPanel::endOfStep(int index) const
{
    const FlightStep &step = record.steps.at(index);
    return step.t + step.seconds;
}

// A negative index shows the slider's step without highlighting it. Stopped,
// the aircraft is shown where the step's command left it.
void FlightPreviewPanel::stepChanged(int index)
{
    const bool highlight = index >= 0;
    const int step = currentStep();
    const QString note = step >= 0 ? stepNoteOf(record.steps.at(step).command) : QString();
    stepNote->setText(note);
    stepNote->setVisible(!note.isEmpty());
    if (!isPlaying()) {
        playSeconds = step >= 0 ? endOfStep(step) : 0.0;
        resumeFromMoment = false;
    }
    showMoment();
    // A block being dragged keeps the selection it has.
    if (!highlight || step < 0 || (codeField != nullptr && codeField->mousePressed))
        return;
    const int line = record.steps.at(step).line;
    if (line > 0)
        emit showCodeLine(line);
}

void FlightPreviewPanel::showMoment()
{
    const int step = currentStep();
    if (step >= 0)
        view->setMoment(playSeconds, record.steps.at(step).t, endOfStep(step));
    else
        view->setMoment(playSeconds, -1, -1);
    timeLabel->setText(tr("%1 с").arg(interfaceLocale().toString(playSeconds, 'f', 1)));
}

bool FlightPreviewPanel::isPlaying() const
{
    return playTimer->isActive();
}

void FlightPreviewPanel::setPlaying(bool play)
{
    if (play && !record.steps.isEmpty()) {
        if (resumeFromMoment && playSeconds >= view->flightSeconds()) {
            // Play at the end starts over.
            const QSignalBlocker quiet(slider);
            slider->setValue(0);
            playSeconds = 0;
        } else if (!resumeFromMoment) {
            // A step picked by hand is played from its beginning.
            playSeconds = record.steps.at(slider->value()).t;
        }
        playTimer->start();
        // The step playing starts from is highlighted at once.
        stepChanged(slider->value());
    } else {
        // Paused part way, Play goes on from the same moment.
        if (isPlaying())
            resumeFromMoment = true;
        playTimer->stop();
    }
    updatePlayButton();
}

void FlightPreviewPanel::updatePlayButton()
{
    playButton->setText(isPlaying() ? tr("Пауза") : tr("Пуск"));
}

void FlightPreviewPanel::advancePlayback()
{
    const double end = view->flightSeconds();
    playSeconds = qMin(end, playSeconds + playSpeed * playIntervalMs / 1000.0);
    int step = slider->value();
    // Steps begin in order; the one under way is the last that has begun.
    while (step + 1 < record.steps.size() && record.steps.at(step + 1).t <= playSeconds)
        ++step;
    slider->setValue(step);
    showMoment();
    if (playSeconds >= end)
        setPlaying(false);
}

void FlightPreviewPanel::showMomentOf(CodeBlock *block)
{
    if (!opened || !hasFlight || block == nullptr || codeField == nullptr)
        return;
    const CodeLineMap::LineRange lines = codeField->lineMap().codeLinesOf(block);
    if (lines.isEmpty())
        return;
    for (int i = 0; i < record.steps.size(); ++i) {
        const int line = record.steps.at(i).line;
        if (line >= lines.first && line <= lines.last) {
            setPlaying(false);
            {
                // The clicked block stays the selection.
                const QSignalBlocker quiet(slider);
                slider->setValue(i);
            }
            stepChanged(-1);
            return;
        }
    }
}

bool FlightPreviewPanel::confirmFlash()
{
    // An open panel has flown the program of the last frame already, or is
    // flying it.
    if (opened)
        waitForFlight();
    const int problems = opened && hasFlight ? record.findings.size() : flyNow().findings.size();
    if (problems == 0)
        return true;
    UserMessages::Question question;
    question.title = tr("Предпросмотр полёта");
    question.text =
        tr("Предпросмотр полёта нашёл проблем: %n. Всё равно лететь?", nullptr, problems);
    question.buttons = UserMessages::Question::Buttons::YesNo;
    question.defaultAnswer = UserMessages::Answer::No;
    question.escapeAnswer = UserMessages::Answer::No;
    return UserMessages::ask(question) == UserMessages::Answer::Yes;
}

QStringList FlightPreviewPanel::sensorsReadNow() const
{
    QList<const CodeBlock *> headers;
    for (const CodeBlock *header : codeField->getFunctionHeaders())
        headers.append(header);
    return FlightSensors::readBy(codeField->getStartBlock(), headers);
}

void FlightPreviewPanel::showAssumptions(const QStringList &sensorsRead)
{
    if (codeField != nullptr)
        assumptionsView->showAssumptions(sensorsRead, codeField->flightAssumptions);
}

void FlightPreviewPanel::assumptionsEdited(const FlightAssumptions &assumptions)
{
    if (codeField == nullptr)
        return;
    {
        EditStep step(codeField->editHistory());
        codeField->flightAssumptions = assumptions;
    }
    // The sketch stays the same, and so do the sensors it reads: the flight
    // is flown again all the same.
    showAssumptions(opened && hasFlight ? sensorsRead : sensorsReadNow());
    if (opened)
        fly();
}
