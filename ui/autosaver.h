#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class CodeField;
class CodeSaver;
class QLockFile;
class QSaveFile;
class QTimer;

// Keeps a recovery copy of the canvas while it holds unsaved changes, so a
// crash, a killed process or a power cut costs at most one interval of work.
// The copy is an ordinary project file in the application folder, openable
// like any project, with a small JSON note beside it that names the project
// file it belongs to. It is written on every timer tick while the canvas is
// modified and differs from its saved project, and on every upload start; a
// successful save or a clean exit removes it.
//
// Several studios may run at once, so each writes a copy of its own
// ("recovery.kvsp", "recovery-2.kvsp", ...) and holds a lock file beside it
// for as long as it runs. A lock whose process is gone is stale: its copy was
// left by a studio that ended without a clean exit, and the next studio to
// start offers it. A copy under the first name without a lock was left by an
// earlier version, which kept only that one copy, and is offered as well.
class Autosaver : public QObject
{
    Q_OBJECT

public:
    // The current project path; empty while the canvas has never been saved.
    using ProjectPathSource = std::function<QString()>;

    Autosaver(CodeSaver *saver,
              CodeField *codeField,
              ProjectPathSource projectPath,
              QObject *parent = nullptr);
    ~Autosaver() override;

    // The first studio's copy and note, under the names earlier versions
    // used for their only copy.
    static QString recoveryFilePath();
    static QString recoveryInfoPath();
    // Every copy in the application folder, held by a running studio or not.
    static QStringList recoveryCopies();
    // The note and the lock file of a copy.
    static QString infoPathOf(const QString &copyPath);
    static QString lockPathOf(const QString &copyPath);
    // The preference, never below the shortest interval.
    static int intervalMs();

    // Starts the timer with the interval of the preferences.
    void start();
    QTimer *timer() const { return autosaveTimer; }
    // This studio's own copy; empty until it first needs one.
    QString copyPath() const { return ownCopy; }

    // A copy found at start-up.
    struct Recovery
    {
        QString copyPath;
        QString projectPath; // the project it belongs to; empty for a new canvas
        QDateTime written;
    };
    // The copies left by studios no longer running that are worth offering
    // when the given project (possibly none) is being opened: the copies of
    // that project first, then the others, each part newest first.
    // A copy is worth offering when it is newer than that project file and
    // holds something its own project file does not; a copy identical to its
    // saved project is removed here, as nothing is lost. From now on this
    // studio holds every copy returned, and a copy of the opened project saved
    // after it: no other studio offers them, and the next successful save or
    // the clean exit removes them, unless they are released.
    QList<Recovery> takeLeftCopies(const QString &requestedProject);
    // Gives a taken copy up untouched, for the next studio that starts.
    void release(const QString &copyPath);

    // Asks the user whether to restore the copy, the number-th of count
    // offered, named by its project and the time it was written; true for yes.
    static bool askToRestore(const Recovery &recovery, int number = 1, int count = 1);
    // Tells the user that this many more copies wait for the next studio.
    static void tellCopiesWait(int count);

public slots:
    // Writes this studio's copy when the canvas is modified and differs from
    // its saved project; a canvas that equals the saved project removes the
    // copy instead. False when nothing could be written.
    bool autosave();
    // After a successful save and at a clean exit: this studio's copy and
    // the copies it took at start-up.
    void removeRecovery();

private:
    struct TakenCopy
    {
        QString path;
        std::unique_ptr<QLockFile> lock;
    };

    // Locks a free name for this studio's copy; false when none could be locked.
    bool claimOwnCopy();
    bool writeInfo(const QString &projectPath);
    bool writeCopyFile(const QString &path,
                       const QByteArray &data,
                       const std::function<bool(QSaveFile &, const QByteArray &)> &hook);
    // The user hears of a failure only they can mend (a folder where nothing
    // can be written), once; the log hears of every kind, once.
    enum class Audience { Log, User };
    void reportFailure(const QString &what, Audience audience);
    // Removes the copy and its note unless the current project is that file.
    void removeCopy(const QString &copy);

    CodeSaver *saver = nullptr;
    CodeField *codeField = nullptr;
    ProjectPathSource projectPath;
    QTimer *autosaveTimer = nullptr;
    QString ownCopy;
    std::unique_ptr<QLockFile> ownLock;
    std::vector<TakenCopy> takenCopies;
    // What the recovery file holds now, to skip rewriting the same bytes.
    QByteArray lastWritten;
    // A full disk fails every tick: the log gets one line, and the user at
    // most one message, until a write succeeds.
    bool failureLogged = false;
    // The last claim failed because no lock file could be made in the folder.
    bool folderUnwritable = false;
};
