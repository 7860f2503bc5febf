#pragma once

// What the benchmark's measurements share: the window they run in, a timer in
// milliseconds, and ways to wait until the studio has painted or gone idle.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QSize>
#include <QWidget>

class CodeField;

inline const QSize windowSize(1728, 972); // a full-HD screen less the desktop's bars

double msSince(const QElapsedTimer &timer);

// Notes the paint events of one widget, so a frame counts as painted only
// once the label that shows the canvas has really painted.
class PaintWatcher : public QObject
{
public:
    explicit PaintWatcher(QWidget *widget) : widget(widget) { widget->installEventFilter(this); }
    ~PaintWatcher() override
    {
        if (widget)
            widget->removeEventFilter(this);
    }

    // Handles events until the watched widget has painted (one second at most).
    void waitForPaint()
    {
        painted = false;
        QElapsedTimer timer;
        timer.start();
        while (!painted && timer.elapsed() < 1000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    bool painted = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == widget && event->type() == QEvent::Paint)
            painted = true;
        return false;
    }

private:
    QPointer<QWidget> widget;
};

// Lets the studio run what it queued for when it is idle, as it would
// between the user's actions (it hands memory back 200 ms after opening).
void settle();

long residentBytes();

// Empties the canvas, the variables and the user's functions.
void clearProject(CodeField *field);
