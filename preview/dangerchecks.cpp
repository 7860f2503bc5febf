#include "preview/dangerchecks.h"

#include "preview/findingtext.h"
#include "preview/flightmodel.h"

#include <QCoreApplication>

namespace {

using FlightModel::CallKind;

const char *const motorsOffText = QT_TRANSLATE_NOOP(
    "FlightPreview", "«%1» на высоте %2 м: двигатели выключаются в воздухе, и дрон упадёт.");
const char *const rebootText = QT_TRANSLATE_NOOP(
    "FlightPreview",
    "«%1» на высоте %2 м: дрон перезагружается в воздухе, двигатели остановятся, и он упадёт.");
const char *const touchesGroundText = QT_TRANSLATE_NOOP(
    "FlightPreview",
    "«%1» → 0 м: дрон касается земли с работающими двигателями. Чтобы сесть, нужна посадка.");
const char *const movesAlongGroundText =
    QT_TRANSLATE_NOOP("FlightPreview",
                      "«%1»: дрон движется по земле с работающими двигателями. "
                      "Сначала поднимите его.");
const char *const takeoffTooSoonText =
    QT_TRANSLATE_NOOP("FlightPreview",
                      "«%1» через %2 с после посадки: перед новым взлётом дрону нужно "
                      "постоять на земле %3 с.");

// Heights this close to the ground are on it.
const double groundMargin = 1e-6;
// The clock adds up fractions of milliseconds: a wait this close to the one
// needed is that wait.
const double clockMarginMs = 1e-6;

bool onGround(const VantorFlightModel::Aircraft &aircraft)
{
    return aircraft.z <= groundMargin;
}

// Switching the motors off or rebooting while flying drops the aircraft.
class FallCheck : public FlightCheck
{
public:
    void onStep(const FlightStepSeen &seen, FlightFindings &findings) override
    {
        if (!seen.before.flying)
            return;
        const QStringList height{decimalText(seen.before.z)};
        if (seen.step.command == QLatin1String("disarmMotors"))
            findings.noteOn("motors-off-in-air", seen.step.blockId, motorsOffText, height);
        else if (seen.step.command == QLatin1String("rebootFlightController"))
            findings.noteOn("reboot-in-air", seen.step.blockId, rebootText, height);
    }
};

// Flying means the motors run: brought down to the ground without a landing
// the aircraft bumps on it, and moved while it stands there it drags along
// it. Coming down to the ground just before the landing is a landing done by
// hand, so the command that brings it down is at fault only when the next one
// is not the landing. The first move along the ground is a mistake of its
// own; the moves after it follow from it. A command sent below the ground is
// the below-ground check's.
class GroundContactCheck : public FlightCheck
{
public:
    void onStep(const FlightStepSeen &seen, FlightFindings &findings) override
    {
        if (broughtDown != 0 && seen.kind != CallKind::Land)
            findings.noteOn("touches-ground", broughtDown, touchesGroundText);
        broughtDown = 0;
        if (!seen.after.flying || !onGround(seen.after)) {
            notedDragging = false;
            return;
        }
        if (!onGround(seen.before)) {
            if (!seen.effect.stoppedAtGround)
                broughtDown = seen.step.blockId;
            return;
        }
        const bool moved = seen.after.x != seen.before.x || seen.after.y != seen.before.y;
        if (moved && seen.before.flying && !notedDragging) {
            findings.noteOn("moves-along-ground", seen.step.blockId, movesAlongGroundText);
            notedDragging = true;
        }
    }

private:
    quint32 broughtDown = 0; // the command that just brought the aircraft down
    bool notedDragging = false;
};

// A take-off less than the aircraft's wait after its last landing ended.
class TakeoffTooSoonCheck : public FlightCheck
{
public:
    explicit TakeoffTooSoonCheck(double waitMs) : waitMs(waitMs) {}
    void onStep(const FlightStepSeen &seen, FlightFindings &findings) override
    {
        if (seen.kind == CallKind::Land && seen.before.flying) {
            landedAtMs = seen.before.clockMs + seen.effect.ms;
            return;
        }
        if (seen.kind != CallKind::Takeoff || seen.before.flying || landedAtMs < 0)
            return;
        const double stoodMs = seen.before.clockMs - landedAtMs;
        if (stoodMs + clockMarginMs < waitMs)
            findings.noteOn("takeoff-too-soon",
                            seen.step.blockId,
                            takeoffTooSoonText,
                            {decimalText(stoodMs / 1000.0), decimalText(waitMs / 1000.0)});
    }

private:
    const double waitMs;
    double landedAtMs = -1;
};

} // namespace

std::unique_ptr<FlightCheck> takeoffTooSoonCheck(double waitMs)
{
    return std::make_unique<TakeoffTooSoonCheck>(waitMs);
}

void addDangerChecks(FlightChecks &checks)
{
    checks.push_back(std::make_unique<FallCheck>());
    checks.push_back(std::make_unique<GroundContactCheck>());
    // An aircraft that takes off again at once needs no such check.
    if (FlightModel::relaunchWaitMs > 0)
        checks.push_back(takeoffTooSoonCheck(FlightModel::relaunchWaitMs));
}
