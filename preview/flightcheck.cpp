#include "preview/flightcheck.h"

#include <QCoreApplication>

FlightFindings::FlightFindings(QVector<FlightFinding> &findings, const BlockLines &lines)
    : findings(findings), lines(lines)
{}

void FlightFindings::note(const char *check,
                          quint32 blockId,
                          const char *text,
                          const QString &argument)
{
    for (const FlightFinding &finding : qAsConst(findings)) {
        if (finding.blockId == blockId && finding.check == QLatin1String(check))
            return;
    }
    FlightFinding finding;
    finding.check = QLatin1String(check);
    finding.blockId = blockId;
    finding.line = blockId != 0 ? lines.value(blockId) : 0;
    // The checks' texts are all in the preview's one translation context.
    finding.message = QCoreApplication::translate("FlightPreview", text);
    if (!argument.isNull())
        finding.message = finding.message.arg(argument);
    findings.append(finding);
}
