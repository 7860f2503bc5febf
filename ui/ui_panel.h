#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QPointer>

class QLayout;
class QSize;
class QWidget;
class Surface;

// A slide-out panel on the right edge of the workspace: a ticket with an icon
// painted on the shared panel surface, a coloured body painted next to it
// while open, and real widgets laid over the body that are visible only while
// the panel is open. The UI manager opens, closes and widens panels.
class UI_Panel : public QObject
{
    Q_OBJECT

public:
    // The ticket top is given unscaled; every size follows uiScaleFactor.
    UI_Panel(Surface *surface,
             QLayout *layout,
             const QString &iconPath,
             const QSize &iconSize,
             const QPoint &iconOffset,
             int ticketTop);
    ~UI_Panel() override;

    virtual void render();
    virtual void resize();

    // Sets the colour of the panel: open with alpha 200, closed with alpha 100.
    void setPanelColors(const QColor &color);
    // Adds a widget the panel owns: it is shown only while the panel is open.
    void addWidget(QWidget *widget);

    static float uiScaleFactor;

    QPixmap icon;
    QPoint iconOffset;
    bool opened = false;
    int ticketWidth = 0;
    int ticketHeight = 0;
    int ticketX = 0;
    int ticketTop = 0;
    // Guarded: the layout and the widgets belong to the main window, which
    // may destroy them before the panel.
    QPointer<QLayout> panelLayout;
    QColor currentColor;
    QColor openColor;
    QColor closedColor;
    QList<QPointer<QWidget>> widgets;
    Surface *surface = nullptr;
    int openWidth = 0;
    // The width the panel was given (its default until the user drags its
    // ticket). openWidth follows it as far as the window allows, so a panel
    // narrowed by a small window widens again when the window grows.
    int chosenWidth = 0;
    int panelWidth = 0;
    int panelHeight = 0;

protected:
    int surfaceHeight() const;
};
