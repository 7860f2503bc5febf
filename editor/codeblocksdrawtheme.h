#pragma once

#include <QColor>
#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>

class QPixmap;

// Block drawing theme. The static part holds the sizes, colours and fonts that
// every block shares; they all follow from one label font size measured at
// start-up. Each block also owns one instance holding its own drawing data:
// body colour, measured label widths, the empty input field image and the two
// points where other blocks connect to it.
class CodeBlocksDrawTheme
{
public:
    // Sets every static value below from the label font size; must run once
    // before the first block is created.
    static void computeThemeSizes(int size);

    static int labelsFontSize;
    static int editFontSize;
    static QString labelsFontFamily;
    static QString editFontFamily;
    static int textHeight;
    static int defaultBlockHeight;
    static int defaultHeaderBlockHeight;
    static int elseAndEndHeight;
    static QSize argDefaultSize;
    static int defaultBoolSlotWidth;
    static int slotOffsetX;
    static int defaultBodyChamferSize;
    static int defaultCodeSlotHeight;
    static int verticalSpaceBetweenBlocks;
    static int argsSpace;
    static int borderSize;
    static int controlLineWidth;
    static int namePosX;
    static int codeBlockTailWidth;
    static int controlTabWidth;
    static QColor defaultBorderColor;
    static QColor selectedBorderColor;
    static QColor defaultBlockTextColor;
    static QColor errorBorderColor;

    // Fixed pixel minimums that do not follow the scale.
    static constexpr int minBlockWidth = 30;
    static constexpr int minFunctionHeaderWidth = 50;

    explicit CodeBlocksDrawTheme(QColor color);
    ~CodeBlocksDrawTheme();
    CodeBlocksDrawTheme(const CodeBlocksDrawTheme &) = delete;
    CodeBlocksDrawTheme &operator=(const CodeBlocksDrawTheme &) = delete;

    // Measures each label piece with the label font; returns the total width.
    int initLabelsWidth(QList<QString> *labels);
    // Takes ownership of the image and drops the previous one.
    void setLineEditPixmap(QPixmap *pixmap, QSize size);
    QColor getBodyColor() const;

    QColor bodyColor;
    QList<int> labelsWidth;
    int labelsTotalWidth = 0;
    QPixmap *lineEditPixmap = nullptr;
    QSize lineEditPixmapSize = QSize(-1, -1);
    QPoint topConnectionPoint = QPoint(0, 0);
    QPoint bottomConnectionPoint = QPoint(0, 0);
    int topConnectionOffsetX = 0;
    int bottomConnectionOffsetX = 0;
};
