// How the palette makes room for what it shows: tab names that fit the
// panel's height, and where the Math tab's variable controls and the My
// blocks tab's function form go. Every control is as large
// as its text needs in the font it is shown in (Russian labels are long, and a larger system font
// makes them longer), the controls fill the width of the palette, and a label goes above its field
// when the two do not fit side by side. The block column of each of the two
// tabs ends above its controls, so no control covers a block.

#include "library/blockslibrary.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace {

const int controlsLeftInset = 10;     // the controls start this far left of the blocks
const int controlsRightMargin = 10;   // room kept left of the palette's edge strip
const int controlsSpacing = 10;       // vertical gap between the rows of the form
const int labelGap = 2;               // between a label and the field below or beside it
const int rowGap = 4;                 // between the widgets of one row
const int createButtonBottomGap = 20; // below the create button
const int mathControlsBottomGap = 25; // below the variable controls
const int minimumFieldWidth = 90;     // a name field narrower than this is no use
const int minimumRowHeight = 25;
const int minimumMathRowHeight = 20;
const QSize minimumCreateButtonSize(120, 30);
const QSize minimumColorButtonSize(50, 25);
const int minimumAddParamHeight = 28;
// Tab names never get smaller than this, nor their space; a column of names
// still too tall then scrolls with the wheel.
const int leastTabNamePointSize = 8;
const int leastTabNamePadding = 4;

// The horizontal room of the controls.
struct Span
{
    int left;
    int right;
    int width() const { return std::max(1, right - left); }
};

void place(QWidget *widget, int x, int y, int width, int height)
{
    widget->setFixedSize(std::max(1, width), std::max(1, height));
    widget->move(x, y);
}

int hintHeight(const QWidget *widget, int minimum)
{
    return std::max(minimum, widget->sizeHint().height());
}

// A label with its field (and an optional widget right of the field) in the
// room above bottom: on one row when the label, a usable field and the extra
// fit, else the label on a line of its own above them. Returns the top.
int placeLabelledRow(const Span &span, int bottom, QLabel *label, QWidget *field, QWidget *extra)
{
    const QSize labelHint = label->sizeHint();
    const int extraWidth =
        extra ? std::max(minimumColorButtonSize.width(), extra->sizeHint().width()) : 0;
    const int extraRoom = extra ? extraWidth + rowGap : 0;
    int rowHeight = std::max({minimumRowHeight, hintHeight(field, 0), labelHint.height()});
    if (extra)
        rowHeight = std::max(rowHeight, hintHeight(extra, minimumColorButtonSize.height()));
    const bool sideBySide =
        labelHint.width() + labelGap + minimumFieldWidth + extraRoom <= span.width();

    const int rowTop = bottom - rowHeight;
    int fieldLeft = span.left;
    if (sideBySide) {
        label->setWordWrap(false);
        place(label, span.left, rowTop, labelHint.width(), rowHeight);
        fieldLeft = span.left + labelHint.width() + labelGap;
    }
    const int fieldWidth = span.right - extraRoom - fieldLeft;
    place(field, fieldLeft, rowTop, fieldWidth, rowHeight);
    if (extra)
        place(extra, span.right - extraWidth, rowTop, extraWidth, rowHeight);
    if (sideBySide)
        return rowTop;

    // A label longer than the whole width wraps onto more lines.
    const bool wraps = labelHint.width() > span.width();
    label->setWordWrap(wraps);
    const int labelHeight = wraps ? label->heightForWidth(span.width()) : labelHint.height();
    const int labelTop = rowTop - labelGap - labelHeight;
    place(label, span.left, labelTop, span.width(), labelHeight);
    return labelTop;
}

} // namespace

void BlocksLibrary::computeMathTabControlsPos()
{
    if (!varTypeBox || !varNameEdit || !varAddButton || librarySize.width() <= 0)
        return;
    const Span span{blocksDefaultStartPoint.x() - controlsLeftInset,
                    librarySize.width() - borderLineWidth - controlsRightMargin};
    const int height = std::max({minimumMathRowHeight,
                                 varTypeBox->sizeHint().height(),
                                 varNameEdit->sizeHint().height(),
                                 varAddButton->sizeHint().height()});
    const int bottomRoom = std::max(mathTabControlsBottomY, height + mathControlsBottomGap);
    const int y = librarySize.height() - bottomRoom;
    // The add button is a square; the type and the name share the rest.
    const int addWidth = height;
    const int shared = span.width() - addWidth - 2 * rowGap;
    const int typeWidth = shared * 11 / 20;
    place(varTypeBox, span.left, y, typeWidth, height);
    const int nameX = span.left + typeWidth + rowGap;
    place(varNameEdit, nameX, y, shared - typeWidth, height);
    place(varAddButton, span.right - addWidth, y, addWidth, height);
    tabVisibleHeight[mathTabIndex] = y;
}

void BlocksLibrary::computeUserBlocksTabControlsPos()
{
    if (!createFuncButton || !paramTypeBoxes || !paramNameEdits || librarySize.width() <= 0)
        return;
    const Span span{blocksDefaultStartPoint.x() - controlsLeftInset,
                    librarySize.width() - borderLineWidth - controlsRightMargin};

    // Stacked from the bottom up, so the form grows upwards as parameter
    // rows are added.
    const QSize createHint = createFuncButton->sizeHint().expandedTo(minimumCreateButtonSize);
    const int createWidth = std::min(span.width(), createHint.width());
    int top = librarySize.height() - createButtonBottomGap - createHint.height();
    place(createFuncButton, span.right - createWidth, top, createWidth, createHint.height());

    const int addHeight = hintHeight(addParamButton, minimumAddParamHeight);
    top -= controlsSpacing + addHeight;
    place(addParamButton, span.left, top, span.width(), addHeight);

    for (int row = 0; row < paramTypeBoxes->size(); ++row) {
        QComboBox *typeBox = paramTypeBoxes->at(row);
        QLineEdit *nameEdit = row < paramNameEdits->size() ? paramNameEdits->at(row) : nullptr;
        int rowHeight = hintHeight(typeBox, minimumRowHeight);
        if (nameEdit)
            rowHeight = std::max(rowHeight, hintHeight(nameEdit, minimumRowHeight));
        top -= controlsSpacing + rowHeight;
        const int typeWidth = (span.width() - rowGap) * 11 / 20;
        place(typeBox, span.left, top, typeWidth, rowHeight);
        if (nameEdit) {
            const int nameX = span.left + typeWidth + rowGap;
            place(nameEdit, nameX, top, span.right - nameX, rowHeight);
        }
    }
    top = placeLabelledRow(span, top - controlsSpacing, funcReturnLabel, funcReturnBox, nullptr);
    top =
        placeLabelledRow(span, top - controlsSpacing, funcNameLabel, funcNameEdit, funcColorButton);
    tabVisibleHeight[userBlocksTabIndex] = top - controlsSpacing;
}

void BlocksLibrary::fitTabNames()
{
    const int height = librarySize.height();
    int pointSize = std::max(1, tabNamesFontSize);
    tabNamePadding = selectedLineEmptyField;
    tabNamesFont.setPointSize(pointSize);
    auto namesHeight = [this] {
        const QFontMetrics metrics(tabNamesFont);
        int total = 0;
        for (const QString &name : tabNames)
            total += metrics.horizontalAdvance(name) + 2 * tabNamePadding;
        return total;
    };
    while (height > 0 && namesHeight() > height) {
        if (tabNamePadding > leastTabNamePadding)
            --tabNamePadding;
        else if (pointSize > leastTabNamePointSize)
            tabNamesFont.setPointSize(--pointSize);
        else
            break;
    }
    updateTabNamesPositions();
}
