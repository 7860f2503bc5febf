// The rules below follow QJsonDocument::fromJson (Qt 5.15) case by case,
// lenient spots included: a backslash before any other byte stands for that
// byte, and a number is whatever Qt's number scan takes that QByteArray then
// converts. tst_jsonreader compares the two on a table of tricky documents.
#include "storage/jsonreader.h"

#include <QByteArray>
#include <QChar>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// QJsonDocument rejects arrays and objects nested deeper than this.
const int maxNesting = 1024;
// Integers this short never overflow a qint64 and need no copy to convert.
const int shortIntegerDigits = 18;

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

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

const char *skipSpace(const char *p, const char *end)
{
    // Indentation is over half of a written project: a run of spaces is
    // skipped eight bytes at a time.
    const quint64 eightSpaces = 0x2020202020202020ULL;
    while (p < end) {
        quint64 word = 0;
        if (end - p >= 8 && (std::memcpy(&word, p, 8), word == eightSpaces))
            p += 8;
        else if (isSpace(*p))
            ++p;
        else
            break;
    }
    return p;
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

// The whole document, in one loop with the open containers on a fixed stack.
bool checkDocument(const char *p, const char *end)
{
    enum class Expect { Value, MemberName, AfterValue };
    bool inObject[maxNesting];
    int depth = 0;
    Expect expect = Expect::Value;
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
                inObject[depth++] = object;
                p = skipSpace(p + 1, end);
                if (p < end && *p == (object ? '}' : ']')) {
                    ++p;
                    --depth;
                    expect = Expect::AfterValue;
                } else {
                    expect = object ? Expect::MemberName : Expect::Value;
                }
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
                ++p;
                --depth;
            } else {
                return false;
            }
            break;
        }
    }
}

// Past the closing quote of a string already checked. A quote ends the string
// unless an odd run of backslashes stands before it.
const char *stringEnd(const char *p, const char *end)
{
    for (const char *from = p + 1;;) {
        const auto *quote = static_cast<const char *>(memchr(from, '"', size_t(end - from)));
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

// Bytes that open or close a string, array or object; the rest is skipped in
// bulk when a checked container is passed over.
struct StructuralBytes
{
    bool table[256] = {};
    StructuralBytes()
    {
        for (const char c : {'"', '[', ']', '{', '}'})
            table[uchar(c)] = true;
    }
};
const StructuralBytes structural;

// Past the array or object opening at p, already checked.
const char *containerEnd(const char *p, const char *end)
{
    int depth = 0;
    while (p < end) {
        while (p < end && !structural.table[uchar(*p)])
            ++p;
        if (p == end)
            break;
        const char c = *p;
        if (c == '"') {
            p = stringEnd(p, end);
            continue;
        }
        ++p;
        if (c == '[' || c == '{')
            ++depth;
        else if (--depth == 0)
            return p;
    }
    return end;
}

} // namespace

JsonView JsonView::document(const char *data, qsizetype size)
{
    const char *end = data + size;
    const char *p = data;
    // A UTF-8 byte order mark is skipped, as Qt does when more follows it.
    if (size > 3 && startsWith(p, end, QLatin1String("\xEF\xBB\xBF")))
        p += 3;
    p = skipSpace(p, end);
    if (!checkDocument(p, end))
        return JsonView();
    return JsonView(p, end);
}

bool JsonView::isDouble() const
{
    return at && *at != '{' && *at != '[' && *at != '"' && *at != 't' && *at != 'f' && *at != 'n';
}

bool JsonView::hasMembers() const
{
    return isObject() && *skipSpace(at + 1, end) != '}';
}

double JsonView::toDouble(double fallback) const
{
    if (!isDouble())
        return fallback;
    bool isInteger = true;
    const char *numberEnd = scanNumber(at, end, &isInteger);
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
    const char *close = stringEnd(at, end) - 1;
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
    const char *p = skipSpace(at + 1, end);
    while (p < end && *p == '"') {
        const JsonView name(p, end);
        const char *nameEnd = stringEnd(p, end);
        const char *valueStart = skipSpace(skipSpace(nameEnd, end) + 1, end);
        const JsonView value(valueStart, end);
        const auto nameSize = nameEnd - p - 2;
        const bool escaped = memchr(p + 1, '\\', size_t(nameSize)) != nullptr;
        for (int i = 0; i < count; ++i) {
            const bool same = escaped ? name.toString() == keys[i]
                                      : nameSize == keys[i].size() &&
                                            memcmp(p + 1, keys[i].data(), size_t(nameSize)) == 0;
            if (same)
                found[i] = value;
        }
        p = skipSpace(value.valueEnd(), end);
        if (p < end && *p == ',')
            p = skipSpace(p + 1, end);
        else
            break;
    }
    // At the closing brace: the next element of an array starts right after.
    knownEnd = p < end ? p + 1 : end;
}

JsonView JsonView::firstElement() const
{
    if (!isArray())
        return JsonView();
    const char *p = skipSpace(at + 1, end);
    return p < end && *p != ']' ? JsonView(p, end) : JsonView();
}

JsonView JsonView::nextElement() const
{
    if (!at)
        return JsonView();
    const char *p = skipSpace(valueEnd(), end);
    if (p < end && *p == ',')
        return JsonView(skipSpace(p + 1, end), end);
    return JsonView();
}

const char *JsonView::valueEnd() const
{
    switch (*at) {
    case '"':
        return stringEnd(at, end);
    case 't':
    case 'n':
        return at + 4;
    case 'f':
        return at + 5;
    case '[':
    case '{':
        if (!knownEnd)
            knownEnd = containerEnd(at, end);
        return knownEnd;
    default: {
        bool isInteger = true;
        return scanNumber(at, end, &isInteger);
    }
    }
}
