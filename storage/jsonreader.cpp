// The rules below follow QJsonDocument::fromJson (Qt 5.15) case by case,
// lenient spots included: a backslash before any other byte stands for that
// byte, and a number is whatever Qt's number scan takes that QByteArray then
// converts. tst_jsonreader compares the two on a table of tricky documents.
#include "storage/jsonreader.h"

#include <QByteArray>
#include <QChar>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// QJsonDocument rejects arrays and objects nested deeper than this.
const int maxNesting = 1024;
// Integers this short never overflow a qint64 and need no copy to convert.
const int shortIntegerDigits = 18;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isHexDigit(char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

uint hexValue(char c)
{
    if (isDigit(c))
        return uint(c - '0');
    return uint((c | 0x20) - 'a' + 10);
}

// Eight bytes of the text as one number, the first byte in the lowest bits.
quint64 loadWord(const char *p)
{
    quint64 word = 0;
    std::memcpy(&word, p, sizeof word);
    return qFromLittleEndian(word);
}

quint64 repeatedByte(char c)
{
    return 0x0101010101010101ULL * uchar(c);
}

// The high bit of each byte of the word that is zero (exact, as a whole).
quint64 zeroBytes(quint64 word)
{
    return (word - repeatedByte(1)) & ~word & repeatedByte(char(0x80));
}

// Past a run of spaces: indentation is over half of a written project, so
// spaces are passed eight bytes at a time, the last part of a run in one step.
const char *skipSpaceRun(const char *p, const char *end)
{
    while (p < end) {
        if (end - p >= 8) {
            const quint64 others = loadWord(p) ^ repeatedByte(' ');
            if (others == 0) {
                p += 8;
                continue;
            }
            p += qCountTrailingZeroBits(others) / 8;
        }
        if (!isJsonSpace(*p))
            break;
        ++p;
    }
    return p;
}

// Most tokens follow the one before directly: that case costs one compare
// where it is asked (every space byte is at most ' ').
inline const char *skipSpace(const char *p, const char *end)
{
    if (p < end && uchar(*p) > ' ')
        return p;
    return skipSpaceRun(p, end);
}

// The first quote at or after p, or null.
const char *findQuote(const char *p, const char *end)
{
    // Strings in a project are short: a word at a time beats a library call.
    for (; end - p >= 8; p += 8) {
        const quint64 quotes = zeroBytes(loadWord(p) ^ repeatedByte('"'));
        if (quotes != 0)
            return p + qCountTrailingZeroBits(quotes) / 8;
    }
    for (; p < end; ++p) {
        if (*p == '"')
            return p;
    }
    return nullptr;
}

// Eight string bytes that need no look of their own: no quote, no backslash,
// nothing above ASCII.
bool isPlainText(quint64 word)
{
    const quint64 special =
        zeroBytes(word ^ repeatedByte('"')) | zeroBytes(word ^ repeatedByte('\\')) | word;
    return (special & repeatedByte(char(0x80))) == 0;
}

// Qt's number scan: minus, integer part (a lone zero or digits), fraction,
// exponent, each optional. Whether the span is a number is decided after.
const char *scanNumber(const char *p, const char *end, bool *isInteger)
{
    *isInteger = true;
    if (p < end && *p == '-')
        ++p;
    if (p < end && *p == '0') {
        ++p;
    } else {
        while (p < end && isDigit(*p))
            ++p;
    }
    if (p < end && *p == '.') {
        *isInteger = false;
        ++p;
        while (p < end && isDigit(*p))
            ++p;
    }
    if (p < end && (*p == 'e' || *p == 'E')) {
        *isInteger = false;
        ++p;
        if (p < end && (*p == '-' || *p == '+'))
            ++p;
        while (p < end && isDigit(*p))
            ++p;
    }
    return p;
}

// The value of a scanned span as Qt converts it: a qint64 when it is an
// integer that fits, else a double (then kept as an integer when whole). False
// where Qt rejects the span: no digits, beyond a double's range.
bool numberValue(const char *begin, const char *end, bool isInteger, double *value)
{
    if (isInteger) {
        const char *digits = begin + (*begin == '-' ? 1 : 0);
        if (digits < end && end - digits <= shortIntegerDigits) {
            qint64 number = 0;
            for (const char *p = digits; p < end; ++p)
                number = number * 10 + (*p - '0');
            // -0 is the integer 0, not the double -0.0.
            *value = double(digits == begin ? number : -number);
            return true;
        }
    }
    const QByteArray number = QByteArray::fromRawData(begin, int(end - begin));
    bool ok = false;
    if (isInteger) {
        const qlonglong integer = number.toLongLong(&ok);
        if (ok) {
            *value = double(integer);
            return true;
        }
    }
    *value = number.toDouble(&ok);
    // Qt keeps a whole double as an integer, which has no minus zero.
    if (*value == 0)
        *value = 0;
    return ok;
}

// Past one UTF-8 sequence as Qt's decoder takes it (no overlong forms, no
// surrogates, nothing above U+10FFFF); null when it is none.
const char *skipUtf8(const char *p, const char *end)
{
    const auto lead = uchar(*p);
    int continuation = 0;
    uint code = 0;
    uint smallest = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        continuation = 1;
        code = lead & 0x1F;
        smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        continuation = 2;
        code = lead & 0x0F;
        smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        continuation = 3;
        code = lead & 0x07;
        smallest = 0x10000;
    } else {
        return nullptr;
    }
    if (end - p <= continuation)
        return nullptr;
    for (int i = 1; i <= continuation; ++i) {
        const auto byte = uchar(p[i]);
        if ((byte & 0xC0) != 0x80)
            return nullptr;
        code = (code << 6) | (byte & 0x3F);
    }
    if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return nullptr;
    return p + 1 + continuation;
}

// Checks the string whose opening quote is at p; returns the byte after its
// closing quote, or null. Qt wants one more byte after the string as well.
const char *checkString(const char *p, const char *end)
{
    ++p;
    while (p < end && *p != '"') {
        if (end - p >= 8 && isPlainText(loadWord(p))) {
            p += 8;
            continue;
        }
        if (*p == '\\') {
            if (++p >= end)
                return nullptr;
            if (*p++ == 'u') {
                if (end - p < 4)
                    return nullptr;
                for (int i = 0; i < 4; ++i, ++p) {
                    if (!isHexDigit(*p))
                        return nullptr;
                }
            }
        } else if (uchar(*p) < 0x80) {
            ++p;
        } else if (!(p = skipUtf8(p, end))) {
            return nullptr;
        }
    }
    if (p >= end || ++p >= end)
        return nullptr;
    return p;
}

bool startsWith(const char *p, const char *end, QLatin1String word)
{
    return end - p >= word.size() && memcmp(p, word.data(), size_t(word.size())) == 0;
}

// Checks a value that is no array or object; returns the byte after it, or null.
const char *checkScalar(const char *p, const char *end)
{
    switch (*p) {
    case '"':
        return checkString(p, end);
    case 't':
        return startsWith(p, end, QLatin1String("true")) ? p + 4 : nullptr;
    case 'f':
        return startsWith(p, end, QLatin1String("false")) ? p + 5 : nullptr;
    case 'n':
        return startsWith(p, end, QLatin1String("null")) ? p + 4 : nullptr;
    case ',':
    case ']':
    case '}':
        return nullptr;
    default: {
        bool isInteger = true;
        const char *numberEnd = scanNumber(p, end, &isInteger);
        double value = 0;
        return numberValue(p, numberEnd, isInteger, &value) ? numberEnd : nullptr;
    }
    }
}

// Past the closing quote of a string already checked. A quote ends the string
// unless an odd run of backslashes stands before it.
const char *stringEnd(const char *p, const char *end)
{
    for (const char *from = p + 1;;) {
        const char *quote = findQuote(from, end);
        if (!quote)
            return end;
        const char *run = quote;
        while (run > p + 1 && run[-1] == '\\')
            --run;
        if ((quote - run) % 2 == 0)
            return quote + 1;
        from = quote + 1;
    }
}

} // namespace

JsonDocument::JsonDocument(const char *data, qsizetype size) : begin(data), end(data + size)
{
    // Offsets are kept in 32 bits; no project comes near.
    if (size >= qsizetype(std::numeric_limits<quint32>::max()))
        return;
    const char *p = data;
    // A UTF-8 byte order mark is skipped, as Qt does when more follows it.
    if (size > 3 && startsWith(p, end, QLatin1String("\xEF\xBB\xBF")))
        p += 3;
    p = skipSpace(p, end);
    if (check(p))
        rootView = JsonView(p, this);
    else
        spans.clear();
}

// The whole document, in one loop with the open containers on a fixed stack.
bool JsonDocument::check(const char *p)
{
    enum class Expect { Value, MemberName, AfterValue };
    bool inObject[maxNesting];
    size_t openSpan[maxNesting];
    int depth = 0;
    Expect expect = Expect::Value;
    const auto close = [&](const char *after) {
        spans[openSpan[--depth]].close = quint32(after - begin);
        expect = Expect::AfterValue;
    };
    if (p == end || (*p != '[' && *p != '{'))
        return false;
    for (;;) {
        p = skipSpace(p, end);
        if (expect == Expect::AfterValue && depth == 0)
            return p == end;
        if (p >= end)
            return false;
        switch (expect) {
        case Expect::MemberName:
            if (*p != '"' || !(p = checkString(p, end)))
                return false;
            p = skipSpace(p, end);
            if (p >= end || *p != ':')
                return false;
            ++p;
            expect = Expect::Value;
            break;
        case Expect::Value:
            if (*p == '[' || *p == '{') {
                if (depth == maxNesting)
                    return false;
                const bool object = *p == '{';
                openSpan[depth] = spans.size();
                spans.push_back({quint32(p - begin), 0});
                inObject[depth++] = object;
                p = skipSpace(p + 1, end);
                if (p < end && *p == (object ? '}' : ']'))
                    close(++p);
                else
                    expect = object ? Expect::MemberName : Expect::Value;
            } else if ((p = checkScalar(p, end))) {
                expect = Expect::AfterValue;
            } else {
                return false;
            }
            break;
        case Expect::AfterValue:
            if (*p == ',') {
                ++p;
                expect = inObject[depth - 1] ? Expect::MemberName : Expect::Value;
            } else if (*p == (inObject[depth - 1] ? '}' : ']')) {
                close(++p);
            } else {
                return false;
            }
            break;
        }
    }
}

const char *JsonDocument::containerEnd(const char *open) const
{
    const auto offset = quint32(open - begin);
    const auto isAt = [&](size_t i) { return i < spans.size() && spans[i].open == offset; };
    if (!isAt(lastSpan)) {
        if (isAt(lastSpan + 1)) {
            ++lastSpan;
        } else {
            const auto found = std::lower_bound(
                spans.begin(), spans.end(), offset, [](const Span &span, quint32 value) {
                    return span.open < value;
                });
            lastSpan = size_t(found - spans.begin());
            // Views are taken from this document only, so every container
            // has its span; the end of the text is the safe answer otherwise.
            if (!isAt(lastSpan))
                return end;
        }
    }
    return begin + spans[lastSpan].close;
}

const char *JsonView::textEnd() const
{
    return document->end;
}

bool JsonView::isDouble() const
{
    return at && *at != '{' && *at != '[' && *at != '"' && *at != 't' && *at != 'f' && *at != 'n';
}

bool JsonView::hasMembers() const
{
    return isObject() && *skipSpace(at + 1, textEnd()) != '}';
}

double JsonView::toDouble(double fallback) const
{
    if (!isDouble())
        return fallback;
    bool isInteger = true;
    const char *numberEnd = scanNumber(at, textEnd(), &isInteger);
    double value = 0;
    return numberValue(at, numberEnd, isInteger, &value) ? value : fallback;
}

int JsonView::toInt(int fallback) const
{
    if (!isDouble())
        return fallback;
    const double value = toDouble();
    const bool inRange = value >= double(std::numeric_limits<int>::min()) &&
                         value <= double(std::numeric_limits<int>::max());
    return inRange && std::floor(value) == value ? int(value) : fallback;
}

QString JsonView::toString() const
{
    if (!isString())
        return QString();
    const char *close = stringEnd(at, textEnd()) - 1;
    const char *escape = static_cast<const char *>(memchr(at + 1, '\\', size_t(close - at - 1)));
    if (!escape)
        return QString::fromUtf8(at + 1, int(close - at - 1));

    QString text;
    text.reserve(int(close - at));
    const char *run = at + 1;
    for (const char *p = escape; p < close;) {
        if (*p != '\\') {
            ++p;
            continue;
        }
        text += QString::fromUtf8(run, int(p - run));
        // As Qt reads it: the byte after the backslash widened from char.
        uint code = uint(p[1]);
        p += 2;
        switch (code) {
        case 'b':
            code = 0x8;
            break;
        case 'f':
            code = 0xC;
            break;
        case 'n':
            code = 0xA;
            break;
        case 'r':
            code = 0xD;
            break;
        case 't':
            code = 0x9;
            break;
        case 'u':
            code = 0;
            for (int i = 0; i < 4; ++i)
                code = (code << 4) | hexValue(*p++);
            break;
        default:
            break; // the byte itself: quote, backslash, slash, or any other
        }
        if (QChar::requiresSurrogates(code)) {
            text += QChar(QChar::highSurrogate(code));
            text += QChar(QChar::lowSurrogate(code));
        } else {
            text += QChar(ushort(code));
        }
        run = p;
    }
    text += QString::fromUtf8(run, int(close - run));
    return text;
}

void JsonView::findMembers(const QLatin1String *keys, int count, JsonView *found) const
{
    for (int i = 0; i < count; ++i)
        found[i] = JsonView();
    if (!isObject())
        return;
    const char *p = skipSpace(at + 1, textEnd());
    while (p < textEnd() && *p == '"') {
        const JsonView name(p, document);
        const char *nameEnd = stringEnd(p, textEnd());
        const char *valueStart = skipSpace(skipSpace(nameEnd, textEnd()) + 1, textEnd());
        const JsonView value(valueStart, document);
        const auto nameSize = nameEnd - p - 2;
        const bool escaped = memchr(p + 1, '\\', size_t(nameSize)) != nullptr;
        for (int i = 0; i < count; ++i) {
            const bool same = escaped ? name.toString() == keys[i]
                                      : nameSize == keys[i].size() &&
                                            memcmp(p + 1, keys[i].data(), size_t(nameSize)) == 0;
            if (same)
                found[i] = value;
        }
        p = skipSpace(value.valueEnd(), textEnd());
        if (p < textEnd() && *p == ',')
            p = skipSpace(p + 1, textEnd());
        else
            break;
    }
    // At the closing brace: the next element of an array starts right after.
    knownEnd = p < textEnd() ? p + 1 : textEnd();
}

QByteArray JsonView::rawText() const
{
    if (!at)
        return QByteArray();
    return QByteArray::fromRawData(at, int(valueEnd() - at));
}

JsonView JsonView::firstElement() const
{
    if (!isArray())
        return JsonView();
    const char *p = skipSpace(at + 1, textEnd());
    return p < textEnd() && *p != ']' ? JsonView(p, document) : JsonView();
}

JsonView JsonView::nextElement() const
{
    if (!at)
        return JsonView();
    const char *p = skipSpace(valueEnd(), textEnd());
    if (p < textEnd() && *p == ',')
        return JsonView(skipSpace(p + 1, textEnd()), document);
    return JsonView();
}

const char *JsonView::valueEnd() const
{
    switch (*at) {
    case '"':
        return stringEnd(at, textEnd());
    case 't':
    case 'n':
        return at + 4;
    case 'f':
        return at + 5;
    case '[':
    case '{':
        if (!knownEnd)
            knownEnd = document->containerEnd(at);
        return knownEnd;
    default: {
        bool isInteger = true;
        return scanNumber(at, textEnd(), &isInteger);
    }
    }
}
