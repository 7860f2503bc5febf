// The painted palette: tab names down the left edge, the scrolling block
// column of the selected tab, and the removal cross of user entries.

#include "library/blockslibrary.h"

#include "app/rendererinterface.h"
#include "blocks/variable.h"
#include "history/edithistory.h"
#include "library/palettesearchcontroller.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTextOption>
#include <QWidget>

#include <cmath>

namespace {

// Unscaled layout values; initUISizes always starts from these.
const QPoint baseBlocksStartPoint(40, 20);
const int baseVerticalSpace = 20;
const int baseTabsWidth = 30;
const int baseTabNamesStartX = 5;
const int baseTabNamesFontSize = 12;
const int baseSelectedLineEmptyField = 15;
const int baseSelectedLineWidth = 5;
const int baseTabSeparateLineHeight = 2;
const int baseBorderLineWidth = 5;
const int baseTabNamesDefaultStartY = 0;

// The vertical tab names are drawn into a box of this fixed height.
const qreal tabNameBoxHeight = 26.0;

// Partly transparent, so mouseMove clears the area before each drawing; repeated strokes would
// otherwise grow darker.
const QColor removeMarkColor(255, 0, 0, 120);
const int removeMarkPenWidth = 3;

// Cuts the fraction off instead of rounding: 5 at a factor of 1.5 gives 7. A small value at a
// small factor can become 0.
int scaled(int value, float factor)
{
    return static_cast<int>(static_cast<float>(value) * factor);
}

void setWidgetVisible(QWidget *widget, bool visible)
{
    if (widget)
        widget->setVisible(visible);
}

} // namespace

// Computes each size from its base and never from the current value, so calling it again does not
// add up: a factor of 2 set twice leaves the vertical space at 40. QPoint rounds its product,
// while scaled truncates.
void BlocksLibrary::initUISizes(float factor)
{
    blocksDefaultStartPoint = baseBlocksStartPoint * factor;
    verticalSpace = scaled(baseVerticalSpace, factor);
    tabsWidth = scaled(baseTabsWidth, factor);
    tabNamesStartX = scaled(baseTabNamesStartX, factor);
    tabNamesFontSize = scaled(baseTabNamesFontSize, factor);
    selectedLineEmptyField = scaled(baseSelectedLineEmptyField, factor);
    selectedLineWidth = scaled(baseSelectedLineWidth, factor);
    tabSeparateLineHeight = scaled(baseTabSeparateLineHeight, factor);
    borderLineWidth = scaled(baseBorderLineWidth, factor);
    tabNamesDefaultStartY = scaled(baseTabNamesDefaultStartY, factor);
}

void BlocksLibrary::setRenderer(RendererInterface *newRenderer)
{
    renderer = newRenderer;
}

// Sets the palette up once. The scaled sizes have to be set before, because the font size, the tab
// padding and the column origins are copied from them here. The layout is stored first, as the
// control setup below puts its widgets into it.
void BlocksLibrary::initLibrary(QPainter *newPainter, QLayout *layout)
{
    controlsLayout = layout;
    painter = newPainter;
    if (painter)
        tabNamesFont = painter->font();
    // A point size must be above zero, and scaling down may have truncated it to 0.
    tabNamesFont.setPointSize(qMax(1, tabNamesFontSize));
    tabNamePadding = selectedLineEmptyField;
    for (QPoint &origin : tabBlocksOrigin)
        origin = blocksDefaultStartPoint;
    mathTabControlsInit();
    userBlocksTabControlsInit();
    searchControlsInit();
    // The start has to be set before the positions are computed, since they are counted from it.
    tabNamesY = tabNamesDefaultStartY;
    updateTabNamesPositions();
    createCatalogueContent();
}

// Takes over the new painter and its size. A null painter is stored as well, which turns redraw
// off until another one comes. Nothing is painted here; the caller has to ask for that.
void BlocksLibrary::resize(QPainter *newPainter)
{
    painter = newPainter;
    if (!painter)
        return;
    librarySize = painter->window().size();
    painter->setBackground(QBrush(backgroundColor));
    const int height = librarySize.height();
    for (int tab = 0; tab < tabCount; ++tab)
        tabVisibleHeight[tab] = height;
    // These two tabs lose the room of their controls at the bottom; the loop above gave them the
    // full height like the others.
    tabVisibleHeight[mathTabIndex] = height - mathTabControlsBottomY;
    tabVisibleHeight[userBlocksTabIndex] = height - userBlocksControlsHeight;
    // The controls take the room their text needs; the columns end above them.
    computeMathTabControlsPos();
    computeUserBlocksTabControlsPos();
    fitTabNames();
    // Scrolling by 0 moves nothing by itself but pulls the position back inside the limits of the
    // new height. Only the selected column is treated; another one is when its tab is chosen.
    scrollBlocks(0);
    scrollTabs(0);
    placeSearchEdit();
}

// For changes that must reach the screen at once. redraw alone paints into the palette's painter
// and does not call the renderer.
void BlocksLibrary::refreshAndRender()
{
    redraw();
    if (renderer)
        renderer->renderLibraryField();
}

void BlocksLibrary::updateTabNamesPositions()
{
    const QFontMetrics metrics(tabNamesFont);
    int cursor = tabNamesY;
    for (int tab = 0; tab < tabCount; ++tab) {
        // The names are drawn vertically, so the text's width becomes the tab's height. With
        // padding 15 and names 40 and 60 wide, the heights are 70 and 90.
        const int height = metrics.horizontalAdvance(tabNames[tab]) + 2 * tabNamePadding;
        tabSize[tab] = QSize(tabsWidth, height);
        cursor += height;
        // The stored y is the bottom edge of the tab, because the text runs upwards from there. In
        // the example above, starting at 0, the bottoms are 70 and 160.
        tabNamePos[tab] = QPoint(tabNamesStartX, cursor);
    }
    // The start is taken off again, so the total does not depend on how far the tabs are scrolled.
    tabNamesTotalHeight = cursor - tabNamesY;
}

void BlocksLibrary::scrollBlocks(int delta)
{
    // Results scroll on their own, so the column of the selected tab keeps its place until the
    // search ends.
    if (isSearching()) {
        search->scroll(delta, librarySize.height(), verticalSpace);
        return;
    }
    const int tab = selectedTab;
    // How far the column may move up. Content 500, space 20 and visible height 400 give 120, so
    // with a top of 20 the origin stays between -100 and 20. Short content gives 0 and pins it to
    // the top. The content height is the one measured by the last drawing.
    const int room = qMax(0, tabContentHeight[tab] + verticalSpace - tabVisibleHeight[tab]);
    const int top = blocksDefaultStartPoint.y();
    const int y = tabBlocksOrigin[tab].y();
    tabBlocksOrigin[tab].setY(qMax(top - room, qMin(y + delta, top)));
}

void BlocksLibrary::scrollTabs(int delta)
{
    // The same clamp as for the blocks, with the tabs' total height against the panel's height.
    const int room = qMax(0, tabNamesTotalHeight - librarySize.height());
    tabNamesY = qMax(tabNamesDefaultStartY - room, qMin(tabNamesY + delta, tabNamesDefaultStartY));
    updateTabNamesPositions();
}

// The last mouse position decides what moves: the tab names when it is left of tabsWidth,
// otherwise the blocks. This only changes positions; the repaint is the caller's.
void BlocksLibrary::scrollContent(int amount)
{
    // The scroll's repaint wipes the cross: nothing is removed until it is
    // shown again.
    removeMarkIndex = -1;
    removeMarkArea = QRect();
    removePressIndex = -1;
    if (lastMousePos.x() < tabsWidth)
        scrollTabs(amount);
    else
        scrollBlocks(amount);
}

// Batches may be nested; the counter is raised here and lowered in the destructor, and redraw only
// notes a request while it is above zero. A null library makes the batch do nothing.
BlocksLibrary::RedrawBatch::RedrawBatch(BlocksLibrary *library) : library(library)
{
    if (library)
        ++library->openRedrawBatches;
}

BlocksLibrary::RedrawBatch::~RedrawBatch()
{
    // The counter is lowered inside the condition, so the order of the tests matters. Only the
    // outermost batch goes on, and only if a redraw was asked for meanwhile; many requests end in
    // one painting.
    if (!library || --library->openRedrawBatches > 0 || !library->redrawDeferred)
        return;
    // Cleared before painting, so the finished request is not repeated by the next batch.
    library->redrawDeferred = false;
    library->redraw();
}

void BlocksLibrary::redraw()
{
    if (openRedrawBatches > 0) {
        redrawDeferred = true;
        return;
    }
    // Until the workspace hands the panel a painter there is nothing to paint on.
    if (!painter)
        return;
    painter->eraseRect(painter->window());
    // Blocks first, tabs second: the tab strip and the border are filled over whatever part of a
    // block reaches into them.
    drawLibraryBlocks();
    drawLibraryTabs();

    // A search leaves selectedTab unchanged, so it must be tested separately to hide the controls
    // while results are shown.
    const bool mathShown = selectedTab == mathTabIndex && !isSearching();
    for (QWidget *widget : {static_cast<QWidget *>(varTypeBox),
                            static_cast<QWidget *>(varNameEdit),
                            static_cast<QWidget *>(varAddButton)})
        setWidgetVisible(widget, mathShown);

    const bool userShown = selectedTab == userBlocksTabIndex && !isSearching();
    for (QWidget *widget : {static_cast<QWidget *>(funcNameLabel),
                            static_cast<QWidget *>(funcReturnLabel),
                            static_cast<QWidget *>(createFuncButton),
                            static_cast<QWidget *>(addParamButton),
                            static_cast<QWidget *>(funcColorButton),
                            static_cast<QWidget *>(funcNameEdit),
                            static_cast<QWidget *>(funcReturnBox)})
        setWidgetVisible(widget, userShown);
    // Parameter rows come and go, so they are walked through the lists; each is shown or hidden
    // together with the fixed controls.
    if (paramTypeBoxes) {
        for (QComboBox *box : qAsConst(*paramTypeBoxes))
            setWidgetVisible(box, userShown);
    }
    if (paramNameEdits) {
        for (QLineEdit *edit : qAsConst(*paramNameEdits))
            setWidgetVisible(edit, userShown);
    }
}

void BlocksLibrary::drawLibraryBlocks()
{
    if (isSearching()) {
        const QPoint origin = search->origin();
        QPoint point = origin;
        const QList<CodeBlock *> found = search->results();
        for (CodeBlock *entry : found) {
            showParameterNames(entry);
            const QSize advance = drawer.drawBlocksList(entry, painter, point);
            point += QPoint(advance.width(), advance.height() + verticalSpace);
        }
        // Known only after the results have been drawn; search needs it for its scrolling limits.
        search->setContentHeight(point.y() - origin.y());
        search->showNothingFound(found.isEmpty());
        // Entries scrolled up pass under the field, not over it.
        painter->eraseRect(
            QRect(0,
                  0,
                  librarySize.width(),
                  PaletteSearchController::resultsTop(verticalSpace) - verticalSpace / 2));
        drawHighlight();
        return;
    }
    const int tab = selectedTab;
    QPoint point = tabBlocksOrigin[tab];
    // Entries below the column's room are cut there, not painted under the
    // tab's controls.
    painter->save();
    // The clip is set inside save and restore, so it covers the entries only and not the highlight
    // drawn afterwards.
    painter->setClipRect(QRect(0, 0, librarySize.width(), tabVisibleHeight[tab]));
    for (CodeBlock *entry : qAsConst(tabBlocks[tab])) {
        if (tab == userBlocksTabIndex)
            showParameterNames(entry);
        const QSize advance = drawer.drawBlocksList(entry, painter, point);
        point += QPoint(advance.width(), advance.height() + verticalSpace);
        // The hint sits directly under its function, in the gap before the next entry, and its
        // height pushes the following entries down.
        if (tab == userBlocksTabIndex && entry->id() == functionHintEntryId)
            point.ry() += drawFunctionHint(QPoint(entry->position.x(), point.y() - verticalSpace));
    }
    painter->restore();
    // Measured from the origin, so scrolling does not change it. It includes the space after the
    // last entry: two entries 50 high with a space of 20 give 140. scrollBlocks uses it for its
    // limit.
    tabContentHeight[tab] = point.y() - tabBlocksOrigin[tab].y();
    drawHighlight();
}

void BlocksLibrary::drawLibraryTabs()
{
    const int width = librarySize.width();
    const int height = librarySize.height();
    // A QRect made from two points includes both corners, hence the -1 on the right and bottom
    // edges here and below.
    painter->fillRect(QRect(QPoint(width - borderLineWidth, 0), QPoint(width - 1, height - 1)),
                      borderColor);
    for (int tab = 0; tab < tabCount; ++tab) {
        const int bottom = tabNamePos[tab].y();
        const int top = bottom - tabSize[tab].height();
        painter->fillRect(QRect(QPoint(0, top), QPoint(tabsWidth - 1, bottom - 1)),
                          backgroundColor);
        if (tab == selectedTab)
            painter->fillRect(QRect(QPoint(0, top + tabNamePadding),
                                    QPoint(selectedLineWidth - 1, bottom - tabNamePadding - 1)),
                              tabColors[tab]);
        // The text starts above the lower padding and, turned by -90 degrees, reads upwards to the
        // upper padding.
        drawString(
            tabNames[tab], tabColors[tab], QPoint(tabNamesStartX, bottom - tabNamePadding), -90.0f);
        painter->fillRect(
            QRect(QPoint(0, bottom - tabSeparateLineHeight), QPoint(tabsWidth - 1, bottom - 1)),
            borderColor);
    }
}

void BlocksLibrary::drawString(QString text, QColor color, QPoint point, float angle)
{
    painter->setPen(QPen(color));
    painter->setFont(tabNamesFont);
    painter->save();
    // Moving the origin to the point before rotating makes the text turn around its own start.
    // After the turn, the box's width runs up the panel. restore undoes only the move and
    // rotation, as pen and font are set before save.
    painter->translate(point);
    painter->rotate(angle);
    painter->drawText(QRectF(0, 0, librarySize.width() + 1, tabNameBoxHeight), text, QTextOption());
    painter->restore();
}

// Finds the tab name under the point; a point outside all of them changes nothing. Both edges
// count as inside, so a point on the line between two tabs belongs to the upper one, which is
// tested first.
void BlocksLibrary::updateSelectedTab(QPoint p)
{
    for (int tab = 0; tab < tabCount; ++tab) {
        const int bottom = tabNamePos[tab].y();
        if (p.x() > tabSize[tab].width() || p.y() < bottom - tabSize[tab].height() ||
            p.y() > bottom)
            continue;
        // A tab name pressed during a search goes back to the tabs.
        closeSearch();
        if (tab == selectedTab)
            return;
        selectedTab = tab;
        // The cross belonged to the other tab's column, which the repaint wipes.
        removeMarkIndex = -1;
        // The new tab's column was not adjusted while it was out of sight, so its position is
        // brought within the current limits before it is painted.
        scrollBlocks(0);
        scrollTabs(0);
        redraw();
        return;
    }
}

// Wipes the painted cross only. removeMarkIndex is left to the caller, because mouseMove sets it
// to another entry right after.
void BlocksLibrary::clearRemoveMark()
{
    if (painter && !removeMarkArea.isNull())
        painter->fillRect(removeMarkArea, backgroundColor);
    removeMarkArea = QRect();
}

// A press only remembers where it began. The removal waits for mouseUp, which compares the two.
void BlocksLibrary::mouseDown(QPoint p)
{
    clearFunctionHintOnPress(p);
    removePressIndex = isOnRemoveMark(p) ? removeMarkIndex : -1;
    removePressPos = p;
    removeDragged = false;
}

// The index is checked against the current list, as entries may have gone since the mark was set.
// The full height of the entry counts, not just the 15 pixels of the drawn cross.
bool BlocksLibrary::isOnRemoveMark(QPoint p) const
{
    const QList<CodeBlock *> &entries = tabBlocks[selectedTab];
    if (removeMarkIndex < 0 || removeMarkIndex >= entries.size())
        return false;
    const int width = librarySize.width();
    const CodeBlock *entry = entries.at(removeMarkIndex);
    const int y = entry->position.y();
    return p.x() >= width - removeMarkLeft && p.x() < width - removeMarkHitRight && p.y() > y &&
           p.y() < y + entry->size.height();
}

void BlocksLibrary::mouseMove(QPoint p)
{
    lastMousePos = p;
    const QString toolTip = toolTipAt(p);
    if (toolTip != hoveredToolTip) {
        hoveredToolTip = toolTip;
        emit toolTipChanged(toolTip);
    }
    // Once set, this stays until the button is released, so moving back to the start does not turn
    // a drag into a click. The distance is the sum of both axes: 3 across and 2 down count as 5.
    if (removePressIndex >= 0 && (p - removePressPos).manhattanLength() > removeClickTolerance)
        removeDragged = true;
    const int width = librarySize.width();
    const int tab = selectedTab;
    if (!isSearching() && (tab == mathTabIndex || tab == userBlocksTabIndex)) {
        const QList<CodeBlock *> &entries = tabBlocks[tab];
        for (int k = 0; k < entries.size(); ++k) {
            const CodeBlock *entry = entries.at(k);
            // Everything in the user tab can be removed, but in the Math tab only entries of the
            // two kinds that variables have; the built-in ones never get a cross.
            const bool removable = tab == userBlocksTabIndex || entry->type == VariableBlock ||
                                   entry->type == HardwareBlock;
            const int y = entry->position.y();
            const int height = entry->size.height();
            if (!removable || p.x() <= tabBlocksOrigin[tab].x() || p.x() >= width || p.y() <= y ||
                p.y() >= y + height)
                continue;
            // Wipes the cross of the entry left behind, whose area is about to be overwritten by
            // the new one.
            if (removeMarkIndex != k)
                clearRemoveMark();
            // Reaches 5 pixels beyond the entry above and below, which also covers the ends of the
            // thick pen. An entry at y 100 with height 30 gives the rows 95 to 134.
            removeMarkArea = QRect(QPoint(width - removeMarkClearLeft, y - 5),
                                   QPoint(width - removeMarkClearRight, y + height + 4));
            if (painter) {
                painter->fillRect(removeMarkArea, backgroundColor);
                painter->save();
                painter->setPen(QPen(QBrush(removeMarkColor), removeMarkPenWidth));
                painter->drawLine(QPoint(width - removeMarkLeft, y),
                                  QPoint(width - removeMarkRight, y + 15));
                painter->drawLine(QPoint(width - removeMarkLeft, y + 15),
                                  QPoint(width - removeMarkRight, y));
                painter->restore();
            }
            removeMarkIndex = k;
            return;
        }
    }
    // No removable entry is under the mouse, or a search is open, so the mark goes.
    if (removeMarkIndex >= 0) {
        clearRemoveMark();
        removeMarkIndex = -1;
    }
}

// Returns the index of the entry to remove, or -1, and removes nothing itself; removeEntry does
// that. The decision is made before the press state is cleared, since it depends on it.
int BlocksLibrary::mouseUp(QPoint p)
{
    // A drop over the cross, or a press that began elsewhere, removes nothing.
    const bool clicked = removePressIndex >= 0 && removePressIndex == removeMarkIndex &&
                         !removeDragged && isOnRemoveMark(p);
    removePressIndex = -1;
    removeDragged = false;
    return clicked ? removeMarkIndex : -1;
}

void BlocksLibrary::removeEntry(int index)
{
    const EditStep step(history);
    if (selectedTab == mathTabIndex) {
        // Turns the tab index into a position among the Math tab's variables: with 10 built-in
        // entries, index 12 gives 2, the third such variable. A built-in entry gives a negative
        // number, which never reaches 0, so nothing is removed.
        int k = index - mathBuiltInCount;
        for (const Variable *variable : qAsConst(variables)) {
            // Hardware variables stand in other tabs and must not be counted. The others are in
            // the same order as their entries, since both are appended together.
            if (variable->tab != mathTabIndex)
                continue;
            if (k == 0) {
                removeVariable(variable->name);
                // Needed at once: removeVariable has changed the list being walked and deleted the
                // variable, so the loop may not go on.
                break;
            }
            --k;
        }
    } else if (selectedTab == userBlocksTabIndex) {
        QList<CodeBlock *> &entries = tabBlocks[userBlocksTabIndex];
        if (index >= 0 && index < entries.size())
            deleteEntry(entries.takeAt(index));
    }
    // The entries below have moved up, so the old index would point to a neighbour. The area is
    // dropped too, as the repaint wipes the cross.
    removeMarkIndex = -1;
    removeMarkArea = QRect();
    refreshAndRender();
}
