#pragma once

#include <QPointer>

class EditHistory;

// Brackets what one operation changes in the program as one undo step, as a
// text editor brackets an edit: the step begins when the scope opens and is
// recorded when the last scope open closes, so an operation that calls
// another (removing a palette entry removes its variable) is one step.
//
// An operation that spans several events (a drag, a slot edit) keeps one as
// a member, opened where the change begins and ended where it ends. With no
// history (a field without one, or one already gone) it does nothing.
class EditStep
{
public:
    EditStep() = default;
    explicit EditStep(EditHistory *history);
    ~EditStep();
    EditStep(EditStep &&other) noexcept;
    EditStep &operator=(EditStep &&other) noexcept;
    EditStep(const EditStep &) = delete;
    EditStep &operator=(const EditStep &) = delete;

    bool isOpen() const { return !history.isNull(); }
    // Ends the step before the scope does; nothing when it is not open.
    void end();
    // Ends the step without recording it: the program goes back to what it
    // was when the step began. Nothing when it is not open.
    void cancel();

private:
    QPointer<EditHistory> history;
    int generation = 0;
};
