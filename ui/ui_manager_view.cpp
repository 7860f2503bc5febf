// The workspace view: zoom, bringing a block into view, the panels' tickets
// and the canvas's wheel scrolling.
#include "ui_manager.h"

#include "app/preferencesmanager.h"
#include "blocks/codeblock.h"
#include "editor/codefield.h"
#include "editor/codefieldrenderer.h"
#include "ui/surface.h"
#include "ui/ui_panel.h"

#include <QTimer>

#include <cmath>

namespace {

// Room left of a block brought into view that is wider than the view.
const int codeScrollMargin = 10;
// A ticket drag counts as a drag, not a click, once it has moved this far.
const int ticketClickTolerance = 10;

} // namespace

QRect UI_Manager::visibleCanvas() const
{
    const double scale = codeField->zoom;
    const QPoint shift = codeField->viewOffset();
    return QRect(int(std::ceil(shift.x() / scale)),
                 int(std::ceil(shift.y() / scale)),
                 qMax(1, int((canvasSurface->width() - rightTicketWidth) / scale)),
                 int(canvasSurface->height() / scale));
}

const int UI_Manager::zoomSteps[] = {50, 67, 75, 90, 100, 110, 125, 150, 175, 200};

void UI_Manager::setZoomPercent(int percent, QPoint windowAnchor)
{
    percent = qBound(PreferencesManager::minCanvasZoomPercent,
                     percent,
                     PreferencesManager::maxCanvasZoomPercent);
    const double before = codeField->zoom;
    const double after = percent / 100.0;
    zoom = percent;
    PreferencesManager::canvasZoomPercent = percent;
    if (before == after)
        return;
    // The block-unit point under the anchor stays under it; only the view
    // moves, no block.
    codeRenderer->setZoom(after, windowAnchor - canvasSurface->pos());
    repaintProgram();
}

QPoint UI_Manager::canvasCentre() const
{
    // In window pixels, whatever the zoom, so that keys zooming in and back
    // out again bring back the very same view.
    return canvasSurface->pos() +
           QPoint((canvasSurface->width() - rightTicketWidth) / 2, canvasSurface->height() / 2);
}

void UI_Manager::zoomByKeys(int steps)
{
    setZoomPercent(steppedZoom(steps), canvasCentre());
}

void UI_Manager::resetZoom()
{
    setZoomPercent(100, canvasCentre());
}

void UI_Manager::zoomByWheel(int steps, QPoint windowPoint)
{
    if (windowPoint.x() < canvasSurface->x() || steps == 0)
        return;
    setZoomPercent(steppedZoom(steps), windowPoint);
}

int UI_Manager::steppedZoom(int steps) const
{
    const int count = int(sizeof(zoomSteps) / sizeof(zoomSteps[0]));
    int index = 0;
    while (index + 1 < count && zoomSteps[index] < zoom)
        ++index;
    // Between two steps a step down goes to the lower one.
    if (steps < 0 && zoomSteps[index] > zoom)
        ++steps;
    return zoomSteps[qBound(0, index + steps, count - 1)];
}

void UI_Manager::showBlockOfCodeLine(int line)
{
    CodeBlock *block = codeField->lineMap().blockAtCodeLine(line);
    if (block == nullptr) {
        codeField->resetBlocksSelection();
        repaintProgram();
        return;
    }
    codeField->selectCompound(block);
    // The block's left edge is brought into view; it goes to the middle, or
    // to the left when it is wider than the view.
    const QRect area = visibleCanvas();
    const QRect shown(block->position, block->size);
    if (!area.contains(shown.topLeft()) || !area.contains(shown.bottomLeft())) {
        QPoint to = area.center() - shown.center();
        if (shown.width() > area.width())
            to.setX(area.left() + codeScrollMargin - shown.left());
        codeField->panCanvas(to);
    }
    repaintProgram();
}

// ---- Panels ----

bool UI_Manager::isOnTicket(int index, QPoint p) const
{
    const UI_Panel *panel = panels.at(index);
    const QPoint local = p - panelSurface->pos();
    return panel->ticketX < local.x() && local.x() < panel->ticketX + panel->ticketWidth &&
           panel->ticketTop < local.y() && local.y() < panel->ticketTop + panel->ticketHeight;
}

int UI_Manager::ticketAt(QPoint p) const
{
    for (int i = 0; i < panels.size(); ++i) {
        if (isOnTicket(i, p))
            return i;
    }
    return -1;
}

bool UI_Manager::pressTakenByTicket(QPoint p)
{
    if (ticketAt(p) == -1)
        return false;
    // Any press away from the slot field ends the edit: a run started from
    // the panel must never take the unchecked text.
    codeRenderer->endSlotEdit();
    renderPixmaps();
    return true;
}

void UI_Manager::openPanelIfClicked(QPoint p)
{
    for (int i = 0; i < panels.size(); ++i) {
        if (!isOnTicket(i, p))
            continue;
        UI_Panel *panel = panels.at(i);
        panel->opened = !panel->opened;
        if (panel->opened) {
            for (QWidget *widget : panel->widgets) {
                if (widget != nullptr)
                    widget->show();
            }
            stripWidth = panel->openWidth;
            if (openPanel != -1 && openPanel != i) {
                UI_Panel *previous = panels.at(openPanel);
                previous->opened = false;
                for (QWidget *widget : previous->widgets) {
                    if (widget != nullptr)
                        widget->hide();
                }
            }
            openPanel = i;
        } else {
            openPanel = -1;
            stripWidth = rightTicketWidth;
        }
        resize(QSize(windowWidth, windowHeight));
        // The tickets stand one above the other: one release toggles one panel.
        break;
    }
}

void UI_Manager::checkPanelsMousePress(QPoint p)
{
    // Only the open panel's ticket can be dragged.
    if (openPanel == -1 || !isOnTicket(openPanel, p))
        return;
    dragPanel = openPanel;
    pressPos = p;
    dragStartWidth = panels.at(openPanel)->openWidth;
    dragStartX = panelSurface->x();
}

void UI_Manager::resizePanelTicketMove(QPoint p)
{
    UI_Panel *panel = panels.at(dragPanel);
    // Positive when the ticket is pulled to the left, which widens the panel.
    const int pulled = pressPos.x() - p.x();
    const int width =
        qMax(panel->ticketWidth,
             qMin(qMax(minBodyWidth + panel->ticketWidth, pulled + dragStartWidth), windowWidth));
    panel->openWidth = width;
    panel->chosenWidth = width;
    stripWidth = width;
    panelSurface->move(dragStartX - pulled, 0);
    if (qAbs(pulled) > ticketClickTolerance)
        dragging = true;
    panel->resize();
    panel->render();
    resize(QSize(windowWidth, windowHeight));
}

// ---- Wheel and smooth scrolling ----

void UI_Manager::windowMouseScroll(int steps)
{
    if (!codeRenderer->isMouseOnLibrary()) {
        scrollUpdate(float(steps) * scrollMultiplier);
        return;
    }
    scrollElapsed = 0;
    if (!scrollTimer->isActive())
        scrollTimer->start(scrollInterval);
    scrollVelocity = scrollSmoothing * float(steps) + (1.0f - scrollSmoothing) * scrollVelocity;
    smoothScrollUpdate();
}

void UI_Manager::smoothScrollUpdate()
{
    const float amount = scrollVelocity * scrollMultiplier;
    scrollUpdate(amount);
    scrollElapsed += scrollTimer->interval();
    if (scrollElapsed > scrollDecayDelay) {
        scrollVelocity = (1.0f - scrollDecay) * scrollVelocity;
        if (std::fabs(amount) < 0.1f)
            scrollTimer->stop();
    }
}

void UI_Manager::scrollUpdate(float amount)
{
    codeRenderer->mouseScroll(amount);
    codeRenderer->redraw();
    renderPixmaps();
}
