/*
 * Builds blocks, joins them into chains and slots, and releases them again. A constructor runs
 * init, which resets the block and lets parseSignature make one argument slot block per slot type;
 * createElseEndBlocks then appends the bars of compound kinds, which needs the finished block.
 * Chains run along prev and next, while slot contents hang off args and defaultArgs, two lists of
 * equal length. The methods that relink blocks call recordChange before they touch the links,
 * because it looks up the enclosing statement through the links as they stand at that moment. New
 * ids come from one counter shared by the whole program.
 */
#include "blocks/codeblock.h"

#include "blocks/identifiers.h"
#include "blocks/signatureshape.h"
#include "editor/codeblocksdrawtheme.h"
#include "editor/thememanager.h"
#include "library/blockhelp.h"

#include <QCoreApplication>
#include <QDebug>
#include <QRect>
#include <QSet>
#include <QVector>

namespace {

const QColor argSlotColor(100, 142, 228, 255);

void logDebug(const QString &message)
{
    qDebug().noquote() << message;
}

// Collects every block standing in the slots of block, without repeats.
void appendSlotBlocks(const CodeBlock *block, QVector<CodeBlock *> &pending)
{
    // An empty slot has the same block in args and defaultArgs, so without this set it would be
    // queued, and later deleted, twice. With two slots of which the first holds A, args is {A, d1}
    // and defaultArgs is {d0, d1}; the result is A, d1, d0.
    QSet<CodeBlock *> seen;
    for (QList<CodeBlock *> *list : {block->args, block->defaultArgs}) {
        if (!list)
            continue;
        for (CodeBlock *slotBlock : qAsConst(*list)) {
            if (slotBlock && slotBlock != block && !seen.contains(slotBlock)) {
                seen.insert(slotBlock);
                pending.append(slotBlock);
            }
        }
    }
}

} // namespace

CodeBlock::CodeBlock() = default;

namespace {
// Counting starts at 1. The default initialiser of blockId draws from this counter, so
// constructors that do not set blockId themselves consume a number.
quint32 nextBlockId = 1;
} // namespace

quint32 CodeBlock::takeNextId()
{
    return nextBlockId++;
}

// Only ever moves the counter forward: with 5 as the next id, reserving up to 9 makes it 10, and
// reserving up to 3 leaves it at 5.
void CodeBlock::reserveIds(quint32 upTo)
{
    if (upTo >= nextBlockId)
        nextBlockId = upTo + 1;
}

// Takes the number as given and pushes the counter past it, so that a block made later cannot
// receive the same id.
void CodeBlock::setId(quint32 id)
{
    blockId = id;
    if (id >= nextBlockId)
        nextBlockId = id + 1;
}

CodeBlock::CodeBlock(
    ObjectType type, QPoint position, QString signature, QString codeCall, QColor color)
{
    init(type, position, signature, codeCall, color);
    createElseEndBlocks();
}

// The copy gets a new id, empty slots and bars of its own. Links, slot contents and typed text of
// the source are not carried over.
CodeBlock::CodeBlock(CodeBlock &source)
{
    createBlock(source, source.type);
}

CodeBlock::CodeBlock(CodeBlock &source, ObjectType type)
{
    createBlock(source, type);
}

// Naming chainRevision and blockId here keeps their default initialisers from running; those would
// advance the shared change, revision and id counters. The parameter names get a list of their own
// because each destructor deletes its list.
CodeBlock::CodeBlock(const CodeBlock &source, Detached)
    : type(source.type), inSlot(source.inSlot), sourceCodeLine(source.sourceCodeLine),
      latinName(source.latinName), codeCall(source.codeCall), signature(source.signature),
      resultType(source.resultType), slotIndex(source.slotIndex), lineEditText(source.lineEditText),
      labels(source.labels), chainRevision(0), blockId(source.blockId), detached(true)
{
    if (source.paramsNames)
        paramsNames = new QList<QString>(*source.paramsNames);
}

CodeBlock::~CodeBlock()
{
    // A detached copy was never part of the program, and may be released on
    // another thread than the one that edits it.
    if (!detached)
        forgetChanges(this);
    delete theme;
    delete codeError;
    delete args;
    delete defaultArgs;
    delete paramsNames;
}

// Drops what an earlier initialisation made, so that init may run again
// without leaking its slots and drawing data.
void CodeBlock::releaseOwned()
{
    // The slot blocks are gathered while the lists still exist. Only those that name this block as
    // owner go: an empty field displaced by a placed block still does, while a block that has
    // since moved to another owner does not and survives.
    QVector<CodeBlock *> slotBlocks;
    appendSlotBlocks(this, slotBlocks);
    for (CodeBlock *slotBlock : qAsConst(slotBlocks)) {
        if (slotBlock->ownerBlock == this)
            deleteTree(slotBlock);
    }
    delete theme;
    theme = nullptr;
    // These four pointers are left dangling here; init sets them to null as its next step, before
    // anything reads them.
    delete codeError;
    delete args;
    delete defaultArgs;
    delete paramsNames;
}

void CodeBlock::init(
    ObjectType type, QPoint position, QString signature, QString codeCall, QColor color)
{
    // On a new block every owned pointer is still null and this does nothing. On a used one, only
    // this side of its links is cleared below, so the block must already be out of its chain and
    // slot.
    releaseOwned();
    codeError = nullptr;
    sourceCodeLine = 0;
    prev = nullptr;
    next = nullptr;
    ownerBlock = nullptr;
    condParent = nullptr;
    defaultArgs = nullptr;
    args = nullptr;
    paramsNames = nullptr;
    labels.clear();

    this->codeCall = sharedText(codeCall);
    theme = new CodeBlocksDrawTheme(color);
    this->position = position;
    this->type = type;
    lineEditUpdated(CodeBlocksDrawTheme::argDefaultSize, QString());
    // Depends on the type assigned above: it works out which connections are visible from the
    // block's kind.
    setInSlot(false);
    transformToType(type);

    theme->topConnectionOffsetX = CodeBlocksDrawTheme::slotOffsetX;
    theme->bottomConnectionOffsetX = CodeBlocksDrawTheme::slotOffsetX;
    // The body of a compound block is indented, so the lower connection of the opener and the
    // upper connection of the end bar both move right by the control line and tab widths and meet
    // the body.
    const int indentedOffset = CodeBlocksDrawTheme::controlLineWidth +
                               CodeBlocksDrawTheme::controlTabWidth +
                               CodeBlocksDrawTheme::slotOffsetX;
    if (isCompoundOpener(type))
        theme->bottomConnectionOffsetX = indentedOffset;
    if (type == EndBlock)
        theme->topConnectionOffsetX = indentedOffset;

    selected = false;
    // Must follow the clearing of args and labels, since it appends slots to whatever is there;
    // the label widths can be measured only afterwards.
    parseSignature(signature);
    theme->initLabelsWidth(&labels);
    latinName = QStringLiteral("not created");
    lineEditText = QString();
}

void CodeBlock::createBlock(const CodeBlock &source, ObjectType type)
{
    // A source without drawing data, such as a detached copy, yields an invalid colour.
    const QColor color = source.theme ? source.theme->getBodyColor() : QColor();
    init(type, source.position, source.signature, source.codeCall, color);
    latinName = source.latinName;
    // Needs the slots that init has just made, because each name becomes a parameter block in the
    // slot of the same index.
    if (type == FunctionHeaderBlock)
        addParamsNames(source.paramsNames);
    createElseEndBlocks();
}

// Bars fall through to the default case, so making one does not make further bars. Existing bars
// are not looked for: a second call would add another set.
void CodeBlock::createElseEndBlocks()
{
    const QColor color = theme ? theme->getBodyColor() : QColor();
    switch (type) {
    case IfElseBlock: {
        auto *end = new CodeBlock(EndBlock,
                                  QPoint(0, 0),
                                  QCoreApplication::translate("QCoreApplication", "void:"),
                                  QStringLiteral("}"),
                                  color);
        auto *elseBar =
            new CodeBlock(ElseBlock,
                          QPoint(0, 0),
                          QCoreApplication::translate("QCoreApplication", "void:иначе:"),
                          QStringLiteral("} else {"),
                          color);
        // The pair is joined first and then spliced in as one run, giving this, elseBar, end, and
        // then whatever followed this before. Passing end as the last block spares a walk along
        // the chain.
        end->linkAfter(elseBar, end);
        elseBar->linkAfter(this, end);
        // Plain assignments are enough, as linkAfter has already reported both bars as changed.
        elseBar->condParent = this;
        end->condParent = this;
        break;
    }
    case WhileBlock:
    case RepeatBlock:
    case IfBlock:
    case FunctionHeaderBlock: {
        auto *end = new CodeBlock(
            EndBlock, QPoint(0, 0), QStringLiteral("void:"), QStringLiteral("}"), color);
        end->linkAfter(this, end);
        end->condParent = this;
        if (type == FunctionHeaderBlock) {
            // Nothing may be attached below the end of a function. setCondParent applies the same
            // rule, but condParent was assigned directly above.
            end->bottomSlotVisible = false;
            logDebug(QStringLiteral("end bottomSlotVisible false"));
        }
        break;
    }
    default:
        break;
    }
}

void CodeBlock::deleteTree(CodeBlock *block)
{
    // Most blocks hold nothing in their slots (every empty field is one): no
    // work list for them. Reading a project replaces thousands of fields.
    const auto holdsNothing = [](const QList<CodeBlock *> *list) {
        return !list || list->isEmpty();
    };
    if (block && holdsNothing(block->args) && holdsNothing(block->defaultArgs)) {
        delete block;
        return;
    }
    // An explicit work list instead of recursion: slot nesting has no bound in a
    // damaged project file.
    QVector<CodeBlock *> pending;
    QSet<CodeBlock *> released;
    // A null block leaves the work list empty, so deleting null does nothing.
    if (block)
        pending.append(block);
    while (!pending.isEmpty()) {
        CodeBlock *current = pending.takeLast();
        // A block reachable from two slots can be queued twice. Only its address is compared here,
        // so a released block is not read.
        if (released.contains(current))
            continue;
        released.insert(current);
        // Has to come before the delete, as it reads the lists the block owns. Ownership is not
        // checked here, unlike in releaseOwned: whatever stands in a slot goes too.
        appendSlotBlocks(current, pending);
        delete current;
    }
}

void CodeBlock::deleteChain(CodeBlock *head)
{
    QSet<CodeBlock *> visited; // a damaged chain may loop back on itself
    CodeBlock *block = head;
    while (block && !visited.contains(block)) {
        visited.insert(block);
        // The link must be read before the block holding it is released.
        CodeBlock *following = block->next;
        deleteTree(block);
        block = following;
    }
}

// Only hides connections and never shows one again; a block that turns from a start block into
// another kind gets its top connection back through setInSlot.
void CodeBlock::transformToType(ObjectType t)
{
    recordChange(this);
    type = t;
    if (t == FunctionHeaderBlock || t == StartBlock)
        topSlotVisible = false;
    if (t == ReturnBlock)
        bottomSlotVisible = false;
}

void CodeBlock::setInSlot(bool flag)
{
    // Recorded while inSlot still has its old value, so a block leaving a slot marks the statement
    // that held it until now.
    recordChange(this);
    inSlot = flag;
    // Out of a slot the block gets back the connections of its kind.
    const bool connectable = !flag && !isValueBlockType(type);
    // A return block outside a slot shows only its top connection, a function header or start
    // block only its bottom one, and a block in a slot shows neither.
    topSlotVisible = connectable && type != FunctionHeaderBlock && type != StartBlock;
    bottomSlotVisible = connectable && type != ReturnBlock;
}

void CodeBlock::setCondParent(CodeBlock *parent)
{
    recordChange(this);
    condParent = parent;
    // A different or null parent later does not make the bottom connection visible again.
    if (parent && parent->type == FunctionHeaderBlock)
        bottomSlotVisible = false;
}

void CodeBlock::setSize(QSize newSize)
{
    // Sizes set this way are layout results, not content, so no change is recorded, unlike in
    // lineEditUpdated.
    size = newSize;
}

void CodeBlock::lineEditUpdated(QSize newSize, QString text)
{
    recordChange(this);
    lineEditText = std::move(text);
    size = newSize;
}

// Appends one empty field to both lists, so that index i of defaultArgs is the field that returns
// to slot i when a placed block leaves it.
void CodeBlock::addNewArg(SlotObjectType t)
{
    if (!args) {
        args = new QList<CodeBlock *>();
        defaultArgs = new QList<CodeBlock *>();
    }
    auto *slotBlock = new CodeBlock(ArgSlotBlock, QPoint(0, 0), QString(), QString(), argSlotColor);
    defaultArgs->append(slotBlock);
    // Set after construction, because parseSignature has assigned resultType from the empty
    // signature by then.
    slotBlock->resultType = t;
    // The list must grow first: placeInSlot refuses an index outside the current slot count.
    args->append(slotBlock);
    slotBlock->placeInSlot(this, args->size() - 1);
}

int CodeBlock::getArgsCount() const
{
    return args ? args->size() : 0;
}

bool CodeBlock::isArgsNotNull() const
{
    return args != nullptr;
}

CodeBlock *CodeBlock::getArgBlock(int index) const
{
    if (index < 0 || index >= getArgsCount()) {
        logDebug(QStringLiteral("EXCEPTION: try get arg block"));
        return nullptr;
    }
    return args->at(index);
}

// Replaces the list entry only. The block that stood there is neither released nor told, and the
// new one does not learn its owner; placeInSlot does that part.
void CodeBlock::setArgBlock(CodeBlock *block, int index)
{
    if (index < 0 || index >= getArgsCount()) {
        logDebug(QStringLiteral("EXCEPTION: try set arg block"));
        return;
    }
    recordChange(this);
    (*args)[index] = block;
}

CodeBlock *CodeBlock::getLast()
{
    // A second pointer at half speed catches a damaged chain that loops, which
    // would otherwise hang the program.
    CodeBlock *block = this;
    CodeBlock *halfSpeed = this;
    bool stepHalfSpeed = false;
    while (block->next) {
        block = block->next;
        if (stepHalfSpeed)
            halfSpeed = halfSpeed->next;
        stepHalfSpeed = !stepHalfSpeed;
        // In a chain that ends, block is ahead of halfSpeed after every step, so meeting means a
        // loop. With A and B linked in a circle they meet at B on the third step. The block
        // returned is then just one in the loop, not an end.
        if (block == halfSpeed) {
            logDebug(QStringLiteral("EXCEPTION: chain loops back on itself"));
            break;
        }
    }
    return block;
}

// The old owner's list is not touched, so a block that stands in another slot has to leave it
// through takeOutOfSlot first. The owner's empty field stays in defaultArgs while this block
// covers it.
void CodeBlock::placeInSlot(CodeBlock *owner, int index)
{
    if (!owner || index < 0 || index >= owner->getArgsCount()) {
        logDebug(QStringLiteral("EXCEPTION: try place block in slot %1").arg(index));
        return;
    }
    recordChange(this);
    owner->setArgBlock(this, index);
    setInSlot(true);
    ownerBlock = owner;
    slotIndex = index;
}

bool CodeBlock::takeOutOfSlot()
{
    CodeBlock *owner = ownerBlock;
    const int index = slotIndex;
    // The owner's chain changes as well as this block, which becomes a head.
    recordChange(owner);
    setInSlot(false);
    ownerBlock = nullptr;
    if (!owner || !owner->defaultArgs || index < 0 || index >= owner->getArgsCount() ||
        owner->args->at(index) != this)
        return false;
    // Putting the pointer back is enough: the empty field kept its owner, index and slot state
    // while it was covered.
    owner->setArgBlock(owner->defaultArgs->at(index), index);
    return true;
}

// The run must already be free of its old chain, because the block before it is not updated.
// Putting B, C after A in the chain A, D gives A, B, C, D.
void CodeBlock::linkAfter(CodeBlock *target, CodeBlock *last)
{
    if (!last)
        last = getLast();
    recordChange(target);
    recordChange(this);
    // Every block whose links change reports it: the edit history takes a
    // block that reported nothing as linked as it was.
    if (last != this)
        recordChange(last);
    // Read before target->next is overwritten, which would lose the rest of the chain.
    CodeBlock *after = target->next;
    if (after)
        recordChange(after);
    prev = target;
    target->next = this;
    last->next = after;
    if (after)
        after->prev = last;
}

// In the chain A, B, C, D, calling this on B with C as last leaves A, D and a separate chain B, C.
// When the run starts at the head, the block after it becomes the new head.
void CodeBlock::unlink(CodeBlock *last)
{
    if (!last)
        last = this;
    // The chain left behind changes; this block heads a chain of its own.
    recordChange(prev);
    recordChange(this);
    if (last != this)
        recordChange(last);
    CodeBlock *before = prev;
    CodeBlock *after = last->next;
    if (after)
        recordChange(after);
    if (before)
        before->next = after;
    if (after)
        after->prev = before;
    prev = nullptr;
    last->next = nullptr;
}

CodeBlock *CodeBlock::cutAfter()
{
    CodeBlock *rest = next;
    recordChange(this);
    // The rest becomes a chain with a new head, so both halves are reported. A null rest is
    // accepted.
    recordChange(rest);
    if (rest)
        rest->prev = nullptr;
    next = nullptr;
    return rest;
}

// Works as a stack of open blocks: an else bar looks at the top and leaves it, an end bar removes
// it. For an if holding an if-else, the else and the first end get the inner block and the second
// end gets the outer one.
void CodeBlock::matchBars(CodeBlock *head)
{
    // Bars close openers of their own chain only: a bar matched to a block of
    // another chain would travel apart from it. A bar with no opener keeps
    // none.
    QVector<CodeBlock *> openBlocks;
    for (CodeBlock *block = head; block; block = block->next) {
        CodeBlock *opener = nullptr;
        if (isCompoundOpener(block->type)) {
            openBlocks.append(block);
            continue;
        }
        if (block->type == ElseBlock && !openBlocks.isEmpty())
            opener = openBlocks.last();
        else if (block->type == EndBlock && !openBlocks.isEmpty())
            opener = openBlocks.takeLast();
        else if (!isBarType(block->type))
            continue;
        // Bars that already match are skipped, so a chain in order reports no change.
        if (block->condParent != opener)
            block->setCondParent(opener);
    }
}

CodeBlock *CodeBlock::searchCatchedObject(QPoint p)
{
    return searchCatchedObjectAt(p, 0);
}

// Edges do not count: a block at x 10 with width 50 is hit from 11 to 59. Slots are searched only
// when the point lies inside this block, and the first slot hit wins. At the nesting limit the
// block reached is returned itself.
CodeBlock *CodeBlock::searchCatchedObjectAt(QPoint p, int depth)
{
    const bool inside = position.x() < p.x() && p.x() < position.x() + size.width() &&
                        position.y() < p.y() && p.y() < position.y() + size.height();
    if (!inside)
        return nullptr;
    if (args && depth < maxSlotNesting) {
        for (CodeBlock *slotBlock : qAsConst(*args)) {
            if (!slotBlock || slotBlock == this)
                continue;
            if (CodeBlock *found = slotBlock->searchCatchedObjectAt(p, depth + 1))
                return found;
        }
    }
    // A bar stands for its whole compound block, so hitting it yields the opener.
    if ((type == EndBlock || type == ElseBlock) && condParent)
        return condParent;
    return this;
}

void CodeBlock::setSourceCodeLine(int line)
{
    sourceCodeLine = line;
}

int CodeBlock::getSourceCodeLine() const
{
    return sourceCodeLine;
}

void CodeBlock::setCodeError(SourceCodeError error)
{
    delete codeError;
    codeError = new SourceCodeError(std::move(error));
}

// The pointer stays valid until the next setCodeError or eraseCodeError, or the release of the
// block.
SourceCodeError *CodeBlock::getCodeError() const
{
    return codeError;
}

void CodeBlock::eraseCodeError()
{
    delete codeError;
    codeError = nullptr;
}

QString CodeBlock::getLatinName() const
{
    return latinName;
}

// An unknown name is logged and gives -1, which callers must not use as an index.
int CodeBlock::getObjectTypeNumber(QString name)
{
    const int index = objectTypesNames.indexOf(name);
    if (index < 0) {
        logDebug(QStringLiteral("EXCEPTION: Type name ") + name +
                 QStringLiteral(" not found! Check your library definitions"));
    }
    return index;
}

// Adds slots without removing earlier ones, so it belongs on a block that has none, as init
// provides.
void CodeBlock::parseSignature(QString signatureText)
{
    const SignatureShape shape = signatureShape(signatureText);
    for (const QString &name : shape.unknownTypeNames)
        getObjectTypeNumber(name); // tells about the unknown name as parsing it did
    recordChange(this);
    signature = shape.signature;
    resultType = shape.resultType;
    // A few built-in blocks read better than their stored signature (the
    // assignment and the comparison would both show "="): they show another
    // text with the same slots, and files keep the signature.
    const QStringList shown = BlockHelp::shownLabels(type, shape.signature);
    labels = shown.isEmpty() ? shape.labels : shown;
    for (int slotType : shape.slotTypes)
        addNewArg(slotType);
}

void CodeBlock::createLatinName()
{
    if (labels.isEmpty()) {
        latinName.clear();
        return;
    }
    // From the signature, not from a shown text that stands in for it.
    const QStringList own = signatureShape(signature).labels;
    latinName = own.isEmpty() ? QString() : sharedLatinName(own.constFirst());
}

// Null or empty names leave the block as it was. Kinds other than a function header only store the
// names.
void CodeBlock::addParamsNames(QList<QString> *names)
{
    if (!names || names->isEmpty())
        return;
    delete paramsNames;
    paramsNames = new QList<QString>(*names);
    if (type != FunctionHeaderBlock)
        return;

    // Surplus names or slots are left over: three names for two slots make two parameter blocks,
    // and the third name stays in paramsNames only.
    const int count = qMin(paramsNames->size(), getArgsCount());
    for (int i = 0; i < count; ++i) {
        CodeBlock *slotDefault = defaultArgs->at(i);
        CodeBlock *previous = args->at(i);
        // Read now, because the previous block may be released before the new one takes its place.
        const SlotObjectType t = previous->resultType;
        auto *parameter =
            new CodeBlock(VariableBlock,
                          QPoint(0, 0),
                          objectTypesNames.value(t) + QLatin1Char(':') + paramsNames->at(i),
                          QString(),
                          ThemeManager::getTypeColor(t));
        // A parameter block from an earlier call is replaced, not leaked.
        if (previous != slotDefault && previous->ownerBlock == this)
            deleteTree(previous);
        parameter->placeInSlot(this, i);
        parameter->createLatinName();
    }
}
