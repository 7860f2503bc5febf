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

    // Shows the sketch text. Only the lines between the first and the last
    // that changed are replaced, and so coloured again; the same text is not
    // set again unless the user has typed into the view; a real change keeps
    // the reader's scroll position. While the view is hidden the text waits
    // until the view is shown or read.
    void setCodeText(const QString &code);
    // Whether the user typed into the shown sketch since it was set.
    bool isTextEdited() const;
    // The text of the view, with the last sketch set in it.
    QString viewText();

    // Marks the lines first..last (counted from 1) and scrolls them into
    // view; a new text or an empty range takes the mark away.
    void highlightLines(int first, int last);
    int highlightedFirst() const { return markedFirst; }
    int highlightedLast() const { return markedLast; }
    // The text of the marked lines, one per line.
    QString highlightedText() const;

signals:
    // A click in the view landed on this line, counted from 1.
    void lineClicked(int line);

public:
    QTextEdit *codeView = nullptr;
    Highlighter *highlighter = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeCodeView();
    void showLatestCode();
    void replaceChangedText(const QString &code);

    // The last sketch set, and the one the view's document holds.
    QString latestCode;
    QString documentCode;
    // Positions in the document are indexes into documentCode.
    bool documentMatchesText = false;
    // Compared by address only: while the code view is being destroyed its
    // viewport still sends events, and the view may no longer be asked.
    QObject *codeViewport = nullptr;
    int markedFirst = 0;
    int markedLast = 0;
};
