#pragma once

#include <QObject>

// Stands in for the person in front of the studio: every message box that the
// code opens is printed to standard error as one line and closed at once, the
// way a person would close it, so that the work goes on without a window.
class MessageBoxPrinter : public QObject
{
public:
    explicit MessageBoxPrinter(QObject *parent = nullptr);

    // One line on standard error: the program name, the title and the text
    // with its line breaks turned into spaces.
    static void printLine(const QString &title, const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
