#pragma once

#include <QString>

#include <optional>

class QWidget;

// Everything the studio tells or asks the user goes through here. By default a
// modal message box shows it; a replaceable sink takes it instead where nobody
// sits in front of the screen: tests, the command-line exporter, the fuzzer.
namespace UserMessages {

struct Message
{
    enum class Kind {
        Plain,       // no icon
        Information, // information icon
        Warning      // warning icon
    };
    Kind kind = Kind::Information;
    QString title; // may be empty
    QString text;
    // Program text (a compiler error with its source line) keeps its columns.
    bool fixedPitch = false;
    // False for a note that asks nothing (what a paste left out): the box
    // shows without stopping the work or taking the keyboard.
    bool modal = true;
    QWidget *parent = nullptr;
};

enum class Answer { Yes, No, Cancel };

struct Question
{
    enum class Buttons { YesNo, YesNoCancel };
    QString title;
    QString text;
    QString informativeText; // below the text; may be empty
    Buttons buttons = Buttons::YesNo;
    // Button labels that say what the choice does; empty: "Да", "Нет", "Отмена".
    QString yesText;
    QString noText;
    QString cancelText;
    // The button Enter presses; none means the box's own choice.
    std::optional<Answer> defaultAnswer;
    // What closing the box or Escape answers: the safe choice.
    Answer escapeAnswer = Answer::No;
    QWidget *parent = nullptr;
};

// Takes every message and question in place of the message boxes.
class Sink
{
public:
    virtual ~Sink() = default;
    virtual void show(const Message &message) = 0;
    virtual Answer ask(const Question &question) = 0;
};

void show(const Message &message);
void show(Message::Kind kind, const QString &title, const QString &text, QWidget *parent = nullptr);
Answer ask(const Question &question);

// The sink in use; never null.
Sink *sink();
// The modal message boxes.
Sink *messageBoxes();
// Installs the sink (null: the message boxes) and returns the one it replaces,
// to be put back with another setSink.
Sink *setSink(Sink *sink);

// Installs a sink for its own lifetime and then puts the previous one back.
class ScopedSink
{
public:
    explicit ScopedSink(Sink *sink) : previous(setSink(sink)) {}
    ~ScopedSink() { setSink(previous); }
    ScopedSink(const ScopedSink &) = delete;
    ScopedSink &operator=(const ScopedSink &) = delete;

private:
    Sink *previous;
};

} // namespace UserMessages
