#pragma once

#include <QByteArray>
#include <QLatin1String>
#include <QString>

#include <vector>

class JsonDocument;

// The whitespace JSON allows between tokens. Spelled out here only: the
// reader skips it, and the history skips it with the commas between the
// elements of an array when it finds statements in a written document.
inline bool isJsonSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\t' || c == '\r';
}
inline bool isJsonSeparator(char c)
{
    return c == ',' || isJsonSpace(c);
}

// A value of a JsonDocument, read in place: nothing is built until a value is
// asked for, so opening a project allocates little besides the blocks
// themselves, instead of a tree of small objects that is freed right after.
class JsonView
{
public:
    // Undefined: what an absent member or a finished array gives.
    JsonView() = default;

    bool isUndefined() const { return at == nullptr; }
    bool isObject() const { return at && *at == '{'; }
    bool isArray() const { return at && *at == '['; }
    bool isString() const { return at && *at == '"'; }
    bool isDouble() const;
    // An object with at least one member.
    bool hasMembers() const;

    // As QJsonValue's: the fallback (or an empty string) for another kind.
    double toDouble(double fallback = 0) const;
    int toInt(int fallback = 0) const;
    QString toString() const;

    // Looks up count member names of an object in one pass over its members
    // (which also notes where the object ends, for nextElement):
    // found[i] is the value of keys[i], the last one when a name repeats (as
    // QJsonObject keeps it), undefined when absent or when this is no object.
    void findMembers(const QLatin1String *keys, int count, JsonView *found) const;

    // The value's bytes as written, not copied: valid while the text is.
    // Empty when undefined.
    QByteArray rawText() const;

    // The first element of an array; undefined when empty or not an array.
    JsonView firstElement() const;
    // The element after this one in its array; undefined after the last.
    JsonView nextElement() const;

private:
    friend class JsonDocument;
    JsonView(const char *at, const JsonDocument *document) : at(at), document(document) {}
    // The byte after this value.
    const char *valueEnd() const;
    const char *textEnd() const;

    const char *at = nullptr; // the value's first byte
    const JsonDocument *document = nullptr;
    // Past an array or object once a pass has found it: the members of a
    // block are looked up before its array moves on to the next element.
    mutable const char *knownEnd = nullptr;
};

// A JSON text checked whole, with the rules of QJsonDocument::fromJson (same
// accepted and rejected documents, same values), before any value is read.
// The check also notes where each array and object ends, so that passing over
// one (to the next member or element) is a lookup, not a scan of everything
// inside it.
//
// The bytes must outlive the document, and the document every view taken
// from it.
class JsonDocument
{
public:
    // Checks without recursion, so no document can exhaust the stack.
    JsonDocument(const char *data, qsizetype size);
    JsonDocument(const JsonDocument &) = delete;
    JsonDocument &operator=(const JsonDocument &) = delete;

    // The top-level object or array; undefined when QJsonDocument would reject
    // the bytes (nesting deeper than it takes included).
    JsonView root() const { return rootView; }

private:
    friend class JsonView;
    // Where an array or object ends: offsets from the first byte of the text,
    // in the order the containers open.
    struct Span
    {
        quint32 open;
        quint32 close; // the byte after the closing bracket
    };
    bool check(const char *p);
    // The byte after the array or object that opens at open.
    const char *containerEnd(const char *open) const;

    const char *begin;
    const char *end;
    std::vector<Span> spans;
    // Views are read front to back: the container asked for next is nearly
    // always the one after the last one asked for.
    mutable size_t lastSpan = 0;
    JsonView rootView;
};
