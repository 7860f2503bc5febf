// Slots filled from a file show their text through shared field images; these
// tests hold the shared images to what typing the text would show.
#include "blocks/codeblock.h"
#include "editor/arglineedit.h"
#include "editor/codeblocksdrawtheme.h"
#include "editor/typedtextimages.h"

#include <QApplication>
#include <QPalette>
#include <QPixmap>
#include <QtTest>

#include <memory>

namespace {

struct TreeDeleter
{
    void operator()(CodeBlock *block) const { CodeBlock::deleteTree(block); }
};
using BlockPtr = std::unique_ptr<CodeBlock, TreeDeleter>;

BlockPtr newSlot()
{
    return BlockPtr(new CodeBlock(ArgSlotBlock, QPoint(), QString(), QString(), Qt::white));
}

// A slot as the canvas field leaves it once the text is typed.
BlockPtr typedSlot(const QString &text)
{
    BlockPtr slot = newSlot();
    ArgLineEdit field(text);
    field.block = slot.get();
    field.resizeWithoutRefresh();
    field.block = nullptr;
    return slot;
}

BlockPtr shownSlot(const QString &text)
{
    BlockPtr slot = newSlot();
    TypedTextImages::show(slot.get(), text);
    return slot;
}

qint64 imageKey(const BlockPtr &slot)
{
    return slot->theme->lineEditPixmap->cacheKey();
}

// The number of texts that fills the cache, whichever of its limits is met first.
const int moreThanTheCacheHolds = 5000;

} // namespace

class tst_TypedTextImages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void slotLooksAsIfTheTextWereTyped_data();
    void slotLooksAsIfTheTextWereTyped();
    void onlyShortTextsShareAnImage_data();
    void onlyShortTextsShareAnImage();
    void paletteChangeRendersTheTextAgain();
    // Fills the cache for the rest of the process: keep it last.
    void fullCacheStillShowsEveryText();
};

void tst_TypedTextImages::initTestCase()
{
    CodeBlocksDrawTheme::computeThemeSizes(10);
}

void tst_TypedTextImages::slotLooksAsIfTheTextWereTyped_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("number") << QStringLiteral("50");
    QTest::newRow("negative decimal") << QStringLiteral("-2.5");
    QTest::newRow("Cyrillic text") << QStringLiteral("Привет, мир");
    QTest::newRow("empty text") << QString();
    QTest::newRow("text too long to remember") << QString(300, QLatin1Char('w'));
}

void tst_TypedTextImages::slotLooksAsIfTheTextWereTyped()
{
    QFETCH(QString, text);
    const BlockPtr typed = typedSlot(text);
    // The first slot renders the text, the second may take the kept image.
    for (int round = 0; round < 2; ++round) {
        const BlockPtr shown = shownSlot(text);
        QCOMPARE(shown->lineEditText, typed->lineEditText);
        QCOMPARE(shown->size, typed->size);
        QCOMPARE(shown->theme->lineEditPixmapSize, typed->theme->lineEditPixmapSize);
        QCOMPARE(shown->theme->lineEditPixmap->toImage(), typed->theme->lineEditPixmap->toImage());
    }
}

void tst_TypedTextImages::onlyShortTextsShareAnImage_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("shared");
    QTest::newRow("number") << QStringLiteral("1000") << true;
    QTest::newRow("longest remembered text") << QString(256, QLatin1Char('7')) << true;
    QTest::newRow("one character longer") << QString(257, QLatin1Char('7')) << false;
}

void tst_TypedTextImages::onlyShortTextsShareAnImage()
{
    QFETCH(QString, text);
    QFETCH(bool, shared);
    const BlockPtr first = shownSlot(text);
    const BlockPtr second = shownSlot(text);
    QVERIFY(first->theme->lineEditPixmap != second->theme->lineEditPixmap);
    QCOMPARE(imageKey(first) == imageKey(second), shared);
}

void tst_TypedTextImages::paletteChangeRendersTheTextAgain()
{
    const QPalette original = QApplication::palette();
    const BlockPtr before = shownSlot(QStringLiteral("12"));
    QCOMPARE(imageKey(shownSlot(QStringLiteral("12"))), imageKey(before));

    QPalette dark = original;
    dark.setColor(QPalette::Text, Qt::red);
    QApplication::setPalette(dark);
    const BlockPtr after = shownSlot(QStringLiteral("12"));
    const BlockPtr typed = typedSlot(QStringLiteral("12"));
    QApplication::setPalette(original);

    QVERIFY(imageKey(after) != imageKey(before));
    QCOMPARE(after->theme->lineEditPixmap->toImage(), typed->theme->lineEditPixmap->toImage());
    QVERIFY(after->theme->lineEditPixmap->toImage() != before->theme->lineEditPixmap->toImage());
}

void tst_TypedTextImages::fullCacheStillShowsEveryText()
{
    const BlockPtr keptBefore = shownSlot(QStringLiteral("3"));
    for (int i = 0; i < moreThanTheCacheHolds; ++i)
        shownSlot(QString::number(100000 + i));

    // A text first seen now is rendered each time, and rendered right.
    const QString late = QStringLiteral("-77.5");
    const BlockPtr first = shownSlot(late);
    const BlockPtr second = shownSlot(late);
    QVERIFY(imageKey(first) != imageKey(second));
    const BlockPtr typed = typedSlot(late);
    QCOMPARE(second->size, typed->size);
    QCOMPARE(second->theme->lineEditPixmap->toImage(), typed->theme->lineEditPixmap->toImage());
    // What was kept before stays shared.
    QCOMPARE(imageKey(shownSlot(QStringLiteral("3"))), imageKey(keptBefore));
}

QTEST_MAIN(tst_TypedTextImages)
#include "tst_typedtextimages.moc"
