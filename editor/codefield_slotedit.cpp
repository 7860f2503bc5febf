// Where a slot edit begins (a click on a slot, Tab from the slot beside it)
// and where it ends: a press elsewhere, a ticket, a shortcut, Enter, Tab or
// Escape. The checks themselves live with the rest of the slot value work.
#include "editor/codefield.h"

#include "blocks/codeblock.h"

CodeBlock *CodeField::checkClickToSlot(QPoint p)
{
    if (!clickedSlot || clickedSlot->resultType == SlotType::Bool ||
        lengthSqr(mouseDownPos, toField(p)) > onScreen(slotClickDistanceSqr))
        return nullptr;
    CodeBlock *slot = clickedSlot;
    beginSlotEdit(slot);
    clickedSlot = nullptr;
    return slot;
}

void CodeField::beginSlotEdit(CodeBlock *slot)
{
    editedSlot = slot;
    editedSlotText = slot->lineEditText;
    codeModified = true;
}

CodeBlock *CodeField::typedSlotBeside(const CodeBlock *slot, int step)
{
    const CodeBlock *owner = slot ? slot->ownerBlock : nullptr;
    if (!owner || step == 0)
        return nullptr;
    // Slots holding a block, and condition sockets, take no typing: they are
    // passed over.
    for (int i = slot->slotIndex + step; i >= 0 && i < owner->getArgsCount(); i += step) {
        CodeBlock *candidate = owner->getArgBlock(i);
        if (candidate && candidate->type == ArgSlotBlock && candidate->resultType != SlotType::Bool)
            return candidate;
    }
    return nullptr;
}

bool CodeField::isSlotEdited()
{
    const bool edited = editedSlot != nullptr;
    editedSlot = nullptr;
    return edited;
}

bool CodeField::endSlotEdit(bool *kept)
{
    if (!editedSlot)
        return false;
    const bool textKept = finishSlotEdit();
    if (kept)
        *kept = textKept;
    editedSlot = nullptr;
    return true;
}

bool CodeField::finishSlotEdit()
{
    // Each check runs: one that refused has emptied the field for the next.
    const bool nameKept = addNewVariableAction();
    const bool numberKept = checkNumberInputString();
    const bool identifierKept = checkIdentifierInputString();
    return nameKept && numberKept && identifierKept;
}

bool CodeField::endSlotEditByPress()
{
    const bool kept = finishSlotEdit();
    if (storeFinishedSlotEdit) {
        editedSlot = nullptr;
        storeFinishedSlotEdit();
    }
    return kept;
}
