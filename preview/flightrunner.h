#pragma once

#include "preview/flightrecord.h"

#include <QMetaType>
#include <QObject>
#include <QStringList>

#include <memory>
#include <vector>

class FlightSnapshot;
class QThread;

// What one flight of a snapshot gives the panel: the record, and the core
// calls of the sensors the program reads (for the list of assumptions).
struct FlightResult
{
    FlightRecord record;
    QStringList sensorsRead;
};

Q_DECLARE_METATYPE(FlightResult)

// Flies snapshots of the program on threads of their own, so that a long
// flight (a loop that never ends spends the whole budget: most of a second)
// never holds up the studio. One flight is wanted at a time: starting
// another abandons the one under way, which stops within microseconds and
// reports nothing. The result comes back by flown() on the thread that
// started the flight, at the next turn of its event loop.
class FlightRunner : public QObject
{
    Q_OBJECT

public:
    explicit FlightRunner(QObject *parent = nullptr);
    // Abandons every flight and waits for their threads.
    ~FlightRunner() override;

    void start(std::unique_ptr<FlightSnapshot> snapshot, const FlightLimits &limits);
    // The flight under way is no longer wanted: no result will come.
    void abandon();
    bool isFlying() const { return wanted != nullptr; }
    // Waits for the flight under way and emits flown() before returning;
    // false when none was under way.
    bool waitForFlight();

signals:
    void flown(const FlightResult &result);

private:
    struct Flight;
    void threadFinished(Flight *flight);
    void deliver();

    std::vector<std::unique_ptr<Flight>> flights;
    Flight *wanted = nullptr;
};
