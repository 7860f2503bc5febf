#pragma once

// A full disk without root or a small file system: while a FileSizeLimit
// lives, no file of this process can grow past the given size. The write that
// would cross it fails with EFBIG (SIGXFSZ, which would end the process, is
// ignored meanwhile); the limit and the signal's handling are restored at the
// end of the scope, so the test process itself keeps working.

#include <csignal>
#include <sys/resource.h>

class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        active = getrlimit(RLIMIT_FSIZE, &previous) == 0;
        if (active) {
            struct rlimit limited = previous;
            limited.rlim_cur = bytes;
            active = setrlimit(RLIMIT_FSIZE, &limited) == 0;
        }
    }
    ~FileSizeLimit()
    {
        if (active)
            setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousHandler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    // False when the limit could not be set: the test cannot run here.
    bool isActive() const { return active; }

private:
    struct rlimit previous;
    void (*previousHandler)(int) = SIG_DFL;
    bool active = false;
};
