#pragma once

#include <QLatin1String>
#include <QString>

// Reads a JSON document in place: the whole text is checked first, with the
// rules of QJsonDocument::fromJson (same accepted and rejected documents, same
// values), then values are views into the bytes. Nothing is built until a
// value is asked for, so opening a project allocates little besides the blocks
// themselves, instead of a tree of small objects that is freed right after.
//
// The bytes must outlive every view taken from them.
class JsonView
{
public:
    // Undefined: what an absent member or a finished array gives.
    JsonView() = default;

    // The top-level object or array; undefined when QJsonDocument would reject
    // the bytes (nesting deeper than it takes included). Checks without
    // recursion, so no document can exhaust the stack.
    static JsonView document(const char *data, qsizetype size);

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

    // The first element of an array; undefined when empty or not an array.
    JsonView firstElement() const;
    // The element after this one in its array; undefined after the last.
    JsonView nextElement() const;

private:
    JsonView(const char *at, const char *end) : at(at), end(end) {}
    // The byte after this value.
    const char *valueEnd() const;

    const char *at = nullptr;  // the value's first byte
    const char *end = nullptr; // the end of the document
    // Past an array or object once a pass has found it: the members of a
    // block are looked up before its array moves on to the next element.
    mutable const char *knownEnd = nullptr;
};
