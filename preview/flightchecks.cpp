#include "preview/flightchecks.h"

#include "preview/dangerchecks.h"
#include "preview/findingtext.h"
#include "preview/flightrunchecks.h"

#include <QCoreApplication>
#include <QSet>

#include <cmath>

namespace {

using FlightModel::CallKind;

const char *const noLandingText =
    QT_TRANSLATE_NOOP("FlightPreview",
                      "Программа заканчивается, а дрон ещё в воздухе: "
                      "добавьте посадку в конце.");
const char *const moveBeforeTakeoffText = QT_TRANSLATE_NOOP(
    "FlightPreview", "«%1» до взлёта: дрон ещё на земле и эту команду не выполнит.");
const char *const moveAfterLandingText = QT_TRANSLATE_NOOP(
    "FlightPreview", "«%1» после посадки: дрон уже на земле и эту команду не выполнит.");
const char *const aboveCeilingText =
    QT_TRANSLATE_NOOP("FlightPreview", "«%1» → %2 м, потолок %3 м: дрон поднимается выше потолка.");
const char *const belowGroundText = QT_TRANSLATE_NOOP(
    "FlightPreview", "«%1» с высоты %2 м: дрон опускается ниже земли и остановится на ней.");
const char *const outsideFenceText =
    QT_TRANSLATE_NOOP("FlightPreview",
                      "«%1» → X %2 м, Y %3 м, ограждение %4 × %4 м вокруг старта: "
                      "дрон вылетает за ограждение.");
const char *const tooDeepText =
    QT_TRANSLATE_NOOP("FlightPreview",
                      "Вызовы и ячейки вложены друг в друга слишком глубоко: "
                      "предпросмотр остановился здесь.");
const char *const divisionByZeroText =
    QT_TRANSLATE_NOOP("FlightPreview", "Деление на ноль: собранная программа здесь остановится.");
const char *const notANumberText = QT_TRANSLATE_NOOP(
    "FlightPreview", "Не число: в этом блоке получается не число или бесконечность.");
const char *const unsetVariableText = QT_TRANSLATE_NOOP(
    "FlightPreview", "«%1»: переменная «%2» читается, но ей ещё ничего не присвоено.");

// Positions on a limit itself are inside it.
const double limitMargin = 1e-6;

// The aircraft is still in the air when the program has run out.
class NoLandingCheck : public FlightCheck
{
public:
    void onStep(const FlightStepSeen &seen, FlightFindings &) override
    {
        lastCommandBlock = seen.step.blockId;
    }
    void onEnd(const FlightEnd &end, FlightFindings &findings) override
    {
        if (end.reason == FlightEnd::Reason::Finished && end.aircraft.flying)
            findings.note("no-landing", lastCommandBlock, noLandingText);
    }

private:
    quint32 lastCommandBlock = 0;
};

// A move, turn or tilt while the aircraft stands on the ground: it ignores
// it. The first of such commands is the mistake (the take-off is missing or
// comes too late, or the landing too early); the ones after it follow from it.
class GroundMoveCheck : public FlightCheck
{
public:
    void onStep(const FlightStepSeen &seen, FlightFindings &findings) override
    {
        const bool moves = seen.kind == CallKind::Flight || seen.kind == CallKind::Attitude;
        if (moves && !seen.before.flying && !notedOnThisStand) {
            if (hasFlown)
                findings.noteOn("move-after-landing", seen.step.blockId, moveAfterLandingText);
            else
                findings.noteOn("move-before-takeoff", seen.step.blockId, moveBeforeTakeoffText);
            notedOnThisStand = true;
        }
        if (seen.after.flying) {
            hasFlown = true;
            notedOnThisStand = false;
        }
    }

private:
    bool hasFlown = false;
    bool notedOnThisStand = false;
};

// The command that takes the aircraft above the ceiling is at fault, not the
// ones it carries out up there.
class CeilingCheck : public FlightCheck
{
public:
    explicit CeilingCheck(double ceilingMetres) : ceilingMetres(ceilingMetres) {}
    void onStep(const FlightStepSeen &seen, FlightFindings &findings) override
    {
        const double limit = ceilingMetres + limitMargin;
        if (seen.before.z <= limit && seen.after.z > limit)
            findings.noteOn("above-ceiling",
                            seen.step.blockId,
                            aboveCeilingText,
                            {decimalText(seen.after.z), decimalText(ceilingMetres)});
    }

private:
    const double ceilingMetres;
};

// The fence is a square around the start point; the command that leaves it
// is at fault.
class FenceCheck : public FlightCheck
{
public:
    explicit FenceCheck(double sideMetres) : sideMetres(sideMetres) {}
    void onStep(const FlightStepSeen &seen, FlightFindings &findings) override
    {
        if (inside(seen.before) && !inside(seen.after))
            findings.noteOn(
                "outside-fence",
                seen.step.blockId,
                outsideFenceText,
                {decimalText(seen.after.x), decimalText(seen.after.y), decimalText(sideMetres)});
    }

private:
    bool inside(const VantorFlightModel::Aircraft &aircraft) const
    {
        const double half = sideMetres / 2 + limitMargin;
        return std::fabs(aircraft.x) <= half && std::fabs(aircraft.y) <= half;
    }

    const double sideMetres;
};

class BelowGroundCheck : public FlightCheck
{
public:
    void onStep(const FlightStepSeen &seen, FlightFindings &findings) override
    {
        if (seen.effect.stoppedAtGround)
            findings.noteOn(
                "below-ground", seen.step.blockId, belowGroundText, {decimalText(seen.before.z)});
    }
};

// Calls and slots nested past what the preview can follow.
class TooDeepCheck : public FlightCheck
{
public:
    void onEnd(const FlightEnd &end, FlightFindings &findings) override
    {
        if (end.reason == FlightEnd::Reason::TooDeep)
            findings.note("too-deep", end.blockId, tooDeepText);
    }
};

// A variable never given a value is one mistake, however often it is read:
// its first read is named.
class UnsetVariableCheck : public FlightCheck
{
public:
    void onNotice(const FlightNotice &notice, FlightFindings &findings) override
    {
        if (notice.kind != FlightNotice::Kind::UnsetVariableRead || named.contains(notice.name))
            return;
        named.insert(notice.name);
        findings.noteOn("unset-variable", notice.blockId, unsetVariableText, {notice.name});
    }

private:
    QSet<QString> named;
};

// Arithmetic the board does otherwise than it reads: an integer division by
// zero resets it, a distance, time or angle that is no number flies nowhere.
class ArithmeticCheck : public FlightCheck
{
public:
    void onNotice(const FlightNotice &notice, FlightFindings &findings) override
    {
        if (notice.kind == FlightNotice::Kind::DivisionByZero)
            findings.note("division-by-zero", notice.blockId, divisionByZeroText);
        else if (notice.kind == FlightNotice::Kind::NotANumber)
            findings.note("not-a-number", notice.blockId, notANumberText);
    }
};

} // namespace

FlightChecks standardFlightChecks(const FlightLimits &limits)
{
    FlightChecks checks;
    checks.push_back(std::make_unique<UnsetVariableCheck>());
    checks.push_back(std::make_unique<ArithmeticCheck>());
    checks.push_back(std::make_unique<GroundMoveCheck>());
    checks.push_back(std::make_unique<CeilingCheck>(limits.ceilingMetres));
    checks.push_back(std::make_unique<FenceCheck>(limits.fenceSideMetres));
    checks.push_back(std::make_unique<BelowGroundCheck>());
    addDangerChecks(checks);
    checks.push_back(std::make_unique<NoLandingCheck>());
    addFlightRunChecks(checks);
    checks.push_back(std::make_unique<TooDeepCheck>());
    return checks;
}
