// The code field's work around editing slot values, copying, undo and the
// compiler error marks.
#include "editor/codefield.h"

#include "app/preferencesmanager.h"
#include "app/usermessages.h"
#include "blocks/codeblock.h"
#include "blocks/identifiers.h"
#include "editor/arglineedit.h"
#include "history/edithistory.h"
#include "library/blockslibrary.h"
#include "storage/codesaver.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QSet>

namespace {

bool isNumberSlotType(int type)
{
    return type == SlotType::Int || type == SlotType::Float || type == SlotType::N;
}

// Slots that name a hardware object (or a character variable) in its
// initialisation block.
bool isHardwareNameSlotType(int type)
{
    return type == SlotType::Servo || type == SlotType::DC_Motor ||
           type == SlotType::StepperMotor || type == SlotType::Ultrasonic || type == SlotType::Char;
}

const QColor hardwareVariableColor(85, 123, 194, 255);

} // namespace

bool CodeField::addNewVariableAction()
{
    if (!editedSlot || !argLineEdit)
        return true;
    CodeBlock *owner = editedSlot->ownerBlock;
    if (!isHardwareNameSlotType(editedSlot->resultType) || !owner ||
        owner->type != HardwareInitBlock)
        return true;

    const QString name = argLineEdit->text();
    // Leaving the name as it was is no new declaration: the palette already
    // holds it (or there is nothing to declare yet), and adding it again would
    // be refused as a duplicate and wipe the slot.
    if (name == editedSlotText && (name.isEmpty() || library->varNameCheckExist(name)))
        return true;
    if (name != editedSlotText)
        library->removeVariable(editedSlotText);

    const bool added = library->addVariable(name, owner->resultType, hardwareVariableColor);
    if (!added) {
        argLineEdit->clear();
        argLineEdit->setTextColor(Qt::red);
    }
    return added;
}

bool CodeField::checkNumberInputString()
{
    if (!editedSlot || !argLineEdit || !isNumberSlotType(editedSlot->resultType))
        return true;
    qDebug().noquote() << QStringLiteral("nums return type: ") +
                              QString::number(editedSlot->resultType);
    if (ArgLineEdit::isNumberOrEmpty(argLineEdit->text(), editedSlot->resultType)) {
        // The slot keeps the number without the spaces typed around it.
        if (argLineEdit->text() != argLineEdit->text().trimmed())
            argLineEdit->setText(argLineEdit->text().trimmed());
        return true;
    }

    argLineEdit->applyRejectedBackground();
    UserMessages::show(UserMessages::Message::Kind::Information,
                       QCoreApplication::translate("QMessageBox", "Требуется число"),
                       QCoreApplication::translate(
                           "QMessageBox", "В данный слот необходимо ввести числовое значение"));
    argLineEdit->clear();
    argLineEdit->applyWhiteBackground();
    return false;
}

bool CodeField::checkIdentifierInputString()
{
    if (!editedSlot || !argLineEdit || editedSlot->resultType != SlotType::Void)
        return true;
    const QString text = argLineEdit->text();
    if (text.isEmpty() || isStringValidIdentifier(toLatinString(text)))
        return true;

    UserMessages::show(
        UserMessages::Message::Kind::Plain,
        QString(),
        QCoreApplication::translate(
            "QCoreApplication",
            "Некорректное имя идентификатора. Имя не должно: \n1) содержать символы (кроме "
            "нижнего подчеркивания: _) \n2) начинаться с цифры \n"));
    argLineEdit->clear();
    return false;
}

QList<CodeBlock *> *CodeField::getClipboardList()
{
    clipboardBlocks->clear();
    clipboardCounts->clear();
    for (CodeBlock *head : qAsConst(*codeBlocks)) {
        CodeBlock *runStart = nullptr;
        int runLength = 0;
        for (CodeBlock *block = head; block; block = block->next) {
            if (block->selected) {
                if (!runStart)
                    runStart = block;
                ++runLength;
                continue;
            }
            if (runStart) {
                clipboardBlocks->append(runStart);
                clipboardCounts->append(runLength);
                runStart = nullptr;
                runLength = 0;
            }
        }
        if (runStart) {
            clipboardBlocks->append(runStart);
            clipboardCounts->append(runLength);
        }
    }
    return clipboardBlocks;
}

QList<int> *CodeField::getClipboardCounts()
{
    return clipboardCounts;
}

QString CodeField::clipboardFilePath(const QString &buildFolder)
{
    return QDir(buildFolder)
        .filePath(QStringLiteral("clipboard.") + PreferencesManager::fileExtension);
}

bool CodeField::copyToClipboard(CodeSaver *saver, const QString &clipboardPath)
{
    getClipboardList();
    return saver->saveListParts(clipboardBlocks, clipboardCounts, nullptr, clipboardPath);
}

namespace {

// What makes a pasted head a second one: the program has a Start already, or
// a definition of the same function (the same name and parameters, or the
// same name in the sketch, as полёт and poljot).
struct DefinedHeads
{
    bool start = false;
    QSet<QString> headerKeys;
    QSet<QString> codeCalls;

    // Notes the head; true when one like it was noted before.
    bool repeats(const CodeBlock *head)
    {
        if (head->type == StartBlock) {
            const bool repeated = start;
            start = true;
            return repeated;
        }
        if (head->type != FunctionHeaderBlock)
            return false;
        const QString key = BlocksLibrary::functionHeaderKey(head->signature);
        const bool repeated = headerKeys.contains(key) || codeCalls.contains(head->codeCall);
        headerKeys.insert(key);
        codeCalls.insert(head->codeCall);
        return repeated;
    }
};

// Takes the head, and a definition's closing bar, off the chain; returns the
// blocks between, a chain of their own, or null when there are none.
CodeBlock *withoutHead(CodeBlock *head)
{
    CodeBlock *rest = head->cutAfter();
    CodeBlock *closing = nullptr;
    for (CodeBlock *block = rest; block && head->type == FunctionHeaderBlock; block = block->next) {
        if (block->type == EndBlock && block->condParent == head) {
            closing = block;
            break;
        }
    }
    if (closing) {
        if (closing == rest)
            rest = closing->cutAfter();
        else
            closing->unlink();
        CodeBlock::deleteTree(closing);
    }
    CodeBlock::deleteTree(head);
    // A damaged clipboard file may hold other bars the head opened, or bars
    // nothing opened: as reading makes sure, the rest never starts with a
    // bar, and its bars close its own blocks only.
    while (rest && isBarType(rest->type)) {
        CodeBlock *bar = rest;
        rest = bar->cutAfter();
        CodeBlock::deleteTree(bar);
    }
    CodeBlock::matchBars(rest);
    return rest;
}

// One line, and the paste is done: nothing waits for an answer.
void tellHeadsLoosened()
{
    UserMessages::Message note;
    note.kind = UserMessages::Message::Kind::Information;
    note.title = QCoreApplication::translate("CodeField", "Вставка");
    note.text = QCoreApplication::translate(
        "CodeField",
        "Старт и определения функций уже есть в программе: их блоки вставлены без заголовка.");
    note.modal = false;
    UserMessages::show(note);
}

} // namespace

bool CodeField::pasteFromClipboard(CodeSaver *saver, const QString &clipboardPath, QPoint p)
{
    const EditStep step(history);
    const int headsBefore = codeBlocks->size();
    if (!saver->load(this, codeBlocks, clipboardPath, toField(p)))
        return false;
    // The clipboard holds the ids of the blocks copied, which may still be
    // on the canvas: a pasted block is a new block with an id of its own.
    for (int i = headsBefore; i < codeBlocks->size(); ++i) {
        for (CodeBlock *block : collectChainBlocks(codeBlocks->at(i)))
            block->setId(CodeBlock::takeNextId());
    }
    const int headsLoosened = loosenRepeatedHeads(headsBefore);
    // Pasted blocks are unsaved work: closing must offer to save them.
    if (codeBlocks->size() != headsBefore)
        codeModified = true;
    selectPastedChains(headsBefore);
    if (headsLoosened > 0)
        tellHeadsLoosened();
    return true;
}

int CodeField::loosenRepeatedHeads(int firstPastedHead)
{
    DefinedHeads defined;
    for (int i = 0; i < firstPastedHead && i < codeBlocks->size(); ++i)
        defined.repeats(codeBlocks->at(i));
    int loosened = 0;
    for (int i = firstPastedHead; i < codeBlocks->size();) {
        CodeBlock *head = codeBlocks->at(i);
        if (!defined.repeats(head)) {
            ++i;
            continue;
        }
        ++loosened;
        const QPoint position = head->position;
        if (CodeBlock *body = withoutHead(head)) {
            // The body stays where the head stood.
            body->position = position;
            codeBlocks->replace(i++, body);
        } else {
            codeBlocks->removeAt(i);
        }
    }
    return loosened;
}

// After a paste the copy is what the user works on next: a Delete or a drag
// must take the pasted blocks, never the originals that were copied.
void CodeField::selectPastedChains(int firstPastedHead)
{
    if (codeBlocks->size() == firstPastedHead)
        return;
    resetBlocksSelection();
    for (int i = firstPastedHead; i < codeBlocks->size(); ++i) {
        for (CodeBlock *block = codeBlocks->at(i); block; block = block->next) {
            block->selected = true;
            selectedBlocks->append(block);
            selectionEmpty = false;
        }
    }
}

void CodeField::undoShortcut()
{
    qDebug() << "UNDO shortcut";
}
