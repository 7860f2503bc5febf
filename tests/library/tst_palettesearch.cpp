// The palette search's matcher on its own: which queries find which entry,
// and which must find nothing.

#include "app/resources.h"
#include "blocks/codeblock.h"
#include "editor/codeblocksdrawtheme.h"
#include "library/blockcatalogue.h"
#include "library/palettesearch.h"

#include <QtTest>

#include <memory>

namespace {

// Frees the whole block tree through CodeBlock::deleteTree when the unique_ptr goes out of scope,
// which also covers the early return a failing QVERIFY2 makes.
struct TreeDeleter
{
    void operator()(CodeBlock *block) const { CodeBlock::deleteTree(block); }
};
using EntryPtr = std::unique_ptr<CodeBlock, TreeDeleter>;

// The code template of the catalogue row shown with this signature; empty for
// the user's own variables and functions.
QString catalogueCode(const QString &signature)
{
    // Scans the tabs in order and returns the template of the first row whose text equals the
    // signature exactly, letter case included.
    for (int tab = 0; tab < BlockCatalogue::TabCount; ++tab) {
        const BlockCatalogue::Table rows = BlockCatalogue::tableOfTab(tab);
        for (int i = 0; i < rows.count; ++i) {
            if (BlockCatalogue::signatureText(rows.entries[i]) == signature)
                return QString::fromUtf8(rows.entries[i].codeCall);
        }
    }
    // A null string also counts as empty, which is what initTestCase checks for.
    return QString();
}

// A palette entry as the palette makes it, with its code when it is a catalogue row.
EntryPtr paletteEntry(const QString &signature)
{
    // The signature is both the entry's text and the lookup key, so a name outside the catalogue
    // gets an entry with empty code.
    return EntryPtr(
        new CodeBlock(CallBlock, QPoint(), signature, catalogueCode(signature), Qt::gray));
}

// Signatures read as a type, a colon and the label, with %type marking a slot inside the label.
const QString takeoff = QStringLiteral("void:Автовзлет");
const QString forward = QStringLiteral("void:Вперед на %int см");
const QString altitude = QStringLiteral("int:Высота");
// Differs from the sensor above only in its small first letter, so the exact comparison in
// catalogueCode finds no template for it.
const QString ownVariable = QStringLiteral("int:высота");
const QString ownWithYo = QStringLiteral("int:ёлка");
const QString ownLatin = QStringLiteral("int:speed");

} // namespace

class tst_PaletteSearch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void queryFindsEntry_data();
    void queryFindsEntry();
};

void tst_PaletteSearch::initTestCase()
{
    // The English labels come from the compiled translations.
    initKivoraResources();
    CodeBlocksDrawTheme::computeThemeSizes(10);
    // Guards the constants: if a catalogue label were reworded, the entry would silently pass for
    // a user's own and the English rows would fail for a misleading reason.
    QVERIFY(!catalogueCode(takeoff).isEmpty());
    QVERIFY(!catalogueCode(forward).isEmpty());
}

void tst_PaletteSearch::queryFindsEntry_data()
{
    QTest::addColumn<QString>("signature");
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("found");

    QTest::newRow("whole label") << takeoff << QStringLiteral("Автовзлет") << true;
    QTest::newRow("part of a word") << takeoff << QStringLiteral("взле") << true;
    QTest::newRow("case ignored") << takeoff << QStringLiteral("аВТОвЗЛЕТ") << true;
    // The label is spelt with е, so this matches only if ё is folded in the query; the row with
    // ёлка needs the folding in the label.
    QTest::newRow("ё in the query read as е") << takeoff << QStringLiteral("взлёт") << true;
    QTest::newRow("capital Ё in the query read as е") << takeoff << QStringLiteral("ВЗЛЁТ") << true;
    QTest::newRow("ё in the label read as е") << ownWithYo << QStringLiteral("елка") << true;
    QTest::newRow("ё in both") << ownWithYo << QStringLiteral("ёлк") << true;
    QTest::newRow("English label") << takeoff << QStringLiteral("takeoff") << true;
    QTest::newRow("English label, any case") << forward << QStringLiteral("FORWARD") << true;
    QTest::newRow("English label of a sensor") << altitude << QStringLiteral("elevat") << true;
    QTest::newRow("Latin form of the Russian label")
        << takeoff << QStringLiteral("avtovzlet") << true;
    QTest::newRow("Latin form, words apart") << forward << QStringLiteral("vpered na") << true;
    // The Latin form of высота is vhisota, and the query is its first six letters.
    QTest::newRow("Latin form of an own name") << ownVariable << QStringLiteral("vhisot") << true;
    QTest::newRow("own Latin name") << ownLatin << QStringLiteral("SPE") << true;
    // The slot between the two words counts as a gap: "на %int см" is found by "на см", while
    // "насм" further down must fail.
    QTest::newRow("words either side of a slot") << forward << QStringLiteral("на см") << true;
    QTest::newRow("English words either side of a slot")
        << forward << QStringLiteral("forward cm") << true;
    QTest::newRow("spaces around and between words collapse")
        << forward << QStringLiteral("  вперед   на ") << true;

    // Every string contains the empty string, so a bare substring test would find the entry here;
    // the same holds for a query that is empty once its blanks are dropped.
    QTest::newRow("empty query finds nothing") << takeoff << QString() << false;
    QTest::newRow("spaces only find nothing") << takeoff << QStringLiteral("   ") << false;
    QTest::newRow("word the label lacks") << takeoff << QStringLiteral("посадка") << false;
    QTest::newRow("another entry's English label") << takeoff << QStringLiteral("land") << false;
    // The label has nine letters and the query ten, so a match on the common beginning is not
    // enough.
    QTest::newRow("longer than the label") << takeoff << QStringLiteral("автовзлеты") << false;
    QTest::newRow("type prefix not searched") << takeoff << QStringLiteral("void") << false;
    QTest::newRow("result type not searched") << altitude << QStringLiteral("int") << false;
    QTest::newRow("colon after the type not searched")
        << takeoff << QStringLiteral(":Авто") << false;
    QTest::newRow("slot placeholder not searched") << forward << QStringLiteral("%int") << false;
    QTest::newRow("slot type not searched") << forward << QStringLiteral("int") << false;
    QTest::newRow("words either side of a slot do not join")
        << forward << QStringLiteral("насм") << false;
    // initTestCase has made sure that this entry does carry a template, so the row does not pass
    // merely for lack of one.
    QTest::newRow("code template not searched") << takeoff << QStringLiteral("vantor") << false;
    // The catalogue's altitude sensor is found by "elevat", but this entry has no template and
    // differs in letter case, so it must not borrow that translation.
    QTest::newRow("own entry named like a catalogue row gets no English label")
        << ownVariable << QStringLiteral("elevation") << false;
}

void tst_PaletteSearch::queryFindsEntry()
{
    QFETCH(QString, signature);
    QFETCH(QString, query);
    QFETCH(bool, found);
    const EntryPtr entry = paletteEntry(signature);
    // On failure the names the matcher works with are printed, which shows whether the label or
    // the comparison is at fault.
    QVERIFY2(PaletteSearch::matches(entry.get(), query) == found,
             qPrintable(PaletteSearch::namesOf(entry.get()).join(QStringLiteral(" | "))));
}

QTEST_MAIN(tst_PaletteSearch)
#include "tst_palettesearch.moc"
