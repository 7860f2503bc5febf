#pragma once

#include "blocks/objecttype.h"
#include "blocks/slotobjecttype.h"
#include "toolchain/sourcecodeerror.h"

#include <QColor>
#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

class CodeBlocksDrawTheme;
class QJsonObject;
struct Variable;

// The one record behind every block on the canvas and in the palette: statements,
// value blocks, the start block, compound blocks with their else and end bars,
// argument slots and variable or parameter blocks.
//
// Blocks live on the heap and point at each other with plain pointers. A block
// owns its theme, its error copy, its two slot lists and its parameter names,
// but not the blocks those lists, its chain links or its bars point to: the
// destructor releases only the block itself. Use deleteTree() to release a
// block with everything standing in its slots, and deleteChain() to release a
// whole chain with its bars.
class CodeBlock
{
public:
    // Deepest slot nesting that hit tests descend into.
    static constexpr int maxSlotNesting = 64;

    CodeBlock();
    CodeBlock(ObjectType type, QPoint position, QString signature, QString codeCall, QColor color);
    CodeBlock(CodeBlock &source);
    // A copy of another kind, e.g. a function header made from a palette call block.
    CodeBlock(CodeBlock &source, ObjectType type);
    struct Detached
    {
    };
    // A copy to read elsewhere while the program is edited (the flight preview
    // flies one on another thread): the same id, kind, texts, labels, slot
    // place and code line, without drawing data, slots or links. Making and
    // releasing it is no change of the program, and it takes no id.
    CodeBlock(const CodeBlock &source, Detached);
    ~CodeBlock();
    CodeBlock &operator=(const CodeBlock &) = delete;

    void init(ObjectType type, QPoint position, QString signature, QString codeCall, QColor color);
    void createBlock(const CodeBlock &source, ObjectType type);
    void createElseEndBlocks();

    // Releases the block with every block standing in its slots (placed blocks,
    // default slot blocks, parameter blocks), nested to any depth. Chain links
    // and bars are left alone.
    static void deleteTree(CodeBlock *block);
    // Releases the chain that starts at head: every block along next (bars
    // included), each with its slot contents. Safe on very long chains.
    static void deleteChain(CodeBlock *head);

    void transformToType(ObjectType t);
    void setInSlot(bool flag);
    void setCondParent(CodeBlock *parent);
    void setSize(QSize newSize);
    void lineEditUpdated(QSize newSize, QString text);

    void addNewArg(SlotObjectType t);
    int getArgsCount() const;
    bool isArgsNotNull() const;
    CodeBlock *getArgBlock(int index) const;
    void setArgBlock(CodeBlock *block, int index);

    CodeBlock *getLast();

    // Links between blocks. Every change to a chain or a slot goes through
    // these, so that an edit can be replayed or taken back step by step.
    //
    // Puts this block into slot index of owner: the slot list holds it and the
    // block records its owner and slot. An index out of range changes nothing.
    void placeInSlot(CodeBlock *owner, int index);
    // Takes this block out of its owner's slot and gives the slot its own empty
    // field back. Returns false when the owner's slot held another block (only
    // the block's own record is cleared then).
    bool takeOutOfSlot();
    // Splices the run from this block to last (the end of this block's chain
    // when null) in after target; what followed target now follows last.
    void linkAfter(CodeBlock *target, CodeBlock *last = nullptr);
    // Takes the run from this block to last (this block when null) out of its
    // chain and joins the blocks before and after it.
    void unlink(CodeBlock *last = nullptr);
    // Ends the chain at this block; returns what followed it, now a chain of
    // its own (nullptr when nothing did).
    CodeBlock *cutAfter();
    // Gives each else and end bar of the chain from head the opener it
    // closes, as reading a chain does; a bar with no opener keeps none.
    static void matchBars(CodeBlock *head);
    CodeBlock *searchCatchedObject(QPoint p);

    // Change tracking for what is cached about blocks (chain layouts, the
    // generated sketch). Every operation that changes a chain, a slot or a
    // slot's text reports the block it changed; settleChanges() gives the
    // heads of the chains those blocks are in a new chainRevision and drops
    // the code lines of the statements that hold them. Revisions
    // are unique over the program's life, so a head at the address of a
    // released one never matches what was cached for the old head.
    static void recordChange(CodeBlock *block);
    static void settleChanges();
    // Grows with every change to any block, creation and release included.
    static quint64 changeCount();
    // Grows with every change to a chain, a slot or a slot's text, and with
    // every release; not with layouts or new revisions.
    static quint64 contentChangeCount();
    // Grows when no cached layout may be trusted any more.
    static quint64 layoutEpoch();
    static void invalidateAllLayouts();

    // A number that names this block for as long as the program holds it:
    // caches, marks and results keep it instead of a pointer, and look the
    // block up again when they need it. Every new block, copies included,
    // takes the next free id; restoring a program may give blocks back the
    // ids they had.
    quint32 id() const { return blockId; }
    void setId(quint32 id);
    static quint32 takeNextId();
    // Ids up to upTo are spoken for (a file about to be read holds them):
    // blocks made from now on take larger ones.
    static void reserveIds(quint32 upTo);

    void setSourceCodeLine(int line);
    int getSourceCodeLine() const;
    void setCodeError(SourceCodeError error);
    SourceCodeError *getCodeError() const;
    void eraseCodeError();
    QString getLatinName() const;

    // Signatures and names.
    void parseSignature(QString signatureText);
    static int getObjectTypeNumber(QString name);
    void createLatinName();
    void addParamsNames(QList<QString> *names);

    // Code of the block (defined with the code templates). A repeat loop's
    // counter is named by repeatDepth, the number of repeat loops around it
    // and itself: nested loops count with counters of their own.
    QString getCodeLine(QList<Variable *> *variables, int repeatDepth = 1);
    QString getInitHardwareName();

    // JSON form of the block (defined with the project file format).
    void writeJson(QJsonObject &json);
    void readJson(const QJsonObject &json);

    // What writing the sketch reads of every statement comes first, so that
    // a long program is walked a cache line per block.
    ObjectType type = CallBlock;
    bool inSlot = false;
    bool selected = false;
    // A layout placed the block; one not placed yet (new, or read) is sized
    // from its arguments up before its first layout.
    bool laidOut = false;
    int sourceCodeLine = 0;
    CodeBlock *next = nullptr;
    // Where this statement's code line stands in the text of the generator
    // run codeLineRun (see CodeGenerator). Settling a change to the statement
    // or to anything in its slots sets codeLineRun to 0: work the line out anew.
    quint64 codeLineRun = 0;
    int codeLineStart = 0;
    int codeLineLength = 0;
    // contentChangeCount() at the last change to this statement or to
    // anything in its slots: the edit history writes again only the
    // statements changed since it last wrote the program.
    quint64 lastContentChange = 0;
    CodeBlock *prev = nullptr;

    CodeBlocksDrawTheme *theme = nullptr;
    QString latinName;
    QString codeCall;
    QString signature;
    SourceCodeError *codeError = nullptr;
    QList<CodeBlock *> *args = nullptr;
    CodeBlock *condParent = nullptr;
    QPoint position;
    QSize size = QSize(0, 0);
    int resultType = SlotType::None;
    QList<CodeBlock *> *defaultArgs = nullptr;
    QList<QString> *paramsNames = nullptr;
    CodeBlock *ownerBlock = nullptr;
    int slotIndex = 0;
    QString lineEditText;
    bool topSlotVisible = false;
    bool bottomSlotVisible = false;
    QStringList labels;
    quint64 chainRevision = newRevision();

private:
    quint32 blockId = takeNextId();
    bool detached = false;

    static quint64 newRevision();
    // A released block no longer waits for its change to be settled.
    static void forgetChanges(CodeBlock *block);
    // The head of the chain holding this block, through slots; null when the
    // links run in a circle.
    CodeBlock *chainHead();
    // The statement whose code line holds this block's code: the block itself
    // when it stands in no slot; null when the slots nest in a circle.
    CodeBlock *statement();
    CodeBlock *searchCatchedObjectAt(QPoint p, int depth);
    void releaseOwned();
};
