#pragma once

#include "preview/flightrecord.h"

#include <QSet>

// The blocks the flight preview marks on the canvas, by id: the blocks its
// findings blame. The canvas asks whether a block is marked while it paints
// and repaints when the revision changes; ids of blocks gone mark nothing.
class PreviewMarks
{
public:
    // Marks the blocks of the findings, and only them; false when that
    // changed nothing.
    bool markFindings(const QVector<FlightFinding> &findings);
    // False when nothing was marked.
    bool clear();

    bool isMarked(quint32 blockId) const { return marked.contains(blockId); }
    bool isEmpty() const { return marked.isEmpty(); }
    // Grows with every change of the marks.
    quint64 revision() const { return changes; }

private:
    QSet<quint32> marked;
    quint64 changes = 0;
};
