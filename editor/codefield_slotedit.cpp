// Where a slot edit begins (a click on a slot) and where it ends: a press
// elsewhere, a ticket, a shortcut. The checks themselves live with the rest
// of the slot value work.
#include "editor/codefield.h"

#include "blocks/codeblock.h"

CodeBlock *CodeField::checkClickToSlot(QPoint p)
{
    if (!clickedSlot || clickedSlot->resultType == SlotType::Bool ||
        lengthSqr(mouseDownPos, toField(p)) > onScreen(slotClickDistanceSqr))
        return nullptr;
    CodeBlock *slot = clickedSlot;
    editedSlot = slot;
    editedSlotText = slot->lineEditText;
    codeModified = true;
    clickedSlot = nullptr;
    return slot;
}

bool CodeField::isSlotEdited()
{
    const bool edited = editedSlot != nullptr;
    editedSlot = nullptr;
    return edited;
}

bool CodeField::endSlotEdit()
{
    if (!editedSlot)
        return false;
    finishSlotEdit();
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
