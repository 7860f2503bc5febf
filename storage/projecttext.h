#pragma once

#include "storage/pagebuffer.h"

#include <QFile>
#include <QString>

#include <functional>

// The text of a project file for reading. A large file is mapped rather than
// copied: its bytes are read straight from the system's file cache, instead
// of megabytes of fresh memory being written and then read again. Small
// files, and any the system will not map, are read into pages of their own.
//
// Another program may cut a mapped file short or write it anew while it is
// read: the mapping then shows zeros past the new end, and touching a page
// that is gone would stop the studio (SIGBUS). Such pages read as zeros
// instead, and wasResized() tells, so that the reader drops what it read and
// reads the file again from a copy.
class ProjectText
{
public:
    enum class Source { MapLarge, Copy };

    ProjectText() = default;
    ~ProjectText();
    ProjectText(const ProjectText &) = delete;
    ProjectText &operator=(const ProjectText &) = delete;

    // False, with a log line, when the file cannot be opened or holds more
    // than maxSize bytes.
    bool read(const QString &path, qint64 maxSize, Source source);

    const char *data() const { return mapped ? mapped : copy.data(); }
    qint64 size() const { return length; }
    bool isMapped() const { return mapped != nullptr; }
    // Whether the mapped file is no longer the size it was mapped with.
    bool wasResized() const;

    // Called right after a file is mapped; tests cut the file there.
    static std::function<void(const QString &path)> mappedHook;

private:
    bool map(int descriptor, qint64 size);
    void unmap();

    QFile file;
    PageBuffer copy;
    char *mapped = nullptr;
    qint64 length = 0;
};
