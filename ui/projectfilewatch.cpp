/*
 * Turns bursts of file and folder notices into one changedOnDisk signal, sent only when the
 * project file's content differs both from what the studio last knew and from what the user chose
 * to keep. A notice restarts settleTimer; when it runs out, settled renews the watches and
 * compares fingerprints. follow must be called again after the studio's own load or save, or that
 * write would be offered as a foreign change.
 */
#include "ui/projectfilewatch.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

namespace {

// Long enough for a writer's steps (write beside, rename over) to end.
const int settleDelayMs = 250;

} // namespace

ProjectFileWatch::ProjectFileWatch(QObject *parent) : QObject(parent)
{
    watcher = new QFileSystemWatcher(this);
    settleTimer = new QTimer(this);
    settleTimer->setSingleShot(true);
    settleTimer->setInterval(settleDelayMs);
    // Starting a running timer restarts it, so notices at 0, 100 and 200 ms give one settled call
    // at about 450 ms.
    connect(watcher, &QFileSystemWatcher::fileChanged, settleTimer, qOverload<>(&QTimer::start));
    connect(
        watcher, &QFileSystemWatcher::directoryChanged, settleTimer, qOverload<>(&QTimer::start));
    connect(settleTimer, &QTimer::timeout, this, &ProjectFileWatch::settled);
}

void ProjectFileWatch::follow(const FileFingerprint &known)
{
    knownState = known;
    lastLooked = known;
    // What was kept over belongs to the earlier known state, so a new one starts with nothing
    // kept.
    keptOver = FileFingerprint();
    watchPaths();
}

// Changes only the difference, so paths still wanted keep their watch; the folder stays watched
// while the file is missing and so reports its return.
void ProjectFileWatch::watchPaths()
{
    QStringList wanted;
    if (knownState.isKnown()) {
        const QFileInfo file(knownState.path());
        wanted << file.absolutePath();
        if (file.exists())
            wanted << file.absoluteFilePath();
    }
    QStringList watched = watcher->files() + watcher->directories();
    QStringList stale;
    for (const QString &path : watched) {
        if (!wanted.contains(path))
            stale << path;
    }
    if (!stale.isEmpty())
        watcher->removePaths(stale);
    QStringList missing;
    for (const QString &path : wanted) {
        if (!watched.contains(path))
            missing << path;
    }
    if (!missing.isEmpty())
        watcher->addPaths(missing);
}

void ProjectFileWatch::settled()
{
    // A file renamed over the old one is a new file to the system: watched anew.
    watchPaths();
    if (hasChangeToOffer())
        emit changedOnDisk();
}

bool ProjectFileWatch::changedBeforeWriting(const QString &file, const QByteArray &bytes) const
{
    if (!knownState.isKnown() || knownState.path() != file)
        return false;
    const FileFingerprint now = FileFingerprint::of(knownState.path());
    return now.exists() && !now.sameContentAs(knownState) && !now.holds(bytes);
}

bool ProjectFileWatch::hasChangeToOffer()
{
    if (!knownState.isKnown())
        return false;
    lastLooked = FileFingerprint::of(knownState.path(), lastLooked);
    return lastLooked.exists() && !lastLooked.sameContentAs(knownState) &&
           !lastLooked.sameContentAs(keptOver);
}

void ProjectFileWatch::keepCanvas()
{
    if (knownState.isKnown())
        keptOver = FileFingerprint::of(knownState.path(), lastLooked);
}
