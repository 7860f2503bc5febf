// Indented JSON written directly: saving a large program through a
// QJsonDocument spends most of its time building and copying the document.
#include "storage/jsonwriter.h"

#include <QLatin1String>
#include <QString>

namespace {

const int indentWidth = 4;

char hexDigit(uint value)
{
    return static_cast<char>(value < 10 ? '0' + value : 'a' + value - 10);
}

void appendUnicodeEscape(QByteArray &out, ushort unit)
{
    const char escape[6] = {'\\',
                            'u',
                            hexDigit((unit >> 12) & 0xf),
                            hexDigit((unit >> 8) & 0xf),
                            hexDigit((unit >> 4) & 0xf),
                            hexDigit(unit & 0xf)};
    out.append(escape, 6);
}

void appendAsciiEscaped(QByteArray &out, ushort unit)
{
    switch (unit) {
    case '"':
        out.append("\\\"", 2);
        return;
    case '\\':
        out.append("\\\\", 2);
        return;
    case '\b':
        out.append("\\b", 2);
        return;
    case '\f':
        out.append("\\f", 2);
        return;
    case '\n':
        out.append("\\n", 2);
        return;
    case '\r':
        out.append("\\r", 2);
        return;
    case '\t':
        out.append("\\t", 2);
        return;
    default:
        if (unit < 0x20)
            appendUnicodeEscape(out, unit);
        else
            out.append(static_cast<char>(unit));
    }
}

} // namespace

JsonWriter::JsonWriter(QByteArray &out) : out(out) {}

void JsonWriter::appendIndent(int depth)
{
    static const char spaces[] = "                                                                ";
    int count = depth * indentWidth;
    while (count > 0) {
        const int chunk = qMin(count, int(sizeof(spaces) - 1));
        out.append(spaces, chunk);
        count -= chunk;
    }
}

void JsonWriter::beforeValue()
{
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
    emptyContainers.append(true);
}

void JsonWriter::closeContainer(char bracket)
{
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
    beforeValue();
    out.append('"');
    out.append(name.data(), name.size());
    out.append("\": ", 3);
    afterKey = true;
}

void JsonWriter::value(int number)
{
    beforeValue();
    out.append(QByteArray::number(number));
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
    const ushort *unit = text.utf16();
    const ushort *const end = unit + text.size();
    while (unit != end) {
        const ushort u = *unit++;
        if (u < 0x80) {
            if (u < 0x20 || u == '"' || u == '\\')
                appendAsciiEscaped(out, u);
            else
                out.append(static_cast<char>(u));
        } else if (u < 0x800) {
            const char bytes[2] = {char(0xc0 | (u >> 6)), char(0x80 | (u & 0x3f))};
            out.append(bytes, 2);
        } else if (!QChar::isSurrogate(u)) {
            const char bytes[3] = {
                char(0xe0 | (u >> 12)), char(0x80 | ((u >> 6) & 0x3f)), char(0x80 | (u & 0x3f))};
            out.append(bytes, 3);
        } else if (QChar::isHighSurrogate(u) && unit != end && QChar::isLowSurrogate(*unit)) {
            const uint code = QChar::surrogateToUcs4(u, *unit++);
            const char bytes[4] = {char(0xf0 | (code >> 18)),
                                   char(0x80 | ((code >> 12) & 0x3f)),
                                   char(0x80 | ((code >> 6) & 0x3f)),
                                   char(0x80 | (code & 0x3f))};
            out.append(bytes, 4);
        } else {
            // A lone surrogate has no UTF-8 form: Qt writes it as an escape.
            appendUnicodeEscape(out, u);
        }
    }
}
