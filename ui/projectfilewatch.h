#pragma once

#include "storage/filefingerprint.h"

#include <QObject>

class QFileSystemWatcher;
class QTimer;

// Follows the project file on the disk while the studio has it open, to
// notice that another program (another studio on the same file) wrote it.
// The file and its folder are both watched: an editor that writes a new file
// and renames it over the old one replaces the file the system was watching,
// and only the folder tells.
class ProjectFileWatch : public QObject
{
    Q_OBJECT

public:
    explicit ProjectFileWatch(QObject *parent = nullptr);

    // The fingerprint's file is the project file from now on, holding what
    // the fingerprint says; an unknown fingerprint follows no file.
    void follow(const FileFingerprint &known);
    FileFingerprint known() const { return knownState; }

    // Before writing these bytes into the file: another program wrote it
    // since it was opened or written here, and it holds something else than
    // what is about to be written. A missing file is no change, as nothing in
    // it is lost; nor is a file other than the one followed.
    bool changedBeforeWriting(const QString &file, const QByteArray &bytes) const;
    // The file holds other bytes than known, and than the last time the user
    // chose to keep the canvas instead of loading the file again.
    bool hasChangeToOffer();
    // The user keeps the canvas: the file as it is now is not offered again.
    void keepCanvas();

signals:
    // The file may have been written; sent once it has been still a moment,
    // since a writer may take several steps.
    void changedOnDisk();

private:
    void watchPaths();
    void settled();

    QFileSystemWatcher *watcher = nullptr;
    QTimer *settleTimer = nullptr;
    FileFingerprint knownState;
    // The last look at the file, so an unchanged one is not hashed again.
    FileFingerprint lastLooked;
    FileFingerprint keptOver;
};
