#include "storage/pagebuffer.h"

#include <cstdlib>

#ifdef Q_OS_UNIX
#include <sys/mman.h>
#endif

PageBuffer::~PageBuffer()
{
    release();
}

bool PageBuffer::allocate(qint64 size)
{
    release();
    // One byte at least: an empty file still gets a valid pointer.
    const size_t bytesWanted = size_t(qMax<qint64>(size, 1));
#ifdef Q_OS_UNIX
    int flags = MAP_PRIVATE | MAP_ANONYMOUS;
#ifdef MAP_POPULATE
    // The whole buffer is written right away: its pages in one go, not a
    // fault each.
    flags |= MAP_POPULATE;
#endif
    void *pages = mmap(nullptr, bytesWanted, PROT_READ | PROT_WRITE, flags, -1, 0);
    if (pages == MAP_FAILED)
        return false;
    bytes = static_cast<char *>(pages);
#else
    bytes = static_cast<char *>(std::malloc(bytesWanted));
    if (!bytes)
        return false;
#endif
    length = size;
    return true;
}

void PageBuffer::release()
{
    if (!bytes)
        return;
#ifdef Q_OS_UNIX
    munmap(bytes, size_t(qMax<qint64>(length, 1)));
#else
    std::free(bytes);
#endif
    bytes = nullptr;
    length = 0;
}
