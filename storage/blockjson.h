#pragma once

#include <QSet>
#include <QtGlobal>

class CodeBlock;
class JsonView;
class JsonWriter;
class QJsonObject;
class QPoint;

// Bounds that keep reading a project file finite whatever the file holds. A
// project made with the studio never comes near them; a damaged or hand-made
// file is read up to them and the rest is left out.
namespace BlockJson {

// Deepest nesting of blocks inside argument slots that is read back.
const int maxArgsNesting = 64;
// Longest signature read; longer ones are cut (each placeholder makes a slot).
const int maxSignatureLength = 4096;
// Longest text typed into a slot; the canvas input field accepts no more.
const int maxLineEditTextLength = 32767;
// Longest code template looked at; the studio makes none near it, and a
// block's template never comes from the file anyway (see readBlock).
const int maxCodeCallLength = 4096;
// Blocks (slots included) that one reading may create.
const qint64 maxBlocksPerRead = 200000;
// Variables one reading takes; each is a palette entry, and no program
// written by hand comes near it.
const int maxVariablesPerRead = 10000;
// Characters of typed text that one reading renders into field images; later
// texts are kept but shown with the empty field image until edited.
const qint64 maxRenderedTextPerRead = 200000;

// What the limits of a reading left out; the user is told, and the file is
// not written over with the shorter program.
struct ReadLosses
{
    bool blocksCut = false;
    bool nestingCut = false;
    bool textCut = false;
    bool variablesCut = false;

    // What the reader put right instead of taking it from the file: the
    // program is whole, and the user is told once.
    int codeCallsMended = 0;
    int slotTextsRefused = 0;
    int namesRefused = 0;

    bool any() const { return blocksCut || nestingCut || textCut || variablesCut; }
    bool anyMended() const { return codeCallsMended + slotTextsRefused + namesRefused > 0; }
    ReadLosses &operator|=(const ReadLosses &other)
    {
        blocksCut = blocksCut || other.blocksCut;
        nestingCut = nestingCut || other.nestingCut;
        textCut = textCut || other.textCut;
        variablesCut = variablesCut || other.variablesCut;
        codeCallsMended += other.codeCallsMended;
        slotTextsRefused += other.slotTextsRefused;
        namesRefused += other.namesRefused;
        return *this;
    }
};

// What one reading may still create; shared by every block of one file.
struct ReadBudget
{
    qint64 blocksLeft = maxBlocksPerRead;
    qint64 renderedTextLeft = maxRenderedTextPerRead;
    ReadLosses losses;
    // Block ids already given in this reading: a file that repeats one gives
    // the later blocks new ids, so that no two blocks of a program share one.
    QSet<quint32> ids;
};

// Makes blocks created from now on take ids above every id the chains hold,
// so that a block made while reading (an empty slot, a block the file gives
// no id) never takes an id a later block of the file brings. Call it before
// reading the chains.
void reserveStoredIds(const JsonView &chains);

// CodeBlock::readJson with a budget shared across the blocks of one file.
// Only validated values of the file reach the block: its code template comes
// from the catalogue by its signature (or, for a user function, is made from
// its validated name and parameters), a name taken from its label must be a
// valid identifier, and slot texts pass the checks typed ones pass. What the
// file held otherwise is counted in the budget's losses as mended.
void readBlock(CodeBlock *block, const JsonView &json, ReadBudget &budget);
void readBlock(CodeBlock *block, const QJsonObject &json, ReadBudget &budget);

// Writes the block's object, slots included, as the next value of the writer;
// a chain head passes its position, which the object then holds too. The one
// encoder of a block: CodeBlock::writeJson goes through it as well.
void writeBlock(JsonWriter &writer, CodeBlock *block, const QPoint *position = nullptr);
// Appends the statement's object as a project document has it in a chain,
// the indentation before it included: the bytes writeBlock gives it there.
void appendStatement(QByteArray &out, CodeBlock *block, const QPoint *position = nullptr);
// The nesting of a statement in a project document: the project object, the
// heads array and its chain.
const int statementDepth = 3;

} // namespace BlockJson
