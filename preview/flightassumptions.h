#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

class CodeBlock;

// What the flight preview assumes the sensors read. What the aircraft
// measures of itself (altitude, position, attitude) follows the flight. The
// world around it (the obstacle ahead, the pilot's sticks, the battery) is
// unknown to the preview: a read gives the flight model's value unless the
// user assumed another, a value from a moment of the flight script on
// ("obstacle at 50 cm from 3 s"). The simulated aircraft takes the same
// assumptions (its --assume option), so both fly the same program.
namespace FlightSensors {

// Where a sensor's value comes from when nothing is assumed.
enum class Source {
    Flight,    // the aircraft's own state: altitude, position, attitude, turn rate
    Constant,  // a fixed value: sticks at rest, no speed, gravity
    Position,  // the obstacle sensor's model: 200 - (|X| in cm mod 180)
    Clock,     // the battery: full, falling slowly with time
    FirstRead, // the arm command: yes at the first read, then no
};

struct Sensor
{
    const char *call; // the core call, e.g. "readExternalRangeSensorValue"
    char type;        // the call's result: 'i' int, 'f' float, 'b' bool
    Source source;
    double constant;  // the value of a Constant sensor
    const char *unit; // Russian source text, context "FlightAssumptions"; may be empty
};

// Every sensor of the block catalogue, in the palette's order.
const QVector<Sensor> &all();
// The sensor read by that core call; null for none.
const Sensor *find(const QString &call);
// Only sensors of the world around the aircraft can be assumed.
bool canBeAssumed(const Sensor &sensor);
// The sensor's name as its palette block shows it, translated.
QString name(const Sensor &sensor);
QString unit(const Sensor &sensor);
// What the sensor reads when nothing is assumed, in words.
QString defaultText(const Sensor &sensor);
// A value as the user reads it, in the interface language, with its unit.
QString valueText(const Sensor &sensor, double value);

// The core calls of the sensors the program's blocks read (main script and
// own functions, slots included), in the catalogue's order.
QStringList readBy(const CodeBlock *start, const QList<const CodeBlock *> &functionHeaders);

} // namespace FlightSensors

// One value assumed for a sensor from a moment of the flight script on.
struct SensorChange
{
    QString sensor; // the core call
    double fromSeconds = 0;
    double value = 0;

    bool operator==(const SensorChange &other) const
    {
        return sensor == other.sensor && fromSeconds == other.fromSeconds && value == other.value;
    }
};

// The values a project assumes, saved with it. Each is checked as it comes
// in (from the user or a file): a sensor that cannot be assumed, a value or
// a moment that is no finite number is refused, so the preview and the
// simulated aircraft never read one.
class FlightAssumptions
{
public:
    // No project needs more; a damaged file may hold millions.
    static constexpr int maxChanges = 100;
    // Seconds of a flight at most (the time limit of a run) and the largest
    // size of a value: far past any sensor, well inside int.
    static constexpr double maxSeconds = 600.0;
    static constexpr double maxMagnitude = 1000000.0;

    // Assumes the value from that moment on, in place of one at the same
    // moment; an int or bool sensor's value is rounded as its call returns
    // it. False, changing nothing, when refused.
    bool set(const QString &sensor, double fromSeconds, double value);
    // Removes the change at index (in changes()' order).
    void remove(int index);
    void clear() { list.clear(); }

    bool isEmpty() const { return list.isEmpty(); }
    // Sorted by sensor (in the catalogue's order), then by moment.
    const QVector<SensorChange> &changes() const { return list; }
    // The changes of one sensor, by moment.
    QVector<SensorChange> changesOf(const QString &sensor) const;

    // The value assumed for the sensor at that moment of the flight script:
    // the latest change made by then. False when none is, and the model's
    // value stands.
    bool valueAt(const char *sensor, double seconds, double &value) const;

    // The --assume options of the simulated aircraft for these changes.
    QStringList simulatorArguments() const;

    bool operator==(const FlightAssumptions &other) const { return list == other.list; }
    bool operator!=(const FlightAssumptions &other) const { return !(*this == other); }

private:
    QVector<SensorChange> list;
};

namespace FlightSensors {

// The sensors to tell the assumptions of: those the program reads and those
// with values assumed (kept with the project while their block is away),
// in the catalogue's order.
QStringList listed(const QStringList &sensorsRead, const FlightAssumptions &assumptions);

} // namespace FlightSensors
