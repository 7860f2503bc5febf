/*
 * Pins down the rules by which text typed into a block becomes, or is refused as, a name, number
 * or string literal in the sketch. Rows of input and expected result drive the table tests, and
 * loops over the reserved word lists cover what a table would leave out. The tests lean on each
 * other's subject: transliteration yields names that the identifier check accepts, and the slot
 * check is looser in places than the strict number and identifier checks. Type names and font
 * measures are covered at the end.
 */
#include "blocks/identifiers.h"
#include "blocks/slotobjecttype.h"

#include <QFont>
#include <QTranslator>
#include <QtTest>

// Qt Test finds the private slots through the meta-object and runs them in declaration order. A
// slot named like a test plus _data is not a test itself: it fills the table first, then the test
// runs once per row. Renaming one of a pair without the other breaks the link.
class tst_Identifiers : public QObject
{
    Q_OBJECT

private slots:
    void toLatinString_data();
    void toLatinString();
    void toLatinStringKeepsEveryAllowedCharacter();
    void toLatinStringIgnoresADamagedAlphabetTranslation();
    void isStringValidIdentifier_data();
    void isStringValidIdentifier();
    void reservedWordsAreRejectedOnlyInTheirOwnCase();
    void sketchNamesAreRefused();
    void spacesEndStrip_data();
    void spacesEndStrip();
    void isNumber_data();
    void isNumber();
    void isNumberLiteralFollowsTheSlotType_data();
    void isNumberLiteralFollowsTheSlotType();
    void isStringLiteralTakesOnlyOneWholeLiteral_data();
    void isStringLiteralTakesOnlyOneWholeLiteral();
    void slotTextsPassTheTypedChecks_data();
    void slotTextsPassTheTypedChecks();
    void typeNamesAreIndexedByNumber();
    void textMeasuresFollowTheFont();
};

void tst_Identifiers::toLatinString_data()
{
    // Columns have to exist before the first row, and each row must supply its values in the same
    // order and types. Qt Test converts the plain literals to QString from UTF-8, so the file must
    // stay UTF-8 encoded for the Cyrillic rows to hold.
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    // Letter by letter: м, о, й give moj, the space gives _, с gives s, ч gives ch, ё gives jo and
    // т gives t.
    QTest::newRow("space becomes underscore, ё becomes jo") << "мой счёт"
                                                            << "moj_schjot";
    QTest::newRow("capital Ё becomes Jo, digits kept") << "Ёлка 2"
                                                       << "Jolka_2";
    QTest::newRow("hard sign dropped") << "объём"
                                       << "objom";
    // Since Ш and Щ share one spelling, the mapping cannot be reversed, and two different names
    // may end up equal in Latin.
    QTest::newRow("Щ gives Sh like Ш") << "Щука"
                                       << "Shuka";
    QTest::newRow("leading space kept as underscore") << " Старт"
                                                      << "_Start";
    QTest::newRow("colon and semicolon dropped") << "x:=1;"
                                                 << "x=1";
    QTest::newRow("greeting") << "Привет мир"
                              << "Privet_mir";
    QTest::newRow("empty text") << ""
                                << "";
    // Ъ and Ь are absent here because they yield nothing; a separate row below covers them. A
    // letter that becomes two keeps only the first one capital, as in Ж to Zh.
    QTest::newRow("whole upper alphabet") << "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЫЭЮЯ"
                                          << "ABVGDEJoZhZIJKLMNOPRSTUFHCChShShHiIeJuJa";
    QTest::newRow("whole lower alphabet") << "абвгдеёжзийклмнопрстуфхцчшщыэюя"
                                          << "abvgdejozhzijklmnoprstufhcchshshhiiejuja";
    QTest::newRow("soft and hard signs of both cases dropped") << "ЪъЬь"
                                                               << "";
    QTest::newRow("tab, apostrophe and accented letters dropped") << "a\tb'c\u00e9d"
                                                                  << "abcd";
    QTest::newRow("other scripts dropped") << "αβγ x"
                                           << "_x";
    QTest::newRow("no-break space is not a space") << "a\u00a0b"
                                                   << "ab";
    QTest::newRow("Latin text unchanged") << "Servo_1"
                                          << "Servo_1";
}

void tst_Identifiers::toLatinString()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    // The leading :: is required: inside the class the plain name finds the test slot, which takes
    // no arguments and hides the free function.
    QCOMPARE(::toLatinString(input), expected);
}

void tst_Identifiers::toLatinStringKeepsEveryAllowedCharacter()
{
    QString kept;
    for (char c = 'a'; c <= 'z'; ++c)
        kept += QLatin1Char(c);
    for (char c = 'A'; c <= 'Z'; ++c)
        kept += QLatin1Char(c);
    for (char c = '0'; c <= '9'; ++c)
        kept += QLatin1Char(c);
    kept += QStringLiteral("-_,.()[]{}<>~!@#$%^&*+=?/\\|\"");
    // 26 + 26 + 10 letters and digits plus 28 signs make 90. The count guards the list itself
    // against a slip in its escapes before it is used as the expected result.
    QCOMPARE(kept.size(), 90);
    QCOMPARE(::toLatinString(kept), kept);

    // Every other printable ASCII character besides the space is dropped.
    for (int code = 0x21; code < 0x7f; ++code) {
        // Of the 94 printable characters from 0x21 to 0x7e, 90 are kept, which leaves the
        // apostrophe, colon, semicolon and backtick to be checked here. The space is outside the
        // loop because it turns into an underscore.
        const QChar c(code);
        if (!kept.contains(c))
            QVERIFY2(::toLatinString(QString(c)).isEmpty(), qPrintable(QString(c)));
    }
}

namespace {
// A translation that cuts the alphabets short, as a damaged file might.
class ShortAlphabetTranslator : public QTranslator
{
public:
    QString translate(const char *context, const char *, const char *, int) const override
    {
        // Any source text in this context gets the same three letters. For other contexts the null
        // string tells Qt that there is no translation here, so it looks further and finally falls
        // back to the source text.
        if (QLatin1String(context) == QLatin1String("pCommon"))
            return QStringLiteral("АБВ");
        return QString();
    }
    // A translator that has loaded no data counts as empty, and Qt would not treat its
    // installation as a success without this override.
    bool isEmpty() const override { return false; }
};
} // namespace

void tst_Identifiers::toLatinStringIgnoresADamagedAlphabetTranslation()
{
    ShortAlphabetTranslator translator;
    QCoreApplication::installTranslator(&translator);
    // Most letters of this text lie outside АБВ, so a transliteration that relied on the
    // translated alphabet could not produce the full result.
    const QString latin = ::toLatinString(QStringLiteral("Вперед на"));
    // QCOMPARE leaves the function on a mismatch, so the result is stored and the translator
    // removed before the comparison.
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(latin, QStringLiteral("Vpered_na"));
}

void tst_Identifiers::isStringValidIdentifier_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");

    QTest::newRow("empty") << "" << false;
    QTest::newRow("reserved int") << "int" << false;
    QTest::newRow("reserved printf") << "printf" << false;
    QTest::newRow("starts with digit") << "2x" << false;
    QTest::newRow("minus inside") << "my-var" << false;
    QTest::newRow("space inside") << "x y" << false;
    QTest::newRow("Cyrillic letter") << "скорость" << false;
    QTest::newRow("underscore first") << "_x" << true;
    // Reserved words match by exact case, as in C++, where Int is an ordinary name.
    QTest::newRow("reserved word in other case") << "Int" << true;
    QTest::newRow("digit after letter") << "x2" << true;
    QTest::newRow("transliterated name") << "moj_schjot" << true;
    QTest::newRow("single underscore") << "_" << true;
    QTest::newRow("the aircraft object") << "vantor" << false;
    QTest::newRow("the sketch's setup") << "setup" << false;
    QTest::newRow("the sketch's loop") << "loop" << false;
    QTest::newRow("the flight script") << "flightScript" << false;
    QTest::newRow("a call of the wait block") << "delay" << false;
    QTest::newRow("a call of a maths block") << "sqrt" << false;
    QTest::newRow("a C++ word outside C's") << "new" << false;
    // The match is on the whole word, so a longer name with a reserved beginning stays usable.
    QTest::newRow("a name that only starts like one") << "loop2" << true;
}

void tst_Identifiers::isStringValidIdentifier()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(::isStringValidIdentifier(text), valid);
}

void tst_Identifiers::reservedWordsAreRejectedOnlyInTheirOwnCase()
{
    // Size, first and last entry are fixed, so adding or dropping a word means updating this
    // number too.
    QCOMPARE(standartIdentifiers.size(), 33);
    QCOMPARE(standartIdentifiers.first(), QStringLiteral("auto"));
    QCOMPARE(standartIdentifiers.last(), QStringLiteral("while"));
    for (const QString &word : standartIdentifiers) {
        QVERIFY2(!::isStringValidIdentifier(word), qPrintable(word));
        // The upper case form must be valid while the word itself is not. An entry without lower
        // case letters would equal its upper case form and could not meet both checks.
        QVERIFY2(::isStringValidIdentifier(word.toUpper()), qPrintable(word));
    }
}

void tst_Identifiers::sketchNamesAreRefused()
{
    // The palette's template calls are checked against the catalogue itself
    // (tst_blockcatalogue); here the frame of the sketch.
    for (const char *name : {"vantor", "setup", "loop", "flightScript"})
        QVERIFY2(sketchIdentifiers.contains(QLatin1String(name)), name);
    for (const QString &word : sketchIdentifiers) {
        QVERIFY2(!::isStringValidIdentifier(word), qPrintable(word));
        // One added underscore must be enough to make a refused name valid: loop is refused, loop_
        // is accepted. The list therefore cannot hold both a word and that word with an
        // underscore.
        QVERIFY2(::isStringValidIdentifier(word + QLatin1Char('_')), qPrintable(word));
    }
}

void tst_Identifiers::spacesEndStrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("leading kept, trailing dropped") << "  ab  "
                                                    << "  ab";
    QTest::newRow("spaces only") << "    "
                                 << "";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("tabs and line breaks") << "ab\t\r\n"
                                          << "ab";
    // Here the no-break space is stripped like other white space, whereas toLatinString does not
    // treat it as a space and drops it without leaving an underscore.
    QTest::newRow("no-break space") << "ab\u00a0"
                                    << "ab";
    QTest::newRow("inner spaces kept") << "a b c "
                                       << "a b c";
    QTest::newRow("nothing to strip") << " Старт"
                                      << " Старт";
}

void tst_Identifiers::spacesEndStrip()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(::spacesEndStrip(text), expected);
}

void tst_Identifiers::isNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("number");

    QTest::newRow("integer") << "12" << true;
    QTest::newRow("negative fraction") << "-3.5" << true;
    QTest::newRow("exponent") << "1e3" << true;
    QTest::newRow("word") << "abc" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("comma as decimal point") << "3,5" << false;
    QTest::newRow("number with trailing letters") << "12px" << false;
    // Needs more than 32 bits but fits in 64. The next row, about 1e20, exceeds even the unsigned
    // 64-bit maximum of about 1.8e19.
    QTest::newRow("integer beyond int range") << "99999999999" << true;
    QTest::newRow("integer beyond every integer type") << "99999999999999999999" << false;
    QTest::newRow("leading space") << " 5" << false;
    QTest::newRow("trailing space") << "5 " << false;
    QTest::newRow("infinity") << "inf" << false;
    QTest::newRow("not a number") << "nan" << false;
    // The largest float is about 3.4e38, so 1e39 is refused and 3e38 in the next row still passes,
    // although a double could hold both.
    QTest::newRow("beyond float range") << "1e39" << false;
    QTest::newRow("largest float order") << "3e38" << true;
    // C++ would read 010 as 8, not 10. The rows below show that a single zero and a zero before
    // the decimal point are unaffected.
    QTest::newRow("leading zero makes an octal literal") << "010" << false;
    QTest::newRow("zero") << "0" << true;
    QTest::newRow("fraction with leading zero") << "0.5" << true;
    QTest::newRow("point first") << ".5" << true;
    QTest::newRow("point last") << "5." << true;
    QTest::newRow("hexadecimal") << "0x10" << false;
    QTest::newRow("lone point") << "." << false;
}

void tst_Identifiers::isNumberLiteralFollowsTheSlotType_data()
{
    // The slot type travels as a plain int, and Qt Test demands an exact type match between value
    // and column, hence the casts in the rows.
    QTest::addColumn<int>("slotType");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("number");

    QTest::newRow("int slot takes an integer") << int(SlotType::Int) << "-12" << true;
    QTest::newRow("int slot refuses a fraction") << int(SlotType::Int) << "1.5" << false;
    // 1e3 is a whole number in value, but as a C++ literal it is a floating-point one.
    QTest::newRow("int slot refuses an exponent") << int(SlotType::Int) << "1e3" << false;
    QTest::newRow("int slot refuses what an int cannot hold")
        << int(SlotType::Int) << "2147483648" << false;
    // 2147483647 is the top of a 32-bit int; the row above is one higher and must fail.
    QTest::newRow("int slot takes the largest int") << int(SlotType::Int) << "2147483647" << true;
    QTest::newRow("float slot takes an integer") << int(SlotType::Float) << "3" << true;
    QTest::newRow("float slot takes an exponent") << int(SlotType::Float) << "1.5e-3" << true;
    QTest::newRow("n slot takes a large integer") << int(SlotType::N) << "99999999999" << true;
}

void tst_Identifiers::isNumberLiteralFollowsTheSlotType()
{
    QFETCH(int, slotType);
    QFETCH(QString, text);
    QFETCH(bool, number);
    QCOMPARE(::isNumberLiteral(text, slotType), number);
}

void tst_Identifiers::isNumber()
{
    QFETCH(QString, text);
    QFETCH(bool, number);
    QCOMPARE(::isNumber(text), number);
}

void tst_Identifiers::typeNamesAreIndexedByNumber()
{
    // The position in this list is the type's number, so the order matters as much as the names:
    // String sits at 5 and char at 11. Inserting a name in the middle shifts those after it and
    // has to go along with the enumeration.
    const QStringList expected = {"void",
                                  "int",
                                  "float",
                                  "n",
                                  "bool",
                                  "String",
                                  "a",
                                  "Servo",
                                  "DC_Motor",
                                  "StepperMotor",
                                  "Ultrasonic",
                                  "char"};
    QCOMPARE(objectTypesNames, expected);
    QCOMPARE(objectTypesNames.at(SlotType::String), QStringLiteral("String"));
    QCOMPARE(objectTypesNames.at(SlotType::Char), QStringLiteral("char"));
    // Ties the list to the enumeration: Count must equal the 12 names, so a type added on one side
    // only fails here.
    QCOMPARE(int(SlotType::Count), objectTypesNames.size());
}

void tst_Identifiers::isStringLiteralTakesOnlyOneWholeLiteral_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("literal");

    QTest::newRow("plain literal") << "\"hi\"" << true;
    QTest::newRow("empty literal") << "\"\"" << true;
    QTest::newRow("Cyrillic literal") << "\"привет\"" << true;
    // After the C++ escapes are resolved, the tested text still contains a backslash before the
    // inner quote and before the n. The raw line break row below holds a real line feed instead.
    QTest::newRow("escaped quote and line break") << "\"a\\\"b\\n\"" << true;
    // A single quote mark is both the first and the last character, so looking at the two ends
    // without the length would accept it.
    QTest::newRow("one quote") << "\"" << false;
    QTest::newRow("left open") << "\"abc" << false;
    // This text and the next begin and end with a quote, yet the literal closes after a. The
    // inside has to be scanned for an unescaped quote.
    QTest::newRow("closed and opened again") << "\"a\" + \"b\"" << false;
    QTest::newRow("closed before a call") << "\"a\");vantor.armMotors();(\"" << false;
    // The final quote belongs to the backslash before it, so the literal is still open at the end
    // of the text.
    QTest::newRow("ending in an escaped quote") << "\"abc\\\"" << false;
    QTest::newRow("raw line break") << "\"a\nb\"" << false;
    QTest::newRow("unknown escape") << "\"a\\qb\"" << false;
    QTest::newRow("unquoted") << "abc" << false;
}

void tst_Identifiers::isStringLiteralTakesOnlyOneWholeLiteral()
{
    QFETCH(QString, text);
    QFETCH(bool, literal);
    QCOMPARE(isStringLiteral(text), literal);
}

void tst_Identifiers::slotTextsPassTheTypedChecks_data()
{
    QTest::addColumn<int>("slotType");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");

    // The first bracket closes the surrounding call early and the last one opens another, so the
    // text would fit into a call's argument position while adding calls of its own.
    const QString calls = "0),vantor.armMotors(),vantor.moveForward(9999";
    // Surrounding spaces are tolerated here, although isNumber refuses them.
    QTest::newRow("number in int slot") << int(SlotType::Int) << " 50 " << true;
    // The slot check is wider than isNumberLiteral, which refuses 1.5 for the same slot type.
    QTest::newRow("fraction in int slot that was an a slot") << int(SlotType::Int) << "2.5" << true;
    QTest::newRow("fraction in float slot") << int(SlotType::Float) << "2.5" << true;
    // Cyrillic names pass here although isStringValidIdentifier refuses them as they stand;
    // toLatinString would turn this one into skorost.
    QTest::newRow("variable name in n slot") << int(SlotType::N) << "скорость" << true;
    QTest::newRow("calls in int slot") << int(SlotType::Int) << calls << false;
    QTest::newRow("literal in n slot") << int(SlotType::N) << "\"5\"" << false;
    QTest::newRow("name in name slot") << int(SlotType::Void) << "мотор" << true;
    QTest::newRow("reserved word in name slot") << int(SlotType::Void) << "int" << false;
    QTest::newRow("word in bool slot") << int(SlotType::Bool) << "истина" << true;
    QTest::newRow("literal in bool slot") << int(SlotType::Bool) << "\"да\"" << true;
    QTest::newRow("comparison in bool slot, as typed") << int(SlotType::Bool) << "x > 5" << true;
    QTest::newRow("calls in name slot") << int(SlotType::Void) << calls << false;
    QTest::newRow("anything in String slot") << int(SlotType::String) << calls << true;
    QTest::newRow("anything in a slot") << int(SlotType::A) << "a\n#b" << true;
    QTest::newRow("anything in char slot") << int(SlotType::Char) << "\\" << true;
    // An empty slot is acceptable even though the empty text is not a number.
    QTest::newRow("empty int slot") << int(SlotType::Int) << "" << true;
}

void tst_Identifiers::slotTextsPassTheTypedChecks()
{
    QFETCH(int, slotType);
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QCOMPARE(isSlotTextAccepted(text, slotType), accepted);
}

void tst_Identifiers::textMeasuresFollowTheFont()
{
    // Real widths and heights depend on the fonts of the machine, so apart from the zero width of
    // an empty text only relations are checked: longer text is wider, and 24 points measure more
    // than 8.
    const QFont small(QStringLiteral("Arial"), 8);
    const QFont large(QStringLiteral("Arial"), 24);
    QCOMPARE(getStringWidth(QString(), small), 0);
    QVERIFY(getStringWidth(QStringLiteral("ab"), small) >
            getStringWidth(QStringLiteral("a"), small));
    QVERIFY(getStringWidth(QStringLiteral("ab"), large) >
            getStringWidth(QStringLiteral("ab"), small));
    QVERIFY(getFontHeight(small) > 0);
    QVERIFY(getFontHeight(large) > getFontHeight(small));
}

// The generated main creates the application object that translators and font measures depend on.
// The moc file has to be included after the class because a Q_OBJECT class defined in a .cpp file
// gets its meta-object code that way.
QTEST_MAIN(tst_Identifiers)
#include "tst_identifiers.moc"
