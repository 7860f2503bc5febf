// The JSON form of one block: what a project file holds for it and how a block
// is rebuilt from that, argument slots included.
#include "storage/blockjson.h"

#include "blocks/codeblock.h"
#include "editor/arglineedit.h"
#include "editor/codeblocksdrawtheme.h"
#include "storage/jsonwriter.h"

#include <QApplication>
#include <QDebug>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QPalette>
#include <QPixmap>

#include <cmath>
#include <limits>

namespace {

const QString objectTypeKey = QStringLiteral("ObjectType");
const QString signatureKey = QStringLiteral("SignatureString");
const QString codeCallKey = QStringLiteral("CodeCall");
const QString mainColorKey = QStringLiteral("MainColor");
const QString argsKey = QStringLiteral("Args");
const QString lineEditTextKey = QStringLiteral("LineEditText");
const QString positionXKey = QStringLiteral("Position_x");
const QString positionYKey = QStringLiteral("Position_y");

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
int readInt(const QJsonValue &value, int fallback, int limit)
{
    if (!value.isDouble())
        return fallback;
    const double number = value.toDouble();
    if (!std::isfinite(number) || number > limit || number < -limit)
        return fallback;
    return static_cast<int>(number);
}

ObjectType readObjectType(const QJsonValue &value)
{
    const int number = readInt(value, 0, std::numeric_limits<int>::max());
    if (number >= WhileBlock && number <= ReturnBlock)
        return static_cast<ObjectType>(number);
    // An unknown kind is kept as an ordinary statement: it is shown, can be
    // deleted, and yields nothing the generator would not expect.
    logDebug(QStringLiteral("EXCEPTION: unknown block type %1 read as a call block").arg(number));
    return CallBlock;
}

// The field image of a typed text, as a fresh field renders it. Programs
// repeat the same few numbers in many slots: they share one image.
struct TypedTextImage
{
    QPixmap pixmap;
    QSize size;
    QString fieldText;
};

// Held by pointer and dropped with the application: pixmaps must not outlive it.
QHash<QString, TypedTextImage> *typedTextImages = nullptr;
// Enough for every distinct number of a large program; beyond it images are
// rendered each time rather than kept. The byte cap matters for long texts,
// whose images are wide: opening file after file must not pile them up.
const int maxTypedTextImages = 4096;
const qint64 maxTypedTextImageBytes = 8 * 1024 * 1024;
const int maxRememberedTextLength = 256;
qint64 typedTextImageBytes = 0;

void dropTypedTextImages()
{
    delete typedTextImages;
    typedTextImages = nullptr;
    typedTextImageBytes = 0;
}

qint64 imageBytes(const QPixmap &pixmap)
{
    return qint64(pixmap.width()) * pixmap.height() * qMax(1, pixmap.depth() / 8);
}

// What the image depends on besides the text: the field font and height and
// the colours of the application.
QString typedTextImageKey(const QString &text)
{
    return QStringLiteral("%1|%2|%3|%4|")
               .arg(CodeBlocksDrawTheme::editFontFamily)
               .arg(CodeBlocksDrawTheme::editFontSize)
               .arg(CodeBlocksDrawTheme::argDefaultSize.height())
               .arg(QApplication::palette().cacheKey()) +
           text;
}

// Renders the typed text once through a field like the canvas one, so that the
// slot shows it and takes its size before the user ever edits it.
void renderTypedText(CodeBlock *block, const QString &text)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return; // no widgets in this process: keep the text without an image
    if (!block->theme)
        return;
    if (!typedTextImages) {
        typedTextImages = new QHash<QString, TypedTextImage>;
        qAddPostRoutine(dropTypedTextImages);
    }
    // A long text is its own: rendered, never remembered, so that keys and
    // images of hand-made files cannot pile up.
    const bool remembered = text.size() <= maxRememberedTextLength;
    const QString key = remembered ? typedTextImageKey(text) : QString();
    const auto known = remembered ? typedTextImages->constFind(key) : typedTextImages->constEnd();
    if (known != typedTextImages->constEnd()) {
        block->theme->setLineEditPixmap(new QPixmap(known->pixmap), known->size);
        block->lineEditUpdated(known->size, known->fieldText);
        return;
    }

    ArgLineEdit field(text);
    field.block = block;
    field.resizeWithoutRefresh();
    field.block = nullptr;
    const QPixmap *image = block->theme->lineEditPixmap;
    if (!remembered || !image || typedTextImages->size() >= maxTypedTextImages)
        return;
    const qint64 bytes = imageBytes(*image);
    if (typedTextImageBytes + bytes > maxTypedTextImageBytes)
        return;
    typedTextImageBytes += bytes;
    typedTextImages->insert(key, {*image, block->theme->lineEditPixmapSize, field.text()});
}

void readArgs(CodeBlock *block, const QJsonArray &array, int depth, BlockJson::ReadBudget &budget);

void readBlockAt(CodeBlock *block,
                 const QJsonObject &json,
                 int depth,
                 BlockJson::ReadBudget &budget)
{
    const ObjectType type = readObjectType(json.value(objectTypeKey));
    const QString signature =
        json.value(signatureKey).toString().left(BlockJson::maxSignatureLength);
    const QString codeCall = json.value(codeCallKey).toString();
    const QColor color(json.value(mainColorKey).toString());
    QPoint position(0, 0);
    if (json.contains(positionXKey)) {
        position = QPoint(readInt(json.value(positionXKey), 0, maxCoordinate),
                          readInt(json.value(positionYKey), 0, maxCoordinate));
    }

    block->init(type, position, signature, codeCall, color);
    budget.blocksLeft -= 1 + block->getArgsCount();

    const QJsonValue args = json.value(argsKey);
    if (args.isArray()) {
        if (depth < BlockJson::maxArgsNesting)
            readArgs(block, args.toArray(), depth, budget);
        else
            logDebug(
                QStringLiteral("EXCEPTION: argument nesting too deep, inner slots left empty"));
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

    if (json.contains(lineEditTextKey)) {
        const QString text =
            json.value(lineEditTextKey).toString().left(BlockJson::maxLineEditTextLength);
        block->lineEditText = text;
        if (budget.renderedTextLeft >= text.size()) {
            budget.renderedTextLeft -= text.size();
            renderTypedText(block, text);
        }
    }
}

// Puts the blocks of the Args array into the slots the signature made. Entries
// beyond the slots are dropped: a slot list longer than the signature would
// break every reader of the block that trusts its signature.
void readArgs(CodeBlock *block, const QJsonArray &array, int depth, BlockJson::ReadBudget &budget)
{
    const int slotCount = block->getArgsCount();
    if (array.size() > slotCount) {
        logDebug(QStringLiteral("EXCEPTION: %1 argument entries for %2 slots, extra ones dropped")
                     .arg(array.size())
                     .arg(slotCount));
    }
    for (int i = 0; i < slotCount && i < array.size(); ++i) {
        if (budget.blocksLeft <= 0)
            return;
        const QJsonValue entry = array.at(i);
        if (!entry.isObject())
            continue; // the slot keeps its empty field

        auto *child = new CodeBlock();
        readBlockAt(child, entry.toObject(), depth + 1, budget);
        CodeBlock *slotDefault = block->defaultArgs->at(i);
        if (child->resultType == SlotType::None)
            child->resultType = slotDefault->resultType;
        child->placeInSlot(block, i);
        if (child->type == ArgSlotBlock) {
            // The restored slot, with its typed text, becomes the slot itself.
            (*block->defaultArgs)[i] = child;
            CodeBlock::deleteTree(slotDefault);
        }
    }
}

void writeBlockAt(CodeBlock *block, QJsonObject &json, int depth)
{
    if (block->type == ArgSlotBlock && block->resultType >= SlotType::Int &&
        block->resultType < SlotType::Count) {
        block->signature = objectTypesNames.at(block->resultType) + QLatin1Char(':');
    }

    json.insert(objectTypeKey, static_cast<int>(block->type));
    json.insert(signatureKey, block->signature);
    json.insert(codeCallKey, block->codeCall);
    const QColor color = block->theme ? block->theme->getBodyColor() : QColor();
    json.insert(mainColorKey, color.name());

    if (block->getArgsCount() > 0 && depth < maxWriteNesting) {
        QJsonArray args;
        for (CodeBlock *slotBlock : qAsConst(*block->args)) {
            QJsonObject slotJson;
            if (slotBlock)
                writeBlockAt(slotBlock, slotJson, depth + 1);
            args.append(slotJson);
        }
        json.insert(argsKey, args);
    } else {
        json.remove(argsKey);
    }

    if (!block->lineEditText.isEmpty())
        json.insert(lineEditTextKey, block->lineEditText);
    else
        json.remove(lineEditTextKey);
}

// The same object as writeBlockAt, members in the sorted order QJsonObject keeps.
void writeBlockDirect(JsonWriter &writer, CodeBlock *block, const QPoint *position, int depth)
{
    if (block->type == ArgSlotBlock && block->resultType >= SlotType::Int &&
        block->resultType < SlotType::Count) {
        block->signature = objectTypesNames.at(block->resultType) + QLatin1Char(':');
    }

    writer.beginObject();
    if (block->getArgsCount() > 0 && depth < maxWriteNesting) {
        writer.key(QLatin1String("Args"));
        writer.beginArray();
        for (CodeBlock *slotBlock : qAsConst(*block->args)) {
            if (slotBlock) {
                writeBlockDirect(writer, slotBlock, nullptr, depth + 1);
            } else {
                writer.beginObject();
                writer.endObject();
            }
        }
        writer.endArray();
    }
    writer.key(QLatin1String("CodeCall"));
    writer.value(block->codeCall);
    if (!block->lineEditText.isEmpty()) {
        writer.key(QLatin1String("LineEditText"));
        writer.value(block->lineEditText);
    }
    writer.key(QLatin1String("MainColor"));
    writer.value(block->theme ? block->theme->getBodyColor().name() : QColor().name());
    writer.key(QLatin1String("ObjectType"));
    writer.value(static_cast<int>(block->type));
    if (position) {
        writer.key(QLatin1String("Position_x"));
        writer.value(position->x());
        writer.key(QLatin1String("Position_y"));
        writer.value(position->y());
    }
    writer.key(QLatin1String("SignatureString"));
    writer.value(block->signature);
    writer.endObject();
}

} // namespace

void BlockJson::writeBlock(JsonWriter &writer, CodeBlock *block, const QPoint *position)
{
    writeBlockDirect(writer, block, position, 0);
}

void BlockJson::readBlock(CodeBlock *block, const QJsonObject &json, ReadBudget &budget)
{
    readBlockAt(block, json, 0, budget);
}

void CodeBlock::writeJson(QJsonObject &json)
{
    writeBlockAt(this, json, 0);
}

void CodeBlock::readJson(const QJsonObject &json)
{
    BlockJson::ReadBudget budget;
    readBlockAt(this, json, 0, budget);
}
