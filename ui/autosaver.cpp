#include "ui/autosaver.h"

#include "app/preferencesmanager.h"
#include "app/usermessages.h"
#include "editor/codefield.h"
#include "storage/codesaver.h"
#include "storage/wholefile.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

namespace {

const QString projectPathKey = QStringLiteral("project_path");
// Larger than any project: a file this size is not compared byte for byte.
const qint64 maxComparedSize = 16 * 1024 * 1024;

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

QString readInfoProjectPath()
{
    const QJsonObject info =
        QJsonDocument::fromJson(readSmallFile(Autosaver::recoveryInfoPath())).object();
    return info.value(projectPathKey).toString();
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

QString Autosaver::recoveryFilePath()
{
    return PreferencesManager::appFolderPath() + QStringLiteral("recovery.") +
           PreferencesManager::fileExtension;
}

QString Autosaver::recoveryInfoPath()
{
    return PreferencesManager::appFolderPath() + QStringLiteral("recovery.json");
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
    const QString recovery = recoveryFilePath();
    if (!projectFile.isEmpty() && samePath(projectFile, recovery)) {
        // The user keeps the project itself under the recovery file's name:
        // a copy written there would overwrite the saved project.
        reportFailure(QStringLiteral("the project file is the recovery file: ") + projectFile);
        return false;
    }

    const QByteArray saved = projectFile.isEmpty() ? QByteArray() : readSmallFile(projectFile);
    // The bytes a save would write: the copy opens as exactly that project.
    const QByteArray document = saver->projectBytes(codeField);
    if (document == saved) {
        // The saved project holds the whole canvas: there is nothing to recover.
        removeRecovery();
        return true;
    }
    if (document == lastWritten && QFile::exists(recovery))
        return true; // nothing new since the last copy

    // Written here rather than through the saver, whose failures the user is
    // told about: a full disk would show a message on every tick.
    QString failure;
    if (!writeWholeFile(
            CodeSaver::projectFilePath(recovery), document, CodeSaver::writeHook, &failure)) {
        reportFailure(failure);
        return false;
    }
    lastWritten = document;
    if (!writeInfo(project))
        return false;
    failureLogged = false;
    return true;
}

bool Autosaver::writeInfo(const QString &project)
{
    QJsonObject info;
    info.insert(projectPathKey, project);
    info.insert(QStringLiteral("studio_version"), PreferencesManager::studioVersion);
    const QByteArray data = QJsonDocument(info).toJson(QJsonDocument::Indented);
    QString error;
    if (!writeWholeFile(recoveryInfoPath(), data, nullptr, &error)) {
        reportFailure(error);
        return false;
    }
    return true;
}

void Autosaver::reportFailure(const QString &what)
{
    if (failureLogged)
        return;
    failureLogged = true;
    qWarning().noquote() << "Autosave failed, the recovery copy is not up to date:" << what;
}

void Autosaver::removeRecovery()
{
    lastWritten.clear();
    QFile::remove(recoveryInfoPath());
    const QString project = projectPath ? projectPath() : QString();
    // A project the user saved under the copy's name is the user's file.
    if (!project.isEmpty() && samePath(CodeSaver::projectFilePath(project), recoveryFilePath()))
        return;
    QFile::remove(recoveryFilePath());
}

bool Autosaver::pendingRecovery(const QString &requestedProject, Recovery *found)
{
    const QString recovery = recoveryFilePath();
    const QFileInfo copy(recovery);
    if (!copy.isFile())
        return false;
    Recovery candidate;
    candidate.written = copy.lastModified();
    candidate.projectPath = readInfoProjectPath();

    if (!requestedProject.isEmpty()) {
        const QFileInfo requested(requestedProject);
        // Opening the recovery file itself, or a project saved after the copy.
        if (samePath(requestedProject, recovery) ||
            (requested.isFile() && requested.lastModified() >= candidate.written))
            return false;
    }
    if (!candidate.projectPath.isEmpty()) {
        const QByteArray saved = readSmallFile(CodeSaver::projectFilePath(candidate.projectPath));
        if (!saved.isEmpty() && saved == readSmallFile(recovery)) {
            QFile::remove(recovery);
            QFile::remove(recoveryInfoPath());
            return false;
        }
    }
    if (found != nullptr)
        *found = candidate;
    return true;
}

bool Autosaver::askToRestore(const Recovery &recovery)
{
    const QString when = recovery.written.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    const QString text = recovery.projectPath.isEmpty()
                             ? tr("Студия была закрыта, не сохранив новую программу.\n"
                                  "Восстановить копию, сохранённую %1?")
                                   .arg(when)
                             : tr("Студия была закрыта, не сохранив изменения проекта %1.\n"
                                  "Восстановить копию, сохранённую %2?")
                                   .arg(recovery.projectPath, when);
    UserMessages::Question question;
    question.title = tr("Восстановить несохранённую работу?");
    question.text = text;
    question.informativeText = tr("Если отказаться, копию можно открыть как файл %1 до "
                                  "следующего сохранения или выхода из программы.")
                                   .arg(recoveryFilePath());
    question.defaultAnswer = UserMessages::Answer::Yes;
    question.escapeAnswer = UserMessages::Answer::No;
    return UserMessages::ask(question) == UserMessages::Answer::Yes;
}
