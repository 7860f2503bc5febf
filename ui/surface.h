#pragma once

#include <QLabel>

class QMouseEvent;
class QPainter;
class QPixmap;
class QSize;
class RendererInterface;

// A label showing one pixmap that the program paints with a painter kept
// open for the surface's whole life. Mouse moves over it are reported to the
// renderer in main-window coordinates instead of being handled by the label.
class Surface : public QLabel
{
    Q_OBJECT

public:
    Surface();
    ~Surface() override;

    // Ends the painter, drops the old pixmap and opens a painter on a new
    // pixmap of the given size; the label keeps showing the old image until
    // the new pixmap is handed to it.
    void replacePixmap(const QSize &size);

    QPixmap *pixmap = nullptr;
    QPainter *painter = nullptr;
    RendererInterface *renderer = nullptr;

protected:
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void releasePixmap();
};
