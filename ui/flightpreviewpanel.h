#pragma once

#include "preview/flightpreview.h"
#include "preview/flightrunner.h"
#include "preview/flightsnapshot.h"
#include "preview/previewmarks.h"
#include "ui_panel.h"

#include <QString>

class CodeBlock;
class CodeField;
class FlightRunner;
class FlightView;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QSlider;
class QTimer;
class SensorAssumptionsView;

// The slide-out panel that shows where the program will fly: the flight from
// above and from the side, Play/Pause with a slider over its steps, and the
// pre-flight findings. While it is open the flight follows every edit, the
// block of the current step is highlighted on the canvas and blocks with
// findings carry a mark; closed, it costs nothing and marks nothing. The
// program is flown from a snapshot on a thread of its own: the flight shown
// stays until the new one comes, a moment after the edit.
class FlightPreviewPanel : public UI_Panel
{
    Q_OBJECT

public:
    FlightPreviewPanel(Surface *surface,
                       QLayout *layout,
                       const QString &iconPath,
                       const QSize &iconSize,
                       const QPoint &iconOffset,
                       int ticketTop,
                       CodeField *codeField);
    ~FlightPreviewPanel() override;

    void resize() override;
    void render() override;

    // The sketch was generated again. While open, a text other than the one
    // last flown is flown again; the same text costs a comparison.
    void programChanged(const QString &code);
    // Whether a flight of the program is under way, its result not shown yet.
    bool isFlying() const;
    // Waits for the flight under way, if any, and shows it.
    void waitForFlight();
    // Every block was replaced (undo, redo, opening): the flight names the
    // old blocks, so the next sketch is flown even when its text is the same.
    void programReplaced();
    // Before a flash: with findings the user is asked whether to fly anyway
    // (No by default). False when the flash is to be cancelled.
    bool confirmFlash();
    // A block clicked on the canvas: the slider goes to the first step the
    // block (or a block inside it) issued, without moving the highlight.
    void showMomentOf(CodeBlock *block);

    const FlightRecord &flight() const { return record; }
    // The blocks the findings blame, for the canvas to mark.
    const PreviewMarks &marks() const { return findingMarks; }
    int currentStep() const;
    bool isPlaying() const;
    void setPlaying(bool play);

    QWidget *body = nullptr;
    FlightView *view = nullptr;
    QPushButton *playButton = nullptr;
    QSlider *slider = nullptr;
    QLabel *timeLabel = nullptr;
    QListWidget *findingsList = nullptr;
    QTimer *playTimer = nullptr;
    SensorAssumptionsView *assumptionsView = nullptr;
    // Under the controls, on a step whose effect the flight does not show.
    QLabel *stepNote = nullptr;
    // Shown while a flight that takes a while is worked out: the flight
    // shown is of the program before the last edit.
    QLabel *flyingNote = nullptr;

signals:
    // The block whose code stands on this sketch line is to be highlighted.
    void showCodeLine(int line);
    // Finding marks on the blocks changed: the canvas needs painting.
    void marksChanged();

private:
    FlightLimits limits() const;
    FlightRecord flyNow() const;
    FlightSource programNow() const;
    void fly();
    void showFlight(const FlightResult &result);
    void forgetFlight();
    void showFindings();
    // The sensors the program reads, with what is assumed of them.
    void showAssumptions(const QStringList &sensorsRead);
    QStringList sensorsReadNow() const;
    void stepChanged(int index);
    // When the step's command was done.
    double endOfStep(int index) const;
    // The aircraft and the clock at playSeconds.
    void showMoment();
    void advancePlayback();
    void updatePlayButton();
    void placeBody();
    // The user changed what the sensors are assumed to read: a change of the
    // program, undone and saved with it, so the flight is flown again.
    void assumptionsEdited(const FlightAssumptions &assumptions);

    CodeField *codeField = nullptr;
    FlightRunner *runner = nullptr;
    QTimer *flyingNoteDelay = nullptr;
    FlightRecord record;
    // The sensors the flight shown reads.
    QStringList sensorsRead;
    PreviewMarks findingMarks;
    QString flownCode;
    bool hasFlight = false;
    bool wasOpened = false;
    // Seconds of the flight shown: where playback has reached, or the end of
    // the step picked.
    double playSeconds = 0;
    // Paused part way: Play goes on from playSeconds instead of from the
    // beginning of the slider's step.
    bool resumeFromMoment = false;
};
