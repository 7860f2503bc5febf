#include "editor/codeblocksdrawtheme.h"

#include "blocks/identifiers.h"
#include "editor/arglineedit.h"
#include "editor/thememanager.h"

#include <QApplication>
#include <QDebug>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QPixmap>

#include <limits>

int CodeBlocksDrawTheme::labelsFontSize = 0;
int CodeBlocksDrawTheme::editFontSize = 0;
QString CodeBlocksDrawTheme::labelsFontFamily;
QString CodeBlocksDrawTheme::editFontFamily;
int CodeBlocksDrawTheme::textHeight = 0;
int CodeBlocksDrawTheme::defaultBlockHeight = 0;
int CodeBlocksDrawTheme::defaultHeaderBlockHeight = 0;
int CodeBlocksDrawTheme::elseAndEndHeight = 0;
QSize CodeBlocksDrawTheme::argDefaultSize = QSize(-1, -1);
int CodeBlocksDrawTheme::defaultBoolSlotWidth = 0;
int CodeBlocksDrawTheme::slotOffsetX = 0;
int CodeBlocksDrawTheme::defaultBodyChamferSize = 0;
int CodeBlocksDrawTheme::defaultCodeSlotHeight = 0;
int CodeBlocksDrawTheme::verticalSpaceBetweenBlocks = 0;
int CodeBlocksDrawTheme::argsSpace = 0;
int CodeBlocksDrawTheme::borderSize = 0;
int CodeBlocksDrawTheme::controlLineWidth = 0;
int CodeBlocksDrawTheme::namePosX = 0;
int CodeBlocksDrawTheme::codeBlockTailWidth = 0;
int CodeBlocksDrawTheme::controlTabWidth = 0;
QColor CodeBlocksDrawTheme::defaultBorderColor;
QColor CodeBlocksDrawTheme::selectedBorderColor;
QColor CodeBlocksDrawTheme::defaultBlockTextColor;
QColor CodeBlocksDrawTheme::errorBorderColor;

namespace {

// The empty input field looks the same in every slot, so it is rendered once
// and every new block gets an implicitly shared copy of it. The cache is held
// by pointer: pixmaps must not outlive the application object.
struct EmptyFieldImage
{
    QPixmap *pixmap = nullptr;
    QSize size = QSize(-1, -1);
};

EmptyFieldImage &emptyFieldCache()
{
    static EmptyFieldImage cache;
    return cache;
}

void dropEmptyFieldImage()
{
    EmptyFieldImage &cache = emptyFieldCache();
    delete cache.pixmap;
    cache.pixmap = nullptr;
    cache.size = QSize(-1, -1);
}

void renderEmptyFieldImage(EmptyFieldImage &cache)
{
    const QSize size = CodeBlocksDrawTheme::argDefaultSize;
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        ArgLineEdit field;
        field.setFixedSize(size);
        cache.pixmap = new QPixmap(field.grab(QRect(QPoint(0, 0), field.size())));
        cache.size = field.size();
    } else {
        // Without a widget application (command-line tools) there is no field
        // to render; a plain white box of the same size stands in for it.
        cache.pixmap = new QPixmap(size);
        cache.pixmap->fill(Qt::white);
        cache.size = size;
    }
    static bool dropAtExit = false;
    if (!dropAtExit) {
        qAddPostRoutine(dropEmptyFieldImage);
        dropAtExit = true;
    }
}

const EmptyFieldImage *sharedEmptyFieldImage()
{
    if (!CodeBlocksDrawTheme::argDefaultSize.isValid() ||
        !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return nullptr;
    EmptyFieldImage &cache = emptyFieldCache();
    if (!cache.pixmap)
        renderEmptyFieldImage(cache);
    return &cache;
}

} // namespace

void CodeBlocksDrawTheme::computeThemeSizes(int size)
{
    labelsFontSize = size;
    editFontSize = size;
    labelsFontFamily = QStringLiteral("Arial");
    editFontFamily = QStringLiteral("Arial");
    textHeight = QFontMetrics(QFont(QStringLiteral("Arial"), size)).height();
    qDebug().nospace() << "Default textHeight = " << textHeight;

    const int h = textHeight + 2;
    defaultBlockHeight = h;
    defaultHeaderBlockHeight = static_cast<int>(h * 1.5);
    elseAndEndHeight = textHeight - 1;
    argDefaultSize = QSize(h, h);
    defaultBoolSlotWidth = static_cast<int>(h * 1.05);
    slotOffsetX = textHeight + 4;
    defaultBodyChamferSize = h / 9;
    defaultCodeSlotHeight = h / 4;
    verticalSpaceBetweenBlocks = h / 15;
    argsSpace = h / 4;
    borderSize = h / 4;
    controlLineWidth = h / 2 - 1;
    namePosX = h / 2 - 2;
    codeBlockTailWidth = static_cast<int>(h / 1.5);
    controlTabWidth = h / 15 + 2;

    defaultBorderColor = QColor(50, 50, 50, 50);
    selectedBorderColor = QColor(200, 200, 200, 255);
    defaultBlockTextColor = QColor(255, 255, 255, 255);
    errorBorderColor = QColor(255, 20, 20, 255);

    // The field image depends on the default argument size.
    dropEmptyFieldImage();
}

CodeBlocksDrawTheme::CodeBlocksDrawTheme(QColor color) : bodyColor(color)
{
    const EmptyFieldImage *image = sharedEmptyFieldImage();
    if (image)
        setLineEditPixmap(new QPixmap(*image->pixmap), image->size);
}

CodeBlocksDrawTheme::~CodeBlocksDrawTheme()
{
    delete lineEditPixmap;
}

int CodeBlocksDrawTheme::initLabelsWidth(QList<QString> *labels)
{
    labelsWidth.clear();
    labelsTotalWidth = 0;
    if (!labels || labels->isEmpty())
        return 0;
    // Text shaping is the dearest part of laying out a block, and a program
    // repeats a few dozen label lists thousands of times: each list is
    // measured once per label font, and blocks of one signature share the
    // widths. Names typed by users make the set open, hence the caps.
    static const int rememberedLists = 4096;
    static const int longestRememberedLabels = 256;
    static QHash<QStringList, QList<int>> widthLists;
    // The font is made again only when the theme's label font changes:
    // opening a large program lays out tens of thousands of blocks.
    static QFont font;
    static QString fontFamily;
    static int fontSize = std::numeric_limits<int>::min();
    if (labelsFontFamily != fontFamily || labelsFontSize != fontSize ||
        widthLists.size() >= rememberedLists) {
        widthLists.clear();
        font = ThemeManager::getBlockLabelFont();
        fontFamily = labelsFontFamily;
        fontSize = labelsFontSize;
    }
    auto known = widthLists.constFind(*labels);
    if (known != widthLists.constEnd()) {
        labelsWidth = known.value();
    } else {
        int characters = 0;
        for (const QString &piece : qAsConst(*labels)) {
            labelsWidth.append(piece.isEmpty() ? 0 : getStringWidth(piece, font));
            characters += piece.size();
        }
        if (characters <= longestRememberedLabels)
            widthLists.insert(*labels, labelsWidth);
    }
    for (int width : qAsConst(labelsWidth))
        labelsTotalWidth += width;
    return labelsTotalWidth;
}

void CodeBlocksDrawTheme::setLineEditPixmap(QPixmap *pixmap, QSize size)
{
    if (pixmap == lineEditPixmap) {
        lineEditPixmapSize = size;
        return;
    }
    delete lineEditPixmap;
    lineEditPixmap = pixmap;
    lineEditPixmapSize = size;
}

QColor CodeBlocksDrawTheme::getBodyColor() const
{
    return bodyColor;
}
