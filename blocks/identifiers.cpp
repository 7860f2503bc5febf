#include "blocks/identifiers.h"

#include "blocks/slotobjecttype.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QRegularExpression>
#include <QSet>

#include <cfloat>
#include <cmath>

const QStringList standartIdentifiers = {
    QStringLiteral("auto"),    QStringLiteral("break"),    QStringLiteral("case"),
    QStringLiteral("char"),    QStringLiteral("const"),    QStringLiteral("continue"),
    QStringLiteral("default"), QStringLiteral("printf"),   QStringLiteral("double"),
    QStringLiteral("else"),    QStringLiteral("enum"),     QStringLiteral("extern"),
    QStringLiteral("float"),   QStringLiteral("for"),      QStringLiteral("goto"),
    QStringLiteral("if"),      QStringLiteral("int"),      QStringLiteral("do"),
    QStringLiteral("long"),    QStringLiteral("register"), QStringLiteral("return"),
    QStringLiteral("short"),   QStringLiteral("signed"),   QStringLiteral("sizeof"),
    QStringLiteral("static"),  QStringLiteral("struct"),   QStringLiteral("switch"),
    QStringLiteral("typedef"), QStringLiteral("union"),    QStringLiteral("unsigned"),
    QStringLiteral("void"),    QStringLiteral("volatile"), QStringLiteral("while")};

// Names the generated sketch defines or calls (the aircraft object, the
// sketch's own functions, the template calls of the palette blocks) and C++
// words outside the list above: a variable, function or parameter named like
// one of them makes a sketch that cannot compile.
const QStringList sketchIdentifiers = {
    // The sketch's frame and the aircraft library.
    QStringLiteral("vantor"),
    QStringLiteral("setup"),
    QStringLiteral("loop"),
    QStringLiteral("flightScript"),
    QStringLiteral("MainController"),
    QStringLiteral("VantorCore"),
    QStringLiteral("getInstance"),
    // Called by the palette blocks' templates and the sketch frame.
    QStringLiteral("delay"),
    QStringLiteral("delayMicroseconds"),
    QStringLiteral("abs"),
    QStringLiteral("acos"),
    QStringLiteral("asin"),
    QStringLiteral("atan2"),
    QStringLiteral("cos"),
    QStringLiteral("pow"),
    QStringLiteral("sin"),
    QStringLiteral("sqrt"),
    QStringLiteral("tan"),
    // The Arduino core the sketch is built against.
    QStringLiteral("millis"),
    QStringLiteral("micros"),
    QStringLiteral("String"),
    QStringLiteral("random"),
    QStringLiteral("randomSeed"),
    QStringLiteral("constrain"),
    QStringLiteral("map"),
    QStringLiteral("min"),
    QStringLiteral("max"),
    // C++ words.
    QStringLiteral("bool"),
    QStringLiteral("true"),
    QStringLiteral("false"),
    QStringLiteral("new"),
    QStringLiteral("delete"),
    QStringLiteral("class"),
    QStringLiteral("namespace"),
    QStringLiteral("using"),
    QStringLiteral("this"),
    QStringLiteral("template"),
    QStringLiteral("typename"),
    QStringLiteral("operator"),
    QStringLiteral("public"),
    QStringLiteral("private"),
    QStringLiteral("protected"),
    QStringLiteral("virtual"),
    QStringLiteral("friend"),
    QStringLiteral("inline"),
    QStringLiteral("try"),
    QStringLiteral("catch"),
    QStringLiteral("throw"),
    QStringLiteral("and"),
    QStringLiteral("or"),
    QStringLiteral("not"),
    QStringLiteral("xor"),
    QStringLiteral("nullptr"),
    QStringLiteral("NULL"),
    QStringLiteral("constexpr"),
    QStringLiteral("explicit"),
    QStringLiteral("mutable"),
    QStringLiteral("static_cast"),
    QStringLiteral("byte"),
    QStringLiteral("boolean"),
    QStringLiteral("word")};

namespace {

// Punctuation copied unchanged besides ASCII letters and digits.
const QString keptPunctuation = QStringLiteral("-_,.()[]{}<>~!@#$%^&*+=?/\\|\"");

// Cyrillic alphabets without the hard and soft signs; they go through the
// translation lookup so a translation could adapt them.
const char *const upperAlphabet = QT_TRANSLATE_NOOP("pCommon", "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЫЭЮЯ");
const char *const lowerAlphabet = QT_TRANSLATE_NOOP("pCommon", "абвгдеёжзийклмнопрстуфхцчшщыэюя");

// Latin replacements by position in the alphabets above.
const char *const upperLatin[] = {"A", "B", "V",  "G",  "D",  "E",  "Jo", "Zh", "Z", "I", "J",
                                  "K", "L", "M",  "N",  "O",  "P",  "R",  "S",  "T", "U", "F",
                                  "H", "C", "Ch", "Sh", "Sh", "Hi", "Ie", "Ju", "Ja"};
const char *const lowerLatin[] = {"a", "b", "v",  "g",  "d",  "e",  "jo", "zh", "z", "i", "j",
                                  "k", "l", "m",  "n",  "o",  "p",  "r",  "s",  "t", "u", "f",
                                  "h", "c", "ch", "sh", "sh", "hi", "ie", "ju", "ja"};
const int alphabetLength = int(sizeof(upperLatin) / sizeof(upperLatin[0]));
static_assert(sizeof(upperLatin) == sizeof(lowerLatin), "both alphabets have 31 letters");

// A translated alphabet of the wrong length would shift every replacement, so
// such a translation is ignored.
QString alphabet(const char *source)
{
    const QString translated = QCoreApplication::translate("pCommon", source);
    if (translated.size() == alphabetLength)
        return translated;
    return QString::fromUtf8(source);
}

bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isKept(QChar c)
{
    return isAsciiLetter(c) || isAsciiDigit(c) || keptPunctuation.contains(c);
}

} // namespace

QString toLatinString(QString text)
{
    // Numbers and Latin names, most of what slots hold, need no alphabet and
    // so no translation lookup.
    bool plain = true;
    for (const QChar c : qAsConst(text))
        plain = plain && (isKept(c) || c == QLatin1Char(' '));
    if (plain)
        return text.replace(QLatin1Char(' '), QLatin1Char('_'));

    const QString upper = alphabet(upperAlphabet);
    const QString lower = alphabet(lowerAlphabet);
    QString result;
    result.reserve(text.size() * 2);
    for (const QChar c : qAsConst(text)) {
        if (isKept(c)) {
            result += c;
        } else if (c == QLatin1Char(' ')) {
            result += QLatin1Char('_');
        } else if (const int upperIndex = upper.indexOf(c); upperIndex >= 0) {
            result += QLatin1String(upperLatin[upperIndex]);
        } else if (const int lowerIndex = lower.indexOf(c); lowerIndex >= 0) {
            result += QLatin1String(lowerLatin[lowerIndex]);
        }
    }
    return result;
}

bool isStringValidIdentifier(QString text)
{
    // Hashed: a project being read checks every name it holds.
    static const QSet<QString> reserved = [] {
        QSet<QString> words;
        for (const QString &word : standartIdentifiers + sketchIdentifiers)
            words.insert(word);
        return words;
    }();
    if (text.isEmpty() || reserved.contains(text))
        return false;
    if (!isAsciiLetter(text.at(0)) && text.at(0) != QLatin1Char('_'))
        return false;
    for (const QChar c : qAsConst(text)) {
        if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != QLatin1Char('_'))
            return false;
    }
    return true;
}

bool isIdentifierSyntax(const QString &text)
{
    if (text.isEmpty() || isAsciiDigit(text.at(0)))
        return false;
    for (const QChar c : text) {
        if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != QLatin1Char('_'))
            return false;
    }
    return true;
}

bool isStringLiteral(const QString &text)
{
    const QChar quote = QLatin1Char('"');
    const QChar backslash = QLatin1Char('\\');
    static const QString escapable = QStringLiteral("\\\"'nrt0");
    if (text.size() < 2 || text.front() != quote || text.back() != quote)
        return false;
    for (int i = 1; i < text.size() - 1; ++i) {
        const QChar c = text.at(i);
        if (c == quote || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
        if (c == backslash) {
            ++i;
            if (i >= text.size() - 1 || !escapable.contains(text.at(i)))
                return false;
        }
    }
    return true;
}

QString escapedForLiteral(const QString &text, QChar quote)
{
    QString escaped;
    escaped.reserve(text.size() + 8);
    for (const QChar c : text) {
        const ushort code = c.unicode();
        if (c == QLatin1Char('\\') || c == quote) {
            escaped += QLatin1Char('\\');
            escaped += c;
        } else if (code == '\n') {
            escaped += QLatin1String("\\n");
        } else if (code == '\r') {
            escaped += QLatin1String("\\r");
        } else if (code == '\t') {
            escaped += QLatin1String("\\t");
        } else if (code < 0x20 || code == 0x7f) {
            // Three octal digits: a digit typed after it cannot join the escape.
            escaped += QStringLiteral("\\%1").arg(code, 3, 8, QLatin1Char('0'));
        } else {
            escaped += c;
        }
    }
    return escaped;
}

bool isSlotTextAccepted(const QString &text, int slotType)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return true;
    switch (slotType) {
    case SlotType::Int:
    case SlotType::Float:
    case SlotType::N:
        // Any number, and a name: a slot that became a number slot when a
        // block was dropped beside it keeps what was typed before.
        return isNumber(trimmed) || isStringValidIdentifier(toLatinString(trimmed));
    case SlotType::Void:
        return isStringValidIdentifier(toLatinString(trimmed));
    default:
        // Taken as typed; the sketch gets only a literal, number or name of it.
        return true;
    }
}

QString spacesEndStrip(const QString &text)
{
    int end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return text.left(end);
}

bool isNumber(QString text)
{
    return isNumberLiteral(text, SlotType::N);
}

bool isNumberLiteral(const QString &text, int slotType)
{
    // Decimal literals only: a leading zero would make an octal literal
    // ("010" is 8, "08" does not compile).
    static const QRegularExpression integer(QStringLiteral("^[-+]?(0|[1-9][0-9]*)$"));
    static const QRegularExpression floating(QStringLiteral(
        "^[-+]?(([0-9]+\\.[0-9]*|\\.[0-9]+)([eE][-+]?[0-9]+)?|[0-9]+[eE][-+]?[0-9]+)$"));
    bool ok = false;
    if (integer.match(text).hasMatch()) {
        if (slotType == SlotType::Int)
            text.toInt(&ok, 10);
        else
            text.toLongLong(&ok, 10);
        return ok;
    }
    if (slotType == SlotType::Int || !floating.match(text).hasMatch())
        return false;
    // A float on the aircraft holds no more than this, whatever the literal.
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) && std::fabs(value) <= double(FLT_MAX);
}

int getStringWidth(QString text, QFont font)
{
    return QFontMetrics(font).horizontalAdvance(text);
}

int getFontHeight(QFont font)
{
    return QFontMetrics(font).height();
}
