/*
 * Keeps the difference between two versions of a document as one replaced stretch, so that either
 * version can be rebuilt from the other. The constructor leaves out the bytes both share at the
 * start and at the end, and stores what lies between from each version. Going back and going
 * forward are the same splice in made(), with the two stored sides swapped.
 */
#include "storage/documentchange.h"

#include <cstring>

namespace {

// Documents are compared a page at a time before byte by byte.
const int compareBlock = 4096;
// Changed bytes longer than this are kept compressed.
const int packedFrom = 4096;
// Fast compression: a change is taken after every release.
const int compressionLevel = 1;

int commonStart(const QByteArray &a, const QByteArray &b)
{
    const int size = qMin(a.size(), b.size());
    const char *x = a.constData();
    const char *y = b.constData();
    int alike = 0;
    while (alike + compareBlock <= size && memcmp(x + alike, y + alike, compareBlock) == 0)
        alike += compareBlock;
    while (alike < size && x[alike] == y[alike])
        ++alike;
    return alike;
}

// The limit keeps the shared end from reaching into bytes already counted as the shared start.
// From "aa" to "aaa" the start takes 2, so the limit is 0 and one "a" is stored as added; without
// it the end would also take 2 and the old side would have size -2.
int commonEnd(const QByteArray &a, const QByteArray &b, int limit)
{
    const char *x = a.constData() + a.size();
    const char *y = b.constData() + b.size();
    int alike = 0;
    while (alike + compareBlock <= limit &&
           memcmp(x - alike - compareBlock, y - alike - compareBlock, compareBlock) == 0) {
        alike += compareBlock;
    }
    while (alike < limit && x[-alike - 1] == y[-alike - 1])
        ++alike;
    return alike;
}

} // namespace

AlikeEnds alikeEnds(const QByteArray &a, const QByteArray &b)
{
    AlikeEnds alike;
    alike.start = commonStart(a, b);
    alike.end = commonEnd(a, b, qMin(a.size(), b.size()) - alike.start);
    return alike;
}

DocumentChange::DocumentChange(const QByteArray &before, const QByteArray &after)
{
    const AlikeEnds alike = alikeEnds(before, after);
    start = alike.start;
    was = sideOf(before, start, before.size() - alike.end);
    will = sideOf(after, start, after.size() - alike.end);
}

DocumentChange::Side DocumentChange::sideOf(const QByteArray &document, int start, int end)
{
    Side side;
    side.size = end - start;
    side.total = document.size();
    // Decided for each side alone: cutting out 10000 bytes packs the old side and leaves the new
    // one plain and empty.
    side.packed = side.size > packedFrom;
    const QByteArray changed = document.mid(start, side.size);
    side.bytes = side.packed ? qCompress(changed, compressionLevel) : changed;
    return side;
}

QByteArray DocumentChange::before(const QByteArray &after, QByteArray reuse) const
{
    return made(after, will, was, std::move(reuse));
}

QByteArray DocumentChange::after(const QByteArray &before, QByteArray reuse) const
{
    return made(before, was, will, std::move(reuse));
}

QByteArray DocumentChange::made(const QByteArray &from,
                                const Side &fromSide,
                                const Side &toSide,
                                QByteArray reuse) const
{
    // Only the length is compared, so the caller must pass the very version this change was taken
    // from.
    if (from.size() != fromSide.total)
        return QByteArray();
    const QByteArray changed = toSide.packed ? qUncompress(toSide.bytes) : toSide.bytes;
    // qUncompress gives an empty array on damaged data, which cannot match a packed side's size.
    if (changed.size() != toSide.size)
        return QByteArray();
    const int end = fromSide.total - start - fromSide.size;
    // A buffer something else still shares is dropped, since resizing it would first copy bytes
    // about to be overwritten.
    QByteArray document = std::move(reuse);
    if (!document.isDetached())
        document = QByteArray();
    // Written over in place when it is this history's own: its pages are
    // already there, and a new document would fault every one of them in.
    document.resize(toSide.total);
    char *to = document.data();
    memcpy(to, from.constData(), size_t(start));
    memcpy(to + start, changed.constData(), size_t(toSide.size));
    memcpy(to + start + toSide.size, from.constData() + from.size() - end, size_t(end));
    return document;
}
