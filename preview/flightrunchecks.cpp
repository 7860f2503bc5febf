/*
 * Turns the way a run ended, and the blocks it could not interpret, into findings for the user.
 * Notices arrive during the flight, the end once after it, and both checks keep no state of their
 * own. The texts are only marked for translation here; %1 takes the last argument given to note().
 */
#include "preview/flightrunchecks.h"

#include <QCoreApplication>

namespace {

const char *const timeLimitText = QT_TRANSLATE_NOOP(
    "FlightPreview", "Программа не закончилась за %1 с полёта: предпросмотр остановился здесь.");
const char *const endlessLoopText =
    QT_TRANSLATE_NOOP("FlightPreview",
                      "Программа не заканчивается: из цикла «%1» нет выхода, его условие всегда "
                      "верно, а прервать его нечему.");
const char *const repeatingLoopText =
    QT_TRANSLATE_NOOP("FlightPreview",
                      "Программа не заканчивается: в цикле «%1» не меняется ничего из того, "
                      "что проверяет его условие, и выйти из него нечем.");
const char *const endlessRecursionText = QT_TRANSLATE_NOOP(
    "FlightPreview", "Функция «%1» вызывает сама себя без конца: предпросмотр остановился здесь.");
const char *const tooMuchWorkText =
    QT_TRANSLATE_NOOP("FlightPreview",
                      "Слишком много работы для предпросмотра: он остановился на блоке «%1». "
                      "Полёт показан до этого места.");
const char *const cannotPreviewText = QT_TRANSLATE_NOOP(
    "FlightPreview",
    "Предпросмотр не может показать «%1»: дальше полёт показан так, будто здесь 0.");

// Each way a run is cut short has its own key and words, so that what the
// user reads is what stopped it: what would never end, when it is known,
// before the limit that stopped it.
class EndKindCheck : public FlightCheck
{
public:
    // The order of the branches is the rule: a known endless loop or recursion has to be tested
    // before the limits. For example, a run with reason TimeLimit and an endless kind of Recursion
    // gets endless-recursion, not never-ends. At most one finding comes out, and a run that
    // finished or rebooted gets none here.
    void onEnd(const FlightEnd &end, FlightFindings &findings) override
    {
        using Kind = FlightEnd::Endless::Kind;
        using Reason = FlightEnd::Reason;
        const FlightEnd::Endless &endless = end.endless;
        if (endless.kind == Kind::Loop) {
            findings.note("never-ends", endless.blockId, endlessLoopText, endless.name);
        } else if (end.reason == Reason::EndlessLoop) {
            // Here the loop is named by the end itself, as the recorder keeps an explanation only
            // for the time limit and the step budget.
            findings.note("never-ends", end.blockId, repeatingLoopText, end.blockName);
        } else if (endless.kind == Kind::Recursion) {
            findings.note("endless-recursion", endless.blockId, endlessRecursionText, endless.name);
        } else if (end.reason == Reason::CallDepth) {
            // Shares key and text with the branch for known recursion, but blames the block at
            // which the depth ran out.
            findings.note("endless-recursion", end.blockId, endlessRecursionText, end.blockName);
        } else if (end.reason == Reason::TimeLimit) {
            // Reached only when nothing endless was identified. This text takes the limit in
            // seconds where the others take a name.
            findings.note("never-ends",
                          end.blockId,
                          timeLimitText,
                          QString::number(VantorFlightModel::timeLimitSeconds));
        } else if (end.reason == Reason::StepBudget) {
            findings.note("too-much-work", end.blockId, tooMuchWorkText, end.blockName);
        }
    }
};

class CannotPreviewCheck : public FlightCheck
{
public:
    void onNotice(const FlightNotice &notice, FlightFindings &findings) override
    {
        // Other kinds, such as NotANumber, pass through without a finding from this check.
        if (notice.kind == FlightNotice::Kind::CannotPreview)
            findings.note("cannot-preview", notice.blockId, cannotPreviewText, notice.name);
    }
};

} // namespace

// Appends to the list, which then owns the checks; those already in it stay and are called first.
void addFlightRunChecks(FlightChecks &checks)
{
    checks.push_back(std::make_unique<CannotPreviewCheck>());
    checks.push_back(std::make_unique<EndKindCheck>());
}
