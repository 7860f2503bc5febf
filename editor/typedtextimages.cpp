// The shared field images of typed texts.
#include "editor/typedtextimages.h"

#include "blocks/codeblock.h"
#include "editor/arglineedit.h"
#include "editor/codeblocksdrawtheme.h"

#include <QApplication>
#include <QHash>
#include <QPalette>
#include <QPixmap>

namespace {

// The field image of a typed text, as a fresh field renders it.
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
// the colours of the application. The part before the text is formatted again
// only when one of them changed: opening a project asks for it in every slot.
QString typedTextImageKey(const QString &text)
{
    static QString family;
    static int fontSize = 0;
    static int height = 0;
    static qint64 paletteKey = 0;
    static QString prefix;
    const qint64 currentPaletteKey = QApplication::palette().cacheKey();
    if (prefix.isEmpty() || family != CodeBlocksDrawTheme::editFontFamily ||
        fontSize != CodeBlocksDrawTheme::editFontSize ||
        height != CodeBlocksDrawTheme::argDefaultSize.height() || paletteKey != currentPaletteKey) {
        family = CodeBlocksDrawTheme::editFontFamily;
        fontSize = CodeBlocksDrawTheme::editFontSize;
        height = CodeBlocksDrawTheme::argDefaultSize.height();
        paletteKey = currentPaletteKey;
        prefix =
            QStringLiteral("%1|%2|%3|%4|").arg(family).arg(fontSize).arg(height).arg(paletteKey);
    }
    return prefix + text;
}

} // namespace

// Renders the typed text once through a field like the canvas one, so that the
// slot shows it and takes its size before the user ever edits it.
void TypedTextImages::show(CodeBlock *block, const QString &text)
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
