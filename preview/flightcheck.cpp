/*
 * Collects one flight's findings in a list held by reference. Both note() and noteOn() ask has()
 * first, then build the message and pass it to add(), which appends without looking for
 * duplicates.
 */
#include "preview/flightcheck.h"

#include "preview/findingtext.h"

#include <QCoreApplication>
#include <QStringList>

// Both references must outlive this object.
FlightFindings::FlightFindings(QVector<FlightFinding> &findings, const BlockLines &lines)
    : findings(findings), lines(lines)
{}

bool FlightFindings::has(const char *check, quint32 blockId) const
{
    // The list is not const even in this method; without qAsConst the loop could detach and copy a
    // shared vector.
    for (const FlightFinding &finding : qAsConst(findings)) {
        if (finding.blockId == blockId && finding.check == QLatin1String(check))
            return true;
    }
    return false;
}

void FlightFindings::add(const char *check, quint32 blockId, const QString &message)
{
    FlightFinding finding;
    finding.check = QLatin1String(check);
    finding.blockId = blockId;
    finding.line = blockId != 0 ? lines.value(blockId) : 0;
    finding.message = message;
    findings.append(finding);
}

void FlightFindings::note(const char *check,
                          quint32 blockId,
                          const char *text,
                          const QString &argument)
{
    if (has(check, blockId))
        return;
    // The checks' texts are all in the preview's one translation context.
    QString message = QCoreApplication::translate("FlightPreview", text);
    // An empty string that is not null still fills the placeholder.
    if (!argument.isNull())
        message = message.arg(argument);
    add(check, blockId, message);
}

void FlightFindings::noteOn(const char *check,
                            quint32 blockId,
                            const char *text,
                            const QStringList &arguments)
{
    if (has(check, blockId))
        return;
    QString title = blockTitle(lines.statements.value(blockId));
    if (title.isEmpty()) // a program flown without its blocks at hand
        title = QCoreApplication::translate("FlightPreview", "строка %1").arg(lines.value(blockId));
    // With the title in front, a ceiling finding's {height, ceiling} fill %2 and %3.
    add(check,
        blockId,
        withArguments(QCoreApplication::translate("FlightPreview", text),
                      QStringList(title) + arguments));
}
