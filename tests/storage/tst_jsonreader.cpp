// Project files are read with JsonView instead of QJsonDocument; these tests
// hold it to Qt's parser: the same documents accepted and rejected, and the
// same values read from the accepted ones.
#include "storage/jsonreader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <cmath>

namespace {

// Compares the view with the value Qt read, member by member; the first
// difference fails the test.
void compareValue(const JsonView &view, const QJsonValue &expected, const QString &where)
{
    // Qt's value decides which checks run, so it is the reference and the view is the side under
    // test. Objects and arrays recurse, and `where` grows on the way down, giving failure texts
    // such as document.Args[0].a that lead straight to the differing value.
    switch (expected.type()) {
    case QJsonValue::Object: {
        QVERIFY2(view.isObject(), qPrintable(where));
        const QJsonObject object = expected.toObject();
        // For an empty object the loop below runs no times, so this comparison is what tells {}
        // from an object with members.
        QVERIFY2(view.hasMembers() == !object.isEmpty(), qPrintable(where));
        const QStringList keys = object.keys();
        for (const QString &key : keys) {
            // QLatin1String keeps a pointer and a size without copying, so `latin` has to stay
            // alive as long as `name` is used.
            const QByteArray latin = key.toLatin1();
            const QLatin1String name(latin.constData(), latin.size());
            // Keys beyond Latin-1 cannot be asked for; the ones here are not.
            QCOMPARE(QString(name), key);
            // The lookup takes a list of names and fills a list of views; here both lists have one
            // entry. Qt's object keeps the last value of a repeated name, so for
            // {"a":1,"b":2,"a":[3]} the view found for "a" has to be the array [3].
            JsonView found;
            view.findMembers(&name, 1, &found);
            QVERIFY2(!found.isUndefined(), qPrintable(where + QLatin1Char('.') + key));
            compareValue(found, object.value(key), where + QLatin1Char('.') + key);
        }
        return;
    }
    case QJsonValue::Array: {
        QVERIFY2(view.isArray(), qPrintable(where));
        const QJsonArray array = expected.toArray();
        // The view has no index, so it is stepped in time with i. After the last step it must be
        // undefined: for [1,2] the loop compares two elements, and the third view is checked after
        // the loop. For [] the first element is already the undefined one.
        JsonView element = view.firstElement();
        for (int i = 0; i < array.size(); ++i, element = element.nextElement()) {
            const QString at = where + QStringLiteral("[%1]").arg(i);
            QVERIFY2(!element.isUndefined(), qPrintable(at));
            compareValue(element, array.at(i), at);
        }
        QVERIFY2(element.isUndefined(), qPrintable(where + QStringLiteral(": more elements")));
        return;
    }
    case QJsonValue::String:
        QVERIFY2(view.isString(), qPrintable(where));
        QCOMPARE(view.toString(), expected.toString());
        return;
    case QJsonValue::Double: {
        QVERIFY2(view.isDouble(), qPrintable(where));
        // 0.0 and -0.0 compare as equal, so the sign bit is checked separately to keep -0 from
        // being read as 0. The fallback -7 shows when a number is no int: 1.5 has to give -7 from
        // both sides, while 50 gives 50.
        const double number = view.toDouble();
        QCOMPARE(number, expected.toDouble());
        QCOMPARE(std::signbit(number), std::signbit(expected.toDouble()));
        QCOMPARE(view.toInt(-7), expected.toInt(-7));
        return;
    }
    // A literal has to be defined yet match none of the typed kinds. Asking it for text or a
    // number must give the fallback; 5 is passed because a default of 0 could not be told from a
    // literal converted to 0.
    default: // true, false, null: none of the kinds above
        QVERIFY2(!view.isUndefined() && !view.isObject() && !view.isArray() && !view.isString() &&
                     !view.isDouble(),
                 qPrintable(where));
        QCOMPARE(view.toString(), QString());
        QCOMPARE(view.toDouble(5), 5.0);
        return;
    }
}

// Depth counts repetitions of the pair, not levels of nesting: "{\"a\":[" with "]}" and a depth of
// 2 gives {"a":[{"a":[]}]}, which is four levels. The innermost container is left empty.
QByteArray nested(const QByteArray &open, const QByteArray &close, int depth)
{
    return open.repeated(depth) + close.repeated(depth);
}

} // namespace

// Works by comparison with the Qt the test is built with: no row states whether its text is valid,
// so a new case needs only a name and the bytes.
class tst_JsonReader : public QObject
{
    Q_OBJECT

private slots:
    void readsAsQtReads_data();
    void readsAsQtReads();
    void deepNestingIsRejectedWithoutRecursion();
};

void tst_JsonReader::readsAsQtReads_data()
{
    QTest::addColumn<QByteArray>("text");
    // A plain literal turns into a QByteArray that ends at its first NUL. Rows that need a NUL
    // inside the text therefore build the QByteArray with an explicit size.
    const auto row = [](const char *name, const QByteArray &text) { QTest::newRow(name) << text; };
    // The top level.
    row("empty object", "{}");
    row("empty array", "[]");
    row("spaces, tabs and line breaks around", " \t\r\n{ \n}\r\n ");
    row("byte order mark before the document", "\xEF\xBB\xBF{}");
    row("byte order mark after a space is no space", " \xEF\xBB\xBF{}");
    row("byte order mark at the end", "[1]\xEF\xBB\xBF");
    row("form feed is no space", "\f[]");
    row("vertical tab is no space", "\v[]");
    row("empty text", "");
    row("only spaces", "   ");
    row("number at the top", "1");
    row("string at the top", "\"a\"");
    row("null at the top", "null");
    row("garbage after the document", "{} x");
    row("two documents", "{}{}");
    // The size 4 counts the three visible bytes and the NUL. Without it the text would shrink to
    // "[1]", a good document.
    row("NUL after the document", QByteArray("[1]\0", 4));
    row("unterminated array", "[1,2");
    row("unterminated object", "{\"a\":1");
    row("cut after a name", "{\"a\"");
    row("cut after a colon", "{\"a\":");
    // Separators.
    row("trailing comma in an array", "[1,]");
    row("trailing comma in an object", "{\"a\":1,}");
    row("leading comma", "[,1]");
    row("missing comma", "[1 2]");
    row("missing colon", "{\"a\" 1}");
    row("missing value after a colon", "{\"a\":}");
    row("name without quotes", "{a:1}");
    row("name in single quotes", "{'a':1}");
    row("number as a name", "{1:1}");
    row("spaces around every separator", "{ \"a\" : [ 1 , 2 ] , \"b\" : { } }");
    row("two strings without a comma", "[\"a\"\"b\"]");
    // Duplicate names: the last one stands.
    row("repeated name, last one wins", "{\"a\":1,\"b\":2,\"a\":[3]}");
    row("empty name", "{\"\":1}");
    row("escaped name matches the plain one", "{\"Obj\\u0065ctType\":1,\"ObjectType\":2}");
    row("plain name then escaped repeat", "{\"ObjectType\":1,\"Obj\\u0065ctType\":2}");
    // Literals.
    row("true false null", "[true,false,null]");
    row("literal cut short", "[tru]");
    row("literal too long", "[nulll]");
    row("capitalised literal", "[TRUE]");
    // Numbers, in every form Qt's scan takes.
    row("zero and minus zero", "[0,-0,-0.0,0e0]");
    // The first two numbers fit an int and come back unchanged from toInt(-7). The last two are
    // one step outside, so they must give -7 there while still reading correctly as doubles.
    row("integers at int's limits", "[2147483647,-2147483648,2147483648,-2147483649]");
    row("fractions and exponents", "[1.5,1.5e3,1E5,1e+2,1e-2,-2.5E-3,123456.789e-3]");
    row("integer beyond qint64", "[99999999999999999999,-99999999999999999999]");
    // 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold, so the rounding
    // has to agree with Qt's. The other number is the lowest qint64.
    row("long integer within qint64", "[9007199254740993,-9223372036854775808]");
    row("fraction without digits", "[1.,2.]");
    row("fraction without integer part", "[.5,-.5]");
    row("dot before exponent", "[1.e5]");
    row("leading zero", "[01]");
    row("minus alone", "[-]");
    row("double minus", "[--1]");
    row("plus sign", "[+1]");
    row("exponent without digits", "[1e]");
    row("exponent sign without digits", "[1e+]");
    row("exponent with a fraction", "[1e5.5]");
    // 1e400 is beyond the largest double and 1e-400 below the smallest. Whether such a text is
    // refused or rounded is taken from Qt, not decided here.
    row("overflowing exponent", "[1e400]");
    row("underflowing exponent", "[1e-400]");
    row("hexadecimal", "[0x10]");
    row("NaN", "[NaN]");
    row("Infinity", "[Infinity]");
    row("number cut at the end", "[1");
    row("stray byte as a value", "[\xA0]");
    row("NUL as a value", QByteArray("[ \0 ]", 5));
    // Strings and their escapes.
    row("every named escape", "[\"\\\" \\\\ \\/ \\b \\f \\n \\r \\t\"]");
    row("unicode escapes", "[\"\\u00e9\\u00E9\\u0000\\u20AC\"]");
    row("surrogate pair escaped", "[\"\\ud83d\\ude00\"]");
    row("highest code point escaped", "[\"\\uDBFF\\uDFFF\"]");
    row("lone high surrogate", "[\"\\ud83d\"]");
    row("lone low surrogate", "[\"\\ude00\"]");
    row("high surrogate before a letter", "[\"\\ud83d\\u0041\"]");
    row("unknown escape stands for its byte", "[\"\\x\\q\\1\"]");
    row("escaped control byte", "[\"\\\x01\"]");
    // The literal is split because a hex escape in C++ takes every hex digit that follows: written
    // in one piece, \xC3a would be a single escape. The same goes for \x01 before the d in the row
    // of raw control characters.
    row("escaped byte above ASCII",
        "[\"\\\xC3"
        "a\"]");
    row("escaped lead byte before its continuation", "[\"\\\xC3\xA9\"]");
    row("short unicode escape", "[\"\\u00\"]");
    row("bad hex digit", "[\"\\u12G4\"]");
    // The text stops after two of the four hex digits, and in the next row right after the
    // backslash. The reader has to notice the end before it takes the rest of the escape.
    row("unicode escape cut by the end", "[\"\\u12");
    row("backslash at the end", "[\"\\");
    row("escaped quote then more", "[\"a\\\"b\",\"c\\\\\",\"d\"]");
    row("raw control characters",
        "[\"a\tb\nc\x01"
        "d\x7f\"]");
    row("raw NUL in a string", QByteArray("[\"a\0b\"]", 7));
    row("unterminated string", "[\"abc]");
    row("UTF-8 text",
        "[\"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xE2\x82\xAC \xF0\x9F\x98\x80\"]");
    row("UTF-8 noncharacter", "[\"\xEF\xBF\xBE\"]");
    row("overlong NUL", "[\"\xC0\x80\"]");
    row("overlong two-byte", "[\"\xC1\xBF\"]");
    row("overlong three-byte", "[\"\xE0\x80\x80\"]");
    row("surrogate in UTF-8", "[\"\xED\xA0\x80\"]");
    row("above U+10FFFF", "[\"\xF4\x90\x80\x80\"]");
    row("lead byte F5", "[\"\xF5\x80\x80\x80\"]");
    row("five-byte form", "[\"\xF8\x88\x80\x80\x80\"]");
    row("cut sequence", "[\"\xC3\"]");
    row("lone continuation byte", "[\"\x80\"]");
    // Nesting: Qt takes 1024 levels of arrays and objects together.
    row("1024 arrays", nested("[", "]", 1024));
    row("1025 arrays", nested("[", "]", 1025));
    // Each repetition adds an object and an array, so 512 of them make 1024 levels. Only the
    // innermost array is empty, so replacing "[]" changes that one place and gives the deepest
    // level a value to compare.
    row("1024 levels of objects and arrays", nested("{\"a\":[", "]}", 512).replace("[]", "[1]"));
    // The extra bracket outside makes 1 + 2 * 512 = 1025 levels, one past the limit, this time
    // with both kinds of container mixed.
    row("1025 levels of objects and arrays", "[" + nested("{\"a\":[", "]}", 512) + "]");
    // Passing over arrays and objects to the next member or element, with
    // brackets and quotes inside strings that must not count.
    row("brackets inside strings of passed containers",
        "{\"Args\":[{\"a\":\"]}\\\"{[\",\"b\":[\"[\",\"\\\\\"]},[{}],[[]]],\"z\":[{\"y\":1}]}");
    row("members after nested arrays", "{\"a\":[[1,[2]],[]],\"b\":{\"c\":[{}]},\"d\":2}");
    // Spaces and string bytes are passed eight at a time: runs of every length
    // around the word size, and the byte that stops a run at each place in it.
    {
        QByteArray spaced = "[";
        // Lengths 0 to 19 cover less than one word up to more than two. For 2 the piece is two
        // spaces, a line break, 1, two spaces and a comma; multiples of 3 get a tab in place of
        // the line break.
        for (int spaces = 0; spaces < 20; ++spaces)
            spaced += QByteArray(spaces, ' ') + (spaces % 3 ? "\n" : "\t") + "1" +
                      QByteArray(spaces, ' ') + ",";
        // Each piece ends with a comma, so a last element has to follow. Without it the whole text
        // would be refused and no value compared.
        spaced += "{}]";
        row("space runs of every length", spaced);
        QByteArray strings = "[";
        // Each step adds three strings with `at` plain letters in front of an escaped quote, a
        // two-byte letter and the closing quote. At 7 the stopping byte is the eighth of the
        // string, at 8 the ninth, so it falls on both sides of a word's end.
        for (int at = 0; at < 18; ++at) {
            const QByteArray before(at, 'a');
            strings += "\"" + before + "\\\"x\",\"" + before + "\xD0\x96y\",\"" + before + "\",";
        }
        strings += "\"\"]";
        row("escapes, Cyrillic and quotes at every place in a word", strings);
        // Fifteen letters put the bad byte sixteenth. The next row has seventeen letters and then
        // no closing quote, so the end of the text comes just after two full words.
        row("bad byte after a run of plain text", "[\"abcdefghijklmno\xFFp\"]");
        row("string cut after a run of plain text", "[\"abcdefghijklmnopq");
    }
    row("nested values of every kind",
        "{\"Args\":[{\"a\":[1,\"x\",{}]},[],\"s\"],\"b\":{\"c\":{\"d\":null}},\"e\":-1.5}");
}

void tst_JsonReader::readsAsQtReads()
{
    QFETCH(QByteArray, text);
    QJsonParseError error{};
    const QJsonDocument expected = QJsonDocument::fromJson(text, &error);
    const JsonDocument parsed(text.constData(), text.size());
    const JsonView document = parsed.root();
    // Qt returns a null document for text it refuses, and the reader an undefined root. These must
    // coincide before any value is compared; for a refused text both branches below are skipped.
    QCOMPARE(document.isUndefined(), expected.isNull());
    if (expected.isObject())
        compareValue(document, expected.object(), QStringLiteral("document"));
    else if (expected.isArray())
        compareValue(document, expected.array(), QStringLiteral("document"));
}

// A crafted file of nothing but brackets: rejected as Qt rejects it, without
// a stack frame per level.
void tst_JsonReader::deepNestingIsRejectedWithoutRecursion()
{
    // A million levels would overflow the stack if each took a frame, so getting through the loop
    // at all is part of the result. The object form needs a name at every level and takes the
    // reader through its other kind of container.
    for (const QByteArray &open : {QByteArray("["), QByteArray("{\"a\":")}) {
        const QByteArray text = open.repeated(1000000);
        QVERIFY(JsonDocument(text.constData(), text.size()).root().isUndefined());
        QVERIFY(QJsonDocument::fromJson(text).isNull());
    }
}

QTEST_APPLESS_MAIN(tst_JsonReader)
#include "tst_jsonreader.moc"
