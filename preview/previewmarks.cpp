#include "preview/previewmarks.h"

bool PreviewMarks::markFindings(const QVector<FlightFinding> &findings)
{
    QSet<quint32> blocks;
    for (const FlightFinding &finding : findings) {
        // A finding on a block outside the sketch has nothing on the canvas to mark.
        if (finding.blockId != 0 && finding.line > 0)
            blocks.insert(finding.blockId);
    }
    if (blocks == marked)
        return false;
    marked = blocks;
    ++changes;
    return true;
}

bool PreviewMarks::clear()
{
    return markFindings({});
}
