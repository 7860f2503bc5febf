// The Arduino String class of the simulated core. It is part of the core, not of
// the sketch, so every sketch links with the same one.
#include "Arduino.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

String::String() = default;

String::String(const char *text)
{
    // A null pointer gives an empty string of length 0, and strlen() is not reached for it.
    assign(text ? text : "", text ? unsigned(std::strlen(text)) : 0);
}

String::String(const String &other)
{
    assign(other.c_str(), other.len);
}

// Takes over the buffer instead of copying it. The source must be left with a null buffer and
// length 0, or both destructors would delete the same memory.
String::String(String &&other) noexcept : buffer(other.buffer), len(other.len)
{
    other.buffer = nullptr;
    other.len = 0;
}

String::String(char c)
{
    assign(&c, 1);
}

namespace {
// Prints one number into a 64-byte stack buffer. snprintf() cuts the result at 63 characters plus
// the terminator; the longest 64-bit integer needs 20.
template <typename... Args>
String formatted(const char *format, Args... args)
{
    char text[64];
    std::snprintf(text, sizeof text, format, args...);
    return String(text);
}
} // namespace

String::String(int value) : String(formatted("%d", value)) {}
String::String(unsigned int value) : String(formatted("%u", value)) {}
String::String(long value) : String(formatted("%ld", value)) {}
String::String(unsigned long value) : String(formatted("%lu", value)) {}
String::String(long long value) : String(formatted("%lld", value)) {}
String::String(unsigned long long value) : String(formatted("%llu", value)) {}
String::String(float value, int decimals) : String(double(value), decimals) {}
// Limits decimals to 0..20, so -1 prints none and 25 prints 20. A negative precision passed on to
// "%.*f" would count as not given and print six decimals.
String::String(double value, int decimals)
    : String(formatted("%.*f", decimals < 0 ? 0 : (decimals > 20 ? 20 : decimals), value))
{}

String::~String()
{
    delete[] buffer;
}

String &String::operator=(const String &other)
{
    if (this != &other)
        assign(other.c_str(), other.len);
    return *this;
}

String &String::operator=(String &&other) noexcept
{
    // Without this test a self-move would free its own text and end up empty.
    if (this != &other) {
        delete[] buffer;
        buffer = other.buffer;
        len = other.len;
        other.buffer = nullptr;
        other.len = 0;
    }
    return *this;
}

String &String::operator=(const char *text)
{
    // The copy is made before the old buffer is freed, so text may point into this string itself.
    // A null text empties the string, by way of the constructor.
    String copy(text);
    return *this = static_cast<String &&>(copy);
}

// Replaces the contents with count bytes and a terminator. The new buffer is filled before the old
// one is deleted, because text may lie inside the old one; if new throws, the string keeps its
// former value.
void String::assign(const char *text, unsigned int count)
{
    char *fresh = new char[count + 1];
    std::memcpy(fresh, text, count);
    fresh[count] = '\0';
    delete[] buffer;
    buffer = fresh;
    len = count;
}

// Allocates exactly the joined length plus a terminator, with no spare room: "ab" and "cd" take 2
// + 2 + 1 = 5 bytes. A string built up character by character is therefore copied once per
// character.
void String::append(const char *text, unsigned int count)
{
    char *fresh = new char[len + count + 1];
    std::memcpy(fresh, c_str(), len);
    std::memcpy(fresh + len, text, count);
    fresh[len + count] = '\0';
    delete[] buffer;
    buffer = fresh;
    len += count;
}

bool String::concat(const String &other)
{
    String copy(other); // other may be *this
    append(copy.c_str(), copy.len);
    return true;
}

bool String::concat(const char *text)
{
    // Null returns false and leaves the string as it was, while an empty text returns true.
    return text ? concat(String(text)) : false;
}

bool String::concat(char c)
{
    append(&c, 1);
    return true;
}

String &String::operator+=(const String &other)
{
    concat(other);
    return *this;
}

String &String::operator+=(const char *text)
{
    concat(text);
    return *this;
}

String &String::operator+=(char c)
{
    concat(c);
    return *this;
}

char String::charAt(unsigned int index) const
{
    // The bound also covers an empty string, whose buffer may be null: with len 0 no index gets
    // through.
    return index < len ? buffer[index] : '\0';
}

void String::setCharAt(unsigned int index, char c)
{
    // An index at or past the end is ignored, so the string does not grow and its terminator stays
    // in place.
    if (index < len)
        buffer[index] = c;
}

int String::compareTo(const String &other) const
{
    return std::strcmp(c_str(), other.c_str());
}

bool String::equals(const String &other) const
{
    return len == other.len && compareTo(other) == 0;
}

bool String::equalsIgnoreCase(const String &other) const
{
    if (len != other.len)
        return false;
    // Equal lengths make the same index valid in both buffers. The casts are needed because
    // tolower() is undefined for negative values other than EOF.
    for (unsigned int i = 0; i < len; ++i)
        if (std::tolower((unsigned char)buffer[i]) != std::tolower((unsigned char)other.buffer[i]))
            return false;
    return true;
}

bool String::startsWith(const String &prefix) const
{
    return prefix.len <= len && std::strncmp(c_str(), prefix.c_str(), prefix.len) == 0;
}

bool String::endsWith(const String &suffix) const
{
    // The length test has to come first: the lengths are unsigned, so len - suffix.len would wrap
    // round for a longer suffix. For "log.txt" and ".txt" the comparison starts at 7 - 4 = 3.
    return suffix.len <= len && std::strcmp(c_str() + len - suffix.len, suffix.c_str()) == 0;
}

int String::indexOf(char c, unsigned int from) const
{
    for (unsigned int i = from; i < len; ++i)
        if (buffer[i] == c)
            return int(i);
    return -1;
}

int String::indexOf(const String &text, unsigned int from) const
{
    // A start equal to len is allowed. It points at the terminator, where an empty text is found
    // and len returned.
    if (from > len)
        return -1;
    const char *found = std::strstr(c_str() + from, text.c_str());
    return found ? int(found - c_str()) : -1;
}

String String::substring(unsigned int from) const
{
    // A start past the end gives an empty string: with len 5 and from 7 the bounds are swapped to
    // 5 and 7, then cut to 5 and 5.
    return substring(from, len);
}

String String::substring(unsigned int from, unsigned int to) const
{
    // Bounds in the wrong order are swapped before the upper one is cut to len. For "hover",
    // substring(9, 3) becomes 3 to 9, then 3 to 5, and gives "er".
    if (from > to) {
        unsigned int swap = from;
        from = to;
        to = swap;
    }
    if (to > len)
        to = len;
    String part;
    if (from < to)
        part.assign(buffer + from, to - from);
    return part;
}

void String::toUpperCase()
{
    for (unsigned int i = 0; i < len; ++i)
        buffer[i] = char(std::toupper((unsigned char)buffer[i]));
}

void String::toLowerCase()
{
    for (unsigned int i = 0; i < len; ++i)
        buffer[i] = char(std::tolower((unsigned char)buffer[i]));
}

void String::trim()
{
    unsigned int from = 0;
    unsigned int to = len;
    while (from < to && std::isspace((unsigned char)buffer[from]))
        ++from;
    // Stops at from, so a string of blanks ends with both bounds equal and becomes empty.
    while (to > from && std::isspace((unsigned char)buffer[to - 1]))
        --to;
    *this = substring(from, to);
}

long String::toInt() const
{
    // Leading blanks are skipped and reading stops at the first character that is no digit:
    // "12abc" gives 12, "abc" gives 0.
    return std::strtol(c_str(), nullptr, 10);
}

float String::toFloat() const
{
    return float(toDouble());
}

double String::toDouble() const
{
    return std::strtod(c_str(), nullptr);
}

String operator+(const String &left, const String &right)
{
    String sum(left);
    sum += right;
    return sum;
}

String operator+(const String &left, const char *right)
{
    return left + String(right);
}

String operator+(const char *left, const String &right)
{
    return String(left) + right;
}

bool operator==(const String &left, const String &right)
{
    return left.equals(right);
}

bool operator!=(const String &left, const String &right)
{
    return !left.equals(right);
}

bool operator<(const String &left, const String &right)
{
    // The order is that of the byte values, not of a dictionary: "Z" comes before "a".
    return left.compareTo(right) < 0;
}

bool operator<=(const String &left, const String &right)
{
    return left.compareTo(right) <= 0;
}

bool operator>(const String &left, const String &right)
{
    return left.compareTo(right) > 0;
}

bool operator>=(const String &left, const String &right)
{
    return left.compareTo(right) >= 0;
}
