#include "toolchain/compilermessages.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>
#include <QVector>

#include <array>

namespace {

const char *const context = "CompilerMessages";

// What a captured piece of the message is, and so how it is shown.
enum class Part {
    None,
    Name,      // an identifier of the sketch: the user's own name for it
    Function,  // a function's signature, "void storona(int)": its name
    ValueKind, // a C++ type: the kind of value a child knows (number, text)
    Text       // shown as it is (an operator)
};

// One known message: the pattern finds it in the message text with plain
// quotes; the sentence has %1, %2, %3 for the captures, shown by their parts.
struct PlainMessage
{
    const char *pattern;
    const char *text;
    std::array<Part, 3> parts;
};

const char *const missingValue = QT_TRANSLATE_NOOP(
    "CompilerMessages",
    "В блоке не хватает значения: впишите число или вставьте блок в пустую ячейку.");
const char *const wrongKind = QT_TRANSLATE_NOOP(
    "CompilerMessages", "Значение не того вида: в ячейке %1, а здесь годится только %2.");
const char *const noValueToUse =
    QT_TRANSLATE_NOOP("CompilerMessages",
                      "Этот блок ничего не возвращает, поэтому его нельзя ставить в ячейку "
                      "как значение.");

// Tested in this order: the first pattern that finds the message gives its sentence.
const PlainMessage plainMessages[] = {
    // An empty slot leaves nothing where the code needs a value: "x = ;",
    // "if ()", "vantor.moveForward( * 0.01f)".
    {"^expected primary-expression before", missingValue, {}},
    {"^invalid type argument of unary '\\*'", missingValue, {}},
    {"^'(.+)' was not declared in this scope",
     QT_TRANSLATE_NOOP("CompilerMessages",
                       "Имя «%1» здесь неизвестно: нет переменной или функции с таким именем, "
                       "или её не видно в этом месте. Проверьте, как написано имя."),
     {Part::Name}},
    {"^too few arguments to function '(.+)'",
     QT_TRANSLATE_NOOP("CompilerMessages",
                       "Функции «%1» даны не все значения: заполните все ячейки блока."),
     {Part::Function}},
    {"^too many arguments to function '(.+)'",
     QT_TRANSLATE_NOOP("CompilerMessages",
                       "Функции «%1» дано больше значений, чем у неё параметров."),
     {Part::Function}},
    // The core library's calls: the name would be one the child never saw.
    {"^no matching function for call to",
     QT_TRANSLATE_NOOP("CompilerMessages",
                       "Блоку не подходят значения в ячейках: какого-то не хватает или оно "
                       "не того вида (например, текст вместо числа)."),
     {}},
    {"^return-statement with no value, in function returning",
     QT_TRANSLATE_NOOP("CompilerMessages",
                       "Функция должна вернуть значение: впишите его в ячейку блока «вернуть»."),
     {}},
    {"^return-statement with a value, in function returning 'void'",
     QT_TRANSLATE_NOOP("CompilerMessages",
                       "Эта функция ничего не возвращает: уберите значение из блока «вернуть»."),
     {}},
    {"^cannot convert '(.+)' to '(.+?)'", wrongKind, {Part::ValueKind, Part::ValueKind}},
    {"^invalid conversion from '(.+)' to '(.+?)'", wrongKind, {Part::ValueKind, Part::ValueKind}},
    {"^conversion from '(.+)' to non-scalar type '(.+?)' requested",
     wrongKind,
     {Part::ValueKind, Part::ValueKind}},
    {"^could not convert '.+' from '(.+)' to '(.+?)'",
     wrongKind,
     {Part::ValueKind, Part::ValueKind}},
    {"^invalid operands of types '.+' and '.+' to binary 'operator%'",
     QT_TRANSLATE_NOOP("CompilerMessages",
                       "Остаток от деления («%») находят только у целых чисел."),
     {}},
    {"^invalid operands of types '(.+)' and '(.+)' to binary 'operator(.+)'",
     QT_TRANSLATE_NOOP("CompilerMessages", "Действие «%3» не подходит к этим значениям: %1 и %2."),
     {Part::ValueKind, Part::ValueKind, Part::Text}},
    {"^no match for 'operator(.+)' \\(operand types are '(.+)' and '(.+)'\\)",
     QT_TRANSLATE_NOOP("CompilerMessages", "Действие «%1» не подходит к этим значениям: %2 и %3."),
     {Part::Text, Part::ValueKind, Part::ValueKind}},
    {"^lvalue required as left operand of assignment",
     QT_TRANSLATE_NOOP("CompilerMessages",
                       "Слева от «=» должна стоять переменная: значение можно дать только ей."),
     {}},
    {"^void value not ignored as it ought to be", noValueToUse, {}},
    {"^invalid use of void expression", noValueToUse, {}},
    {"^break statement not within loop",
     QT_TRANSLATE_NOOP("CompilerMessages",
                       "Прервать можно только цикл: поставьте этот блок внутрь цикла."),
     {}},
    {"^(?:redefinition|conflicting declaration) of '(?:.+ )?([^ ]+)'",
     QT_TRANSLATE_NOOP("CompilerMessages",
                       "Имя «%1» дано двум разным вещам: переименуйте одну из них."),
     {Part::Name}},
    {"^'(.+)' cannot be used as a function",
     QT_TRANSLATE_NOOP("CompilerMessages", "«%1» — не функция: её нельзя выполнить как блок."),
     {Part::Name}},
    {"^(.+): No such file or directory",
     QT_TRANSLATE_NOOP("CompilerMessages",
                       "Не найден файл «%1», без которого программу не собрать. Похоже, студия "
                       "установлена не полностью."),
     {Part::Text}},
    // Something else is missing where the block's code stops short.
    {"^expected .+ before",
     QT_TRANSLATE_NOOP("CompilerMessages",
                       "Блок записан не полностью: проверьте, что все его ячейки заполнены."),
     {}},
};

const char *const unknownText =
    QT_TRANSLATE_NOOP("CompilerMessages",
                      "Компилятор нашёл здесь ошибку. Что он написал, видно под кнопкой "
                      "«Подробнее».");

// The kinds of value a child meets, by the C++ types the sketch uses for them.
struct ValueKind
{
    const char *typePattern;
    const char *word;
};

const ValueKind valueKinds[] = {
    {"^(const )?(unsigned |signed )?(int|long|short|long long|float|double)( ?&)?$",
     QT_TRANSLATE_NOOP("CompilerMessages", "число")},
    {"^(const )?(String|char ?\\*|char ?\\[\\d*\\])( ?&)?$",
     QT_TRANSLATE_NOOP("CompilerMessages", "текст")},
    {"^(const )?bool( ?&)?$", QT_TRANSLATE_NOOP("CompilerMessages", "условие")},
    {"^(const )?char( ?&)?$", QT_TRANSLATE_NOOP("CompilerMessages", "буква")},
    {"^void$", QT_TRANSLATE_NOOP("CompilerMessages", "ничего")},
};

QString translated(const char *text)
{
    return QCoreApplication::translate(context, text);
}

QString kindOfValue(const QString &type)
{
    for (const ValueKind &kind : valueKinds) {
        const QRegularExpression pattern(QString::fromLatin1(kind.typePattern));
        if (pattern.match(type.trimmed()).hasMatch())
            return translated(kind.word);
    }
    return type;
}

QString userName(const QString &identifier, const CompilerMessages::NameLookup &nameOf)
{
    // A member of the core library reads without its class: "rotateYawDegrees".
    const QString bare = identifier.section(QStringLiteral("::"), -1);
    const QString name = nameOf ? nameOf(bare) : QString();
    return name.isEmpty() ? bare : name;
}

// "void storona(int)" or "VantorCore::MainController::rotateYawDegrees()": the name.
QString functionName(const QString &signature, const CompilerMessages::NameLookup &nameOf)
{
    QString head = signature.section(QLatin1Char('('), 0, 0).trimmed();
    head = head.section(QLatin1Char(' '), -1);
    return userName(head, nameOf);
}

QString shownPart(Part part, const QString &captured, const CompilerMessages::NameLookup &nameOf)
{
    switch (part) {
    case Part::Name:
        return userName(captured, nameOf);
    case Part::Function:
        return functionName(captured, nameOf);
    case Part::ValueKind:
        return kindOfValue(captured);
    case Part::Text:
    case Part::None:
        break;
    }
    return captured;
}

// %1 to %3 replaced in one pass, so that a "%" in a captured name stays as it is.
QString withParts(const QString &text, const QStringList &parts)
{
    QString result;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const int index = i + 1 < text.size() ? text.at(i + 1).digitValue() : -1;
        if (c == QLatin1Char('%') && index >= 1 && index <= parts.size()) {
            result += parts.at(index - 1);
            ++i;
        } else {
            result += c;
        }
    }
    return result;
}

// The message as the table is written: plain quotes, no option in brackets.
QString normalized(QString message)
{
    static const QRegularExpression option(QStringLiteral("\\s*\\[-[A-Za-z][^\\]]*\\]\\s*$"));
    message.replace(QChar(0x2018), QLatin1Char('\''));
    message.replace(QChar(0x2019), QLatin1Char('\''));
    message.remove(option);
    return message.trimmed();
}

} // namespace

namespace CompilerMessages {

QString plainText(const QString &gccMessage, const NameLookup &nameOf)
{
    const QString message = normalized(gccMessage);
    for (const PlainMessage &known : plainMessages) {
        const QRegularExpression pattern(QString::fromLatin1(known.pattern));
        const QRegularExpressionMatch match = pattern.match(message);
        if (!match.hasMatch())
            continue;
        QStringList parts;
        for (int i = 0; i < int(known.parts.size()) && known.parts[i] != Part::None; ++i)
            parts << shownPart(known.parts[i], match.captured(i + 1), nameOf);
        return withParts(translated(known.text), parts);
    }
    return unknownMessageText();
}

QString unknownMessageText()
{
    return translated(unknownText);
}

} // namespace CompilerMessages
