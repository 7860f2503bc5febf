/*
 * Checks the built-in palette blocks from two sides: the library that createCatalogueContent()
 * builds from the catalogue tables, and the raw table entries with their English texts. Most tests
 * build a fresh BlocksLibrary and address its blocks by tab and zero-based index, so a row
 * inserted into a table shifts the indexes and counts expected here. The translation tests install
 * the English translator first and only then ask for texts or build a library. Slot types are
 * compared by letting a real CodeBlock parse each signature.
 */
#include "app/resources.h"
#include "blocks/codeblock.h"
#include "blocks/identifiers.h"
#include "editor/codeblocksdrawtheme.h"
#include "library/blockcatalogue.h"
#include "library/blockslibrary.h"

#include <QCoreApplication>
#include <QTranslator>
#include <QtTest>

namespace {

// Installs the English translation for the lifetime of the object.
class EnglishTranslation
{
public:
    // A constructor can't return the result of load(), so it is kept for install() to report.
    // QTranslator adds the .qm suffix to the path itself.
    EnglishTranslation() { loaded = translator.load(":Translations/KivoraStudio_en"); }
    // False when either the loading or the installing failed. Callers wrap it in QVERIFY, since a
    // test that ran on with the source texts would fail with misleading differences.
    bool install() { return loaded && QCoreApplication::installTranslator(&translator); }
    // Runs also when a failed check returns early from a test, so the tests after it see the
    // Russian source texts again.
    ~EnglishTranslation() { QCoreApplication::removeTranslator(&translator); }

private:
    QTranslator translator;
    bool loaded = false;
};

// The parts of a signature that must agree between languages. The words between the slots are left
// out because they are meant to differ.
struct ParsedSignature
{
    int resultType;
    QList<int> slotTypes;
};

// Leaves the parsing to the CodeBlock constructor, so the types are the ones the program itself
// would see. "void:Повторить %int раз", for example, gives one slot type, SlotType::Int.
ParsedSignature parse(const QString &signature)
{
    // The signature is parsed as a plain call whatever block type its entry has, as nothing but
    // the result and slot types is read from it.
    CodeBlock *block = new CodeBlock(CallBlock, QPoint(), signature, QString(), Qt::gray);
    ParsedSignature parsed{block->resultType, {}};
    for (int i = 0; i < block->getArgsCount(); ++i)
        parsed.slotTypes.append(block->getArgBlock(i)->resultType);
    // The block belongs to this function and to no library or canvas, so it is deleted here, once
    // its types are copied out.
    CodeBlock::deleteTree(block);
    return parsed;
}

// Finds an entry by its template, which keeps a test independent of row order. The first match
// wins: "if(%b) {" belongs to two rows of tab 2, so such a shared template can't pick out the
// second. Gives nullptr when nothing matches.
CodeBlock *entryWithCode(const BlocksLibrary &library, int tab, const QString &code)
{
    for (CodeBlock *block : library.tabBlocks[tab]) {
        if (block->codeCall == code)
            return block;
    }
    return nullptr;
}

} // namespace

class tst_BlockCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void namesTheTemplatesCallAreNotIdentifiers();

    void tabsHoldTheCatalogueInPaletteOrder();
    void conditionTabBeginsWithAStartBlock();
    void newStartBlockIsNotPlacedAnywhere();
    void rowsHaveTheirTemplatesAndTypes_data();
    void rowsHaveTheirTemplatesAndTypes();
    void conditionRowsHaveTheirColours();
    void compoundRowsCarryTheirBars();
    void paletteBlocksGetLatinNames_data();
    void paletteBlocksGetLatinNames();

    void translatedSignaturesKeepTheirSlots_data();
    void translatedSignaturesKeepTheirSlots();
    void englishLibraryIsBuiltFromEnglishSignatures();
};

// Qt Test calls the slot of this name once, before the tests. The translation is later loaded from
// a resource path, so the resources are registered here.
void tst_BlockCatalogue::initTestCase()
{
    initKivoraResources();
    CodeBlocksDrawTheme::computeThemeSizes(10);
}

void tst_BlockCatalogue::tabsHoldTheCatalogueInPaletteOrder()
{
    BlocksLibrary library;
    library.createCatalogueContent();
    // One count for each tab in palette order. The last tab is for the user's own blocks and
    // starts empty.
    const int expected[BlocksLibrary::tabCount] = {18, 23, 17, 13, 16, 0};
    for (int tab = 0; tab < BlocksLibrary::tabCount; ++tab)
        QCOMPARE(library.tabBlocks[tab].size(), expected[tab]);
    // Equals the size of tab 4 because no variable has been added yet; variables go behind the
    // built-in entries, from this index on.
    QCOMPARE(library.mathBuiltInCount, 16);
    QCOMPARE(library.tabBlocks[0].first()->signature, QString("void:Автовзлет"));
    QCOMPARE(library.tabBlocks[4].last()->signature, QString("float:Пи"));
    QCOMPARE(library.tabNames[0], QString("Движение"));
    QCOMPARE(library.tabNames[5], QString("Мои блоки"));
    QCOMPARE(library.tabColors[3], QColor(232, 144, 70));
}

// The start block takes index 0 of the tab, so the first condition is at index 1. The other tests
// of tab 2 count from there.
void tst_BlockCatalogue::conditionTabBeginsWithAStartBlock()
{
    BlocksLibrary library;
    library.createCatalogueContent();
    const CodeBlock *start = library.tabBlocks[2].first();
    QCOMPARE(start->type, StartBlock);
    QCOMPARE(start->position, QPoint(100, 100));
    QVERIFY(start->codeCall.isEmpty());
    QCOMPARE(start->signature, QString("void: Старт      "));
    QCOMPARE(start->latinName, QString("not created"));
    QCOMPARE(start->theme->getBodyColor(), QColor(216, 121, 93));
}

// createCatalogueContent() is left out on purpose: with empty tabs, a block that
// getNewStartBlock() had put into one of them would show.
void tst_BlockCatalogue::newStartBlockIsNotPlacedAnywhere()
{
    BlocksLibrary library;
    CodeBlock *start = library.getNewStartBlock();
    for (const QList<CodeBlock *> &blocks : library.tabBlocks)
        QVERIFY(blocks.isEmpty());
    QCOMPARE(start->type, StartBlock);
    QVERIFY(!start->topSlotVisible);
    QVERIFY(start->bottomSlotVisible);
    // No tab holds the block, so the test owns it and has to delete it.
    CodeBlock::deleteChain(start);
}

void tst_BlockCatalogue::rowsHaveTheirTemplatesAndTypes_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("signature");
    QTest::addColumn<QString>("codeCall");
    QTest::addColumn<int>("type");

    // The signature marks its slots with %int and the template with %d, in the same order.
    // Centimetres become metres in the template: 50 in the first slot gives 50 * 0.01f, which is
    // 0.5.
    QTest::newRow("two-argument move keeps both slots in the template")
        << 0 << 16 << "void:Переместиться на dX:%int dY:%int см"
        << "vantor.offsetTargetPos(%d * 0.01f, %d * 0.01f, true)" << int(CallBlock);
    // The slot holds a positive distance and the template supplies the sign: 30 gives -30 * 0.01f,
    // a change of -0.3.
    QTest::newRow("descent offsets downwards")
        << 0 << 8 << "void:Уменьшить высоту на %int см"
        << "vantor.offsetTargetAltitude(-%d * 0.01f)" << int(CallBlock);
    QTest::newRow("last sensor is a condition value")
        << 1 << 22 << "bool:Была команда включить двигатели"
        << "vantor.isArmCommandReceived()" << int(CallBlock);
    QTest::newRow("plain condition") << 2 << 1 << "void:Если %bool то:"
                                     << "if(%b) {" << int(IfBlock);
    // Signature and template are the same as in the row above; the block type alone tells the two
    // apart.
    QTest::newRow("condition with else branch") << 2 << 2 << "void:Если %bool то:"
                                                << "if(%b) {" << int(IfElseBlock);
    // The loop counts down to zero, so 3 in the slot makes the counter run 3, 2, 1 and the body
    // run three times. The $ must still be in the template here, as the counter's name is filled
    // in later.
    QTest::newRow("repeat loop beside the while loop, its counter left to the generator")
        << 2 << 4 << "void:Повторить %int раз"
        << "for (int $ = %d; $ > 0; $--) {" << int(RepeatBlock);
    QTest::newRow("or has two vertical bars") << 2 << 6 << "bool:%bool или %bool"
                                              << "%b || %b" << int(LogicBlock);
    QTest::newRow("equality compares with two equal signs") << 2 << 11 << "bool:  %a = %a  "
                                                            << "%a == %a" << int(CompareBlock);
    QTest::newRow("return with a value") << 2 << 16 << "a: вернуть %a"
                                         << "return %a" << int(ReturnBlock);
    QTest::newRow("microsecond delay takes microseconds")
        << 3 << 1 << "void:Подождать %n микросекунд"
        << "delayMicroseconds(%n)" << int(CallBlock);
    // delay() takes milliseconds, hence the factor: 2 in the slot gives delay(2*1000).
    QTest::newRow("second delay takes seconds") << 3 << 0 << "void:Подождать %n секунд"
                                                << "delay(%n*1000)" << int(CallBlock);
    QTest::newRow("assignment") << 4 << 5 << "a:%a  =  %a"
                                << "%n = %n" << int(AssignBlock);
    // The brackets keep nested signs apart: the block put into its own slot gives (-(-x)), where
    // bare signs would run together as --x, a decrement.
    QTest::newRow("unary minus") << 4 << 4 << "n:-  %n"
                                 << "(-%n)" << int(ArithmeticBlock);
}

void tst_BlockCatalogue::rowsHaveTheirTemplatesAndTypes()
{
    QFETCH(int, tab);
    QFETCH(int, index);
    QFETCH(QString, signature);
    QFETCH(QString, codeCall);
    QFETCH(int, type);

    BlocksLibrary library;
    library.createCatalogueContent();
    const CodeBlock *block = library.tabBlocks[tab].at(index);
    QCOMPARE(block->signature, signature);
    QCOMPARE(block->codeCall, codeCall);
    // The data column holds the enum as an int, so the block's type is converted the same way
    // before comparing.
    QCOMPARE(int(block->type), type);
}

void tst_BlockCatalogue::conditionRowsHaveTheirColours()
{
    BlocksLibrary library;
    library.createCatalogueContent();
    const QList<CodeBlock *> &rows = library.tabBlocks[2];
    // Row 0 is the start block, which has a test of its own; rows 1 to 16 are the rest of the
    // tab's 17 entries.
    for (int row = 1; row <= 16; ++row) {
        // Rows 1 to 4 are conditions and loops, 5 to 13 logic and comparisons, and 14 to 16 share
        // the start block's colour. Row 6, for instance, fails the first test, passes the second
        // and is expected in green.
        const QColor expected = row <= 4    ? QColor(216, 162, 10)
                                : row <= 13 ? QColor(70, 150, 0)
                                            : QColor(216, 121, 93);
        QCOMPARE(rows.at(row)->theme->getBodyColor(), expected);
    }
    QCOMPARE(entryWithCode(library, 4, "M_PI")->theme->getBodyColor(), QColor(134, 178, 55));
    QCOMPARE(entryWithCode(library, 1, "vantor.getYaw()")->theme->getBodyColor(),
             QColor(162, 118, 231));
}

// A compound entry is a short chain: its head is in the tab's list, and its bars hang on it
// through next. A missing link would leave the block without its else or end bar.
void tst_BlockCatalogue::compoundRowsCarryTheirBars()
{
    BlocksLibrary library;
    library.createCatalogueContent();
    const CodeBlock *plain = library.tabBlocks[2].at(1);
    QCOMPARE(plain->next->type, EndBlock);
    QVERIFY(!plain->next->next);

    const CodeBlock *withElse = library.tabBlocks[2].at(2);
    QCOMPARE(withElse->next->type, ElseBlock);
    QCOMPARE(withElse->next->next->type, EndBlock);

    const CodeBlock *loop = library.tabBlocks[2].at(3);
    QCOMPARE(loop->type, WhileBlock);
    QCOMPARE(loop->next->type, EndBlock);

    const CodeBlock *repeat = library.tabBlocks[2].at(4);
    QCOMPARE(repeat->type, RepeatBlock);
    QCOMPARE(repeat->next->type, EndBlock);
    // The end bar also points back to its head, a link that following next alone would not check.
    QCOMPARE(repeat->next->condParent, repeat);
    QVERIFY(!repeat->next->next);
    QCOMPARE(repeat->getArgsCount(), 1);
    QCOMPARE(repeat->getArgBlock(0)->resultType, int(SlotType::Int));
}

void tst_BlockCatalogue::paletteBlocksGetLatinNames_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("latinName");

    QTest::newRow("sensor name is transliterated")
        << "vantor.getAltitudeCentimeters()" << 1 << "Vhisota";
    QTest::newRow("signature starting with a slot has no name") << "pow(%n, %n)" << 4 << "";
    QTest::newRow("trailing spaces are stripped") << "true" << 2 << "_istina";
}

void tst_BlockCatalogue::paletteBlocksGetLatinNames()
{
    QFETCH(QString, code);
    QFETCH(int, tab);
    QFETCH(QString, latinName);

    BlocksLibrary library;
    library.createCatalogueContent();
    const CodeBlock *block = entryWithCode(library, tab, code);
    // The lookup may give nullptr, so this check has to stand before the first use of the block.
    QVERIFY(block);
    QCOMPARE(block->latinName, latinName);
}

// Makes a data row from each entry of the tables, so a new entry is tested without any change
// here.
void tst_BlockCatalogue::translatedSignaturesKeepTheirSlots_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("row");

    for (int tab = 0; tab < BlockCatalogue::TabCount; ++tab) {
        const BlockCatalogue::Table table = BlockCatalogue::tableOfTab(tab);
        for (int row = 0; row < table.count; ++row) {
            // Tab and row number keep the names distinct where two entries share a signature, as
            // the two conditions with "Если %bool то:" do. The number in the name counts from 1,
            // while the row passed to the test counts from 0.
            const QByteArray name = QByteArray::number(tab) + "/" + QByteArray::number(row + 1) +
                                    " " + table.entries[row].signature;
            QTest::newRow(name.constData()) << tab << row;
        }
    }
}

// A translation may change the words but not the result type or the order of slot types, since the
// untranslated template still expects its arguments in that order.
void tst_BlockCatalogue::translatedSignaturesKeepTheirSlots()
{
    QFETCH(int, tab);
    QFETCH(int, row);

    const BlockCatalogue::Entry &entry = BlockCatalogue::tableOfTab(tab).entries[row];
    const QString russian = QString::fromUtf8(entry.signature);
    EnglishTranslation english;
    QVERIFY(english.install());
    const QString translated = BlockCatalogue::signatureText(entry);

    // Checked both ways: a marked entry must read differently in English, and an unmarked one must
    // come back unchanged.
    if (entry.translated)
        QVERIFY2(translated != russian, "the English translation is missing");
    else
        QCOMPARE(translated, russian);

    const ParsedSignature source = parse(russian);
    const ParsedSignature target = parse(translated);
    // Without this, two signatures whose result type is unknown could agree with each other and
    // pass.
    QVERIFY(source.resultType >= 0);
    QCOMPARE(target.resultType, source.resultType);
    QCOMPARE(target.slotTypes, source.slotTypes);
}

void tst_BlockCatalogue::englishLibraryIsBuiltFromEnglishSignatures()
{
    // Has to be installed before the library is filled, because the texts are taken while the
    // blocks are built.
    EnglishTranslation english;
    QVERIFY(english.install());
    BlocksLibrary library;
    library.createCatalogueContent();

    const QStringList names = {"Motion", "Sensors", "Conditions", "Controls", "Math", "My blocks"};
    // The same counts as for the Russian library: translating changes texts, not the number of
    // entries.
    const int expected[BlocksLibrary::tabCount] = {18, 23, 17, 13, 16, 0};
    for (int tab = 0; tab < BlocksLibrary::tabCount; ++tab) {
        QCOMPARE(library.tabNames[tab], names.at(tab));
        QCOMPARE(library.tabBlocks[tab].size(), expected[tab]);
    }
    QCOMPARE(library.tabBlocks[2].at(0)->signature, QString("void: Start      "));
    QCOMPARE(library.tabBlocks[2].at(1)->signature, QString("void:If %bool then:"));
    QCOMPARE(library.tabBlocks[2].at(2)->signature, QString("void:If %bool then:"));
    QCOMPARE(library.tabBlocks[2].at(4)->signature, QString("void:Repeat %int times"));
    QCOMPARE(library.tabBlocks[0].at(17)->signature,
             QString("void:Shift dX:%int dY:%int cm non-blocking"));
    QCOMPARE(library.tabBlocks[0].at(16)->getArgsCount(), 2);
    // Comparisons and arithmetic read the same in both languages.
    QCOMPARE(library.tabBlocks[2].at(7)->labels, QStringList({"  ", "", "< ", "", " "}));
    QCOMPARE(library.tabBlocks[4].at(0)->signature, QString("n:%n  +  %n"));
    // Templates are never translated.
    QCOMPARE(library.tabBlocks[0].at(2)->codeCall, QString("vantor.moveForward(%d * 0.01f)"));
}

void tst_BlockCatalogue::namesTheTemplatesCallAreNotIdentifiers()
{
    // A variable or function named like a function a template calls would
    // hide it in the sketch, which then cannot compile.
    const QRegularExpression plainCall(QStringLiteral("(?:^|[^.\\w])([A-Za-z_]\\w*)\\("));
    // These match the pattern as well, being directly followed by a bracket, but they are keywords
    // and not functions that a name could hide.
    const QStringList statements = {"if", "while"};
    int calls = 0;
    for (int tab = 0; tab < BlockCatalogue::TabCount; ++tab) {
        const BlockCatalogue::Table table = BlockCatalogue::tableOfTab(tab);
        for (int i = 0; i < table.count; ++i) {
            const QString code = QString::fromUtf8(table.entries[i].codeCall);
            // Finds each plain call in the template. "delay(%n*1000)" yields delay, while
            // "vantor.moveForward(" yields nothing: a member name follows a dot, and a later start
            // inside the word follows a word character. "for (int" is passed over because of its
            // space.
            auto matches = plainCall.globalMatch(code);
            while (matches.hasNext()) {
                const QString name = matches.next().captured(1);
                if (statements.contains(name))
                    continue;
                ++calls;
                QVERIFY2(!isStringValidIdentifier(name), qPrintable(code));
            }
        }
    }
    // Guards against a pass without any checks: if the pattern or the tables stopped yielding
    // calls, the loops would end with nothing compared.
    QVERIFY(calls > 10);
}

QTEST_MAIN(tst_BlockCatalogue)
#include "tst_blockcatalogue.moc"
