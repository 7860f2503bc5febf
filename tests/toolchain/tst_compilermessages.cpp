// The compiler's messages told in plain words: each row is a GCC error line
// as a build of a sketch prints it, read by the error parser as a run would,
// with the sentence the child is shown for it.
#include "app/resources.h"
#include "toolchain/compilermessages.h"
#include "toolchain/errorparsergcc.h"

#include <QCoreApplication>
#include <QHash>
#include <QTest>
#include <QTranslator>

namespace {

// The names the user gave, by the identifiers the sketch calls them.
const QHash<QString, QString> userNames = {
    {QStringLiteral("schetchik"), QStringLiteral("счётчик")},
    {QStringLiteral("storona"), QStringLiteral("сторона")},
};

// An identifier absent from the table gives a null QString, because QHash::value() returns a
// default-made value. The 'dva' row shows what plainText() does with that answer: it keeps the
// compiler's spelling.
QString userName(const QString &identifier)
{
    return userNames.value(identifier);
}

// The one error of a build output made of the function line GCC prints
// first, the error line and the source and caret lines after it.
SourceCodeError parsedError(const QString &errorLine)
{
    // The error line is set between the lines GCC prints around it, so the parser has to pick it
    // out of context as in a real build.
    ErrorParserGCC parser;
    parser.parseErrors(QStringLiteral("sketch.ino: In function 'void flightScript()':\n") +
                       errorLine + QStringLiteral("\n   12 |   x;\n      |   ^\n"));
    // value(0) gives a default-made error when the parser found none, where at(0) would assert.
    // The caller tells that case by its empty message. The error is returned by value, so it
    // outlives the local parser.
    return parser.getErrorList()->value(0);
}

// Shared by three rows: GCC words an empty slot differently depending on what follows it in the
// sketch.
const QString missingValue =
    QStringLiteral("В блоке не хватает значения: впишите число или вставьте блок в пустую ячейку.");
const QString textForNumber =
    QStringLiteral("Значение не того вида: в ячейке текст, а здесь годится только число.");
const QString noValue = QStringLiteral(
    "Этот блок ничего не возвращает, поэтому его нельзя ставить в ячейку как значение.");

} // namespace

// Qt Test runs a slot once for each row of the slot with the same name and _data. The rows go
// through the error parser and then plainText() with the user's names; the English test hands
// message texts straight to plainText().
class tst_CompilerMessages : public QObject
{
    Q_OBJECT

private slots:
    void gccLineIsToldInPlainWords_data();
    void gccLineIsToldInPlainWords();
    void englishStudioTellsInEnglish();
};

// The column names and types must match the QFETCH lines of the test. Plain literals streamed into
// a row become QStrings read as UTF-8, which the Cyrillic text and the typographic quotes depend
// on.
void tst_CompilerMessages::gccLineIsToldInPlainWords_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("plain");

    QTest::newRow("empty slot before a semicolon")
        << "sketch.ino:27:17: error: expected primary-expression before ';' token" << missingValue;
    QTest::newRow("empty condition slot")
        << "sketch.ino:28:8: error: expected primary-expression before ')' token" << missingValue;
    // With nothing before it, the multiplication sign is read as a dereference of the float after
    // it, so this too is a missing value although the message speaks of a type.
    QTest::newRow("empty slot of a movement block")
        << "sketch.ino:25:25: error: invalid type argument of unary '*' (have 'float')"
        << missingValue;
    // The quotes here are ‘ and ’, not the ASCII ones of the next row; the name must be found
    // inside either kind. userName() then turns schetchik into счётчик.
    QTest::newRow("undeclared variable named as the user named it, typographic quotes")
        << "sketch.ino:30:5: error: ‘schetchik’ was not declared in this scope"
        << "Имя «счётчик» здесь неизвестно: нет переменной или функции с таким именем, или её "
           "не видно в этом месте. Проверьте, как написано имя.";
    QTest::newRow("undeclared name nobody gave keeps its spelling")
        << "sketch.ino:9:22: error: 'dva' was not declared in this scope"
        << "Имя «dva» здесь неизвестно: нет переменной или функции с таким именем, или её не "
           "видно в этом месте. Проверьте, как написано имя.";
    // The message quotes the whole signature, so storona has to be cut out from between the return
    // type and the bracket before userName() can give сторона.
    QTest::newRow("too few values for an own function")
        << "sketch.ino:31:12: error: too few arguments to function 'void storona(int)'"
        << "Функции «сторона» даны не все значения: заполните все ячейки блока.";
    QTest::newRow("too many values for an own function")
        << "sketch.ino:32:12: error: too many arguments to function 'void storona(int)'"
        << "Функции «сторона» дано больше значений, чем у неё параметров.";
    // Unlike 'dva', which is shown as spelt, a qualified library name is left out of the sentence.
    QTest::newRow("core call without its value never shows the library's name")
        << "sketch.ino:26:28: error: no matching function for call to "
           "'VantorCore::MainController::rotateYawDegrees()'"
        << "Блоку не подходят значения в ячейках: какого-то не хватает или оно не того вида "
           "(например, текст вместо числа).";
    QTest::newRow("text variable where a number goes")
        << "sketch.ino:33:17: error: cannot convert 'String' to 'int' in assignment"
        << textForNumber;
    QTest::newRow("quoted text where a number goes, option in brackets dropped")
        << "sketch.ino:34:17: error: invalid conversion from 'const char*' to 'int' "
           "[-fpermissive]"
        << textForNumber;
    // The array type counts the closing null: 'const char [4]' is a text of three characters.
    // There is no "in assignment" tail here, so the match cannot rely on one.
    QTest::newRow("quoted text as a movement's distance")
        << "sketch.ino:41:24: error: cannot convert 'const char [4]' to 'float'" << textForNumber;
    QTest::newRow("number where text goes")
        << "sketch.ino:12:9: error: conversion from 'int' to non-scalar type 'String' requested"
        << "Значение не того вида: в ячейке число, а здесь годится только текст.";
    QTest::newRow("missing return value")
        << "sketch.ino:13:5: error: return-statement with no value, in function returning "
           "'int' [-fpermissive]"
        << "Функция должна вернуть значение: впишите его в ячейку блока «вернуть».";
    // Differs from the row before only in "a value" for "no value" and in the return type, yet the
    // advice is the opposite.
    QTest::newRow("value returned from a function of no value")
        << "sketch.ino:17:12: error: return-statement with a value, in function returning "
           "'void' [-fpermissive]"
        << "Эта функция ничего не возвращает: уберите значение из блока «вернуть».";
    QTest::newRow("remainder of a fraction")
        << "sketch.ino:42:27: error: invalid operands of types 'int' and 'double' to binary "
           "'operator%'"
        << "Остаток от деления («%») находят только у целых чисел.";
    // The sign comes from 'operator-' and the words from the operand types in their order: String,
    // int gives "текст и число".
    QTest::newRow("arithmetic on text")
        << "sketch.ino:35:19: error: no match for 'operator-' (operand types are 'String' and "
           "'int')"
        << "Действие «-» не подходит к этим значениям: текст и число.";
    QTest::newRow("value given to a number")
        << "sketch.ino:36:5: error: lvalue required as left operand of assignment"
        << "Слева от «=» должна стоять переменная: значение можно дать только ей.";
    QTest::newRow("block of no value in a slot")
        << "sketch.ino:37:20: error: void value not ignored as it ought to be" << noValue;
    QTest::newRow("break outside a loop")
        << "sketch.ino:38:5: error: break statement not within loop or switch"
        << "Прервать можно только цикл: поставьте этот блок внутрь цикла.";
    // GCC marks this one "fatal error", which the parser must also take as an error, or the
    // message would be empty.
    QTest::newRow("missing library header")
        << "sketch.ino:3:10: fatal error: VantorCore.h: No such file or directory"
        << "Не найден файл «VantorCore.h», без которого программу не собрать. Похоже, студия "
           "установлена не полностью.";
    // Begins with "expected" like the first rows, but names a token instead of primary-expression,
    // so it gets the broader sentence.
    QTest::newRow("other missing token")
        << "sketch.ino:14:1: error: expected ';' before '}' token"
        << "Блок записан не полностью: проверьте, что все его ячейки заполнены.";
    QTest::newRow("unknown message gets the general sentence")
        << "sketch.ino:20:1: error: something no table foresaw"
        << "Компилятор нашёл здесь ошибку. Что он написал, видно под кнопкой «Подробнее».";
}

void tst_CompilerMessages::gccLineIsToldInPlainWords()
{
    QFETCH(QString, line);
    QFETCH(QString, plain);
    const SourceCodeError error = parsedError(line);
    // Separates a line the parser did not recognise from a wrong sentence, and prints that line.
    QVERIFY2(!error.message.isEmpty(), qPrintable(line));

    QCOMPARE(CompilerMessages::plainText(error.message, userName), plain);
}

void tst_CompilerMessages::englishStudioTellsInEnglish()
{
    // Comes before load(), which reads the translation from the ":/" resource tree.
    initKivoraResources();
    QTranslator english;
    // Checked before installing: a failed QVERIFY leaves the function at once.
    QVERIFY(english.load(QStringLiteral(":/Translations/KivoraStudio_en.qm")));
    QCoreApplication::installTranslator(&english);
    // No name lookup is passed in this test, so 'dva' below is expected with its own spelling.
    const QString wrongKind =
        CompilerMessages::plainText(QStringLiteral("cannot convert 'String' to 'int'"));
    const QString undeclared = CompilerMessages::plainText(QStringLiteral("'dva' was not declared "
                                                                          "in this scope"));
    // Both sentences are already held as strings, so the translator is gone before a failing
    // QCOMPARE can end the function.
    QCoreApplication::removeTranslator(&english);

    QCOMPARE(wrongKind,
             QStringLiteral("A value of the wrong kind: the slot holds text, but only a number "
                            "will do here."));
    QCOMPARE(undeclared,
             QStringLiteral("The name “dva” is unknown here: there is no variable or function "
                            "of that name, or it cannot be seen from here. Check how the name "
                            "is spelt."));
}

// Makes a QCoreApplication without a GUI, which is enough for installing a translator.
QTEST_GUILESS_MAIN(tst_CompilerMessages)
#include "tst_compilermessages.moc"
