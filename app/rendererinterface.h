#pragma once

class QPoint;

// Callbacks through which the palette, the argument fields and the paint
// surfaces ask the main window for repaints and report pointer movement.
// Holders never own the implementation and never delete through this type.
class RendererInterface
{
public:
    virtual void mouseMoveOverride(QPoint point) = 0;
    virtual void renderCodeField() = 0;
    virtual void renderLibraryField() = 0;
    virtual void refreshCode() = 0;
};
