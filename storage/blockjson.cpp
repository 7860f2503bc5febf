// The JSON form of one block: what a project file holds for it and how a block
// is rebuilt from that, argument slots included.
#include "storage/blockjson.h"

#include "blocks/codeblock.h"
#include "blocks/identifiers.h"
#include "editor/codeblocksdrawtheme.h"
#include "editor/typedtextimages.h"
#include "library/blockcatalogue.h"
#include "storage/jsonreader.h"
#include "storage/jsonwriter.h"
#include "storage/projectkeys.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <limits>

namespace {

// Far beyond any canvas a person scrolls to, yet safe from overflow when the
// painter adds block sizes to it.
const int maxCoordinate = 100000000;
// Slot nesting written out; only a corrupted program in memory gets near it.
const int maxWriteNesting = 1000;

void logDebug(const QString &message)
{
    qDebug().noquote() << message;
}

// A JSON number as an int; anything else, or a number no int can hold, gives
// the fallback instead of an undefined conversion.
int readInt(const JsonView &value, int fallback, int limit)
{
    if (!value.isDouble())
        return fallback;
    const double number = value.toDouble();
    if (!std::isfinite(number) || number > limit || number < -limit)
        return fallback;
    return static_cast<int>(number);
}

ObjectType readObjectType(const JsonView &value)
{
    const int number = readInt(value, 0, std::numeric_limits<int>::max());
    if (number >= firstObjectType && number <= lastObjectType)
        return static_cast<ObjectType>(number);
    // An unknown kind is kept as an ordinary statement: it is shown, can be
    // deleted, and yields nothing the generator would not expect.
    logDebug(QStringLiteral("EXCEPTION: unknown block type %1 read as a call block").arg(number));
    return CallBlock;
}

// The members of a block object, looked up in one pass over it.
enum BlockMember {
    ArgsMember,
    CodeCallMember,
    IdMember,
    LineEditTextMember,
    MainColorMember,
    ObjectTypeMember,
    PositionXMember,
    PositionYMember,
    SignatureMember,
    BlockMemberCount
};

const QLatin1String blockMemberNames[BlockMemberCount] = {ProjectKeys::args,
                                                          ProjectKeys::codeCall,
                                                          ProjectKeys::blockId,
                                                          ProjectKeys::lineEditText,
                                                          ProjectKeys::mainColor,
                                                          ProjectKeys::objectType,
                                                          ProjectKeys::positionX,
                                                          ProjectKeys::positionY,
                                                          ProjectKeys::signature};

// The block keeps the id it was made with unless the file gives one that no
// other block of this reading has taken.
void takeStoredId(CodeBlock *block, const JsonView &value, BlockJson::ReadBudget &budget)
{
    const int id = readInt(value, 0, std::numeric_limits<int>::max());
    if (id <= 0 || budget.ids.contains(quint32(id))) {
        budget.ids.insert(block->id());
        return;
    }
    block->setId(quint32(id));
    budget.ids.insert(block->id());
}

void readArgs(CodeBlock *block, const JsonView &array, int depth, BlockJson::ReadBudget &budget);
void readBlockMembers(CodeBlock *block,
                      const JsonView *members,
                      int depth,
                      int slotType,
                      BlockJson::ReadBudget &budget);

void readBlockAt(CodeBlock *block, const JsonView &json, int depth, BlockJson::ReadBudget &budget)
{
    JsonView members[BlockMemberCount];
    json.findMembers(blockMemberNames, BlockMemberCount, members);
    readBlockMembers(block, members, depth, SlotType::None, budget);
}

// The file's template, when it is no longer than any the studio makes; a
// longer one is not even converted (it could be megabytes): it is mended.
bool readFileCodeCall(const JsonView &value, QString *codeCall)
{
    // An escape takes up to six bytes a character.
    if (value.rawText().size() > 6 * BlockJson::maxCodeCallLength + 2)
        return false;
    *codeCall = value.toString();
    return codeCall->size() <= BlockJson::maxCodeCallLength;
}

// The template a block of this kind and signature has in the studio; the
// file's own is kept when it is one of those, an empty one too.
// A template too long to read counts as one no block has.
QString trustedCodeCall(const CodeBlock *block, const QString &fromFile, bool tooLong)
{
    // A file without a template gets none: the reader adds no code a file
    // lacks, it only replaces code the studio would not have written.
    if (fromFile.isEmpty() && !tooLong)
        return fromFile;
    switch (block->type) {
    case StartBlock:
    case VariableBlock:
    case HardwareBlock:
    case ArgSlotBlock:
        return QString(); // their code is their name or their text
    case EndBlock:
        return QStringLiteral("}");
    case ElseBlock:
        return QStringLiteral("} else {");
    case FunctionHeaderBlock:
        return BlockCatalogue::functionCodeCall(*block);
    default:
        break;
    }
    const QString catalogue = BlockCatalogue::codeCallOf(block->signature);
    if (!catalogue.isNull() && fromFile == catalogue)
        return catalogue;
    if (block->type == CallBlock) {
        // A user function may share its signature with a built-in block.
        const QString function = BlockCatalogue::functionCodeCall(*block);
        if (!function.isNull() && (fromFile == function || catalogue.isNull()))
            return function;
    }
    return catalogue;
}

bool codeIsNameOrText(ObjectType type)
{
    return type == VariableBlock || type == HardwareBlock || type == ArgSlotBlock;
}

// Blocks whose code is the name on their label: a variable, a hardware
// object, a parameter and a function's header.
bool codeIsLabelName(ObjectType type)
{
    return type == VariableBlock || type == HardwareBlock || type == FunctionHeaderBlock;
}

// The empty fields of slots nested past the limit keep their ids, so that the
// program writes back as it was read.
void takeEmptyFieldIds(CodeBlock *block, const JsonView &args, BlockJson::ReadBudget &budget)
{
    int i = 0;
    for (JsonView entry = args.firstElement(); !entry.isUndefined() && i < block->getArgsCount();
         entry = entry.nextElement(), ++i) {
        if (!entry.hasMembers())
            continue;
        JsonView members[BlockMemberCount];
        entry.findMembers(blockMemberNames, BlockMemberCount, members);
        if (members[ObjectTypeMember].toInt(-1) == ArgSlotBlock)
            takeStoredId(block->getArgBlock(i), members[IdMember], budget);
    }
}

bool holdsMoreThanEmptyFields(const JsonView &args)
{
    for (JsonView entry = args.firstElement(); !entry.isUndefined(); entry = entry.nextElement()) {
        if (!entry.hasMembers())
            continue;
        JsonView members[BlockMemberCount];
        entry.findMembers(blockMemberNames, BlockMemberCount, members);
        if (members[ObjectTypeMember].toInt(-1) != ArgSlotBlock ||
            !members[LineEditTextMember].toString().isEmpty())
            return true;
    }
    return false;
}

// The block from the members of its object, found with blockMemberNames; a
// block standing in a slot of slotType takes that type when its own has none.
void readBlockMembers(CodeBlock *block,
                      const JsonView *members,
                      int depth,
                      int slotType,
                      BlockJson::ReadBudget &budget)
{
    const ObjectType type = readObjectType(members[ObjectTypeMember]);
    const QString fullSignature = members[SignatureMember].toString();
    const QString signature = fullSignature.left(BlockJson::maxSignatureLength);
    if (signature.size() != fullSignature.size())
        budget.losses.textCut = true;
    QString codeCall;
    const bool codeCallRead = readFileCodeCall(members[CodeCallMember], &codeCall);
    if (!codeCallRead)
        codeCall.clear();
    const QColor color(members[MainColorMember].toString());
    QPoint position(0, 0);
    if (!members[PositionXMember].isUndefined()) {
        position = QPoint(readInt(members[PositionXMember], 0, maxCoordinate),
                          readInt(members[PositionYMember], 0, maxCoordinate));
    }

    block->init(type, position, signature, codeCall, color);
    budget.blocksLeft -= 1 + block->getArgsCount();
    if (block->resultType == SlotType::None)
        block->resultType = slotType;
    const QString trusted = trustedCodeCall(block, codeCall, !codeCallRead);
    if (!codeCallRead || trusted != codeCall) {
        block->codeCall = trusted;
        // A template on a block whose code is its name or its text was never
        // code; an earlier studio's template is no damage either.
        if (!codeIsNameOrText(block->type) &&
            !BlockCatalogue::isEarlierCodeCall(block->signature, codeCall))
            ++budget.losses.codeCallsMended;
    }
    takeStoredId(block, members[IdMember], budget);

    const JsonView &args = members[ArgsMember];
    if (args.isArray()) {
        if (depth < BlockJson::maxArgsNesting)
            readArgs(block, args, depth, budget);
        else {
            // Empty fields standing in the slots are no loss; anything else is.
            if (holdsMoreThanEmptyFields(args))
                budget.losses.nestingCut = true;
            takeEmptyFieldIds(block, args, budget);
            logDebug(
                QStringLiteral("EXCEPTION: argument nesting too deep, inner slots left empty"));
        }
    }

    if (block->type == AssignBlock && block->getArgsCount() >= 2) {
        CodeBlock *target = block->args->at(0);
        CodeBlock *value = block->args->at(1);
        if (target->resultType > 0)
            value->resultType = target->resultType;
        else if (value->resultType > 0)
            target->resultType = value->resultType;
    }

    if (!block->labels.isEmpty())
        block->createLatinName();
    if (codeIsLabelName(block->type) && !isStringValidIdentifier(block->latinName)) {
        // Shown as the file has it, but never written into the sketch.
        block->latinName.clear();
        ++budget.losses.namesRefused;
    }

    if (!members[LineEditTextMember].isUndefined()) {
        const QString fullText = members[LineEditTextMember].toString();
        QString text = fullText.left(BlockJson::maxLineEditTextLength);
        if (text.size() != fullText.size())
            budget.losses.textCut = true;
        if (block->type == ArgSlotBlock && !isSlotTextAccepted(text, block->resultType)) {
            // As a refused typed text: the slot is left empty.
            text.clear();
            ++budget.losses.slotTextsRefused;
        }
        block->lineEditText = text;
        if (budget.renderedTextLeft >= text.size()) {
            budget.renderedTextLeft -= text.size();
            TypedTextImages::show(block, text);
        }
    }
}

// Puts the blocks of the Args array into the slots the signature made. Entries
// beyond the slots are dropped: a slot list longer than the signature would
// break every reader of the block that trusts its signature.
void readArgs(CodeBlock *block, const JsonView &array, int depth, BlockJson::ReadBudget &budget)
{
    const int slotCount = block->getArgsCount();
    int i = 0;
    JsonView entry = array.firstElement();
    for (; i < slotCount && !entry.isUndefined(); ++i, entry = entry.nextElement()) {
        if (budget.blocksLeft <= 0) {
            budget.losses.blocksCut = true;
            return;
        }
        if (!entry.isObject())
            continue; // the slot keeps its empty field

        JsonView members[BlockMemberCount];
        entry.findMembers(blockMemberNames, BlockMemberCount, members);
        CodeBlock *slotDefault = block->defaultArgs->at(i);
        const int slotType = slotDefault->resultType;
        // A restored slot, with its typed text, is read into the empty slot
        // the signature made; any other block stands in it.
        const bool restoresSlot = members[ObjectTypeMember].toInt(-1) == ArgSlotBlock;
        CodeBlock *child = restoresSlot ? slotDefault : new CodeBlock();
        readBlockMembers(child, members, depth + 1, slotType, budget);
        child->placeInSlot(block, i);
    }
    if (!entry.isUndefined()) {
        int entries = i;
        for (; !entry.isUndefined(); entry = entry.nextElement())
            ++entries;
        logDebug(QStringLiteral("EXCEPTION: %1 argument entries for %2 slots, extra ones dropped")
                     .arg(entries)
                     .arg(slotCount));
    }
}

const int colorNameLength = 7;

// The colour as QColor::name() gives it ("#rrggbb"), without a string made
// for every block written.
QLatin1String colorName(const QColor &color, char (&name)[colorNameLength])
{
    static const char hexDigits[] = "0123456789abcdef";
    const QColor rgb = color.isValid() ? color.toRgb() : QColor(0, 0, 0);
    name[0] = '#';
    int at = 1;
    for (const int component : {rgb.red(), rgb.green(), rgb.blue()}) {
        name[at++] = hexDigits[component >> 4];
        name[at++] = hexDigits[component & 0xf];
    }
    return QLatin1String(name, colorNameLength);
}

// The one encoding of a block, for the project file and for writeJson alike:
// members in the sorted order a QJsonObject keeps, so the bytes are the ones
// QJsonDocument would write.
void encodeBlock(JsonWriter &writer, CodeBlock *block, const QPoint *position, int depth)
{
    if (block->type == ArgSlotBlock && block->resultType >= SlotType::Int &&
        block->resultType < SlotType::Count) {
        block->signature = objectTypesNames.at(block->resultType) + QLatin1Char(':');
    }

    writer.beginObject();
    if (block->getArgsCount() > 0 && depth < maxWriteNesting) {
        writer.key(ProjectKeys::args);
        writer.beginArray();
        for (CodeBlock *slotBlock : qAsConst(*block->args)) {
            if (slotBlock) {
                encodeBlock(writer, slotBlock, nullptr, depth + 1);
            } else {
                writer.beginObject();
                writer.endObject();
            }
        }
        writer.endArray();
    }
    writer.key(ProjectKeys::codeCall);
    writer.value(block->codeCall);
    writer.key(ProjectKeys::blockId);
    writer.value(static_cast<int>(block->id()));
    // A slot being edited may hold text its check has not seen yet ("12a").
    // The reader would leave such a slot empty, so it is not written either:
    // a save or an autosave during the edit opens as it was written.
    if (!block->lineEditText.isEmpty() &&
        (block->type != ArgSlotBlock ||
         isSlotTextAccepted(block->lineEditText, block->resultType))) {
        writer.key(ProjectKeys::lineEditText);
        writer.value(block->lineEditText);
    }
    writer.key(ProjectKeys::mainColor);
    char name[colorNameLength];
    writer.value(colorName(block->theme ? block->theme->getBodyColor() : QColor(), name));
    writer.key(ProjectKeys::objectType);
    writer.value(static_cast<int>(block->type));
    if (position) {
        writer.key(ProjectKeys::positionX);
        writer.value(position->x());
        writer.key(ProjectKeys::positionY);
        writer.value(position->y());
    }
    writer.key(ProjectKeys::signature);
    writer.value(block->signature);
    writer.endObject();
}

} // namespace

// A pass over the bytes rather than the values: it costs far less than the
// reading itself. Text that merely looks like an id member (inside a string)
// reserves more ids than needed, which does no harm.
void BlockJson::reserveStoredIds(const JsonView &chains)
{
    const QByteArray text = chains.rawText();
    const QByteArray key = QByteArrayLiteral("\"") +
                           QByteArray(ProjectKeys::blockId.data(), ProjectKeys::blockId.size()) +
                           QByteArrayLiteral("\"");
    const char *const end = text.constData() + text.size();
    qint64 highest = 0;
    for (int at = text.indexOf(key); at >= 0; at = text.indexOf(key, at + key.size())) {
        const char *p = text.constData() + at + key.size();
        while (p < end && (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t' || *p == ':'))
            ++p;
        qint64 number = 0;
        for (; p < end && *p >= '0' && *p <= '9' && number <= std::numeric_limits<int>::max(); ++p)
            number = number * 10 + (*p - '0');
        highest = qMax(highest, qMin<qint64>(number, std::numeric_limits<int>::max()));
    }
    CodeBlock::reserveIds(quint32(highest));
}

void BlockJson::writeBlock(JsonWriter &writer, CodeBlock *block, const QPoint *position)
{
    encodeBlock(writer, block, position, 0);
}

void BlockJson::appendStatement(QByteArray &out, CodeBlock *block, const QPoint *position)
{
    JsonWriter writer(out, statementDepth, true);
    encodeBlock(writer, block, position, 0);
}

void BlockJson::readBlock(CodeBlock *block, const JsonView &json, ReadBudget &budget)
{
    readBlockAt(block, json, 0, budget);
}

// Through the bytes of the object, so that there is one reader of blocks.
void BlockJson::readBlock(CodeBlock *block, const QJsonObject &json, ReadBudget &budget)
{
    const QByteArray bytes = QJsonDocument(json).toJson(QJsonDocument::Compact);
    const JsonDocument document(bytes.constData(), bytes.size());
    readBlockAt(block, document.root(), 0, budget);
}

// Goes through the bytes of the file encoding, so the object holds exactly what
// a file would. The members of a block are set or, when the block has none
// (Args, LineEditText), removed; any others of the object (a position) stay.
// Slots nested past what Qt's parser takes (some 500 deep, only a corrupted
// program gets there) leave the members removed.
void CodeBlock::writeJson(QJsonObject &json)
{
    QByteArray encoded;
    JsonWriter writer(encoded);
    encodeBlock(writer, this, nullptr, 0);
    const QJsonObject written = QJsonDocument::fromJson(encoded).object();
    for (QLatin1String key : {ProjectKeys::args,
                              ProjectKeys::codeCall,
                              ProjectKeys::blockId,
                              ProjectKeys::lineEditText,
                              ProjectKeys::mainColor,
                              ProjectKeys::objectType,
                              ProjectKeys::signature}) {
        const auto member = written.constFind(key);
        if (member != written.constEnd())
            json.insert(key, member.value());
        else
            json.remove(key);
    }
}

void CodeBlock::readJson(const QJsonObject &json)
{
    BlockJson::ReadBudget budget;
    BlockJson::readBlock(this, json, budget);
}
