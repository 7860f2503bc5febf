/*
 * Paints the canvas and the blocks held by the pointer, and runs the one line edit that is laid
 * over a slot while its text is typed. redraw lays out each chain or reuses its cached layout,
 * then paints what reaches into view; redrawAfterMove leaves the canvas alone and repaints just
 * the overlay while a canvas key still matches. Pointer events go to the code field first, and its
 * state afterwards decides what is painted or opened. A slot edit runs from beginSlotEdit through
 * openSlotEditor to finishSlotEdit, which stores the text and closes the edit step.
 */
#include "editor/codefieldrenderer.h"

#include "app/rendererinterface.h"
#include "app/usermessages.h"
#include "blocks/codeblock.h"
#include "editor/codeblocksdrawtheme.h"
#include "editor/codefield.h"
#include "history/edithistory.h"
#include "library/blockslibrary.h"
#include "preview/previewmarks.h"
#include "toolchain/sourcecodeerror.h"

#include <QCoreApplication>
#include <QFont>
#include <QLayout>
#include <QPalette>

#include <cmath>
#include <cstdlib>

namespace {

const QColor rubberBandColor(150, 150, 150, 255);

// The first compiler error carried by the block or by one of the blocks that
// hold it in their slots.
const SourceCodeError *findCodeError(CodeBlock *block)
{
    // Walks outward from the block through the owners of its slots, so the innermost error wins.
    // The depth limit ends the walk even if the owner links form a ring. The result points to an
    // error obtained from a block, so mouseUp copies it before that block can be released.
    for (int depth = 0; block && depth <= CodeBlock::maxSlotNesting; ++depth) {
        if (const SourceCodeError *error = block->getCodeError())
            return error;
        block = block->ownerBlock;
    }
    return nullptr;
}

// Horizontal plus vertical distance: (3, 4) to (1, 7) gives 2 + 3 = 5. With the limit of 1 in
// mouseUp, one step sideways still counts as a click, while a diagonal step gives 2 and does not.
int manhattanLength(QPoint a, QPoint b)
{
    return std::abs(a.x() - b.x()) + std::abs(a.y() - b.y());
}

} // namespace

// The code field must not be null, since resize reads its library at once. The 1 by 1 pixmap gives
// layoutPainter a valid device, so chains can be laid out without touching the canvas.
CodefieldRenderer::CodefieldRenderer(CodeField *codeField,
                                     QPainter *fieldPainter,
                                     QPainter *libraryPainter,
                                     QPainter *overlayPainter,
                                     QPixmap *overlayPixmap,
                                     QPoint overlayPos,
                                     QPoint fieldOffset,
                                     QLayout *layout,
                                     QColor backgroundColor)
    : codeField(codeField), backgroundColor(backgroundColor), layout(layout), layoutPixmap(1, 1)
{
    layoutPainter.begin(&layoutPixmap);
    resize(fieldPainter, libraryPainter, overlayPainter, overlayPixmap, overlayPos, fieldOffset);

    argLineEdit.setFixedSize(CodeBlocksDrawTheme::argDefaultSize);
    argLineEdit.hide();
    if (layout)
        layout->addWidget(&argLineEdit);
    argLineEdit.setFont(
        QFont(CodeBlocksDrawTheme::editFontFamily, CodeBlocksDrawTheme::editFontSize));
    codeField->argLineEdit = &argLineEdit;
    // The returned pointer leads into the cache, so it holds only until the next redraw rebuilds
    // the table. Null means the chain has no layout that is still current, as for a chain being
    // dragged, which redraw leaves out.
    codeField->laidOutChain = [this](const CodeBlock *head) -> const BlocksDrawer::ChainLayout * {
        const auto cached = chains.constFind(const_cast<CodeBlock *>(head));
        if (cached == chains.constEnd() || !isCachedLayoutCurrent(*cached, head))
            return nullptr;
        return &cached->layout;
    };
    // The code field clears editedSlot before it calls this, so the isSlotEdited test in mouseDown
    // then answers false and the same edit is not stored twice.
    codeField->storeFinishedSlotEdit = [this] { finishSlotEdit(); };
    QObject::connect(&argLineEdit,
                     &ArgLineEdit::finishedByKey,
                     &argLineEdit,
                     [this](ArgLineEdit::FinishKey key) { finishSlotEditByKey(key); });
}

// The callbacks capture this and the field pointer names a member, so the code field has to let go
// of them before the renderer is gone.
CodefieldRenderer::~CodefieldRenderer()
{
    if (layout)
        layout->removeWidget(&argLineEdit);
    if (codeField && codeField->argLineEdit == &argLineEdit)
        codeField->argLineEdit = nullptr;
    if (codeField) {
        codeField->laidOutChain = nullptr;
        codeField->storeFinishedSlotEdit = nullptr;
    }
}

void CodefieldRenderer::resize(QPainter *newFieldPainter,
                               QPainter *newLibraryPainter,
                               QPainter *newOverlayPainter,
                               QPixmap *newOverlayPixmap,
                               QPoint newOverlayPos,
                               QPoint newFieldOffset)
{
    fieldPainter = newFieldPainter;
    libraryPainter = newLibraryPainter;
    overlayPainter = newOverlayPainter;
    overlayPixmap = newOverlayPixmap;
    overlayPos = newOverlayPos;
    fieldOffset = newFieldOffset;

    // Needs the new overlay painter and field offset, so it comes after the assignments above.
    placeOverlayPainter();
    fieldSize = fieldPainter->window().size();
    codeField->library->resize(libraryPainter);
    fieldPainter->setBackground(QBrush(backgroundColor, Qt::SolidPattern));
    codeField->library->redraw();
}

// Maps block units to overlay pixels. Qt applies the transform added last first, so a point is
// scaled and then shifted: at zoom 2, with field offset (200, 0) and view offset (50, 10), block
// point (30, 20) lands on (210, 30).
void CodefieldRenderer::placeOverlayPainter()
{
    // A painter handed in again must not be shifted twice.
    const double zoom = codeField->zoom;
    overlayPainter->resetTransform();
    overlayPainter->translate(fieldOffset - codeField->viewOffset());
    if (zoom != 1.0)
        overlayPainter->scale(zoom, zoom);
}

void CodefieldRenderer::setZoom(double zoom, QPointF anchor)
{
    // The edit ends while the line edit and the slot picture still have the old zoom; its picture
    // would otherwise be taken at one scale and stored for another.
    endSlotEdit();
    codeField->zoomAround(zoom, anchor);
    argLineEdit.setZoom(zoom);
    placeOverlayPainter();
}

void CodefieldRenderer::clearOverlay()
{
    overlayPainter->save();
    overlayPainter->resetTransform();
    // Source mode replaces the pixels. Under the default mode a transparent fill would leave the
    // old picture standing. The transform is reset first so that the fill covers the whole window,
    // and restore brings the shift and zoom back.
    overlayPainter->setCompositionMode(QPainter::CompositionMode_Source);
    overlayPainter->fillRect(overlayPainter->window(), Qt::transparent);
    overlayPainter->restore();
}

// The extent is relative to the head, so it can be placed again wherever the head moves. A head at
// (100, 50) sized 80 by 20 with a block at (100, 70) sized 120 by 20 gives (0, 0), 120 by 40. The
// chain must be laid out already and the head must not be null.
QRect CodefieldRenderer::chainExtent(CodeBlock *head)
{
    QRect extent;
    for (CodeBlock *block = head; block; block = block->next)
        extent |= QRect(block->position, block->size);
    return extent.translated(-head->position);
}

// A single difference makes the layout stale, including a mere move of the head. Chain revisions
// are compared here, so redraw and cachedLayoutMismatch settle pending changes before they ask.
bool CodefieldRenderer::isCachedLayoutCurrent(const CachedChain &cached,
                                              const CodeBlock *head) const
{
    return cached.laidOut && cached.settled && cached.revision == head->chainRevision &&
           cached.epoch == CodeBlock::layoutEpoch() && cached.headPosition == head->position;
}

// Checks the cache against a fresh layout: each chain whose entry claims to be current is laid out
// again off the canvas, and the first one that changes is reported. An empty string means no
// mismatch was found.
QString CodefieldRenderer::cachedLayoutMismatch()
{
    CodeBlock::settleChanges();
    for (CodeBlock *head : qAsConst(*codeField->codeBlocks)) {
        const auto cached = chains.constFind(head);
        if (cached == chains.constEnd() || !isCachedLayoutCurrent(*cached, head))
            continue;
        // Drops any change noted by earlier drawing, so that the next call reports this chain
        // alone.
        drawer.takeLayoutChange();
        drawer.drawBlocksList(head, &layoutPainter);
        if (drawer.takeLayoutChange() != BlocksDrawer::LayoutChange::None)
            return QStringLiteral("the cached layout of the chain at (%1, %2) no longer holds")
                .arg(head->position.x())
                .arg(head->position.y());
    }
    return QString();
}

bool CodefieldRenderer::isEveryChainSettled() const
{
    for (const CachedChain &cached : chains) {
        if (!cached.settled)
            return false;
    }
    return true;
}

void CodefieldRenderer::paintChain(CodeBlock *head,
                                   const QRect &visible,
                                   QHash<CodeBlock *, CachedChain> &next)
{
    // Taking the entry out of the old table and putting it into next is what carries it over to
    // the new frame. A chain without an entry starts from a default one.
    CachedChain cached = chains.take(head);
    // A chain never laid out yet, or one whose last extent reaches into view,
    // is painted; the others are only laid out, or left as they are.
    const bool mayBeVisible =
        !cached.laidOut ||
        cached.extent.translated(head->position)
            .adjusted(-visibilityMargin, -visibilityMargin, visibilityMargin, visibilityMargin)
            .intersects(visible);
    if (isCachedLayoutCurrent(cached, head)) {
        if (mayBeVisible)
            drawer.paintLaidOutChain(cached.layout, fieldPainter);
    } else {
        drawer.takeLayoutChange();
        // With layoutPainter the chain is measured but nothing reaches the canvas.
        drawer.drawBlocksList(head, mayBeVisible ? fieldPainter : &layoutPainter, &cached.layout);
        // A resize leaves the entry unsettled, so isCachedLayoutCurrent rejects it and the next
        // redraw lays the chain out again.
        cached.settled = drawer.takeLayoutChange() != BlocksDrawer::LayoutChange::Resized;
        cached.laidOut = true;
        cached.revision = head->chainRevision;
        cached.epoch = CodeBlock::layoutEpoch();
        cached.headPosition = head->position;
        cached.extent = chainExtent(head);
    }
    next.insert(head, std::move(cached));
}

// Rounds outward so that partly visible units are included. At zoom 2, shift (101, 0) and a canvas
// of 800 by 600, the corner is floor(50.5) = 50 and the width 400 + 1 = 401; without the extra
// unit the last half unit on the right would be missed.
QRect CodefieldRenderer::visibleArea() const
{
    // In block units: the canvas shows less of the program when zoomed in.
    const double zoom = codeField->zoom;
    const QPoint shift = codeField->viewOffset();
    if (zoom == 1.0)
        return QRect(shift, fieldSize);
    const QPoint topLeft(int(std::floor(shift.x() / zoom)), int(std::floor(shift.y() / zoom)));
    return QRect(topLeft,
                 QSize(int(std::ceil(fieldSize.width() / zoom)) + 1,
                       int(std::ceil(fieldSize.height() / zoom)) + 1));
}

void CodefieldRenderer::redraw()
{
    const double zoom = codeField->zoom;
    // Erasing comes before the shift and zoom, so it covers the whole window whatever transform
    // the last frame left.
    fieldPainter->resetTransform();
    fieldPainter->eraseRect(fieldPainter->window());
    fieldPainter->translate(-codeField->viewOffset());
    if (zoom != 1.0)
        fieldPainter->scale(zoom, zoom);
    const QRect visible = visibleArea();
    placeOverlayPainter();
    CodeBlock *dragged = codeField->catchedBlock;

    // Everything is laid out; only what reaches into view is painted.
    drawer.setPaintArea(visible);

    // The cache is rebuilt every frame, so released chains leave no entries.
    CodeBlock::settleChanges();
    QHash<CodeBlock *, CachedChain> next;
    next.reserve(codeField->codeBlocks->size());
    for (CodeBlock *head : qAsConst(*codeField->codeBlocks)) {
        if (head != dragged)
            paintChain(head, visible, next);
    }
    chains.swap(next);
    // Painted after the chains, so the highlights lie on top of them.
    drawer.paintHighlights(
        *codeField->codeBlocks, *codeField->selectedBlocks, fieldPainter, dragged);

    paintHeldBlocks(visible);
    // A chain whose layout still moved (sizes follow their arguments one
    // paint late) looks different in the next frame.
    canvasKept = isHeldOnOverlayOnly() && isEveryChainSettled();
    // The key is taken once painting is over and describes what the canvas now shows. When
    // canvasKept is false the old key stays, but redrawAfterMove tests the flag first.
    if (canvasKept)
        paintedKey = canvasKey();
}

// The cheap path for pointer moves: if the held chain is on the overlay alone and nothing in the
// key has changed, the canvas pixels are still right. Changes are settled first because the key
// reads chain revisions.
void CodefieldRenderer::redrawAfterMove()
{
    CodeBlock::settleChanges();
    if (!canvasKept || !isHeldOnOverlayOnly() || !(canvasKey() == paintedKey)) {
        redraw();
        return;
    }
    placeOverlayPainter();
    paintHeldBlocks(visibleArea());
}

bool CodefieldRenderer::isHeldOnOverlayOnly() const
{
    // A block still standing in a slot or a chain is painted with it on the
    // canvas, and how it is painted there follows the drag.
    CodeBlock *held = codeField->catchedBlock;
    return held && !held->inSlot && !held->prev && codeField->codeBlocks->contains(held);
}

// With nothing held it returns before clearing, so the overlay keeps its contents.
void CodefieldRenderer::paintHeldBlocks(const QRect &visible)
{
    CodeBlock *dragged = codeField->catchedBlock;
    if (!dragged)
        return;
    clearOverlay();
    const double zoom = codeField->zoom;
    // The overlay spans palette and canvas; its painter works in canvas coordinates.
    const QPoint origin = codeField->viewOffset() - fieldOffset;
    // The area is the whole overlay in block units. With field offset (200, 0) and view offset
    // (50, 0) the origin is (-150, 0), or (-75, 0) at zoom 2; the extra unit makes up for
    // rounding.
    drawer.setPaintArea(zoom == 1.0
                            ? QRect(origin, overlayPixmap->size())
                            : QRect(origin / zoom, overlayPixmap->size() / zoom + QSize(1, 1)));
    if (dragged->type == ArgSlotBlock)
        drawer.drawCodeBlock(dragged, overlayPainter);
    else
        drawer.drawBlocksList(dragged, overlayPainter);
    // Puts the canvas area back, since finishSlotEdit draws on the canvas with the same drawer
    // outside a redraw.
    drawer.setPaintArea(visible);
}

namespace {

// One step of a 64-bit FNV-style hash over whole values.
quint64 mix(quint64 hash, quint64 value)
{
    // Each step feeds on the previous hash, so order counts as well as content. The added constant
    // makes even a zero value change a zero hash, and unsigned overflow simply wraps.
    return (hash ^ value) * 0x100000001b3ULL + 0x9e3779b97f4a7c15ULL;
}

} // namespace

// Chains and selection are compared by their hashes, the other members by value.
bool CodefieldRenderer::CanvasKey::operator==(const CanvasKey &other) const
{
    return changes == other.changes && epoch == other.epoch && marks == other.marks &&
           previewMarks == other.previewMarks && chains == other.chains &&
           selection == other.selection && zoom == other.zoom && view == other.view &&
           size == other.size && held == other.held;
}

CodefieldRenderer::CanvasKey CodefieldRenderer::canvasKey() const
{
    CanvasKey key;
    key.changes = CodeBlock::changeCount();
    key.epoch = CodeBlock::layoutEpoch();
    key.marks = codeField->marksRevision;
    if (const PreviewMarks *marks = drawer.previewMarks())
        key.previewMarks = marks->revision();
    key.zoom = codeField->zoom;
    key.view = codeField->viewOffset();
    key.size = fieldSize;
    key.held = codeField->catchedBlock;
    // Chains are moved by assigning positions, which no change records. The
    // held chain is on the overlay.
    for (const CodeBlock *head : qAsConst(*codeField->codeBlocks)) {
        if (head == key.held)
            continue;
        key.chains = mix(key.chains, quintptr(head));
        // Packs both coordinates into one value. Going through quint32 keeps a negative y from
        // spreading its sign into the half that holds x: (2, -1) becomes 0x00000002FFFFFFFF.
        key.chains = mix(key.chains,
                         quint64(quint32(head->position.x())) << 32 | quint32(head->position.y()));
        key.chains = mix(key.chains, head->chainRevision);
    }
    for (const CodeBlock *block : qAsConst(*codeField->selectedBlocks))
        key.selection = mix(key.selection, quintptr(block) ^ quint64(block->selected));
    return key;
}

// Keeps where the held block stood at the press, so that mouseUp can tell a click from a drag.
// isSlotEdited also clears the edited slot, so the finishing below runs once.
void CodefieldRenderer::mouseDown(QPoint p, Qt::MouseButton button)
{
    codeField->mouseDown(p, button);
    if (codeField->catchedBlock)
        pressedBlockPos = codeField->catchedBlock->position;
    if (codeField->isSlotEdited())
        finishSlotEdit();
}

bool CodefieldRenderer::cancelHeldPointer()
{
    if (!codeField->cancelHeldPointer())
        return false;
    // The held blocks and the rubber band are painted nowhere but here.
    clearOverlay();
    return true;
}

// True when no edit was open or the text passed its checks. The edit ends even when a check
// refused the text; what is stored then is the emptied field.
bool CodefieldRenderer::endSlotEdit()
{
    bool kept = true;
    if (codeField->endSlotEdit(&kept))
        finishSlotEdit();
    return kept;
}

// Expects editedSlot to be cleared by the caller. Without a slot, or with one that has no theme,
// nothing is stored and the field is merely hidden and detached.
void CodefieldRenderer::finishSlotEdit()
{
    argLineEdit.clearFocus();
    CodeBlock *slot = argLineEdit.block;
    if (slot && slot->theme) {
        const QSize size = argLineEdit.slotSize();
        slot->theme->setLineEditPixmap(new QPixmap(argLineEdit.slotPicture()), size);
        slot->lineEditUpdated(size, argLineEdit.text());
        drawer.drawCodeBlock(slot, fieldPainter);
    }
    argLineEdit.hide();
    // The field no longer stands for the slot: the slot may be released with
    // its block before the field is opened again.
    argLineEdit.block = nullptr;
    // Ends last, so that the new text falls inside the step openSlotEditor began.
    slotEditStep.end();
}

void CodefieldRenderer::finishSlotEditByKey(ArgLineEdit::FinishKey key)
{
    CodeBlock *slot = argLineEdit.block;
    // A key that arrives after the edit has ended, or for another slot, is ignored.
    if (!slot || codeField->editedSlot != slot)
        return;
    // The old text goes through the same checks as a typed one; addNewVariableAction lets an
    // unchanged name pass if the palette still holds it.
    if (key == ArgLineEdit::FinishKey::TakeBack)
        argLineEdit.setText(codeField->editedSlotText);
    // Found before the checks run: they may show a message, but they change
    // only the slot's text, never the block's slots.
    int step = 0;
    if (key == ArgLineEdit::FinishKey::KeepAndNext)
        step = 1;
    else if (key == ArgLineEdit::FinishKey::KeepAndPrevious)
        step = -1;
    CodeBlock *neighbour = CodeField::typedSlotBeside(slot, step);
    endSlotEdit();
    // The block takes the slot's new size and the sketch its new text.
    if (ArgLineEdit::renderer) {
        ArgLineEdit::renderer->refreshCode();
        ArgLineEdit::renderer->renderCodeField();
    }
    if (!neighbour)
        return;
    // Opened after the refresh, because placeSlotEditor reads the slot's position, which can shift
    // when the slot just finished changes size. A refused text does not stop the move to the
    // neighbour.
    codeField->beginSlotEdit(neighbour);
    openSlotEditor(neighbour);
}

void CodefieldRenderer::mouseMove(QPoint p)
{
    lastMousePos = p;
    codeField->mouseMove(p);
    if (!codeField->isSelecting())
        return;
    clearOverlay();
    placeOverlayPainter();
    QPen band(QBrush(rubberBandColor), 1);
    // A cosmetic pen stays one pixel wide at any zoom, although the painter is scaled.
    band.setCosmetic(true);
    overlayPainter->setPen(band);
    overlayPainter->setBrush(QBrush(Qt::transparent, Qt::SolidPattern));
    // Normalizing keeps the rectangle valid when the band is dragged up or to the left.
    overlayPainter->drawRect(
        QRect(codeField->getMouseDownPos(), codeField->getCurrentMousePos()).normalized());
}

void CodefieldRenderer::mouseUp(QPoint p)
{
    // The release may release the held block (dropped on the palette), so all
    // that is needed of it is taken before the release is forwarded.
    CodeBlock *held = codeField->catchedBlock;
    const SourceCodeError *heldError = nullptr;
    SourceCodeError error;
    if (held && held->position.x() > 0 && manhattanLength(held->position, pressedBlockPos) <= 1)
        heldError = findCodeError(held);
    if (heldError)
        error = *heldError;

    codeField->mouseUp(p);
    // Asked after the release is forwarded. A click on a slot wins over an error on the held
    // block; from here on heldError serves only as a flag, and the text comes from the copy.
    CodeBlock *slot = codeField->checkClickToSlot(p);

    if (!slot && heldError) {
        showCodeError(error);
        clearOverlay();
        return;
    }
    if (slot)
        openSlotEditor(slot);
    clearOverlay();
}

// beginSlotEdit must have run for the same slot, or finishSlotEditByKey ignores the keys. The slot
// needs a theme, which gives the field its size.
void CodefieldRenderer::openSlotEditor(CodeBlock *slot)
{
    slotEditStep = EditStep(codeField->editHistory());
    // A refused variable name leaves the field red; the colour must not carry over to the next
    // slot.
    if (argLineEdit.textColor() != QColor(Qt::black)) {
        argLineEdit.clear();
        argLineEdit.setTextColor(Qt::black);
    }
    argLineEdit.block = slot;
    const double zoom = codeField->zoom;
    placeSlotEditor();
    argLineEdit.setFixedSize(zoom == 1.0 ? slot->theme->lineEditPixmapSize
                                         : slot->theme->lineEditPixmapSize * zoom);
    argLineEdit.setText(slot->lineEditText);
    argLineEdit.show();
    argLineEdit.setFocus();
}

// slotMove is in block units and is added before scaling. At zoom 2 a slot at (30, 20) under view
// offset (50, 10) maps to (10, 30), to which the canvas and overlay offsets are added.
void CodefieldRenderer::placeSlotEditor(QPoint slotMove)
{
    if (argLineEdit.block)
        argLineEdit.move(codeField->toCanvasPixels(argLineEdit.block->position + slotMove) +
                         fieldOffset + overlayPos);
}

QString CodefieldRenderer::codeErrorText(const SourceCodeError &error)
{
    return QCoreApplication::translate("QMessageBox", "Ошибка в программе:\n\n") + error.context +
           QLatin1Char('\n') + error.message;
}

void CodefieldRenderer::showCodeError(const SourceCodeError &error)
{
    UserMessages::Message message;
    message.kind = UserMessages::Message::Kind::Plain;
    message.text = codeErrorText(error);
    message.fixedPitch = true;
    UserMessages::show(message);
}

void CodefieldRenderer::mouseScroll(float amount)
{
    const double pixels = amount * scrollPixelsPerStep;
    if (isMouseOnLibrary()) {
        codeField->library->scrollContent(int(pixels));
    } else {
        const QPoint panned = codeField->panTotal;
        // Wheel pixels become block units: 60 pixels at zoom 2 scroll by 30 units, so the picture
        // moves equally far on screen at any zoom.
        codeField->scrollContent(float(pixels / codeField->zoom));
        // The slot moves with its chain by whole block units when the canvas
        // is next laid out; the field goes there now.
        if (argLineEdit.isVisible())
            placeSlotEditor(codeField->panTotal - panned);
    }
    codeField->library->redraw();
}

// Goes by the position of the last mouseMove, so a wheel turn acts on the side where the pointer
// was last reported.
bool CodefieldRenderer::isMouseOnLibrary()
{
    return codeField->isMouseOnLibrary(lastMousePos);
}
