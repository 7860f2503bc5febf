#include "preview/flightrunner.h"

#include "preview/flightassumptions.h"
#include "preview/flightpreview.h"
#include "preview/flightsnapshot.h"

#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

struct FlightRunner::Flight
{
    std::unique_ptr<FlightSnapshot> snapshot;
    FlightLimits limits;
    std::atomic<bool> abandoned{false};
    FlightResult result;
    QThread *thread = nullptr;
    // The record is complete, though the snapshot may not be released yet.
    std::atomic<bool> flown{false};
};

namespace {

// Copying a slice of the program holds up a key or a click this long at
// most: well within a frame.
const double copySliceMs = 2.0;

// How much the flight's thread stands back (a Unix nice value): the studio's
// own thread gets about three times its share of a busy processor.
const int flightNiceness = 5;

// Behind the studio's own thread when both want the processor, so that a key
// or a click is handled at once; on an idle processor the flight runs at full
// speed all the same. Threads the flight starts stand back too.
void standBack()
{
#ifdef Q_OS_LINUX
    setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), flightNiceness);
#endif
}

// Runs on the flight's own thread: it reads only the snapshot, which is
// released there too, after the result is handed over (a large one takes a
// few milliseconds to free).
void fly(std::unique_ptr<FlightSnapshot> &snapshot,
         FlightLimits limits,
         const std::atomic<bool> &abandoned,
         FlightResult &result,
         const std::function<void()> &handOver)
{
    standBack();
    limits.abandoned = &abandoned;
    const FlightProgram program = snapshot->program();
    result.record = FlightPreview::fly(program, limits);
    if (!abandoned.load())
        result.sensorsRead = FlightSensors::readBy(program.start, program.functionHeaders);
    handOver();
    snapshot.reset();
}

} // namespace

FlightRunner::FlightRunner(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<FlightResult>();
    copyTimer = new QTimer(this);
    copyTimer->setInterval(0);
    copyTimer->setSingleShot(true);
    connect(copyTimer, &QTimer::timeout, this, [this] { copySlice(copySliceMs); });
}

FlightRunner::~FlightRunner()
{
    copying.reset();
    wanted = nullptr;
    for (const std::unique_ptr<Flight> &flight : flights)
        flight->abandoned = true;
    for (const std::unique_ptr<Flight> &flight : flights) {
        flight->thread->wait();
        delete flight->thread;
    }
}

void FlightRunner::start(const Source &programSource, const FlightLimits &flightLimits)
{
    abandon();
    source = programSource;
    limits = flightLimits;
    copying = std::make_unique<FlightSnapshot>(source());
    copySlice(copySliceMs);
}

void FlightRunner::copySlice(double budgetMs)
{
    if (!copying)
        return;
    switch (copying->copy(budgetMs)) {
    case FlightSnapshot::Copy::Complete:
        launch();
        return;
    case FlightSnapshot::Copy::Stale:
        // Changed while it was copied: copied anew from where it stands now.
        copying = std::make_unique<FlightSnapshot>(source());
        break;
    case FlightSnapshot::Copy::Under:
        break;
    }
    copyTimer->start();
}

void FlightRunner::launch()
{
    flights.push_back(std::make_unique<Flight>());
    Flight *flight = flights.back().get();
    flight->snapshot = std::move(copying);
    flight->limits = limits;
    const quint64 number = ++launched;
    const auto handOver = [this, flight, number] {
        flight->flown = true;
        // Queued to this object's thread, before the thread's end; dropped
        // with this object.
        QMetaObject::invokeMethod(
            this, [this, number] { flightFlown(number); }, Qt::QueuedConnection);
    };
    flight->thread = QThread::create([flight, handOver] {
        fly(flight->snapshot, flight->limits, flight->abandoned, flight->result, handOver);
    });
    connect(flight->thread, &QThread::finished, this, [this, flight] { threadFinished(flight); });
    wanted = flight;
    wantedNumber = number;
    flight->thread->start();
}

void FlightRunner::abandon()
{
    copying.reset();
    copyTimer->stop();
    if (wanted)
        wanted->abandoned = true;
    wanted = nullptr;
}

bool FlightRunner::waitForFlight()
{
    copyTimer->stop();
    while (copying)
        copySlice(-1);
    copyTimer->stop();
    if (!wanted)
        return false;
    while (!wanted->flown)
        wanted->thread->wait(1);
    deliver();
    return true;
}

void FlightRunner::flightFlown(quint64 number)
{
    if (wanted && number == wantedNumber)
        deliver();
}

void FlightRunner::deliver()
{
    Flight *flight = wanted;
    wanted = nullptr;
    emit flown(flight->result);
}

void FlightRunner::threadFinished(Flight *flight)
{
    flight->thread->wait();
    delete flight->thread;
    flights.erase(std::find_if(flights.begin(), flights.end(), [flight](const auto &held) {
        return held.get() == flight;
    }));
}
