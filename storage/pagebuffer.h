#pragma once

#include <QtGlobal>

// A byte buffer in pages of its own, handed straight back to the system when
// released. A project's text is megabytes read once and dropped; from the
// heap it would leave a hole under the blocks read after it, resident until
// the allocator is trimmed.
class PageBuffer
{
public:
    PageBuffer() = default;
    ~PageBuffer();
    PageBuffer(const PageBuffer &) = delete;
    PageBuffer &operator=(const PageBuffer &) = delete;

    // Drops the old content; false when the memory cannot be had.
    bool allocate(qint64 size);
    char *data() const { return bytes; }
    qint64 size() const { return length; }

private:
    void release();

    char *bytes = nullptr;
    qint64 length = 0;
};
