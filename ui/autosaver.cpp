#include "ui/autosaver.h"

#include "app/preferencesmanager.h"
#include "app/usermessages.h"
#include "editor/codefield.h"
#include "storage/codesaver.h"
#include "storage/safefile.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>

namespace {

const QString projectPathKey = QStringLiteral("project_path");
const QString copyBaseName = QStringLiteral("recovery");
// Larger than any project: a file this size is not compared byte for byte.
const qint64 maxComparedSize = 16 * 1024 * 1024;
// More studios than anyone runs at once: past this the copy is not written.
const int maxCopies = 64;

QByteArray readSmallFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxComparedSize)
        return QByteArray();
    return file.readAll();
}

bool samePath(const QString &a, const QString &b)
{
    const QFileInfo first(a);
    const QFileInfo second(b);
    if (first.exists() && second.exists())
        return first.canonicalFilePath() == second.canonicalFilePath();
    return first.absoluteFilePath() == second.absoluteFilePath();
}

QString readInfoProjectPath(const QString &infoPath)
{
    const QJsonObject info = QJsonDocument::fromJson(readSmallFile(infoPath)).object();
    return info.value(projectPathKey).toString();
}

// "recovery.kvsp" for the first studio, "recovery-2.kvsp" for the second...
QString copyPathOfSlot(int slot)
{
    const QString suffix = slot == 1 ? QString() : QLatin1Char('-') + QString::number(slot);
    return PreferencesManager::appFolderPath() + copyBaseName + suffix + QLatin1Char('.') +
           PreferencesManager::fileExtension;
}

QString siblingPath(const QString &copyPath, const QString &extension)
{
    const QFileInfo copy(copyPath);
    return copy.path() + QLatin1Char('/') + copy.completeBaseName() + extension;
}

// The copy's lock, taken; null while the studio holding it runs. A studio
// holds its lock for as long as it runs, so age never makes a lock stale:
// only a lock whose process is gone is.
std::unique_ptr<QLockFile> lockCopy(const QString &copyPath, QLockFile::LockError *error = nullptr)
{
    auto lock = std::make_unique<QLockFile>(Autosaver::lockPathOf(copyPath));
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        if (error)
            *error = lock->error();
        return nullptr;
    }
    return lock;
}

void removeCopyFiles(const QString &copyPath)
{
    QFile::remove(copyPath);
    QFile::remove(Autosaver::infoPathOf(copyPath));
}

} // namespace

Autosaver::Autosaver(CodeSaver *saver,
                     CodeField *codeField,
                     ProjectPathSource projectPath,
                     QObject *parent)
    : QObject(parent), saver(saver), codeField(codeField), projectPath(std::move(projectPath))
{
    autosaveTimer = new QTimer(this);
    connect(autosaveTimer, &QTimer::timeout, this, &Autosaver::autosave);
}

// Releases the locks: copies still on disk are offered by the next studio.
Autosaver::~Autosaver() = default;

QString Autosaver::recoveryFilePath()
{
    return copyPathOfSlot(1);
}

QString Autosaver::recoveryInfoPath()
{
    return infoPathOf(recoveryFilePath());
}

QString Autosaver::infoPathOf(const QString &copyPath)
{
    return siblingPath(copyPath, QStringLiteral(".json"));
}

QString Autosaver::lockPathOf(const QString &copyPath)
{
    return siblingPath(copyPath, QStringLiteral(".lock"));
}

QStringList Autosaver::recoveryCopies()
{
    const QRegularExpression copyName(
        QStringLiteral("^%1(-[0-9]+)?\\.%2$")
            .arg(copyBaseName, QRegularExpression::escape(PreferencesManager::fileExtension)));
    const QDir folder(PreferencesManager::appFolderPath());
    QStringList copies;
    for (const QString &name : folder.entryList(QDir::Files, QDir::Name)) {
        if (copyName.match(name).hasMatch())
            copies << folder.filePath(name);
    }
    return copies;
}

int Autosaver::intervalMs()
{
    return qMax(PreferencesManager::autosaveIntervalMs, PreferencesManager::minAutosaveIntervalMs);
}

void Autosaver::start()
{
    autosaveTimer->start(intervalMs());
}

bool Autosaver::autosave()
{
    if (saver == nullptr || codeField == nullptr || !codeField->isCodeModified())
        return true;
    const QString project = projectPath ? projectPath() : QString();
    const QString projectFile = project.isEmpty() ? QString() : CodeSaver::projectFilePath(project);
    if (!claimOwnCopy()) {
        if (folderUnwritable)
            reportFailure(tr("В папку %1 нельзя записывать: её нет, она только для чтения или у "
                             "вас нет на неё прав.")
                              .arg(QDir::toNativeSeparators(PreferencesManager::appFolderPath())),
                          Audience::User);
        else
            reportFailure(QStringLiteral("no free recovery file name in ") +
                              PreferencesManager::appFolderPath(),
                          Audience::Log);
        return false;
    }
    const QString recovery = ownCopy;
    if (!projectFile.isEmpty() && samePath(projectFile, recovery)) {
        // The user keeps the project itself under the recovery file's name:
        // a copy written there would overwrite the saved project.
        reportFailure(QStringLiteral("the project file is the recovery file: ") + projectFile,
                      Audience::Log);
        return false;
    }

    const QByteArray saved = projectFile.isEmpty() ? QByteArray() : readSmallFile(projectFile);
    // The bytes a save would write: the copy opens as exactly that project.
    const QByteArray document = saver->projectBytes(codeField);
    if (document == saved) {
        // The saved project holds the whole canvas: there is nothing to recover.
        lastWritten.clear();
        removeCopy(recovery);
        return true;
    }
    if (document == lastWritten && QFile::exists(recovery))
        return true; // nothing new since the last copy

    // Written here rather than through the saver, whose failures the user is
    // told about: a full disk would show a message on every tick.
    if (!writeCopyFile(CodeSaver::projectFilePath(recovery), document, CodeSaver::writeHook))
        return false;
    lastWritten = document;
    if (!writeInfo(project))
        return false;
    failureLogged = false;
    return true;
}

bool Autosaver::claimOwnCopy()
{
    if (ownLock)
        return true;
    folderUnwritable = false;
    for (int slot = 1; slot <= maxCopies; ++slot) {
        const QString copy = copyPathOfSlot(slot);
        // A copy there is another studio's, running or not, or the user's project.
        if (QFileInfo::exists(copy))
            continue;
        QLockFile::LockError error = QLockFile::NoError;
        std::unique_ptr<QLockFile> lock = lockCopy(copy, &error);
        if (!lock && error != QLockFile::LockFailedError) {
            // Not held by another studio: no lock file can be made there at all.
            folderUnwritable = true;
            return false;
        }
        // Looked at again under the lock: a studio may have written it meanwhile.
        if (!lock || QFileInfo::exists(copy))
            continue;
        ownLock = std::move(lock);
        ownCopy = copy;
        return true;
    }
    return false;
}

bool Autosaver::writeInfo(const QString &project)
{
    QJsonObject info;
    info.insert(projectPathKey, project);
    info.insert(QStringLiteral("studio_version"), PreferencesManager::studioVersion);
    const QByteArray data = QJsonDocument(info).toJson(QJsonDocument::Indented);
    return writeCopyFile(infoPathOf(ownCopy), data, nullptr);
}

bool Autosaver::writeCopyFile(const QString &path,
                              const QByteArray &data,
                              const CodeSaver::WriteHook &hook)
{
    SafeWriteOptions options;
    options.writeHook = hook;
    QString error;
    const SafeWriteFailure failure = writeFileSafelyWith(path, data, options, &error);
    if (failure == SafeWriteFailure::None)
        return true;
    // A write cut short (a full disk) also fails the user's own save, which
    // says so; a folder where no file can be made stops autosave for good,
    // and only the user can mend it.
    reportFailure(error, failure == SafeWriteFailure::CannotWrite ? Audience::Log : Audience::User);
    return false;
}

void Autosaver::reportFailure(const QString &what, Audience audience)
{
    if (failureLogged)
        return;
    failureLogged = true;
    qWarning().noquote() << "Autosave failed, the recovery copy is not up to date:" << what;
    if (audience == Audience::User)
        UserMessages::show(UserMessages::Message::Kind::Warning,
                           tr("Автосохранение не работает"),
                           what + QLatin1Char('\n') +
                               tr("Копия несохранённой работы не обновляется, пока это не "
                                  "исправлено. Сохраняйте проект сами (Ctrl+S)."));
}

void Autosaver::removeRecovery()
{
    lastWritten.clear();
    if (!ownCopy.isEmpty())
        removeCopy(ownCopy);
    for (const TakenCopy &taken : takenCopies)
        removeCopy(taken.path);
    takenCopies.clear();
}

void Autosaver::removeCopy(const QString &copy)
{
    const QString project = projectPath ? projectPath() : QString();
    // A project the user saved under the copy's name is the user's file.
    if (!project.isEmpty() && samePath(CodeSaver::projectFilePath(project), copy)) {
        QFile::remove(infoPathOf(copy));
        return;
    }
    removeCopyFiles(copy);
}

QList<Autosaver::Recovery> Autosaver::takeLeftCopies(const QString &requestedProject)
{
    QList<Recovery> offers;
    for (const QString &copy : recoveryCopies()) {
        // Opening the copy's file itself makes it the user's project.
        if (copy == ownCopy || (!requestedProject.isEmpty() && samePath(requestedProject, copy)))
            continue;
        std::unique_ptr<QLockFile> lock = lockCopy(copy);
        if (!lock)
            continue; // its studio is running
        Recovery candidate;
        candidate.copyPath = copy;
        candidate.written = QFileInfo(copy).lastModified();
        candidate.projectPath = readInfoProjectPath(infoPathOf(copy));

        if (!candidate.projectPath.isEmpty()) {
            const QByteArray saved =
                readSmallFile(CodeSaver::projectFilePath(candidate.projectPath));
            if (!saved.isEmpty() && saved == readSmallFile(copy)) {
                removeCopyFiles(copy);
                continue;
            }
        }
        if (!requestedProject.isEmpty()) {
            const QFileInfo requested(requestedProject);
            if (requested.isFile() && requested.lastModified() >= candidate.written) {
                // The project opened was saved after the copy: a copy of it is
                // out of date and goes with this studio's own; a copy of other
                // work waits for a later start.
                if (samePath(candidate.projectPath, requestedProject))
                    takenCopies.push_back({copy, std::move(lock)});
                continue;
            }
        }
        takenCopies.push_back({copy, std::move(lock)});
        offers << candidate;
    }
    // The copy of the project being opened comes first: that is the work the
    // user came back for. The others follow newest first.
    const auto ofRequested = [&](const Recovery &copy) {
        return !requestedProject.isEmpty() && !copy.projectPath.isEmpty() &&
               samePath(CodeSaver::projectFilePath(copy.projectPath),
                        CodeSaver::projectFilePath(requestedProject));
    };
    std::stable_sort(offers.begin(), offers.end(), [&](const Recovery &a, const Recovery &b) {
        const bool aRequested = ofRequested(a);
        if (aRequested != ofRequested(b))
            return aRequested;
        return a.written > b.written;
    });
    return offers;
}

void Autosaver::release(const QString &copyPath)
{
    takenCopies.erase(
        std::remove_if(takenCopies.begin(),
                       takenCopies.end(),
                       [&](const TakenCopy &taken) { return taken.path == copyPath; }),
        takenCopies.end());
}

bool Autosaver::askToRestore(const Recovery &recovery, int number, int count)
{
    const QString when = recovery.written.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    // The project's name leads, so copies of several projects tell apart at a
    // glance; the whole path follows, as two projects may share a name.
    const QString project = recovery.projectPath.isEmpty()
                                ? QString()
                                : QStringLiteral("«%1» (%2)")
                                      .arg(QFileInfo(recovery.projectPath).completeBaseName(),
                                           QDir::toNativeSeparators(recovery.projectPath));
    const QString text = recovery.projectPath.isEmpty()
                             ? tr("Студия была закрыта, не сохранив новую программу.\n"
                                  "Восстановить копию, сохранённую %1?")
                                   .arg(when)
                             : tr("Студия была закрыта, не сохранив изменения проекта %1.\n"
                                  "Восстановить копию, сохранённую %2?")
                                   .arg(project, when);
    UserMessages::Question question;
    question.title = tr("Восстановить несохранённую работу?");
    question.text = text;
    question.informativeText = tr("Если отказаться, копию можно открыть как файл %1 до "
                                  "следующего сохранения или выхода из программы.")
                                   .arg(recovery.copyPath);
    if (count > 1)
        question.informativeText = tr("Копия %1 из %2.").arg(number).arg(count) + QLatin1Char(' ') +
                                   question.informativeText;
    question.defaultAnswer = UserMessages::Answer::Yes;
    question.escapeAnswer = UserMessages::Answer::No;
    return UserMessages::ask(question) == UserMessages::Answer::Yes;
}

void Autosaver::tellCopiesWait(int count)
{
    UserMessages::show(UserMessages::Message::Kind::Information,
                       tr("Есть ещё несохранённая работа"),
                       tr("Осталось копий несохранённой работы: %1. Их предложит "
                          "следующая запущенная студия.")
                           .arg(count));
}
