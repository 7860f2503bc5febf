#pragma once

#include <QByteArray>
#include <QVector>

// How many bytes two texts have alike at the start and, of what is left of
// the shorter, at the end: the bytes between differ.
struct AlikeEnds
{
    int start = 0;
    int end = 0;
};
AlikeEnds alikeEnds(const QByteArray &a, const QByteArray &b);

// The bytes [start, end) of a document replaced by text.
struct DocumentEdit
{
    int start = 0;
    int end = 0;
    QByteArray text;
};

// What one edit did to a document: the bytes between a start and an end that
// the documents before and after it share, as each had them. An edit to a
// large program usually touches a few hundred bytes of it, so a history of
// changes costs a fraction of one of whole documents, and going a step back
// or forth copies one document instead of unpacking it.
//
// Documents can be cut into parts that change each on its own: a function
// added puts its header at the top of a project and its chain at the end of
// the heads, and the megabytes between stay out of the step.
class DocumentChange
{
public:
    DocumentChange() = default;
    // beforeCuts and afterCuts: where each document is cut into parts, in
    // ascending order, as many for one as for the other (none: one part).
    // Cuts that do not fit the documents are ignored.
    DocumentChange(const QByteArray &before,
                   const QByteArray &after,
                   const QVector<int> &beforeCuts = {},
                   const QVector<int> &afterCuts = {});

    // The change the edits, ascending and apart, make to the document
    // before: only the bytes around them are compared.
    static DocumentChange ofEdits(const QByteArray &before, const QVector<DocumentEdit> &edits);
    bool isEmpty() const { return parts.isEmpty(); }

    // The document before (or after) the change, made from the one after (or
    // before) it; written into reuse when nothing else holds it. Null when
    // the document given is not the one the change was taken from.
    QByteArray before(const QByteArray &after, QByteArray reuse = QByteArray()) const;
    QByteArray after(const QByteArray &before, QByteArray reuse = QByteArray()) const;

    // Bytes the change holds.
    qint64 heldBytes() const;
    // Bytes the documents on either side share at each end, at least: the
    // bytes before the first part's change and after the last one's. False
    // for a change of no parts.
    bool alike(AlikeEnds *ends) const;

private:
    // The changed bytes of one side of a part: compressed when long (a chain
    // pasted or removed).
    struct Side
    {
        QByteArray bytes;
        int size = 0;  // of the changed bytes, unpacked
        int total = 0; // of the side's whole part
        bool packed = false;
    };
    struct Part
    {
        int start = 0; // bytes alike at the start of the part
        Side was;
        Side will;
    };
    static Part partOf(const QByteArray &before, const QByteArray &after);
    static Side sideOf(const QByteArray &document, int start, int end);
    QByteArray made(const QByteArray &from, bool forward, QByteArray reuse) const;

    QVector<Part> parts;
};
