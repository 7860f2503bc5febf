#pragma once

#include <QByteArray>

// How many bytes two texts have alike at the start and, of what is left of
// the shorter, at the end: the bytes between differ.
struct AlikeEnds
{
    int start = 0;
    int end = 0;
};
AlikeEnds alikeEnds(const QByteArray &a, const QByteArray &b);

// What one edit did to a document: the bytes between a start and an end that
// the documents before and after it share, as each had them. An edit to a
// large program usually touches a few hundred bytes of it, so a history of
// changes costs a fraction of one of whole documents, and going a step back
// or forth copies one document instead of unpacking it.
class DocumentChange
{
public:
    DocumentChange() = default;
    DocumentChange(const QByteArray &before, const QByteArray &after);

    // The document before (or after) the change, made from the one after (or
    // before) it; written into reuse when nothing else holds it. Null when
    // the document given is not the one the change was taken from.
    QByteArray before(const QByteArray &after, QByteArray reuse = QByteArray()) const;
    QByteArray after(const QByteArray &before, QByteArray reuse = QByteArray()) const;

    // Bytes the change holds.
    qint64 heldBytes() const { return was.bytes.size() + will.bytes.size(); }

private:
    // The changed bytes of one side: compressed when long (a chain pasted
    // or removed, a variable added at the top and its uses at the end).
    struct Side
    {
        QByteArray bytes;
        int size = 0;  // of the changed bytes, unpacked
        int total = 0; // of the side's whole document
        bool packed = false;
    };
    static Side sideOf(const QByteArray &document, int start, int end);
    QByteArray
    made(const QByteArray &from, const Side &fromSide, const Side &toSide, QByteArray reuse) const;

    int start = 0; // bytes alike at the start
    Side was;
    Side will;
};
