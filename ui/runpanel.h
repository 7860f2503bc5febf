#pragma once

#include "errorlistview.h"
#include "toolchain/sourcecodeerror.h"
#include "ui_panel.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class CodeField;
class CodeGenerator;
class CodeSaver;
class Highlighter;
class ProgramBuilder;
class ProgramUploader;
class QComboBox;
class QProgressBar;
class QPushButton;
class QTimer;

// The slide-out panel that builds the block program and flashes it into the
// aircraft: board and programmer choice, a button and a progress bar for each
// run, and the list of compiler errors after a failed upload. The serial port
// box is kept up to date from the system but never shown.
class RunPanel : public UI_Panel
{
    Q_OBJECT

public:
    // Lists the names of the serial ports present; null means the system's list.
    using PortLister = std::function<QStringList()>;

    // The first six arguments are those of every panel. The code field, when
    // given, is the program whose sketch a run writes.
    RunPanel(Surface *surface,
             QLayout *layout,
             const QString &iconPath,
             const QSize &iconSize,
             const QPoint &iconOffset,
             int ticketTop,
             CodeGenerator *codeGenerator,
             CodeSaver *codeSaver,
             ProgramUploader *uploader,
             CodeField *codeField);
    ~RunPanel() override;

    void resize() override;
    void render() override;

    // The board define of the sketch for the chosen board: its name in upper
    // case with spaces and hyphens turned into underscores ("VANTOR_V7").
    QString boardMacroName() const;

    QPushButton *compileButton = nullptr;
    QPushButton *uploadButton = nullptr;
    // Stops the running build or upload; shown only during a run.
    QPushButton *cancelButton = nullptr;
    QComboBox *boardBox = nullptr;
    QComboBox *programmerBox = nullptr;
    QComboBox *portBox = nullptr;
    QProgressBar *compileProgressBar = nullptr;
    QProgressBar *uploadProgressBar = nullptr;
    QTimer *portRefreshTimer = nullptr;
    CodeGenerator *codeGenerator = nullptr;
    CodeSaver *codeSaver = nullptr;
    ProgramBuilder *builder = nullptr;
    ProgramUploader *uploader = nullptr;
    // Plain words first, the compiler's text under its Details button.
    ErrorListView *errorText = nullptr;
    Highlighter *errorHighlighter = nullptr;
    bool showErrors = false;
    bool savedPortApplied = false;

    PortLister portLister;
    // Asked when Flash is pressed, before anything is written; false cancels
    // the flash. Compile never asks.
    std::function<bool()> confirmFlash;
    // Ends a slot edit still open when Compile or Flash is pressed, with the
    // checks a press elsewhere runs; false when one refused the typed text
    // (its message said so), and then the run does not start.
    std::function<bool()> finishSlotEdit;

signals:
    void compileStarted();
    void compileFinishedSignal(int errorCode, QList<SourceCodeError> &errors);
    void uploadStarted();
    void uploadFinishedSignal(int errorCode, QList<SourceCodeError> &errors);
    // Compile or Flash found mistakes that stop the sketch from compiling and
    // started nothing; the errors name the lines of the blocks at fault.
    void programRefused(QList<SourceCodeError> &errors);

public slots:
    void compileProgram();
    void uploadProgram();
    void cancelRun();
    void updateCompileProgress(int progress);
    void updateProgress(int progress);
    void readSystemCOMs();

private slots:
    void compileFinished(int errorCode);
    void uploadFinished(int errorCode);
    void boardSelectedEvent(int index);

private:
    enum class Run { None, Compile, Upload };

    struct RunChoice
    {
        QString port;
        int board = 0;
        int programmer = 0;
    };

    // Items show their label (the name when there is none) and carry the
    // name, which the preferences keep whatever the interface language.
    QComboBox *makeChoiceBox(const QStringList &names,
                             const QString &remembered,
                             const QStringList &labels = {});
    // Tells the user when a run is going on; true then, and nothing else may
    // start: a second run would rewrite the sketch the first one builds and
    // reset the progress, the error list and the marks the first one shows.
    bool refuseWhileRunning();
    // Lists the mistakes that would stop the sketch from compiling, when
    // the program has any; true then, and no run may start.
    bool refuseProgramThatWillNotCompile();
    // Hides the error list, remembers the choices and writes the sketch file;
    // false when the sketch could not be written (the user has been told).
    bool prepareRun(RunChoice &choice);
    QString currentSketchText();
    void resetErrorText();
    // Shows the errors of the run that just ended, or hides the list; errors
    // in other files than the sketch follow with their file named.
    void listErrors(const QList<SourceCodeError> &errors,
                    const QList<SourceCodeError> &otherFileErrors);
    // Where the error is: the block whose code stands on its line, or the line.
    QString whereIs(const SourceCodeError &error) const;
    // The name the user gave the variable, parameter or function the sketch
    // calls by the identifier; empty for any other identifier.
    QString userNameOf(const QString &identifier) const;
    // Says into which aircraft the program was flashed.
    void tellFlashed(const QString &aircraft);
    // Ends the bookkeeping of a run; a cancelled one says so in its bar.
    void endRun(QProgressBar *bar, int errorCode);
    void startRun(Run run, QProgressBar *bar);
    void placeWidgets();
    QStringList systemPortNames() const;

    CodeField *codeField = nullptr;
    // The cancel button goes with the window that holds it.
    QPointer<QPushButton> cancelButtonAlive;
    // The run started from this panel that has not ended yet.
    Run running = Run::None;
};
