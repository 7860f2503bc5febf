/*
 * Holds a fixed table of sensors and keeps the list of values assumed for them. A value enters
 * through set, which checks it against the table and inserts it in sorted place; the lookup by
 * moment relies on that order. The table's order also decides how changes are sorted and how lists
 * of sensors are given. Walking a program's blocks tells which of the table's sensors it reads,
 * and those are joined with the ones that have assumed values.
 */
#include "preview/flightassumptions.h"

#include "blocks/codeblock.h"
#include "library/blockcatalogue.h"

#include <QCoreApplication>
#include <QLocale>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace FlightSensors {

namespace {

// Has to equal the context written out in the QT_TRANSLATE_NOOP marks: under another one the
// lookup finds nothing and the Russian source text is shown.
const char *const context = "FlightAssumptions";

using S = Source;

// The values the shared flight model gives, sensor by sensor.
const QVector<Sensor> sensors = {
    {"getAltitudeCentimeters", 'i', S::Flight, 0, QT_TRANSLATE_NOOP("FlightAssumptions", "см")},
    {"getRoll", 'i', S::Flight, 0, QT_TRANSLATE_NOOP("FlightAssumptions", "°")},
    {"getPitch", 'i', S::Flight, 0, QT_TRANSLATE_NOOP("FlightAssumptions", "°")},
    {"getYaw", 'i', S::Flight, 0, QT_TRANSLATE_NOOP("FlightAssumptions", "°")},
    {"readExternalRangeSensorValue",
     'i',
     S::Position,
     0,
     QT_TRANSLATE_NOOP("FlightAssumptions", "см")},
    {"getRC_Throttle", 'i', S::Constant, 0, ""},
    {"getRC_Roll", 'i', S::Constant, 0, ""},
    {"getRC_Pitch", 'i', S::Constant, 0, ""},
    {"getRC_Yaw", 'i', S::Constant, 0, ""},
    {"getPosX", 'f', S::Flight, 0, QT_TRANSLATE_NOOP("FlightAssumptions", "м")},
    {"getPosY", 'f', S::Flight, 0, QT_TRANSLATE_NOOP("FlightAssumptions", "м")},
    {"getPosZ", 'f', S::Flight, 0, QT_TRANSLATE_NOOP("FlightAssumptions", "м")},
    {"getVelX", 'f', S::Constant, 0, QT_TRANSLATE_NOOP("FlightAssumptions", "м/с")},
    {"getVelY", 'f', S::Constant, 0, QT_TRANSLATE_NOOP("FlightAssumptions", "м/с")},
    {"getVelZ", 'f', S::Constant, 0, QT_TRANSLATE_NOOP("FlightAssumptions", "м/с")},
    {"getAccelX", 'f', S::Constant, 0, QT_TRANSLATE_NOOP("FlightAssumptions", "м/с²")},
    {"getAccelY", 'f', S::Constant, 0, QT_TRANSLATE_NOOP("FlightAssumptions", "м/с²")},
    {"getAccelZ", 'f', S::Constant, 9.81, QT_TRANSLATE_NOOP("FlightAssumptions", "м/с²")},
    {"getGyroX", 'f', S::Constant, 0, QT_TRANSLATE_NOOP("FlightAssumptions", "°/с")},
    {"getGyroY", 'f', S::Constant, 0, QT_TRANSLATE_NOOP("FlightAssumptions", "°/с")},
    {"getGyroZ", 'f', S::Flight, 0, QT_TRANSLATE_NOOP("FlightAssumptions", "°/с")},
    {"getBatteryVoltage", 'f', S::Clock, 0, QT_TRANSLATE_NOOP("FlightAssumptions", "В")},
    {"isArmCommandReceived", 'b', S::FirstRead, 0, ""},
};

QString translated(const char *text)
{
    return QCoreApplication::translate(context, text);
}

// Six significant digits without trailing zeros: 50 stays "50", and 9.81 keeps its two decimals
// with the locale's decimal sign.
QString numberText(double value)
{
    return QLocale().toString(value, 'g', 6);
}

// "vantor.getRC_Throttle()" -> "getRC_Throttle"; empty for any other code.
QString sensorCallOf(const QString &codeCall)
{
    static const QString prefix = QStringLiteral("vantor.");
    static const QString suffix = QStringLiteral("()");
    if (!codeCall.startsWith(prefix) || !codeCall.endsWith(suffix))
        return QString();
    // "vantor.getRoll()" has 16 characters; less 7 for the prefix and 2 for the suffix, the 7 of
    // "getRoll" remain.
    return codeCall.mid(prefix.size(), codeCall.size() - prefix.size() - suffix.size());
}

} // namespace

const QVector<Sensor> &all()
{
    return sensors;
}

// The result points into the constant table, so the caller does not own it. Names are compared
// exactly, case included.
const Sensor *find(const QString &call)
{
    for (const Sensor &sensor : sensors) {
        if (call == QLatin1String(sensor.call))
            return &sensor;
    }
    return nullptr;
}

// Goes by source, not by sensor: the speeds and accelerations stand in the table as Constant and
// can be assumed too, while the arm command, a FirstRead, is refused like the Flight ones.
bool canBeAssumed(const Sensor &sensor)
{
    return sensor.source == Source::Constant || sensor.source == Source::Position ||
           sensor.source == Source::Clock;
}

QString name(const Sensor &sensor)
{
    const BlockCatalogue::Table table = BlockCatalogue::tableOfTab(BlockCatalogue::SensorTab);
    for (int i = 0; i < table.count; ++i) {
        if (sensorCallOf(QLatin1String(table.entries[i].codeCall)) == QLatin1String(sensor.call)) {
            const QString signature = BlockCatalogue::signatureText(table.entries[i]);
            // Keeps what follows the first colon of the signature. Without a colon indexOf gives
            // -1, so the cut starts at 0 and the whole signature stays.
            return signature.mid(signature.indexOf(QLatin1Char(':')) + 1).trimmed();
        }
    }
    // A sensor with no matching palette entry is shown by its core call.
    return QLatin1String(sensor.call);
}

QString unit(const Sensor &sensor)
{
    // A sensor without a unit has an empty string in the table, not null, so looking at the first
    // character is enough. A new entry must keep to that.
    return *sensor.unit ? translated(sensor.unit) : QString();
}

QString valueText(const Sensor &sensor, double value)
{
    // Handled before the units, as a bool is shown in words; anything but 0 counts as yes.
    if (sensor.type == 'b')
        return value != 0 ? translated(QT_TRANSLATE_NOOP("FlightAssumptions", "да"))
                          : translated(QT_TRANSLATE_NOOP("FlightAssumptions", "нет"));
    const QString units = unit(sensor);
    return units.isEmpty() ? numberText(value) : numberText(value) + QLatin1Char(' ') + units;
}

QString defaultText(const Sensor &sensor)
{
    switch (sensor.source) {
    case Source::Flight:
        return translated(QT_TRANSLATE_NOOP("FlightAssumptions", "как в полёте"));
    case Source::Constant:
        return valueText(sensor, sensor.constant);
    // The obstacle model is 200 less a remainder of 0 to 179, hence 200 down to 21. The table's
    // constant is 0 for this source and means no reading, so the range is spelled out in the text.
    case Source::Position:
        return translated(
            QT_TRANSLATE_NOOP("FlightAssumptions", "от 200 до 21 см, меняется при полёте вдоль X"));
    case Source::Clock:
        return translated(
            QT_TRANSLATE_NOOP("FlightAssumptions", "4,2 В, падает на 0,001 В в секунду"));
    case Source::FirstRead:
        return translated(
            QT_TRANSLATE_NOOP("FlightAssumptions", "да при первом чтении, потом нет"));
    }
    return QString();
}

// Collects the calls from the main script and each function header by following next and the
// slots, then puts them in the table's order.
QStringList readBy(const CodeBlock *start, const QList<const CodeBlock *> &functionHeaders)
{
    // Blocks in slots nest; a damaged file may nest them deep, so the walk
    // keeps its own stack instead of the machine's.
    QSet<QString> read;
    QVector<const CodeBlock *> pending;
    pending.append(start);
    for (const CodeBlock *header : functionHeaders)
        pending.append(header);
    // A block reached a second time is skipped, so the walk ends even if the links form a circle.
    QSet<const CodeBlock *> seen;
    while (!pending.isEmpty()) {
        const CodeBlock *block = pending.takeLast();
        // Null comes up at the end of a chain and for an empty slot; testing it here lets the code
        // below append both unchecked.
        if (!block || seen.contains(block))
            continue;
        seen.insert(block);
        const QString call = sensorCallOf(block->codeCall);
        if (!call.isEmpty())
            read.insert(call);
        pending.append(block->next);
        for (int i = 0; i < block->getArgsCount(); ++i)
            pending.append(block->args->at(i));
    }
    QStringList calls;
    // Going through the table rather than the set gives a fixed order, names each sensor once and
    // drops calls the table does not know.
    for (const Sensor &sensor : sensors) {
        if (read.contains(QLatin1String(sensor.call)))
            calls.append(QLatin1String(sensor.call));
    }
    return calls;
}

} // namespace FlightSensors

// The order of sensorsRead has no effect on the result, and a call in it that the table lacks is
// left out.
QStringList FlightSensors::listed(const QStringList &sensorsRead,
                                  const FlightAssumptions &assumptions)
{
    QStringList calls;
    for (const Sensor &sensor : all()) {
        const QString call = QLatin1String(sensor.call);
        if (sensorsRead.contains(call) || !assumptions.changesOf(call).isEmpty())
            calls.append(call);
    }
    return calls;
}

namespace {

// An unknown call gets the table's size and so sorts after the known ones.
int sensorOrder(const QString &call)
{
    const QVector<FlightSensors::Sensor> &all = FlightSensors::all();
    for (int i = 0; i < all.size(); ++i) {
        if (call == QLatin1String(all.at(i).call))
            return i;
    }
    return int(all.size());
}

// A strict order, as std::upper_bound needs: of two changes with the same sensor and moment,
// neither comes before the other.
bool comesBefore(const SensorChange &a, const SensorChange &b)
{
    const int orderA = sensorOrder(a.sensor);
    const int orderB = sensorOrder(b.sensor);
    return orderA != orderB ? orderA < orderB : a.fromSeconds < b.fromSeconds;
}

} // namespace

bool FlightAssumptions::set(const QString &sensor, double fromSeconds, double value)
{
    const FlightSensors::Sensor *known = FlightSensors::find(sensor);
    // The finiteness tests are needed beside the limits: each comparison with NaN is false, so NaN
    // would pass those. Both limits themselves are accepted.
    if (!known || !FlightSensors::canBeAssumed(*known) || !std::isfinite(fromSeconds) ||
        !std::isfinite(value) || fromSeconds < 0 || fromSeconds > maxSeconds ||
        std::fabs(value) > maxMagnitude)
        return false;
    // Rounded after the size check, which still holds then because the limit is a whole number.
    // 50.4 is kept as 50.
    if (known->type == 'i')
        value = std::round(value);
    else if (known->type == 'b')
        value = value != 0 ? 1 : 0;
    const SensorChange change{QLatin1String(known->call), fromSeconds, value};
    // Replacing is tried before the count is checked, so a value can still be changed when the
    // list is full.
    for (SensorChange &kept : list) {
        if (kept.sensor == change.sensor && kept.fromSeconds == fromSeconds) {
            kept.value = value;
            return true;
        }
    }
    if (list.size() >= maxChanges)
        return false;
    // Keeps the list sorted without sorting it again: for a sensor with changes at 0 and 5 s, one
    // at 3 s goes between them.
    list.insert(std::upper_bound(list.begin(), list.end(), change, comesBefore), change);
    return true;
}

// An index outside the list is ignored. Taking one change out leaves the others in order.
void FlightAssumptions::remove(int index)
{
    if (index >= 0 && index < list.size())
        list.remove(index);
}

QVector<SensorChange> FlightAssumptions::changesOf(const QString &sensor) const
{
    QVector<SensorChange> found;
    for (const SensorChange &change : list) {
        if (change.sensor == sensor)
            found.append(change);
    }
    return found;
}

// When nothing is assumed by that moment, value is left untouched, so the caller may put the
// model's reading there first.
bool FlightAssumptions::valueAt(const char *sensor, double seconds, double &value) const
{
    bool assumed = false;
    // Sorted by moment: the last one begun is the one that holds.
    for (const SensorChange &change : list) {
        // A change holds from its own moment on, that moment included. With changes at 0 and 3 s,
        // a read at 4 s takes the first value and then overwrites it with the second, so the loop
        // must not stop at the first match.
        if (change.fromSeconds <= seconds && change.sensor == QLatin1String(sensor)) {
            value = change.value;
            assumed = true;
        }
    }
    return assumed;
}

QStringList FlightAssumptions::simulatorArguments() const
{
    QStringList arguments;
    // Each change gives two arguments, such as "--assume" and "getRC_Roll=50@3". Seventeen
    // significant digits let a double be read back exactly, and arg writes a decimal point here
    // whatever the interface language.
    for (const SensorChange &change : list) {
        arguments << QStringLiteral("--assume")
                  << QStringLiteral("%1=%2@%3")
                         .arg(change.sensor)
                         .arg(change.value, 0, 'g', 17)
                         .arg(change.fromSeconds, 0, 'g', 17);
    }
    return arguments;
}
