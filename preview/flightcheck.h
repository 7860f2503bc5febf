#pragma once

#include "preview/flightmodel.h"
#include "preview/flightrecord.h"

#include <QHash>

#include <memory>
#include <vector>

class CodeBlock;

// Sketch lines by block id, from the sketch the program was last written to,
// and the statements by id, for the findings to name the block they blame.
struct BlockLines : QHash<quint32, int>
{
    QHash<quint32, const CodeBlock *> statements;
};

// The findings of one flight as the checks add them.
class FlightFindings
{
public:
    FlightFindings(QVector<FlightFinding> &findings, const BlockLines &lines);

    // Notes a finding once per check and block (blockId 0: none to blame).
    // The text is only translated then, with the argument put in: a check may
    // fire on every turn of a loop.
    void
    note(const char *check, quint32 blockId, const char *text, const QString &argument = QString());
    // The same, naming the block: %1 in the text is the block's title as the
    // canvas shows it, %2 and on the arguments in order.
    void noteOn(const char *check,
                quint32 blockId,
                const char *text,
                const QStringList &arguments = QStringList());
    // Whether the check has noted a finding on the block.
    bool has(const char *check, quint32 blockId) const;

private:
    void add(const char *check, quint32 blockId, const QString &message);

    QVector<FlightFinding> &findings;
    const BlockLines &lines;
};

// A command carried out, as the checks see it: the step recorded for it, the
// kind of call, the aircraft before and after it, and what the flight model
// said of it.
struct FlightStepSeen
{
    const FlightStep &step;
    FlightModel::CallKind kind;
    const VantorFlightModel::Aircraft &before;
    const VantorFlightModel::Aircraft &after;
    const VantorFlightModel::Effect &effect;
};

// How the flight ended: the program ran out, the flight controller rebooted,
// or a limit stopped it while it carried out the block named.
struct FlightEnd
{
    enum class Reason {
        Finished,
        TimeLimit,   // the flight went past the aircraft's time limit
        StepBudget,  // more blocks carried out than the preview's budget
        CallDepth,   // calls nested in each other past maxCallDepth
        TooDeep,     // slots and calls nested past maxNesting
        EndlessLoop, // a turn of a loop changed nothing: the same for ever
        Rebooted     // the reboot block: the program stops there
    };
    // What would have gone on for ever when the time limit or the budget
    // stopped it: a loop with no way out (its condition never changes and
    // nothing in it leaves it), or a function that calls itself whatever
    // happens; the loop or the call by its block.
    struct Endless
    {
        enum class Kind { None, Loop, Recursion };
        Kind kind = Kind::None;
        quint32 blockId = 0;
        QString name;
    };
    Reason reason;
    quint32 blockId;
    const VantorFlightModel::Aircraft &aircraft;
    QString blockName = QString(); // the block's words as the palette shows them
    Endless endless = Endless();
};

// Something the program did with its values that a check may find fault with.
struct FlightNotice
{
    // CannotPreview: a call or name the preview has no meaning for (name says
    // which); it reads as 0 and the flight goes on.
    enum class Kind { UnsetVariableRead, DivisionByZero, NotANumber, CannotPreview };
    Kind kind;
    quint32 blockId; // the block that did it
    QString name;    // the variable, if any
};

// One pre-flight check. The interpreter shows every check each command the
// aircraft carries out, each notice and the end of the flight, in that
// order of time; a check overrides what it looks at, keeps what it needs and
// notes its findings. Adding a check touches no interpreter code: see
// standardFlightChecks().
class FlightCheck
{
public:
    virtual ~FlightCheck() = default;
    virtual void onStep(const FlightStepSeen &, FlightFindings &) {}
    virtual void onNotice(const FlightNotice &, FlightFindings &) {}
    virtual void onEnd(const FlightEnd &, FlightFindings &) {}
};

using FlightChecks = std::vector<std::unique_ptr<FlightCheck>>;
