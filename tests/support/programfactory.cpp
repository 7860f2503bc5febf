/*
 * Puts block programs together on a canvas from copies of palette entries, the same program for
 * the same size. The two build methods first clear the canvas, which also resets the pseudo-random
 * state, then move a cursor along the chain: each append links a block after the cursor and
 * returns the block to go on from. Draws decide which statement, number or condition comes next,
 * so adding, dropping or reordering one changes what follows. Variables must exist before
 * statements are drawn, because function bodies use them too. In the mixed script a shared budget
 * of chain blocks decides when to stop.
 */
#include "support/programfactory.h"

#include "blocks/codeblock.h"
#include "blocks/variable.h"
#include "editor/codefield.h"
#include "library/blockcatalogue.h"
#include "library/blockslibrary.h"

#include <QColor>
#include <QDebug>
#include <QStringList>

namespace {

using BlockCatalogue::ConditionTab;
using BlockCatalogue::ControlTab;
using BlockCatalogue::MathTab;
using BlockCatalogue::MotionTab;
using BlockCatalogue::SensorTab;

struct VariableRow
{
    const char *name;
    SlotObjectType type;
    QRgb color;
};

// Row order matters: variableBlock() finds variables by position, so index 0 must stay скорость
// for the sum in appendStatement() and index 2 круг for the double condition.
const VariableRow variableRows[] = {
    {"скорость", SlotType::Int, qRgb(98, 178, 175)},
    {"высота_цели", SlotType::Int, qRgb(98, 178, 175)},
    {"круг", SlotType::Int, qRgb(98, 178, 175)},
    {"k", SlotType::Float, qRgb(130, 120, 120)},
};
const int variableCount = int(sizeof(variableRows) / sizeof(variableRows[0]));

// Kept as text because they go into slots as typed text. Both the order and the count shape the
// programs, since a draw bounded by numberCount picks the entry.
const char *const numbers[] = {"50", "100", "150", "30", "200", "75", "20", "90", "45", "120"};
const int numberCount = int(sizeof(numbers) / sizeof(numbers[0]));

// Compound blocks open a body with an end bar, an if-else with an else bar too.
const int maxCompoundDepth = 3;

} // namespace

using ProgramParts::typeIn;

// Signatures are compared exactly, double spaces included, and the first match wins. Entries that
// share a signature can't be told apart here, which is why appendCompound() picks its if blocks by
// type.
CodeBlock *ProgramParts::copyOf(BlocksLibrary &library, int tab, const QString &signature)
{
    for (CodeBlock *entry : qAsConst(library.tabBlocks[tab])) {
        if (entry->signature == signature)
            return new CodeBlock(*entry);
    }
    return nullptr;
}

CodeBlock *ProgramParts::copyAt(BlocksLibrary &library, int tab, int index)
{
    // at() does no range correction, so index must lie within the tab.
    return new CodeBlock(*library.tabBlocks[tab].at(index));
}

// Returning holder rather than the slot lets a caller wrap a palette copy and use the finished
// block in one expression.
CodeBlock *ProgramParts::typeIn(CodeBlock *holder, int index, const QString &text)
{
    // Typed text is kept as the slot's text, as the slot field reports it;
    // the project reader renders it.
    CodeBlock *slot = holder->getArgBlock(index);
    slot->lineEditUpdated(slot->size, text);
    return holder;
}

ProgramFactory::ProgramFactory(CodeField *field) : field(field) {}

int ProgramFactory::nextRandom(int bound)
{
    // A small linear congruential generator: the same program on every machine.
    seed = seed * 1103515245u + 12345u;
    // The state wraps at 32 bits and its upper half is used, as the low bits of such a generator
    // repeat quickly. From 12345 the next state is 3554416254, shifted 54236, so a bound of 10
    // gives 6. The result lies between 0 and bound - 1; bound must be positive.
    return int((seed >> 16) % unsigned(bound));
}

CodeBlock *ProgramFactory::paletteCopy(int tab, const char *signature)
{
    CodeBlock *copy = ProgramParts::copyOf(*field->library, tab, QString::fromUtf8(signature));
    // A signature missing from the tab ends the test run here with its name, so callers use the
    // result without a null check.
    if (!copy)
        qFatal("program factory: no palette block %s", signature);
    return copy;
}

CodeBlock *ProgramFactory::variableBlock(int index)
{
    // The index wraps, so 5 means row 1. value() yields null past the end of the list, which turns
    // a canvas without variables into the fatal message below.
    const Variable *variable = field->library->variables.value(index % variableCount);
    if (!variable)
        qFatal("program factory: variable %d missing", index);
    return new CodeBlock(*field->library->tabBlocks[variable->tab].at(variable->blockIndex));
}

void ProgramFactory::clearCanvas()
{
    field->resetState();
    field->clearCodeBlocks();
    // Leftover variables would shift the positions that variableBlock() counts on.
    field->library->removeAllVariables();
    field->library->clearUserFunctionsTab();
    field->putNewStartBlock();
    // The entry belonged to the functions tab emptied above, so the pointer must not outlive it.
    callEntry = nullptr;
    // Restarting here makes a program independent of how many were built before it.
    seed = 12345u;
}

void ProgramFactory::addVariables()
{
    for (const VariableRow &row : variableRows)
        field->library->addVariable(QString::fromUtf8(row.name), row.type, QColor(row.color));
}

CodeBlock *ProgramFactory::addUserFunction(int bodyStatements)
{
    callEntry = field->library->addBlock(CallBlock,
                                         QStringLiteral("void:Облет квадрата %int"),
                                         QStringLiteral("Oblet_kvadrata(%d)"),
                                         BlocksLibrary::userBlocksTabIndex,
                                         QColor(200, 120, 60));
    QList<QString> params{QStringLiteral("сторона")};
    callEntry->addParamsNames(&params);

    // The header on the canvas is a second block made from the palette entry; callEntry itself
    // stays the source for calls.
    auto *header = new CodeBlock(*callEntry, FunctionHeaderBlock);
    header->position = QPoint(700, 100);
    field->addNewCodeBlock(header);
    CodeBlock *cursor = header;
    for (int i = 0; i < bodyStatements; ++i)
        cursor = appendStatement(cursor);
    return header;
}

CodeBlock *ProgramFactory::condition()
{
    switch (nextRandom(3)) {
    case 0: {
        CodeBlock *compare = paletteCopy(ConditionTab, "bool:  %a < %a  ");
        paletteCopy(SensorTab, "int:Высота")->placeInSlot(compare, 0);
        return typeIn(compare, 1, QString::fromLatin1(numbers[nextRandom(numberCount)]));
    }
    case 1: {
        CodeBlock *compare = paletteCopy(ConditionTab, "bool:  %a > %a  ");
        variableBlock(nextRandom(variableCount))->placeInSlot(compare, 0);
        return typeIn(compare, 1, QString::fromLatin1(numbers[nextRandom(numberCount)]));
    }
    default: {
        // Three levels of value blocks: and, comparisons, sensor and variable.
        CodeBlock *both = paletteCopy(ConditionTab, "bool:%bool и %bool");
        CodeBlock *first = paletteCopy(ConditionTab, "bool:  %a >= %a  ");
        paletteCopy(SensorTab, "int:Расстояние до препятствия")->placeInSlot(first, 0);
        typeIn(first, 1, QStringLiteral("40"));
        CodeBlock *second = paletteCopy(ConditionTab, "bool:  %a < %a  ");
        variableBlock(2)->placeInSlot(second, 0);
        typeIn(second, 1, QStringLiteral("4"));
        first->placeInSlot(both, 0);
        second->placeInSlot(both, 1);
        return both;
    }
    }
}

CodeBlock *ProgramFactory::appendStatement(CodeBlock *anchor)
{
    CodeBlock *block = nullptr;
    // Drawn before the switch even for statements that don't use it, so the number always takes
    // the draw ahead of the kind.
    const QString number = QString::fromLatin1(numbers[nextRandom(numberCount)]);
    switch (nextRandom(10)) {
    case 0:
        block = typeIn(paletteCopy(MotionTab, "void:Вперед на %int см"), 0, number);
        break;
    case 1:
        block = typeIn(paletteCopy(MotionTab, "void:Установить высоту %int см"), 0, number);
        break;
    case 2:
        block = typeIn(paletteCopy(MotionTab, "void:Поворот по курсу на %int град."), 0, number);
        break;
    case 3:
        block =
            typeIn(paletteCopy(ControlTab, "void:Подождать %n секунд"), 0, QStringLiteral("0.5"));
        break;
    case 4:
        block = paletteCopy(MotionTab, "void:Установить позицию X:%int Y:%int см");
        typeIn(block, 0, number);
        typeIn(block, 1, QString::fromLatin1(numbers[nextRandom(numberCount)]));
        break;
    case 5:
        block = paletteCopy(ControlTab, "void:Передний светодиод R:%int G:%int B:%int");
        typeIn(block, 0, QStringLiteral("255"));
        typeIn(block, 1, number);
        typeIn(block, 2, QStringLiteral("0"));
        break;
    case 6: {
        // скорость = скорость + 10
        block = paletteCopy(MathTab, "a:%a  =  %a");
        // A block stands in one slot only, so the target and the operand of the sum are separate
        // copies of the same variable.
        variableBlock(0)->placeInSlot(block, 0);
        CodeBlock *sum = paletteCopy(MathTab, "n:%n  +  %n");
        variableBlock(0)->placeInSlot(sum, 0);
        typeIn(sum, 1, QStringLiteral("10"));
        sum->placeInSlot(block, 1);
        break;
    }
    case 7:
        // Without a user function this case falls back to a takeoff, so block is never null at the
        // link below.
        if (callEntry) {
            block = typeIn(new CodeBlock(*callEntry), 0, number);
            break;
        }
        block = paletteCopy(MotionTab, "void:Автовзлет");
        break;
    case 8: {
        block = paletteCopy(MotionTab, "void:Назад на %int см");
        CodeBlock *product = paletteCopy(MathTab, "n:%n  *  %n");
        variableBlock(0)->placeInSlot(product, 0);
        typeIn(product, 1, QStringLiteral("2"));
        product->placeInSlot(block, 0);
        break;
    }
    default:
        block = paletteCopy(MotionTab, "void:Автопосадка");
        break;
    }
    block->linkAfter(anchor);
    return block;
}

CodeBlock *ProgramFactory::appendCompound(CodeBlock *anchor, int depth, int &budget)
{
    static const char *const whileSignature = "void:Пока верно %bool выполнять:";
    static const char *const ifSignature = "void:Если %bool то:";
    const int kind = nextRandom(3);
    CodeBlock *opener = nullptr;
    if (kind == 0) {
        opener = paletteCopy(ConditionTab, whileSignature);
    } else {
        // The if and the if-else share their signature: pick by kind.
        const ObjectType wanted = kind == 1 ? IfBlock : IfElseBlock;
        // A lookup by signature would return whichever of the two comes first in the tab, so the
        // type decides.
        for (CodeBlock *entry : qAsConst(field->library->tabBlocks[ConditionTab])) {
            if (entry->type == wanted && entry->signature == QString::fromUtf8(ifSignature)) {
                opener = new CodeBlock(*entry);
                break;
            }
        }
    }
    condition()->placeInSlot(opener, 0);
    // A copied opener already brings its bars. Both are noted before linking and filling, because
    // afterwards opener->next is the first body statement and the chain may run on into an
    // enclosing block's bars.
    CodeBlock *end = opener->getLast();
    CodeBlock *elseBar = kind == 2 ? opener->next : nullptr;
    opener->linkAfter(anchor);
    // Opener and end bar cost 2, an else bar one more: a budget of 13 leaves 10 after an if-else.
    budget -= kind == 2 ? 3 : 2;

    auto fillBody = [&](CodeBlock *cursor) {
        // Three to five statements, a nested compound counting as one, fewer when the budget runs
        // out.
        const int statements = 3 + nextRandom(3);
        for (int i = 0; i < statements && budget > 0; ++i) {
            // Depths run from 0 to 2: at depth 2, 2 + 1 < 3 fails and only plain statements
            // follow. The draw comes last, so it is made only when nesting is allowed; moving it
            // would change later draws.
            if (depth + 1 < maxCompoundDepth && budget > 10 && nextRandom(5) == 0) {
                cursor = appendCompound(cursor, depth + 1, budget);
            } else {
                cursor = appendStatement(cursor);
                budget -= 1;
            }
        }
    };
    fillBody(opener);
    if (elseBar)
        fillBody(elseBar);
    // The end bar becomes the caller's cursor, so the next statement lands behind the whole
    // compound and not in its body.
    return end;
}

int ProgramFactory::buildFlightScript(int chainBlocks)
{
    clearCanvas();
    addVariables();
    CodeBlock *header = addUserFunction(3);
    // The Start block and the function's chain count towards the total: with 5 blocks present, a
    // request for 100 leaves 95. A request no larger than what is there adds nothing, and the
    // larger count is returned.
    int budget = chainBlocks - countChainBlocks(field);
    CodeBlock *cursor = field->getStartBlock();
    while (budget > 0) {
        // The margin covers a compound's bars, so the budget can't drop below zero and the loop
        // ends exactly at it.
        if (budget > 12 && nextRandom(10) == 0) {
            cursor = appendCompound(cursor, 0, budget);
        } else {
            cursor = appendStatement(cursor);
            budget -= 1;
        }
    }
    Q_UNUSED(header)
    return countChainBlocks(field);
}

int ProgramFactory::buildPlainChain(int chainBlocks)
{
    clearCanvas();
    CodeBlock *cursor = field->getStartBlock();
    // Starts at 1 because the Start block is the first of the count; a request of 1 or less leaves
    // it alone.
    for (int i = 1; i < chainBlocks; ++i) {
        CodeBlock *block = i % 2 ? paletteCopy(MotionTab, "void:Вперед на %int см")
                                 : paletteCopy(MotionTab, "void:Автопосадка");
        // Only odd i get a number, from 11 at i = 1 to 99 at i = 89, then 11 again at i = 91.
        if (i % 2)
            typeIn(block, 0, QString::number(10 + i % 90));
        block->linkAfter(cursor);
        cursor = block;
    }
    return countChainBlocks(field);
}

int ProgramFactory::countChainBlocks(CodeField *field)
{
    int count = 0;
    // Relies on codeBlocks listing chain heads only; a block from inside a chain would have its
    // tail counted twice.
    for (CodeBlock *head : qAsConst(*field->codeBlocks)) {
        for (CodeBlock *block = head; block; block = block->next)
            ++count;
    }
    return count;
}
