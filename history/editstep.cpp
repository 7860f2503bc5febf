/*
 * Pairs each beginStep with one endStep or cancelStep, handing back the generation it gave.
 */
#include "history/editstep.h"

#include "history/edithistory.h"

#include <utility>

EditStep::EditStep(EditHistory *history) : history(history)
{
    if (history)
        generation = history->beginStep();
}

EditStep::~EditStep()
{
    end();
}

EditStep::EditStep(EditStep &&other) noexcept
    : history(std::move(other.history)), generation(other.generation)
{
    other.history.clear();
}

EditStep &EditStep::operator=(EditStep &&other) noexcept
{
    if (this != &other) {
        // In step = EditStep(h), with step open on h, openSteps falls from 2 to 1 here, so nothing
        // is recorded yet.
        end();
        history = std::move(other.history);
        generation = other.generation;
        other.history.clear();
    }
    return *this;
}

void EditStep::end()
{
    if (history.isNull())
        return;
    EditHistory *ending = history;
    history.clear();
    ending->endStep(generation);
}

void EditStep::cancel()
{
    if (history.isNull())
        return;
    EditHistory *ending = history;
    // Cleared first: cancelStep may emit restored, and a slot ending this step again must find it
    // closed.
    history.clear();
    ending->cancelStep(generation);
}
