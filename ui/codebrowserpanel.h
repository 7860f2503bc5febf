#pragma once

#include "ui_panel.h"

#include <QString>

class Highlighter;
class QTextEdit;

// The slide-out panel showing the generated sketch with syntax colouring.
// The UI manager replaces its text at every regeneration of the sketch.
class CodeBrowserPanel : public UI_Panel
{
    Q_OBJECT

public:
    CodeBrowserPanel(Surface *surface,
                     QLayout *layout,
                     const QString &iconPath,
                     const QSize &iconSize,
                     const QPoint &iconOffset,
                     int ticketTop);
    ~CodeBrowserPanel() override;

    void resize() override;

    // Shows the sketch text. Replacing the text re-colours every line, so the
    // same text is not set again unless the user has typed into the view;
    // a real change keeps the reader's scroll position.
    void setCodeText(const QString &code);

    QTextEdit *codeView = nullptr;
    Highlighter *highlighter = nullptr;

private:
    void placeCodeView();

    QString shownCode;
};
