// Indented JSON written directly: saving a large program through a
// QJsonDocument spends most of its time building and copying the document.
#include "storage/jsonwriter.h"

#include <QLatin1String>
#include <QLocale>
#include <QString>

#include <cmath>

namespace {

const int indentWidth = 4;

char hexDigit(uint value)
{
    return static_cast<char>(value < 10 ? '0' + value : 'a' + value - 10);
}

char *writeUnicodeEscape(char *to, ushort unit)
{
    *to++ = '\\';
    *to++ = 'u';
    *to++ = hexDigit((unit >> 12) & 0xf);
    *to++ = hexDigit((unit >> 8) & 0xf);
    *to++ = hexDigit((unit >> 4) & 0xf);
    *to++ = hexDigit(unit & 0xf);
    return to;
}

// A quote, a backslash or a control character, as Qt escapes it.
char *writeAsciiEscaped(char *to, ushort unit)
{
    char named = 0;
    switch (unit) {
    case '"':
        named = '"';
        break;
    case '\\':
        named = '\\';
        break;
    case '\b':
        named = 'b';
        break;
    case '\f':
        named = 'f';
        break;
    case '\n':
        named = 'n';
        break;
    case '\r':
        named = 'r';
        break;
    case '\t':
        named = 't';
        break;
    default:
        return writeUnicodeEscape(to, unit);
    }
    *to++ = '\\';
    *to++ = named;
    return to;
}

} // namespace

JsonWriter::JsonWriter(QByteArray &out) : out(out) {}

// Starts inside depth containers that are already open, so a fragment gets the commas and
// indentation of its place. The outer ones count as filled, since each holds the next one in. With
// depth 2 and firstInContainer true, the first value is indented by 8 spaces and has no comma
// before it.
JsonWriter::JsonWriter(QByteArray &out, int depth, bool firstInContainer) : out(out)
{
    for (int i = 0; i < depth; ++i)
        emptyContainers.append(false);
    if (depth > 0)
        emptyContainers.last() = firstInContainer;
}

void JsonWriter::appendIndent(int depth)
{
    static const char spaces[] = "                                                                ";
    int count = depth * indentWidth;
    while (count > 0) {
        // The array's size includes its terminating zero, which must not reach the output. An
        // indent longer than the array takes several rounds.
        const int chunk = qMin(count, int(sizeof(spaces) - 1));
        out.append(spaces, chunk);
        count -= chunk;
    }
}

void JsonWriter::beforeValue()
{
    // A value after its key stays on the key's line: the key has already written the comma and the
    // indent.
    if (afterKey) {
        afterKey = false;
        return;
    }
    if (emptyContainers.isEmpty())
        return; // the document itself
    if (emptyContainers.last())
        emptyContainers.last() = false;
    else
        out.append(",\n", 2);
    appendIndent(emptyContainers.size());
}

void JsonWriter::beginObject()
{
    openContainer('{');
}

void JsonWriter::endObject()
{
    closeContainer('}');
}

void JsonWriter::beginArray()
{
    openContainer('[');
}

void JsonWriter::endArray()
{
    closeContainer(']');
}

void JsonWriter::openContainer(char bracket)
{
    beforeValue();
    out.append(bracket);
    out.append('\n');
    // Added only after beforeValue, so that the bracket is placed by the depth of the container
    // around it.
    emptyContainers.append(true);
}

void JsonWriter::closeContainer(char bracket)
{
    // Needs a container still open. The line break after the opening bracket is already written,
    // so an empty container adds none and closes on the next line.
    const bool wasEmpty = emptyContainers.last();
    emptyContainers.removeLast();
    if (!wasEmpty)
        out.append('\n');
    appendIndent(emptyContainers.size());
    out.append(bracket);
    if (emptyContainers.isEmpty())
        out.append('\n');
}

void JsonWriter::key(QLatin1String name)
{
    // Takes the comma and indent a value would take, then afterKey keeps the value from repeating
    // them. The name is copied unescaped, so it must be ASCII without quotes, backslashes or
    // control characters.
    beforeValue();
    out.append('"');
    out.append(name.data(), name.size());
    out.append("\": ", 3);
    afterKey = true;
}

void JsonWriter::value(int number)
{
    beforeValue();
    // Digits written backwards into a buffer: no string made per number.
    char digits[12];
    // The longest number, -2147483648, takes 11 bytes, so 12 are enough.
    char *first = digits + sizeof digits;
    // Through unsigned, so that the most negative int has its magnitude.
    uint magnitude = number < 0 ? 0u - uint(number) : uint(number);
    // The body runs at least once, so that 0 still gets its digit.
    do {
        *--first = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (number < 0)
        *--first = '-';
    out.append(first, int(digits + sizeof digits - first));
}

void JsonWriter::value(double number)
{
    // Whole numbers within the range of an int are written without a fraction or exponent: 3.0
    // becomes 3, and -0.0 becomes 0. The strict bound keeps the cast defined.
    if (number == std::trunc(number) && std::fabs(number) < 2147483648.0) {
        value(int(number));
        return;
    }
    beforeValue();
    out.append(QByteArray::number(number, 'g', QLocale::FloatingPointShortest));
}

void JsonWriter::value(QLatin1String plainText)
{
    beforeValue();
    out.append('"');
    out.append(plainText.data(), plainText.size());
    out.append('"');
}

void JsonWriter::value(const QString &text)
{
    beforeValue();
    out.append('"');
    appendEscaped(out, text);
    out.append('"');
}

void JsonWriter::appendEscaped(QByteArray &out, const QString &text)
{
    // Room for the longest form of every unit (an escape), taken back after:
    // one size check for the whole text instead of one per byte.
    const int start = out.size();
    // Resizing may move the bytes, so the write pointer is taken only afterwards.
    out.resize(start + 6 * text.size());
    char *to = out.data() + start;
    const ushort *unit = text.utf16();
    const ushort *const end = unit + text.size();
    while (unit != end) {
        const ushort u = *unit++;
        if (u < 0x80) {
            if (u >= 0x20 && u != '"' && u != '\\')
                *to++ = static_cast<char>(u);
            else
                to = writeAsciiEscaped(to, u);
        } else if (u < 0x800) {
            *to++ = char(0xc0 | (u >> 6));
            *to++ = char(0x80 | (u & 0x3f));
        } else if (!QChar::isSurrogate(u)) {
            *to++ = char(0xe0 | (u >> 12));
            *to++ = char(0x80 | ((u >> 6) & 0x3f));
            *to++ = char(0x80 | (u & 0x3f));
        } else if (QChar::isHighSurrogate(u) && unit != end && QChar::isLowSurrogate(*unit)) {
            // A pair makes four bytes from two units, well within their twelve: D83D DE00 is
            // U+1F600, written as F0 9F 98 80.
            const uint code = QChar::surrogateToUcs4(u, *unit++);
            *to++ = char(0xf0 | (code >> 18));
            *to++ = char(0x80 | ((code >> 12) & 0x3f));
            *to++ = char(0x80 | ((code >> 6) & 0x3f));
            *to++ = char(0x80 | (code & 0x3f));
        } else {
            // A lone surrogate has no UTF-8 form: Qt writes it as an escape.
            to = writeUnicodeEscape(to, u);
        }
    }
    // Measured from the front of the array, so what stood before start is kept: one é after 10
    // bytes grows them to 16, then leaves 12.
    out.resize(int(to - out.constData()));
}
