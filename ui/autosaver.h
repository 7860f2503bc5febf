#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>

class CodeField;
class CodeSaver;
class QTimer;

// Keeps a recovery copy of the canvas while it holds unsaved changes, so a
// crash, a killed process or a power cut costs at most one interval of work.
// The copy is an ordinary project file ("recovery.kvsp" in the application
// folder, openable like any project) with a small "recovery.json" beside it
// that names the project file it belongs to. It is written on every timer
// tick while the canvas is modified and differs from its saved project, and
// on every upload start; a successful save or a clean exit removes it.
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

    static QString recoveryFilePath();
    static QString recoveryInfoPath();
    // The preference, never below the shortest interval.
    static int intervalMs();

    // Starts the timer with the interval of the preferences.
    void start();
    QTimer *timer() const { return autosaveTimer; }

    // A recovery copy found at start-up.
    struct Recovery
    {
        QString projectPath; // the project it belongs to; empty for a new canvas
        QDateTime written;
    };
    // Whether the copy left by an earlier run is worth offering when the given
    // project (possibly none) is being opened: it must be newer than that
    // project file and hold something its own project file does not. A copy
    // identical to its saved project is removed here, as nothing is lost.
    static bool pendingRecovery(const QString &requestedProject, Recovery *found);

    // Asks the user whether to restore the copy; true for yes.
    static bool askToRestore(const Recovery &recovery);

public slots:
    // Writes the recovery copy when the canvas is modified and differs from
    // its saved project; a canvas that equals the saved project removes the
    // copy instead. False when nothing could be written.
    bool autosave();
    // After a successful save and at a clean exit.
    void removeRecovery();

private:
    bool writeInfo(const QString &projectPath);
    void reportFailure(const QString &what);

    CodeSaver *saver = nullptr;
    CodeField *codeField = nullptr;
    ProjectPathSource projectPath;
    QTimer *autosaveTimer = nullptr;
    // What the recovery file holds now, to skip rewriting the same bytes.
    QByteArray lastWritten;
    // A full disk fails every tick: the log gets one line until a write succeeds.
    bool failureLogged = false;
};
