/*
 * An event filter that, when a message box is shown, prints its title and text, then queues a
 * zero-delay timer to answer it.
 */
#include "messageboxprinter.h"

#include <QAbstractButton>
#include <QEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

MessageBoxPrinter::MessageBoxPrinter(QObject *parent) : QObject(parent) {}

void MessageBoxPrinter::printLine(const QString &title, const QString &text)
{
    QString line = QStringLiteral("kivora-sketch: ");
    if (!title.isEmpty())
        line += title + QStringLiteral(": ");
    // simplified() also trims the ends and folds each run of whitespace into one space: "a\n\n b"
    // prints as "a b".
    line += text.simplified();
    std::fputs(line.toUtf8().constData(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

bool MessageBoxPrinter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Show)
        return false;
    auto *box = qobject_cast<QMessageBox *>(watched);
    if (!box)
        return false;
    printLine(box->windowTitle(), box->text());
    // Closed from the box's own event loop: closing it before that loop runs
    // would leave the loop waiting for ever.
    QTimer::singleShot(0, box, [box] {
        // With both buttons set, the escape button wins over the default one.
        if (QAbstractButton *button = box->escapeButton())
            button->click();
        else if (QAbstractButton *button = box->defaultButton())
            button->click();
        else
            box->done(QMessageBox::Ok);
    });
    // Returning true would keep the Show event from the box itself.
    return false;
}
