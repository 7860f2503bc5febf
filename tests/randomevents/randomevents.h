#pragma once

// A restless user for the real main window: pointer presses, moves, releases,
// wheel steps, shortcuts and typing, drawn from a seed and aimed mostly at the
// blocks, slots, palette, tickets and panel controls. After every batch the
// program's rules are checked. A run is a flat list of events, one per line,
// so a failure can be written down, replayed and shrunk.
//
// Line format ("#" starts a comment line):
//     press X Y [L|R]      release X Y [L|R]      move X Y
//     wheel X Y STEPS [Ctrl]      key [Ctrl+][Shift+]NAME      type TEXT
//     stage search TEXT    stage marks    stage preview    stage rewrite
//     answer N
// Positions are in window coordinates of a window of windowSize. A stage puts
// in place what an undo must not trip over: a palette search for TEXT (the
// keyboard then goes back to the window), error marks as a failed upload
// sets them, or the flight preview panel opened; or it does what a second
// studio on the same file does: "rewrite" saves other contents over the
// project file. "answer N" answers the next question with the Nth of the
// answers it offers (counted from 0, modulo their number); a question with no
// answer given takes yes, no and cancel in turn.
//
// A message or question that comes while a button is held is a modal box:
// the release of that button goes to the box, not to the window.

#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

namespace RandomEvents {

struct Event
{
    enum class Kind { Press, Release, Move, Wheel, Key, Type, Stage, Answer };
    Kind kind = Kind::Move;
    QPoint pos;
    bool rightButton = false;
    int steps = 0;     // wheel
    bool ctrl = false; // wheel: with Ctrl held, which zooms the canvas
    int choice = 0;    // answer
    QString key;       // key: "Ctrl+Shift+Z", "Delete", ...
    QString text;      // type; stage: what it stages and its text
};

using Sequence = QVector<Event>;

// The window size every run starts with, so a sequence replays alike.
inline QSize windowSize()
{
    return QSize(1200, 760);
}

QString toLine(const Event &event);
// False, with the reason, for a line that is no event.
bool fromLine(const QString &line, Event *event, QString *error);
QString toText(const Sequence &events, const QStringList &comments = {});
bool fromText(const QString &text, Sequence *events, QString *error);
bool readFile(const QString &path, Sequence *events, QString *error);
bool writeFile(const QString &path, const Sequence &events, const QStringList &comments = {});

// What a run found: empty when every check held.
struct Outcome
{
    QString failure;
    int failedAt = -1; // index of the last event played before the failed check
    Sequence played;   // every event sent, in order
    QString summary;   // what the program held at the end
    bool failed() const { return !failure.isEmpty(); }
};

struct Options
{
    // Events between two checks (a check waits for the button to be up).
    int batch = 25;
    // Check after every event with the button up.
    bool checkEveryEvent = false;
    // Before each undo or redo drawn, a palette search, a selection, error
    // marks and the flight preview are put in place, so that the program is
    // replaced under all of them; undos and redos are drawn more often.
    bool everythingShown = false;
    // Called with a line of progress now and then; may be null.
    std::function<void(const QString &)> progress;
    // Called with each event before it is sent, so that a crash leaves the
    // sequence behind; may be null.
    std::function<void(const Event &)> record;
};

// Opens a fresh studio window, plays events drawn from the seed until count
// events were sent or the deadline (ms since epoch, 0: none) passed, checking
// the rules after every batch.
Outcome runRandom(quint64 seed, int count, qint64 deadlineMs, const Options &options);
// Opens a fresh studio window and plays the sequence, checking the rules.
Outcome replay(const Sequence &events, const Options &options);
// How a recorded sequence is replayed: a short one, as the shrinking leaves
// it, is checked after every event, a long one after every batch.
Options replayOptions(const Sequence &events);

// Shrinks a failing sequence: drops chunks, halving their size, while
// failureOf (a replay; empty text: no failure) still gives the same failure.
// Gives the shortest such sequence found (the input when it does not fail).
Sequence minimize(const Sequence &failing,
                  const std::function<QString(const Sequence &)> &failureOf,
                  const std::function<void(const QString &)> &progress);

} // namespace RandomEvents
