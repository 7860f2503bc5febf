/*
 * Carries assumed sensor values between FlightAssumptions and the project's JSON. Writing streams
 * the changes straight into the caller's JsonWriter, so the caller must have an object open.
 * Reading narrows a document to one member and passes its entries to FlightAssumptions::set, whose
 * answer decides what is kept. A plain byte search can come first to spare the parse.
 */
#include "storage/assumptionsjson.h"

#include "preview/flightassumptions.h"
#include "storage/jsonreader.h"
#include "storage/jsonwriter.h"
#include "storage/projectkeys.h"

#include <QByteArray>
#include <QDebug>

#include <limits>

namespace AssumptionsJson {

void write(JsonWriter &writer, const FlightAssumptions &assumptions)
{
    // An empty array would make mayHold answer true for a project that assumes nothing.
    if (assumptions.isEmpty())
        return;
    writer.key(ProjectKeys::sensorAssumptions);
    writer.beginArray();
    for (const SensorChange &change : assumptions.changes()) {
        // Members in the sorted order a QJsonObject keeps.
        writer.beginObject();
        writer.key(ProjectKeys::assumedFromSeconds);
        writer.value(change.fromSeconds);
        writer.key(ProjectKeys::assumedSensor);
        writer.value(change.sensor);
        writer.key(ProjectKeys::assumedValue);
        writer.value(change.value);
        writer.endObject();
    }
    writer.endArray();
}

FlightAssumptions read(const JsonView &array)
{
    FlightAssumptions assumptions;
    // The order here fixes the indexes into members below: 0 sensor, 1 moment, 2 value.
    const QLatin1String names[] = {
        ProjectKeys::assumedSensor, ProjectKeys::assumedFromSeconds, ProjectKeys::assumedValue};
    // A missing number must not pass for 0.
    const double missing = std::numeric_limits<double>::quiet_NaN();
    bool refused = false;
    for (JsonView entry = array.firstElement(); !entry.isUndefined(); entry = entry.nextElement()) {
        // A damaged file may hold millions; the rest is not looked at.
        if (assumptions.changes().size() >= FlightAssumptions::maxChanges) {
            // Only accepted changes count towards the limit, so exactly maxChanges good entries
            // pass without the message.
            refused = true;
            break;
        }
        JsonView members[3];
        entry.findMembers(names, 3, members);
        // set runs only when the sensor is a string.
        const bool taken = members[0].isString() && assumptions.set(members[0].toString(),
                                                                    members[1].toDouble(missing),
                                                                    members[2].toDouble(missing));
        refused = refused || !taken;
    }
    if (refused)
        qDebug().noquote() << "EXCEPTION: sensor assumptions left out of the project";
    return assumptions;
}

FlightAssumptions readDocument(const QByteArray &document)
{
    const JsonDocument parsed(document.constData(), document.size());
    JsonView found;
    parsed.root().findMembers(&ProjectKeys::sensorAssumptions, 1, &found);
    return read(found);
}

bool mayHold(const QByteArray &document)
{
    // Inside a string the quotes around the name would be escaped.
    const QByteArray quoted =
        '"' +
        QByteArray(ProjectKeys::sensorAssumptions.data(), ProjectKeys::sensorAssumptions.size()) +
        '"';
    // A match proves little: the name may also be a whole string value or a deeper key.
    return document.contains(quoted);
}

} // namespace AssumptionsJson
