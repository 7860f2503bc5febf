/*
 * Turns the block program into a sketch on disk and hands it to the compiler or the uploader, one
 * run at a time. A press on either button passes the refusals, then prepareRun, which saves the
 * sketch, then startRun, which sets running; compileFinished or uploadFinished later calls endRun
 * and lets listErrors show what went wrong. Errors carry sketch lines that are led back to blocks,
 * so the saved text and the blocks' line numbers must come from the same generation. A separate
 * timer keeps the hidden port box in step with the ports present.
 */
#include "runpanel.h"

#include "app/preferencesmanager.h"
#include "app/usermessages.h"
#include "blocks/codeblock.h"
#include "blocks/variable.h"
#include "codegen/codegenerator.h"
#include "editor/codefield.h"
#include "highlighter.h"
#include "library/blockslibrary.h"
#include "library/palettesearch.h"
#include "preview/compilechecks.h"
#include "preview/findingtext.h"
#include "storage/codesaver.h"
#include "surface.h"
#include "toolchain/compilermessages.h"
#include "toolchain/programbuilder.h"
#include "toolchain/programcompiler.h"
#include "toolchain/programuploader.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDebug>
#include <QLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QSerialPortInfo>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace {

// The run panel keeps its width whatever the scale: its widgets have fixed sizes.
const int runPanelWidth = 180;
const QColor runPanelColor(108, 178, 55);
const int portRefreshInterval = 500;
const int errorFontSize = 10;

// First sizes only: placeWidgets later gives these widgets the width of the panel body and the
// height from their WidgetPlace.
const QSize buttonSize(120, 50);
const QSize boxSize(120, 25);

// The run texts have always lived in the save/load panel's translation context.
const char *const runTextContext = "SaveLoadPanel";
const char *const errorHeaderText = QT_TRANSLATE_NOOP("SaveLoadPanel", "Ошибки в программе:\n");

// Places of the widgets in the panel, relative to the surface: x after the
// ticket, y from the top, and the height; the width fills the body.
struct WidgetPlace
{
    int xAfterTicket;
    int y;
    int height;
};

const WidgetPlace boardPlace = {6, 20, 25};
const WidgetPlace programmerPlace = {6, 50, 25};
const WidgetPlace portPlace = {6, 80, 25};
// Starts at 90, inside the port box's 80 to 105, which works because that box is never shown.
const WidgetPlace compilePlace = {6, 90, 50};
const WidgetPlace compileBarPlace = {8, 145, 25};
const WidgetPlace uploadPlace = {6, 180, 50};
const WidgetPlace uploadBarPlace = {8, 235, 25};
// Below the upload bar, where the error list lies after a run; the list is
// hidden while a run goes on.
const WidgetPlace cancelPlace = {6, 265, 30};
// The error list starts below the upload bar, where the cancel button stands
// during a run, so the upload button stays whole and can be pressed again; it
// reaches down to 5 px above the bottom of the surface.
const WidgetPlace errorPlace = {6, 265, 0};
const int bodyRightMargin = 10;
const int errorBottomMargin = 5;

// The programmer as the run panel shows it; the preferences keep its name.
const char *const wirelessLabel = QT_TRANSLATE_NOOP("RunPanel", "По Wi-Fi");

QString translateRunText(const char *text)
{
    return QCoreApplication::translate(runTextContext, text);
}

} // namespace

// The panel deletes builder, the port box, its timer and the cancel button itself. It does not
// delete codeGenerator, codeSaver, uploader and codeField, and each of them may be null: what
// needs it is then skipped.
RunPanel::RunPanel(Surface *surface,
                   QLayout *layout,
                   const QString &iconPath,
                   const QSize &iconSize,
                   const QPoint &iconOffset,
                   int ticketTop,
                   CodeGenerator *codeGenerator,
                   CodeSaver *codeSaver,
                   ProgramUploader *uploader,
                   CodeField *codeField)
    : UI_Panel(surface, layout, iconPath, iconSize, iconOffset, ticketTop),
      codeGenerator(codeGenerator), codeSaver(codeSaver), uploader(uploader), codeField(codeField)
{
    builder = new ProgramBuilder();
    if (uploader != nullptr) {
        connect(uploader, &ProgramUploader::progressUpdated, this, &RunPanel::updateProgress);
        connect(uploader, &ProgramUploader::uploadFinished, this, &RunPanel::uploadFinished);
    }
    connect(builder->compiler,
            &ProgramCompiler::progressUpdated,
            this,
            &RunPanel::updateCompileProgress);
    connect(builder->compiler, &ProgramCompiler::uploadFinished, this, &RunPanel::compileFinished);

    openWidth = runPanelWidth;
    panelWidth = runPanelWidth;
    setPanelColors(runPanelColor);

    compileButton = new QPushButton(
        translateRunText(QT_TRANSLATE_NOOP("SaveLoadPanel", "Компиляция \n программы")));
    compileButton->setFixedSize(buttonSize);
    connect(compileButton, &QPushButton::released, this, &RunPanel::compileProgram);
    addWidget(compileButton);

    uploadButton = new QPushButton(
        translateRunText(QT_TRANSLATE_NOOP("SaveLoadPanel", "Загрузить \n программу")));
    uploadButton->setFixedSize(buttonSize);
    uploadButton->setEnabled(true);
    connect(uploadButton, &QPushButton::released, this, &RunPanel::uploadProgram);
    addWidget(uploadButton);

    // Not one of the panel's widgets, which are shown whenever the panel is
    // open: this one is shown only while a run goes on.
    cancelButton = new QPushButton(tr("Отменить"));
    // The layout makes the button a child of the window, which may delete it first; the destructor
    // asks this pointer before touching it.
    cancelButtonAlive = cancelButton;
    cancelButton->setEnabled(false);
    cancelButton->setVisible(false);
    connect(cancelButton, &QPushButton::clicked, this, &RunPanel::cancelRun);
    if (!panelLayout.isNull())
        panelLayout->addWidget(cancelButton);

    // The box index is later cast to the ArduinoBoard of both the compiler and the uploader, so
    // the order here must match those enums.
    const QStringList boards = {ProgramUploader::boardsNames[0], ProgramUploader::boardsNames[1]};
    boardBox = makeChoiceBox(boards, PreferencesManager::lastSelectedBoard);
    connect(
        boardBox, QOverload<int>::of(&QComboBox::activated), this, &RunPanel::boardSelectedEvent);
    addWidget(boardBox);

    // The label list has one entry, so only the first programmer is shown under another text; its
    // item data still holds the name.
    programmerBox = makeChoiceBox({ProgramUploader::programmersNames},
                                  PreferencesManager::lastSelectedProgrammer,
                                  {tr(wirelessLabel)});
    addWidget(programmerBox);

    // The port is chosen by the build script's connection; the box only
    // carries the remembered name, so it is never shown.
    portBox = new QComboBox();
    portBox->setFixedSize(boxSize);

    portRefreshTimer = new QTimer();
    connect(portRefreshTimer, &QTimer::timeout, this, &RunPanel::readSystemCOMs);
    portRefreshTimer->start(portRefreshInterval);

    compileProgressBar = new QProgressBar();
    compileProgressBar->setFixedSize(boxSize);
    addWidget(compileProgressBar);
    uploadProgressBar = new QProgressBar();
    uploadProgressBar->setFixedSize(boxSize);
    addWidget(uploadProgressBar);

    errorText = new ErrorListView();
    QFont font(QStringLiteral("Courier"));
    font.setFixedPitch(true);
    // Truncated, not rounded: at a scale of 1.25 the size 12.5 becomes 12. Qt rejects a point size
    // of zero or less, hence the lower bound.
    font.setPointSize(std::max(1, int(float(errorFontSize) * uiScaleFactor)));
    errorText->setFont(font);
    errorText->setReadOnly(true);
    errorHighlighter = new Highlighter(errorText->document());
    // Must stay the last widget added: the destructor takes widgets.last() for this view when it
    // decides whether the highlighter still exists.
    addWidget(errorText);

    showErrors = false;
    placeWidgets();
}

RunPanel::~RunPanel()
{
    if (!cancelButtonAlive.isNull()) {
        if (!panelLayout.isNull())
            panelLayout->removeWidget(cancelButton);
        delete cancelButton;
    }
    delete portRefreshTimer;
    delete builder;
    delete portBox;
    // The text view may already be gone with the main window; the highlighter
    // then went with its document.
    if (!widgets.isEmpty() && !widgets.last().isNull())
        delete errorHighlighter;
    errorHighlighter = nullptr;
}

// An item shows its label, or its name where labels has no entry, and carries the name as data. A
// remembered name that is not in the list leaves the box at its first item.
QComboBox *RunPanel::makeChoiceBox(const QStringList &names,
                                   const QString &remembered,
                                   const QStringList &labels)
{
    auto *box = new QComboBox();
    for (int i = 0; i < names.size(); ++i)
        box->addItem(labels.value(i, names.at(i)), names.at(i));
    const int rememberedIndex = names.indexOf(remembered);
    if (rememberedIndex >= 0)
        box->setCurrentIndex(rememberedIndex);
    box->setFixedSize(boxSize);
    return box;
}

void RunPanel::resize()
{
    UI_Panel::resize();
    placeWidgets();
}

void RunPanel::render()
{
    UI_Panel::render();
    // The button was not passed to addWidget, so its visibility has to be settled here as well as
    // in placeWidgets.
    cancelButton->setVisible(opened && running != Run::None);
}

// Widget positions count from the surface's parent, so the surface's own position is added to each
// place. The common width is what the ticket and the right margin leave: 180 - 30 - 10 = 140 for a
// ticket 30 wide.
void RunPanel::placeWidgets()
{
    const QPoint origin = surface != nullptr ? surface->pos() : QPoint();
    const int surfaceHeight = surface != nullptr ? surface->height() : 0;
    const int t = ticketWidth;
    const int width = std::max(0, panelWidth - t - bodyRightMargin);
    const auto place = [&](QWidget *widget, const WidgetPlace &at) {
        widget->move(origin.x() + t + at.xAfterTicket, origin.y() + at.y);
        widget->setFixedSize(width, at.height);
    };
    place(boardBox, boardPlace);
    place(programmerBox, programmerPlace);
    place(portBox, portPlace);
    place(compileButton, compilePlace);
    place(compileProgressBar, compileBarPlace);
    place(uploadButton, uploadPlace);
    place(uploadProgressBar, uploadBarPlace);
    place(cancelButton, cancelPlace);
    cancelButton->setVisible(opened && running != Run::None);

    // Moved before it is sized, as the height is measured from its own y: with the surface at 0
    // and 800 high, 800 - 265 - 5 leaves 530. A closed list is shrunk to nothing instead of
    // hidden, since the panel shows its widgets whenever it is open.
    errorText->move(origin.x() + t + errorPlace.xAfterTicket, origin.y() + errorPlace.y);
    if (showErrors)
        errorText->setFixedSize(width,
                                std::max(0, surfaceHeight - errorText->y() - errorBottomMargin));
    else
        errorText->setFixedSize(0, 0);
}

// Blanks and hyphens become underscores, so "Board A-1" gives BOARD_A_1.
QString RunPanel::boardMacroName() const
{
    QString name = boardBox->currentText().toUpper();
    name.replace(QLatin1Char(' '), QLatin1Char('_'));
    name.replace(QLatin1Char('-'), QLatin1Char('_'));
    return name;
}

// Besides returning the text, generating gives the blocks their line numbers, which
// refuseProgramThatWillNotCompile relies on while ignoring the text. Without a code field the
// generator gets a null start block and empty lists; without a generator the result is empty and
// no block is touched.
QString RunPanel::currentSketchText()
{
    if (codeGenerator == nullptr)
        return QString();
    // Generated from the program as it is now, so the text written and the
    // line numbers kept in the blocks belong to the same generation.
    CodeBlock *startBlock = nullptr;
    QList<CodeBlock *> headers;
    QList<Variable *> noVariables;
    QList<Variable *> *variables = &noVariables;
    if (codeField != nullptr) {
        startBlock = codeField->getStartBlock();
        headers = codeField->getFunctionHeaders();
        if (codeField->library != nullptr)
            variables = &codeField->library->variables;
    }
    return codeGenerator->generateCode(startBlock, &headers, variables, boardMacroName());
}

// Closes the old error list, stores the choices in the preferences and saves a freshly generated
// sketch. The choices are remembered even when saving then fails; on false the caller must not
// start a run.
bool RunPanel::prepareRun(RunChoice &choice)
{
    showErrors = false;
    errorText->setFixedSize(0, 0);

    choice.port = portBox->currentText();
    choice.board = boardBox->currentIndex();
    choice.programmer = programmerBox->currentIndex();

    PreferencesManager::lastSelectedCOM = choice.port;
    PreferencesManager::lastSelectedBoard = boardBox->currentText();
    // The name, not the label shown, because makeChoiceBox looks the remembered value up among
    // names.
    PreferencesManager::lastSelectedProgrammer = programmerBox->currentData().toString();

    if (codeSaver == nullptr)
        return false;
    return codeSaver->saveInoCode(currentSketchText(), QString(), QString());
}

// True stops the caller. A second run would overwrite the sketch the current one is working on,
// and running can describe only one.
bool RunPanel::refuseWhileRunning()
{
    if (running == Run::None)
        return false;
    const QString text =
        running == Run::Compile
            ? tr("Программа ещё компилируется. Новый запуск возможен после окончания "
                 "компиляции.")
            : tr("Программа ещё загружается. Новый запуск возможен после окончания загрузки.");
    UserMessages::show(UserMessages::Message::Kind::Information, tr("Подождите"), text);
    return true;
}

// Checks the blocks before a build is started and reports in the same list as a build does.
// Without a code field or its library nothing is checked and the run goes ahead.
bool RunPanel::refuseProgramThatWillNotCompile()
{
    if (codeField == nullptr || codeField->library == nullptr)
        return false;
    currentSketchText(); // the blocks get the lines of the sketch as it is now
    const QVector<FlightFinding> findings =
        compileFindings(FlightPreview::programOf(codeField->getStartBlock(),
                                                 codeField->getFunctionHeaders(),
                                                 codeField->library->variables));
    if (findings.isEmpty())
        return false;
    QList<SourceCodeError> errors;
    QString text = translateRunText(errorHeaderText) +
                   tr("Программа не скомпилируется, сборка не начата.") + QStringLiteral("\n\n");
    for (const FlightFinding &finding : findings) {
        SourceCodeError error;
        error.line = finding.line;
        error.message = finding.message;
        errors.append(error);
        text += tr("Строка %1:").arg(finding.line) + QLatin1Char('\n') + finding.message +
                QStringLiteral("\n\n");
    }
    errorText->showReport(text);
    // resize reads showErrors, so it is set first; otherwise the report would stay at size 0.
    showErrors = true;
    resize();
    emit programRefused(errors);
    return true;
}

void RunPanel::compileProgram()
{
    // The order matters. An unfinished edit is settled first, so that the generated text can
    // include it; a callback that is not set counts as consent. The running check comes next
    // because the compile check renumbers the blocks and can open the error list in the place of
    // the cancel button.
    if ((finishSlotEdit && !finishSlotEdit()) || refuseWhileRunning() ||
        refuseProgramThatWillNotCompile())
        return;
    RunChoice choice;
    if (!prepareRun(choice))
        return;
    // Before the call to the compiler: if that reported its end at once, a startRun after it would
    // leave running set and further runs refused.
    startRun(Run::Compile, compileProgressBar);
    emit compileStarted();
    builder->compiler->compileProgram(codeSaver->getSketchFolder(),
                                      codeSaver->getSketchName(),
                                      choice.port,
                                      ProgramCompiler::ArduinoBoard(choice.board),
                                      ProgramCompiler::ArduinoProgrammer(choice.programmer));
}

void RunPanel::uploadProgram()
{
    if ((finishSlotEdit && !finishSlotEdit()) || refuseWhileRunning() ||
        refuseProgramThatWillNotCompile())
        return;
    // Asked after the checks, so the user is not asked about a program that would be refused
    // anyway.
    if (confirmFlash && !confirmFlash())
        return;
    RunChoice choice;
    if (!prepareRun(choice))
        return;
    emit uploadStarted();
    if (uploader == nullptr)
        return;
    startRun(Run::Upload, uploadProgressBar);
    uploader->uploadProgram(codeSaver->getSketchFolder(),
                            codeSaver->getSketchName(),
                            choice.port,
                            ProgramUploader::ArduinoBoard(choice.board),
                            ProgramUploader::ArduinoProgrammer(choice.programmer));
}

void RunPanel::startRun(Run run, QProgressBar *bar)
{
    running = run;
    // A bar that said "cancelled" shows percent again.
    bar->resetFormat();
    cancelButton->setEnabled(true);
    placeWidgets();
}

// Only asks for the stop: running stays set until the finish signal reaches endRun. The button is
// disabled at once, so a second click cannot ask again.
void RunPanel::cancelRun()
{
    if (running == Run::None)
        return;
    cancelButton->setEnabled(false);
    if (running == Run::Compile)
        builder->compiler->cancel();
    else if (uploader != nullptr)
        uploader->cancel();
}

// A successful run leaves the bar at its last value, a failed one goes back to 0, and a cancelled
// one says so in the bar until startRun restores the percent text. The button is only disabled
// here; the resize in listErrors hides it.
void RunPanel::endRun(QProgressBar *bar, int errorCode)
{
    running = Run::None;
    cancelButton->setEnabled(false);
    if (errorCode != 0)
        bar->setValue(0);
    if (errorCode == BuildScriptRunner::cancelledExitCode)
        bar->setFormat(tr("Отменено"));
}

void RunPanel::updateCompileProgress(int progress)
{
    compileProgressBar->setValue(progress);
}

void RunPanel::updateProgress(int progress)
{
    uploadProgressBar->setValue(progress);
}

void RunPanel::resetErrorText()
{
    errorText->showReport(translateRunText(errorHeaderText));
}

void RunPanel::compileFinished(int errorCode)
{
    // Must come before listErrors, whose resize would otherwise still see a run and leave the
    // cancel button over the error list.
    endRun(compileProgressBar, errorCode);
    QList<SourceCodeError> noErrors;
    QList<SourceCodeError> *errors = builder->compiler->getErrorList();
    if (errors == nullptr)
        errors = &noErrors;
    // A failed build says where, as a failed upload does.
    listErrors(*errors, builder->compiler->otherFileErrors());
    emit compileFinishedSignal(errorCode, *errors);
}

void RunPanel::uploadFinished(int errorCode)
{
    // uploader needs no null check in this slot, which is connected only when there is one.
    endRun(uploadProgressBar, errorCode);
    QList<SourceCodeError> noErrors;
    QList<SourceCodeError> *errors = uploader->getErrorList();
    if (errors == nullptr)
        errors = &noErrors;
    listErrors(*errors, uploader->otherFileErrors());
    if (errorCode == 0 && !uploader->flashedAircraft().isEmpty())
        tellFlashed(uploader->flashedAircraft());
    emit uploadFinishedSignal(errorCode, *errors);
}

void RunPanel::tellFlashed(const QString &aircraft)
{
    UserMessages::Message message;
    message.kind = UserMessages::Message::Kind::Information;
    message.text = tr("Программа загружена в %1").arg(aircraft);
    // Nothing to answer: the child goes on working while it shows.
    message.modal = false;
    UserMessages::show(message);
}

void RunPanel::listErrors(const QList<SourceCodeError> &errors,
                          const QList<SourceCodeError> &otherFileErrors)
{
    // Also reached after a run without errors: the list is then closed and left with its header
    // alone.
    showErrors = !errors.isEmpty() || !otherFileErrors.isEmpty();
    resize();
    if (!showErrors) {
        resetErrorText();
        return;
    }

    // First what is wrong and where, in plain words; the compiler's own
    // records follow under Details.
    QString plain = translateRunText(errorHeaderText);
    QStringList told;
    for (const SourceCodeError &error : errors) {
        // The place is part of the compared text, so the same message in two blocks is told twice,
        // but a repeat within one block once. The details below keep both records.
        const QString item =
            whereIs(error) + QLatin1Char('\n') +
            CompilerMessages::plainText(error.message,
                                        [this](const QString &name) { return userNameOf(name); });
        // A mistake often makes the compiler say the same thing twice.
        if (told.contains(item))
            continue;
        told << item;
        plain += item + QStringLiteral("\n\n");
    }
    if (!otherFileErrors.isEmpty())
        plain += tr("Ошибка в библиотеке Vantor, а не в блоках. Подробности — под кнопкой "
                    "«Подробнее».") +
                 QStringLiteral("\n\n");

    QString details;
    for (const SourceCodeError &error : errors) {
        // One multi-argument substitution, so a "%" in a message stays as it
        // is; an error outside any function has no context to show.
        const QString context = error.context.trimmed().isEmpty()
                                    ? QString()
                                    : QStringLiteral(" ") + error.context + QLatin1Char(',');
        details += QStringLiteral("Line:%1, column: %2,%3\n%4\n\n")
                       .arg(QString::number(error.line),
                            QString::number(error.column),
                            context,
                            error.message);
    }
    // No block made these lines: the file is named as the compiler named it.
    for (const SourceCodeError &error : otherFileErrors) {
        details += QStringLiteral("%1:%2:%3:\n%4\n\n")
                       .arg(error.file,
                            QString::number(error.line),
                            QString::number(error.column),
                            error.message);
    }
    errorText->showReport(plain, details);
}

// Relies on the line map matching the sketch that was built. A line that belongs to no block, or a
// panel without a code field, falls back to the line number.
QString RunPanel::whereIs(const SourceCodeError &error) const
{
    const CodeBlock *block =
        codeField != nullptr ? codeField->lineMap().blockAtCodeLine(error.line) : nullptr;
    if (block != nullptr)
        return tr("Блок «%1»:").arg(blockTitle(block));
    return tr("Строка %1:").arg(error.line);
}

// Leads an identifier from a compiler message back to the name the user knows. Variables are
// searched first, then for each function its own name and its parameters, and the first match
// wins. An empty result means that no name was found.
QString RunPanel::userNameOf(const QString &identifier) const
{
    if (codeField == nullptr)
        return QString();
    if (codeField->library != nullptr) {
        for (const Variable *variable : qAsConst(codeField->library->variables)) {
            if (variable != nullptr && variable->latinName == identifier)
                return variable->name;
        }
    }
    for (const CodeBlock *header : codeField->getFunctionHeaders()) {
        // The identifier is what stands before the first bracket: "turn(a, b)" gives "turn".
        if (header->codeCall.section(QLatin1Char('('), 0, 0).trimmed() == identifier)
            return PaletteSearch::labelOf(header->signature).trimmed();
        for (int i = 0; i < header->getArgsCount(); ++i) {
            const CodeBlock *parameter = header->args->at(i);
            // The user's name follows the first colon of the signature: "number: step" gives
            // "step".
            if (parameter != nullptr && parameter->latinName == identifier)
                return parameter->signature.section(QLatin1Char(':'), 1).trimmed();
        }
    }
    return QString();
}

// Choosing a board also selects its default programmer. Qt sends activated only for a choice by
// the user, so the programmer restored in the constructor is not overwritten.
void RunPanel::boardSelectedEvent(int index)
{
    qDebug() << "selected" << index;
    if (uploader == nullptr)
        return;
    const QString programmer =
        uploader->getDefaultProgrammerName(ProgramUploader::ArduinoBoard(index));
    // Searched by data, since the text shown may be a label; an unknown name leaves the choice as
    // it is.
    const int programmerIndex = programmerBox->findData(programmer);
    if (programmerIndex >= 0)
        programmerBox->setCurrentIndex(programmerIndex);
}

QStringList RunPanel::systemPortNames() const
{
    if (portLister)
        return portLister();
    QStringList names;
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &port : ports)
        names << port.portName();
    return names;
}

// Rebuilds the box at each tick of the timer without losing the choice. The saved port is applied
// once, at the first reading that contains it; otherwise the port selected before the clear is
// selected again. If that one has gone, the first of the sorted names is left selected.
void RunPanel::readSystemCOMs()
{
    const QString previous = portBox->currentText();
    portBox->clear();

    QStringList names = systemPortNames();
    // The computer's built-in UARTs are never the aircraft's link.
    names.erase(std::remove_if(names.begin(),
                               names.end(),
                               [](const QString &name) {
                                   return name.contains(QLatin1String("AMA"), Qt::CaseSensitive);
                               }),
                names.end());
    // Descending by text, not by number: ttyUSB1 comes before ttyUSB0, but COM9 before COM10.
    std::sort(names.begin(), names.end(), std::greater<QString>());

    bool rememberedSelected = false;
    for (const QString &name : qAsConst(names)) {
        portBox->addItem(name);
        if (!savedPortApplied && name == PreferencesManager::lastSelectedCOM) {
            portBox->setCurrentIndex(portBox->count() - 1);
            savedPortApplied = true;
            rememberedSelected = true;
        }
    }
    // With ttyUSB0 selected and ttyUSB1 newly plugged in, the refilled box stands at ttyUSB1,
    // index 0; this puts it back to ttyUSB0, now at index 1.
    if (!rememberedSelected && !previous.isEmpty()) {
        const int previousIndex = portBox->findText(previous);
        if (previousIndex >= 0)
            portBox->setCurrentIndex(previousIndex);
    }
}
