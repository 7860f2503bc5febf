/*
 * Routes messages and questions through one replaceable sink pointer, which starts out at a
 * built-in sink that draws QMessageBox windows. The free functions only forward to that pointer,
 * so swapping it redirects their callers without a change on their side. setSink stores the
 * pointer without taking ownership, so an installed sink has to live until it is replaced.
 */
#include "app/usermessages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QFont>
#include <QMessageBox>

namespace UserMessages {

namespace {

QMessageBox::Icon boxIcon(Message::Kind kind)
{
    // There is no default case, so a compiler can warn when a kind is added; the return after the
    // switch serves values outside the enum.
    switch (kind) {
    case Message::Kind::Plain:
        return QMessageBox::NoIcon;
    case Message::Kind::Information:
        return QMessageBox::Information;
    case Message::Kind::Warning:
        return QMessageBox::Warning;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButton boxButton(Answer answer)
{
    switch (answer) {
    case Answer::Yes:
        return QMessageBox::Yes;
    case Answer::No:
        return QMessageBox::No;
    case Answer::Cancel:
        return QMessageBox::Cancel;
    }
    return QMessageBox::NoButton;
}

// The lookup happens here at run time. QT_TRANSLATE_NOOP at the callers only marks the text for
// extraction, so its context must stay the same "QMessageBox".
QString labelOr(const QString &label, const char *standard)
{
    return label.isEmpty() ? QCoreApplication::translate("QMessageBox", standard) : label;
}

class MessageBoxSink : public Sink
{
public:
    void show(const Message &message) override
    {
        if (!message.modal) {
            showNote(message);
            return;
        }
        QMessageBox box(
            boxIcon(message.kind), message.title, message.text, QMessageBox::Ok, message.parent);
        if (message.fixedPitch)
            box.setFont(QFont(QStringLiteral("Courier"), 12));
        box.exec();
    }

    // Over the studio's window, which deletes it if it is still open then.
    static void showNote(const Message &message)
    {
        QWidget *parent = message.parent ? message.parent : QApplication::activeWindow();
        auto *box = new QMessageBox(
            boxIcon(message.kind), message.title, message.text, QMessageBox::Ok, parent);
        // Nobody waits for this box or keeps its pointer, so closing it has to free it.
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setAttribute(Qt::WA_ShowWithoutActivating);
        box->setModal(false);
        box->show();
    }

    Answer ask(const Question &question) override
    {
        QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
        if (question.buttons == Question::Buttons::YesNoCancel)
            buttons |= QMessageBox::Cancel;
        QMessageBox box(
            QMessageBox::Question, question.title, question.text, buttons, question.parent);
        if (!question.informativeText.isEmpty())
            box.setInformativeText(question.informativeText);
        // Qt's own button texts would follow the system language, not the studio's.
        box.button(QMessageBox::Yes)
            ->setText(labelOr(question.yesText, QT_TRANSLATE_NOOP("QMessageBox", "Да")));
        box.button(QMessageBox::No)
            ->setText(labelOr(question.noText, QT_TRANSLATE_NOOP("QMessageBox", "Нет")));
        // button() returns null when Cancel was not requested, so a Yes/No question skips this
        // label.
        if (QAbstractButton *cancel = box.button(QMessageBox::Cancel))
            cancel->setText(
                labelOr(question.cancelText, QT_TRANSLATE_NOOP("QMessageBox", "Отмена")));
        if (question.defaultAnswer)
            box.setDefaultButton(boxButton(*question.defaultAnswer));
        // Closing the window then counts as a click on this button and passes through the switch
        // below; its default case gives the same answer when no known button was clicked.
        box.setEscapeButton(boxButton(question.escapeAnswer));
        box.exec();
        switch (box.standardButton(box.clickedButton())) {
        case QMessageBox::Yes:
            return Answer::Yes;
        case QMessageBox::No:
            return Answer::No;
        case QMessageBox::Cancel:
            return Answer::Cancel;
        default:
            return question.escapeAnswer;
        }
    }
};

MessageBoxSink boxes;
Sink *current = &boxes;

} // namespace

void show(const Message &message)
{
    current->show(message);
}

void show(Message::Kind kind, const QString &title, const QString &text, QWidget *parent)
{
    Message message;
    message.kind = kind;
    message.title = title;
    message.text = text;
    message.parent = parent;
    current->show(message);
}

Answer ask(const Question &question)
{
    return current->ask(question);
}

Sink *sink()
{
    return current;
}

Sink *messageBoxes()
{
    return &boxes;
}

Sink *setSink(Sink *sink)
{
    Sink *previous = current;
    // Null selects the built-in sink, so current stays usable and the returned pointer can be
    // handed straight back to setSink.
    current = sink != nullptr ? sink : &boxes;
    return previous;
}

} // namespace UserMessages
