#include "blocks/signatureshape.h"

#include "blocks/identifiers.h"
#include "blocks/slotobjecttype.h"

#include <QHash>

namespace {

// Names typed by users make the sets open: past these sizes they start over,
// which costs a parse, never a wrong shape. Texts longer than any the studio
// makes (a hand-made or damaged file) are not remembered at all.
const int rememberedShapes = 4096;
const int rememberedTexts = 8192;
const int longestRemembered = 256;

int typeNumber(const QString &name, SignatureShape &shape)
{
    const int index = objectTypesNames.indexOf(name);
    if (index < 0)
        shape.unknownTypeNames.append(name);
    return index;
}

// The body after the first colon is label text, with "%type" placeholders for
// slots. The space or "%" that ends a type name belongs to no label; a lone "%"
// at the very end names no slot.
SignatureShape parse(const QString &signatureText)
{
    SignatureShape shape;
    shape.signature = signatureText;
    const int colon = signatureText.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return shape; // the whole text is a prefix: no type, no labels, no slots
    shape.resultType = typeNumber(signatureText.left(colon), shape);

    const int length = signatureText.size();
    QString label;
    QString typeName;
    int i = colon + 1;
    while (i < length) {
        const QChar c = signatureText.at(i);
        if (c != QLatin1Char('%')) {
            label += c;
            ++i;
            if (i == length && !label.isEmpty())
                shape.labels.append(label);
            continue;
        }
        ++i; // over the "%"
        if (i == length) {
            // Keep the text before it so that labels and slots stay in step.
            if (!label.isEmpty())
                shape.labels.append(label);
            return shape;
        }
        if (!label.isEmpty())
            shape.labels.append(label);
        shape.labels.append(QString());
        label.clear();
        while (i < length && signatureText.at(i) != QLatin1Char(' ') &&
               signatureText.at(i) != QLatin1Char('%')) {
            typeName += signatureText.at(i);
            ++i;
        }
        if (i == length)
            break;
        shape.slotTypes.append(typeNumber(typeName, shape));
        typeName.clear();
        ++i;
    }
    if (!typeName.isEmpty())
        shape.slotTypes.append(typeNumber(typeName, shape));
    return shape;
}

// The value made for key, made once and kept while the cache has room;
// long keys are made every time.
template <typename Value, typename Make>
Value remembered(QHash<QString, Value> &cache, int capacity, const QString &key, Make make)
{
    if (key.size() > longestRemembered)
        return make();
    auto known = cache.constFind(key);
    if (known != cache.constEnd())
        return known.value();
    if (cache.size() >= capacity)
        cache.clear();
    return cache.insert(key, make()).value();
}

} // namespace

SignatureShape signatureShape(const QString &signature)
{
    static QHash<QString, SignatureShape> shapes;
    return remembered(shapes, rememberedShapes, signature, [&] { return parse(signature); });
}

QString sharedText(const QString &text)
{
    static QHash<QString, QString> texts;
    return remembered(texts, rememberedTexts, text, [&] { return text; });
}

QString sharedLatinName(const QString &label)
{
    static QHash<QString, QString> names;
    return remembered(
        names, rememberedTexts, label, [&] { return toLatinString(spacesEndStrip(label)); });
}
