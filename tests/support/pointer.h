#pragma once

// Pointer sequences for the palette and canvas tests: a pointer that presses,
// moves and releases over a CanvasWorkspace the way a person does, with the
// workspace repainted after every event as the studio does. The real window
// is driven by support/windowdriver.h.

#include "support/workspacefixture.h"

#include <QPoint>

// A hand on the mouse: every event is followed by the workspace's repaint.
class Pointer
{
public:
    explicit Pointer(CanvasWorkspace &workspace) : ws(workspace) {}

    void press(QPoint p, Qt::MouseButton button = Qt::LeftButton)
    {
        pos = p;
        ws.field->mouseDown(p, button);
        ws.paint();
    }

    // Moves in equal steps and ends with a second event on the spot, as a
    // hand that comes to rest does.
    void moveTo(QPoint p, int steps = 4)
    {
        const QPoint from = pos;
        for (int i = 1; i <= steps; ++i)
            step(from + (p - from) * i / steps);
        step(p);
    }

    void step(QPoint p)
    {
        pos = p;
        ws.field->mouseMove(p);
        ws.paint();
    }

    // The studio asks for a slot click right after the release.
    CodeBlock *release()
    {
        ws.field->mouseUp(pos);
        CodeBlock *slot = ws.field->checkClickToSlot(pos);
        ws.paint();
        return slot;
    }

    CodeBlock *click(QPoint p, Qt::MouseButton button = Qt::LeftButton)
    {
        press(p, button);
        return release();
    }

    void drag(QPoint from, QPoint to, int steps = 4)
    {
        press(from);
        moveTo(to, steps);
        release();
    }

    QPoint pos;

private:
    CanvasWorkspace &ws;
};
