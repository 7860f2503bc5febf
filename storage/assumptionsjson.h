#pragma once

class FlightAssumptions;
class QByteArray;
class JsonView;
class JsonWriter;

// The project file's form of the values the flight preview assumes for the
// sensors: an array of objects with the sensor's core call, the moment of
// the flight script (seconds) and the value.
namespace AssumptionsJson {

// Writes the member, key and array, unless nothing is assumed.
void write(JsonWriter &writer, const FlightAssumptions &assumptions);
// The values of the array; an entry that is damaged (no object, an unknown
// sensor, a value or moment that is no number or out of range) is left out,
// and that sensor reads its default. Anything but an array assumes nothing.
FlightAssumptions read(const JsonView &array);
// The values a whole project document assumes.
FlightAssumptions readDocument(const QByteArray &document);
// False when the document surely assumes nothing: it does not hold the
// member's name. Cheaper than reading it.
bool mayHold(const QByteArray &document);

} // namespace AssumptionsJson
