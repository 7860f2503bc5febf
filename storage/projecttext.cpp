#include "storage/projecttext.h"

#include <QDebug>
#include <QFile>

#ifdef Q_OS_LINUX
#include <atomic>
#include <csignal>
#include <sys/mman.h>
#include <unistd.h>
#endif

std::function<void(const QString &path)> ProjectText::mappedHook;

namespace {

// Below this a copy costs less than setting up a mapping.
const qint64 smallestMapped = 1024 * 1024;

#ifdef Q_OS_LINUX

// The one mapping under watch: projects are read one at a time, on the GUI
// thread; a second reader meanwhile takes a copy.
std::atomic<char *> guardedBegin{nullptr};
std::atomic<char *> guardedEnd{nullptr};
std::atomic<bool> guardedWasCut{false};
long pageSize = 0;
struct sigaction busActionBefore;

void onBusError(int, siginfo_t *info, void *)
{
    auto *address = static_cast<char *>(info->si_addr);
    char *begin = guardedBegin.load();
    char *end = guardedEnd.load();
    if (begin && address >= begin && address < end) {
        // Zeros from the lost page to the end of the mapping; the read that
        // faulted runs again and gets them.
        char *from = begin + (address - begin) / pageSize * pageSize;
        void *zeros = mmap(
            from, size_t(end - from), PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
        if (zeros != MAP_FAILED) {
            guardedWasCut.store(true);
            return;
        }
    }
    // Not ours: the fault comes again under the handling there was before.
    sigaction(SIGBUS, &busActionBefore, nullptr);
}

bool watchBusErrors()
{
    static const bool watching = [] {
        pageSize = sysconf(_SC_PAGESIZE);
        struct sigaction action = {};
        action.sa_sigaction = onBusError;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        return pageSize > 0 && sigaction(SIGBUS, &action, &busActionBefore) == 0;
    }();
    return watching;
}

#endif

} // namespace

ProjectText::~ProjectText()
{
    unmap();
}

bool ProjectText::read(const QString &path, qint64 maxSize, Source source)
{
    unmap();
    file.close();
    length = 0;
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "Can't open file";
        return false;
    }
    if (file.size() > maxSize) {
        qWarning().noquote() << "Can't open file: larger than any project" << path;
        return false;
    }
    if (source == Source::MapLarge && file.size() >= smallestMapped &&
        map(file.handle(), file.size())) {
        // Kept open: its size tells whether it changed under the mapping.
        if (mappedHook)
            mappedHook(path);
        return true;
    }
    // One byte more than the file holds tells a file that grew meanwhile.
    const qint64 wanted = file.size() + 1;
    if (!copy.allocate(wanted)) {
        qWarning().noquote() << "Can't open file: no memory for" << path;
        return false;
    }
    length = qMax<qint64>(file.read(copy.data(), wanted), 0);
    file.close();
    if (length > maxSize) {
        qWarning().noquote() << "Can't open file: larger than any project" << path;
        return false;
    }
    return true;
}

bool ProjectText::map(int descriptor, qint64 size)
{
#ifdef Q_OS_LINUX
    if (descriptor < 0 || !watchBusErrors() || guardedBegin.load())
        return false;
    // The pages the file cache holds are put in place at once, not a fault
    // each.
    void *pages = mmap(nullptr, size_t(size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, descriptor, 0);
    if (pages == MAP_FAILED)
        return false;
    mapped = static_cast<char *>(pages);
    length = size;
    guardedWasCut.store(false);
    guardedEnd.store(mapped + (size + pageSize - 1) / pageSize * pageSize);
    guardedBegin.store(mapped);
    return true;
#else
    Q_UNUSED(descriptor)
    Q_UNUSED(size)
    return false;
#endif
}

bool ProjectText::wasResized() const
{
#ifdef Q_OS_LINUX
    return mapped && (guardedWasCut.load() || file.size() != length);
#else
    return false;
#endif
}

void ProjectText::unmap()
{
#ifdef Q_OS_LINUX
    if (!mapped)
        return;
    guardedBegin.store(nullptr);
    guardedEnd.store(nullptr);
    munmap(mapped, size_t(length));
    mapped = nullptr;
#endif
}
