#include "preview/flightchecks.h"

#include "preview/flightrunchecks.h"

#include <QCoreApplication>

#include <cmath>

namespace {

using FlightModel::CallKind;

const char *const noLandingText =
    QT_TRANSLATE_NOOP("FlightPreview",
                      "Программа заканчивается, а дрон ещё в воздухе: "
                      "добавьте посадку в конце.");
const char *const moveBeforeTakeoffText = QT_TRANSLATE_NOOP(
    "FlightPreview", "Команда движения до взлёта: дрон на земле и её не выполнит.");
const char *const aboveCeilingText =
    QT_TRANSLATE_NOOP("FlightPreview", "Дрон поднимается выше потолка %1 м.");
const char *const belowGroundText =
    QT_TRANSLATE_NOOP("FlightPreview", "Дрон опускается ниже земли: он остановится на земле.");
const char *const outsideFenceText =
    QT_TRANSLATE_NOOP("FlightPreview", "Дрон вылетает за ограждение %1 × %1 м вокруг старта.");
const char *const tooDeepText =
    QT_TRANSLATE_NOOP("FlightPreview",
                      "Вызовы и ячейки вложены друг в друга слишком глубоко: "
                      "предпросмотр остановился здесь.");
const char *const divisionByZeroText =
    QT_TRANSLATE_NOOP("FlightPreview", "Деление на ноль: собранная программа здесь остановится.");
const char *const notANumberText = QT_TRANSLATE_NOOP(
    "FlightPreview", "Не число: в этом блоке получается не число или бесконечность.");
const char *const unsetVariableText =
    QT_TRANSLATE_NOOP("FlightPreview", "Переменная «%1» читается, но ей ещё ничего не присвоено.");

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

// A move, turn or tilt while the aircraft stands on the ground: it ignores it.
class MoveBeforeTakeoffCheck : public FlightCheck
{
public:
    void onStep(const FlightStepSeen &seen, FlightFindings &findings) override
    {
        const bool moves = seen.kind == CallKind::Flight || seen.kind == CallKind::Attitude;
        if (moves && !seen.before.flying)
            findings.note("move-before-takeoff", seen.step.blockId, moveBeforeTakeoffText);
    }
};

class CeilingCheck : public FlightCheck
{
public:
    explicit CeilingCheck(double ceilingMetres) : ceilingMetres(ceilingMetres) {}
    void onStep(const FlightStepSeen &seen, FlightFindings &findings) override
    {
        if (seen.kind == CallKind::Flight && seen.after.z > ceilingMetres + limitMargin)
            findings.note("above-ceiling",
                          seen.step.blockId,
                          aboveCeilingText,
                          QString::number(ceilingMetres));
    }

private:
    const double ceilingMetres;
};

// The fence is a square around the start point.
class FenceCheck : public FlightCheck
{
public:
    explicit FenceCheck(double sideMetres) : sideMetres(sideMetres) {}
    void onStep(const FlightStepSeen &seen, FlightFindings &findings) override
    {
        if (seen.kind != CallKind::Flight)
            return;
        const double half = sideMetres / 2 + limitMargin;
        if (std::fabs(seen.after.x) > half || std::fabs(seen.after.y) > half)
            findings.note(
                "outside-fence", seen.step.blockId, outsideFenceText, QString::number(sideMetres));
    }

private:
    const double sideMetres;
};

class BelowGroundCheck : public FlightCheck
{
public:
    void onStep(const FlightStepSeen &seen, FlightFindings &findings) override
    {
        if (seen.effect.stoppedAtGround)
            findings.note("below-ground", seen.step.blockId, belowGroundText);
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

class UnsetVariableCheck : public FlightCheck
{
public:
    void onNotice(const FlightNotice &notice, FlightFindings &findings) override
    {
        if (notice.kind == FlightNotice::Kind::UnsetVariableRead)
            findings.note("unset-variable", notice.blockId, unsetVariableText, notice.name);
    }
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
    checks.push_back(std::make_unique<MoveBeforeTakeoffCheck>());
    checks.push_back(std::make_unique<CeilingCheck>(limits.ceilingMetres));
    checks.push_back(std::make_unique<FenceCheck>(limits.fenceSideMetres));
    checks.push_back(std::make_unique<BelowGroundCheck>());
    checks.push_back(std::make_unique<NoLandingCheck>());
    addFlightRunChecks(checks);
    checks.push_back(std::make_unique<TooDeepCheck>());
    return checks;
}
