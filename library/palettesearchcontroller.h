#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QSet>
#include <QString>
#include <QVector>

class CodeBlock;
class QLabel;
class QLayout;
class QLineEdit;

// The palette's search: the field at the top of the block column and the
// entries it found. What was found is kept as block ids and looked up in the
// tabs each time it is shown, so an entry that an undo or an opened project
// released is never drawn; when entries come or go the query is matched again.
class PaletteSearchController : public QObject
{
    Q_OBJECT

public:
    // tabs: the palette's tab lists, tabCount of them; the palette owns them
    // and outlives the controller.
    PaletteSearchController(const QList<CodeBlock *> *tabs,
                            int tabCount,
                            QObject *parent = nullptr);

    // Creates the hidden field, and the note under it that nothing matched,
    // in the palette's controls layout.
    void createEdit(QLayout *controlsLayout);
    QLineEdit *edit() const { return searchEdit; }
    QLabel *nothingFoundNote() const { return nothingFoundLabel; }
    // Shows the note while the search is open and found nothing.
    void showNothingFound(bool nothingFound);
    // Puts the field at the top of the column, from left, width wide.
    void placeEdit(int left, int width);

    bool isOpen() const;
    // Shows the field with the keyboard in it; typed goes in first.
    void open(const QString &typed);
    // Hides and empties the field.
    void close();

    // The entries matching the query now, in palette order; empty while closed.
    QList<CodeBlock *> results() const;

    // Where the first result is drawn: below the field, a gap further down.
    static int resultsTop(int gap);
    // The column's place while searching: the first result's top-left.
    QPoint origin() const { return resultsOrigin; }
    // Scrolls the results by delta within a column viewHeight high.
    void scroll(int delta, int viewHeight, int gap);
    // The height the results took when last drawn, for scrolling.
    void setContentHeight(int height) { contentHeight = height; }

signals:
    // The field opened or closed, or the query changed: the column shows
    // other entries now.
    void shownChanged();

protected:
    // Escape in the field closes the search.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void textChanged(const QString &text);
    // Every entry's id in palette order: a change means entries came or went.
    QVector<quint32> paletteIds() const;

    const QList<CodeBlock *> *tabs;
    int tabCount;
    QLineEdit *searchEdit = nullptr;
    QLabel *nothingFoundLabel = nullptr;
    QString query;
    QPoint resultsOrigin;
    int contentHeight = 0;
    // The palette the query was last matched against, and the ids it found.
    mutable QVector<quint32> matchedPalette;
    mutable QSet<quint32> found;
};
