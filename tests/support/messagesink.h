#pragma once

#include "app/usermessages.h"

#include <QList>
#include <QQueue>
#include <QString>
#include <QStringList>

#include <functional>

#include <optional>

// Stands in for the person in front of the studio while it lives: remembers
// every message and question and answers the questions from the queue, then
// with the fixed answer, or else the way closing the box would.
class RecordingMessageSink : public UserMessages::Sink
{
public:
    RecordingMessageSink() : scope(this) {}
    explicit RecordingMessageSink(UserMessages::Answer answer) : fixedAnswer(answer), scope(this) {}

    void show(const UserMessages::Message &message) override
    {
        messages.append(message);
        if (whenShown)
            whenShown(message);
    }

    UserMessages::Answer ask(const UserMessages::Question &question) override
    {
        questions.append(question);
        if (!answers.isEmpty())
            return answers.dequeue();
        return fixedAnswer ? *fixedAnswer : question.escapeAnswer;
    }

    // The titles or texts of the messages shown, all of them or those of one kind.
    QStringList titles(std::optional<UserMessages::Message::Kind> kind = std::nullopt) const
    {
        QStringList result;
        for (const UserMessages::Message &message : messages) {
            if (!kind || message.kind == *kind)
                result << message.title;
        }
        return result;
    }

    QStringList texts(std::optional<UserMessages::Message::Kind> kind = std::nullopt) const
    {
        QStringList result;
        for (const UserMessages::Message &message : messages) {
            if (!kind || message.kind == *kind)
                result << message.text;
        }
        return result;
    }

    QStringList questionTitles() const
    {
        QStringList result;
        for (const UserMessages::Question &question : questions)
            result << question.title;
        return result;
    }

    void clear()
    {
        messages.clear();
        questions.clear();
    }

    QList<UserMessages::Message> messages;
    QList<UserMessages::Question> questions;
    QQueue<UserMessages::Answer> answers;
    std::optional<UserMessages::Answer> fixedAnswer;
    // Called with each message as it is shown, while the code that shows it waits.
    std::function<void(const UserMessages::Message &)> whenShown;

private:
    UserMessages::ScopedSink scope;
};
