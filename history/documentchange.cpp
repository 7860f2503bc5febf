/*
 * Keeps an edit as the differing middle of each part of a document and rebuilds either document
 * from the other. The constructor finds the middles by comparing both documents part by part,
 * ofEdits from edits on the old one alone; both rely on alikeEnds and sideOf. Going back or forth,
 * made walks the parts in order, taking the shared ends from the given document and the middle
 * from the stored side. Parts follow each other without gaps, so their totals add up to the
 * document sizes.
 */
#include "history/documentchange.h"

#include <cstring>
#include <limits>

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
    // Finds the exact byte within the page that differed, or goes through a rest shorter than a
    // page.
    while (alike < size && x[alike] == y[alike])
        ++alike;
    return alike;
}

// Counts back from one past the last byte of each text, and never beyond limit, which the caller
// sets so that the end cannot overlap the start already matched.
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

// Cuts that split a document of size bytes into parts: ascending, within it.
bool cutsFit(const QVector<int> &cuts, int size)
{
    int last = 0;
    for (const int cut : cuts) {
        // Equal neighbours pass and give an empty part; a cut that goes back or past the end would
        // give piece a bad range.
        if (cut < last || cut > size)
            return false;
        last = cut;
    }
    return true;
}

// Borrows the document's memory without copying, so the result must not outlive the document.
QByteArray piece(const QByteArray &document, int start, int end)
{
    return QByteArray::fromRawData(document.constData() + start, end - start);
}

} // namespace

AlikeEnds alikeEnds(const QByteArray &a, const QByteArray &b)
{
    AlikeEnds alike;
    alike.start = commonStart(a, b);
    // Only what the start left of the shorter text may count as end. From "aa" to "aaa" the start
    // takes 2 and leaves 0 for the end, so the change is one inserted byte.
    alike.end = commonEnd(a, b, qMin(a.size(), b.size()) - alike.start);
    return alike;
}

DocumentChange::DocumentChange(const QByteArray &before,
                               const QByteArray &after,
                               const QVector<int> &beforeCuts,
                               const QVector<int> &afterCuts)
{
    if (beforeCuts.size() != afterCuts.size() || !cutsFit(beforeCuts, before.size()) ||
        !cutsFit(afterCuts, after.size())) {
        // One part over the whole documents is still a correct change, only a wider one.
        parts.append(partOf(before, after));
        return;
    }
    int wasStart = 0;
    int willStart = 0;
    // One round more than there are cuts: the last part runs to the end of both documents. Cuts
    // {10} and {14} in documents of 30 and 34 bytes pair 0-10 with 0-14 and 10-30 with 14-34.
    for (int i = 0; i <= beforeCuts.size(); ++i) {
        const int wasEnd = i < beforeCuts.size() ? beforeCuts[i] : before.size();
        const int willEnd = i < afterCuts.size() ? afterCuts[i] : after.size();
        parts.append(partOf(piece(before, wasStart, wasEnd), piece(after, willStart, willEnd)));
        wasStart = wasEnd;
        willStart = willEnd;
    }
}

DocumentChange DocumentChange::ofEdits(const QByteArray &before, const QVector<DocumentEdit> &edits)
{
    QVector<const DocumentEdit *> changing;
    for (const DocumentEdit &edit : edits) {
        // An edit that puts back the same bytes gets no part; if all do, the change stays empty.
        if (piece(before, edit.start, edit.end) != edit.text)
            changing.append(&edit);
    }
    DocumentChange change;
    // Each part reaches from the end of the last one to the start of the
    // next edit, the last one to the end of the document.
    int partStart = 0;
    for (int i = 0; i < changing.size(); ++i) {
        const DocumentEdit &edit = *changing[i];
        const QByteArray was = piece(before, edit.start, edit.end);
        const AlikeEnds alike = alikeEnds(was, edit.text);
        const int partEnd = i + 1 < changing.size() ? changing[i + 1]->start : before.size();
        Part part;
        // Counted from the start of the part, not of the document, and including the untouched
        // bytes before the edit.
        part.start = edit.start + alike.start - partStart;
        part.was = sideOf(was, alike.start, was.size() - alike.end);
        // sideOf saw only the edit's own bytes, so its total is replaced by that of the whole
        // part.
        part.was.total = partEnd - partStart;
        part.will = sideOf(edit.text, alike.start, edit.text.size() - alike.end);
        part.will.total = part.was.total - part.was.size + part.will.size;
        change.parts.append(part);
        partStart = partEnd;
    }
    return change;
}

DocumentChange::Part DocumentChange::partOf(const QByteArray &before, const QByteArray &after)
{
    const AlikeEnds alike = alikeEnds(before, after);
    Part part;
    part.start = alike.start;
    part.was = sideOf(before, part.start, before.size() - alike.end);
    part.will = sideOf(after, part.start, after.size() - alike.end);
    return part;
}

DocumentChange::Side DocumentChange::sideOf(const QByteArray &document, int start, int end)
{
    Side side;
    side.size = end - start;
    side.total = document.size();
    side.packed = side.size > packedFrom;
    const QByteArray changed = piece(document, start, end);
    // Both branches give the side bytes of its own, as changed only points into the document.
    side.bytes = side.packed ? qCompress(changed, compressionLevel)
                             : QByteArray(changed.constData(), changed.size());
    return side;
}

bool DocumentChange::alike(AlikeEnds *ends) const
{
    // A part that changed nothing is alike whole.
    const auto unchanged = [](const Part &part) {
        return part.was.size == 0 && part.will.size == 0;
    };
    int first = 0;
    int start = 0;
    // An unchanged part has the same total on both sides, so either would do here.
    for (; first < parts.size() && unchanged(parts[first]); ++first)
        start += parts[first].was.total;
    if (first == parts.size())
        return false;
    int last = parts.size() - 1;
    int end = 0;
    for (; last > first && unchanged(parts[last]); --last)
        end += parts[last].was.total;
    const Part &tail = parts[last];
    ends->start = start + parts[first].start;
    // With one part of 100 bytes, start 40 and 5 changed bytes, the ends are 40 and 55.
    ends->end = end + tail.was.total - tail.start - tail.was.size;
    return true;
}

qint64 DocumentChange::heldBytes() const
{
    qint64 bytes = 0;
    for (const Part &part : parts)
        bytes += part.was.bytes.size() + part.will.bytes.size();
    return bytes;
}

QByteArray DocumentChange::before(const QByteArray &after, QByteArray reuse) const
{
    // Moved, not copied: a second reference would make the buffer look shared in made.
    return made(after, false, std::move(reuse));
}

QByteArray DocumentChange::after(const QByteArray &before, QByteArray reuse) const
{
    return made(before, true, std::move(reuse));
}

QByteArray DocumentChange::made(const QByteArray &from, bool forward, QByteArray reuse) const
{
    qint64 fromTotal = 0;
    qint64 toTotal = 0;
    for (const Part &part : parts) {
        fromTotal += (forward ? part.was : part.will).total;
        toTotal += (forward ? part.will : part.was).total;
    }
    // Keeps the copies below within the given document; the sums are 64-bit so that a result too
    // large for int is noticed.
    if (from.size() != fromTotal || toTotal > std::numeric_limits<int>::max())
        return QByteArray();
    QByteArray document = std::move(reuse);
    // Resizing a buffer held elsewhere would first copy bytes that are about to be overwritten.
    if (!document.isDetached())
        document = QByteArray();
    // Written over in place when it is this history's own: its pages are
    // already there, and a new document would fault every one of them in.
    document.resize(int(toTotal));
    char *to = document.data();
    const char *in = from.constData();
    for (const Part &part : parts) {
        const Side &fromSide = forward ? part.was : part.will;
        const Side &toSide = forward ? part.will : part.was;
        const QByteArray changed = toSide.packed ? qUncompress(toSide.bytes) : toSide.bytes;
        // A failed unpacking gives an empty array, which no packed side matches, since those are
        // longer than packedFrom.
        if (changed.size() != toSide.size)
            return QByteArray();
        // The alike bytes after the change: total 100, start 40 and size 5 leave 55. With 8 bytes
        // on the other side, 40 + 8 + 55 make its total of 103.
        const int end = fromSide.total - part.start - fromSide.size;
        memcpy(to, in, size_t(part.start));
        memcpy(to + part.start, changed.constData(), size_t(toSide.size));
        memcpy(to + part.start + toSide.size, in + fromSide.total - end, size_t(end));
        in += fromSide.total;
        to += toSide.total;
    }
    return document;
}
