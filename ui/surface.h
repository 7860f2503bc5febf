#pragma once

#include <QLabel>

class QMouseEvent;
class QPaintEvent;
class QPainter;
class QPixmap;
class QSize;
class RendererInterface;

// A widget showing one pixmap that the program paints with a painter kept
// open for the surface's whole life. The pixmap is painted onto the widget as
// it is, never copied: a copy of a pixmap being painted on is a deep copy of
// the whole surface, once per frame. Mouse moves over it are reported to the
// renderer in main-window coordinates instead of being handled by the label.
class Surface : public QLabel
{
    Q_OBJECT

public:
    Surface();
    ~Surface() override;

    // Ends the painter, drops the old pixmap and opens a painter on a new
    // pixmap of the given size.
    void replacePixmap(const QSize &size);
    // Shows what has been painted on the pixmap from the next paint on.
    void present();

    QPixmap *pixmap = nullptr;
    QPainter *painter = nullptr;
    RendererInterface *renderer = nullptr;

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void releasePixmap();
};
