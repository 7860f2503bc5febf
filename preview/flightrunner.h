#pragma once

#include "preview/flightrecord.h"

#include <QMetaType>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class FlightSnapshot;
struct FlightSource;
class QThread;
class QTimer;

// What one flight of a snapshot gives the panel: the record, and the core
// calls of the sensors the program reads (for the list of assumptions).
struct FlightResult
{
    FlightRecord record;
    QStringList sensorsRead;
};

Q_DECLARE_METATYPE(FlightResult)

// Flies the program without holding up the studio: the program is copied a
// slice at a time between the user's actions (a few milliseconds each, so a
// key or a click waits no longer than that), and the copy flown on a thread
// of its own (a loop that never ends spends the whole budget: most of a
// second). One flight is wanted at a time: starting another abandons the one
// under way, which stops within microseconds and reports nothing. The result
// comes back by flown() on the thread that started the flight.
class FlightRunner : public QObject
{
    Q_OBJECT

public:
    // Where the program stands now; asked again when it changed while it was
    // being copied.
    using Source = std::function<FlightSource()>;

    explicit FlightRunner(QObject *parent = nullptr);
    // Abandons every flight and waits for their threads.
    ~FlightRunner() override;

    void start(const Source &source, const FlightLimits &limits);
    // The flight under way is no longer wanted: no result will come.
    void abandon();
    bool isFlying() const { return copying != nullptr || wanted != nullptr; }
    // Copies what is left of the program at once, waits for its flight and
    // emits flown() before returning; false when none was under way.
    bool waitForFlight();

signals:
    void flown(const FlightResult &result);

private:
    struct Flight;
    // One slice of the copy, then the flight once the copy is complete.
    void copySlice(double budgetMs);
    void launch();
    void flightFlown(quint64 number);
    void threadFinished(Flight *flight);
    void deliver();

    Source source;
    FlightLimits limits;
    std::unique_ptr<FlightSnapshot> copying;
    QTimer *copyTimer = nullptr;
    std::vector<std::unique_ptr<Flight>> flights;
    Flight *wanted = nullptr;
    quint64 wantedNumber = 0;
    quint64 launched = 0;
};
