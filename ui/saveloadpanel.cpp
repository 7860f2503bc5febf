#include "saveloadpanel.h"

#include "app/mainwindow.h"
#include "app/preferencesmanager.h"
#include "app/usermessages.h"
#include "editor/codefield.h"
#include "editor/programpicture.h"
#include "storage/codesaver.h"
#include "storage/filefingerprint.h"
#include "surface.h"
#include "ui/projectfilewatch.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>

#include <algorithm>

namespace {

// The save/load panel keeps its width whatever the scale, unless its texts
// need more in the language and font shown.
const int saveLoadPanelWidth = 160;
const QColor saveLoadPanelColor(162, 215, 215);
const QSize buttonSize(100, 25);
const int buttonsXAfterTicket = 5;
const int saveButtonY = 50;
const int saveAsButtonY = 80;
const int openButtonY = 110;
const int pictureButtonY = 160;
const int backgroundBoxY = 200;
// Two lines: the panel keeps its width.
const QSize pictureButtonSize(100, 36);
const QSize backgroundBoxSize(100, 25);
// The least gap between two controls when a larger font pushes them down.
const int controlsGap = 5;

// The file dialogs show it in the interface language, as Qt's own texts.
QString projectFilter()
{
    return QCoreApplication::translate("SaveLoadPanel", "Проекты Kivora Studio") +
           QStringLiteral(" (*.") + PreferencesManager::fileExtension + QStringLiteral(")");
}

QString pictureFilter()
{
    return QStringLiteral("PNG (*.png);;SVG (*.svg)");
}

QString messageBoxText(const char *text)
{
    return QCoreApplication::translate("QMessageBox", text);
}

void showMessage(const QString &title, const QString &text)
{
    UserMessages::show(UserMessages::Message::Kind::Information, title, text);
}

} // namespace

SaveLoadPanel::SaveLoadPanel(Surface *surface,
                             QLayout *layout,
                             const QString &iconPath,
                             const QSize &iconSize,
                             const QPoint &iconOffset,
                             int ticketTop,
                             CodeSaver *saver,
                             CodeField *codeField)
    : UI_Panel(surface, layout, iconPath, iconSize, iconOffset, ticketTop), saver(saver),
      codeField(codeField), dialogStartPath(PreferencesManager::lastProjectPath)
{
    fileWatch = new ProjectFileWatch(this);
    openWidth = saveLoadPanelWidth;
    setPanelColors(saveLoadPanelColor);

    saveButton = new QPushButton(tr("Сохранить"));
    openButton = new QPushButton(tr("Открыть"));
    saveAsButton = new QPushButton(tr("Сохранить как"));
    pictureButton = new QPushButton(tr("Сохранить\nкартинку"));
    canvasBackgroundBox = new QCheckBox(tr("Фон холста"));

    // Released, so a press that ends outside the button still counts.
    connect(saveButton, &QPushButton::released, this, &SaveLoadPanel::saveCode);
    connect(saveAsButton, &QPushButton::released, this, &SaveLoadPanel::saveCodeAs);
    connect(openButton, &QPushButton::released, this, &SaveLoadPanel::loadCode);
    connect(pictureButton, &QPushButton::released, this, &SaveLoadPanel::savePicture);

    for (QPushButton *button : {saveButton, openButton, saveAsButton, pictureButton})
        addWidget(button);
    addWidget(canvasBackgroundBox);
    // Measured once they are in the window, in the window's font.
    fitControlsToTexts();
    placeButtons();
}

void SaveLoadPanel::resize()
{
    // The font may have changed since the panel was made.
    fitControlsToTexts();
    panelWidth = openWidth;
    panelHeight = surfaceHeight();
    placeButtons();
}

void SaveLoadPanel::fitControlsToTexts()
{
    // One width for the column, that of the longest text in the font shown;
    // heights as the texts need, never below the usual sizes.
    const QList<QWidget *> column{
        saveButton, saveAsButton, openButton, pictureButton, canvasBackgroundBox};
    int width = buttonSize.width();
    for (QWidget *control : column)
        width = std::max(width, control->sizeHint().width());
    for (QPushButton *button : {saveButton, openButton, saveAsButton})
        button->setFixedSize(width, std::max(buttonSize.height(), button->sizeHint().height()));
    pictureButton->setFixedSize(
        width, std::max(pictureButtonSize.height(), pictureButton->sizeHint().height()));
    canvasBackgroundBox->setFixedSize(
        width, std::max(backgroundBoxSize.height(), canvasBackgroundBox->sizeHint().height()));
    // The panel opens as wide as the column needs; one the user has made
    // narrower than its usual width stays as the user made it.
    const int needed = ticketWidth + 2 * buttonsXAfterTicket + width;
    if (openWidth >= saveLoadPanelWidth && openWidth < needed) {
        openWidth = needed;
        if (chosenWidth > 0)
            chosenWidth = std::max(chosenWidth, needed);
    }
}

void SaveLoadPanel::placeButtons()
{
    const QPoint origin = surface != nullptr ? surface->pos() : QPoint();
    const int x = origin.x() + ticketWidth + buttonsXAfterTicket;
    // Each control at its usual place, or lower when the one above it grew.
    int below = 0;
    const auto placeAt = [&](QWidget *control, int usualY) {
        const int y = std::max(usualY, below);
        control->move(x, origin.y() + y);
        below = y + control->height() + controlsGap;
    };
    placeAt(saveButton, saveButtonY);
    placeAt(saveAsButton, saveAsButtonY);
    placeAt(openButton, openButtonY);
    placeAt(pictureButton, pictureButtonY);
    placeAt(canvasBackgroundBox, backgroundBoxY);
}

bool SaveLoadPanel::saveCode()
{
    if (projectPath.isEmpty())
        return saveCodeAs();
    if (saver == nullptr || codeField == nullptr) {
        noteSaveResult(false);
        return false;
    }
    const QByteArray bytes = CodeSaver::projectBytes(codeField);
    const QString file = CodeSaver::projectFilePath(projectPath);
    // Another studio on the same file saved since: writing now would silently
    // throw its work away.
    if (fileWatch->changedBeforeWriting(file, bytes)) {
        switch (askAboutChangedFile(file)) {
        case ChangedFileChoice::Overwrite:
            break;
        case ChangedFileChoice::SaveUnderNewName:
            return saveCodeAs();
        case ChangedFileChoice::Cancel:
            return false; // the program stays unsaved, so closing still asks
        }
    }
    const bool saved = writeProject(projectPath, bytes);
    noteSaveResult(saved);
    return saved;
}

bool SaveLoadPanel::saveCodeAs()
{
    const QString fileName = askFileName(FileDialogKind::Save, tr("Сохранить как..."));
    if (fileName.isEmpty()) {
        showMessage(messageBoxText(QT_TRANSLATE_NOOP("QMessageBox", "Сохранить проект")),
                    messageBoxText(QT_TRANSLATE_NOOP("QMessageBox", "Файл не выбран!")));
        return false;
    }
    projectPath = fileName;
    PreferencesManager::lastProjectPath = fileName;
    const bool saved = saver != nullptr && codeField != nullptr &&
                       writeProject(projectPath, CodeSaver::projectBytes(codeField));
    showProjectInTitle();
    noteSaveResult(saved);
    return saved;
}

bool SaveLoadPanel::writeProject(const QString &path, const QByteArray &bytes)
{
    if (!saver->saveProjectBytes(bytes, path))
        return false;
    // What was written is what the next save compares the file with.
    fileWatch->follow(FileFingerprint::ofWritten(CodeSaver::projectFilePath(path), bytes));
    return true;
}

SaveLoadPanel::ChangedFileChoice SaveLoadPanel::askAboutChangedFile(const QString &file) const
{
    UserMessages::Question question;
    question.title = tr("Файл проекта изменён");
    question.text = tr("После того как студия открыла или сохранила файл %1, его записала "
                       "другая программа (может быть, другая студия с тем же проектом).")
                        .arg(QDir::toNativeSeparators(file));
    question.informativeText =
        tr("«Перезаписать»: в файле будет программа с этого холста, а то, что записала другая "
           "программа, пропадёт. «Сохранить под новым именем»: останется и то и другое. "
           "«Отмена»: ничего не записывается.");
    question.buttons = UserMessages::Question::Buttons::YesNoCancel;
    question.yesText = tr("Перезаписать");
    question.noText = tr("Сохранить под новым именем");
    // Enter keeps both programs; Escape writes nothing.
    question.defaultAnswer = UserMessages::Answer::No;
    question.escapeAnswer = UserMessages::Answer::Cancel;
    switch (UserMessages::ask(question)) {
    case UserMessages::Answer::Yes:
        return ChangedFileChoice::Overwrite;
    case UserMessages::Answer::No:
        return ChangedFileChoice::SaveUnderNewName;
    case UserMessages::Answer::Cancel:
        break;
    }
    return ChangedFileChoice::Cancel;
}

void SaveLoadPanel::noteSaveResult(bool saved)
{
    saveFailed = !saved;
    if (saved)
        emit projectSaved();
    else
        emit projectSaveFailed();
}

bool SaveLoadPanel::savePicture()
{
    const QString title = tr("Сохранить картинку");
    if (codeField == nullptr)
        return false;
    ProgramPicture picture(*codeField->codeBlocks, !codeField->selectedBlocks->isEmpty());
    if (picture.isEmpty()) {
        showMessage(title, tr("На холсте нет блоков."));
        return false;
    }
    QString fileName = askFileName(FileDialogKind::SavePicture, title);
    if (fileName.isEmpty())
        return false;
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QStringLiteral(".png");
    const QColor background =
        canvasBackgroundBox->isChecked() ? PreferencesManager::backgroundColor : QColor(Qt::white);
    if (!picture.write(fileName, ProgramPicture::formatOf(fileName), background)) {
        showMessage(title, tr("Не удалось записать картинку в файл\n%1").arg(fileName));
        return false;
    }
    return true;
}

void SaveLoadPanel::loadCode()
{
    const QString fileName = askFileName(FileDialogKind::Open, tr("Выберите файл..."));
    if (fileName.isEmpty()) {
        showMessage(messageBoxText(QT_TRANSLATE_NOOP("QMessageBox", "Открыть проект")),
                    messageBoxText(QT_TRANSLATE_NOOP("QMessageBox", "Файл не выбран!")));
        return;
    }
    // A file that cannot be read or is no project has been reported by the
    // saver and left the current program in place; it must not become the
    // project path either, or the next save would overwrite that file with
    // the program that happens to be on the canvas.
    if (saver == nullptr || !saver->loadCode(codeField, fileName))
        return;
    takeOpenedFile(fileName);
}

void SaveLoadPanel::takeOpenedFile(const QString &path)
{
    // A file read only in part is no save target: the next save asks for a
    // new name rather than write the shorter program over it.
    const bool whole = saver == nullptr || !saver->lastReadWasCut();
    projectPath = whole ? path : QString();
    if (whole)
        PreferencesManager::lastProjectPath = path;
    fileWatch->follow(whole ? FileFingerprint::of(CodeSaver::projectFilePath(path))
                            : FileFingerprint());
    showProjectInTitle();
    emit codeLoadComplete();
}

void SaveLoadPanel::takeRestoredProject(const QString &path, const QString &copyPath)
{
    projectPath = path;
    if (path.isEmpty()) {
        fileWatch->follow(FileFingerprint());
        return;
    }
    PreferencesManager::lastProjectPath = path;
    showProjectInTitle();
    const QString file = CodeSaver::projectFilePath(path);
    const QFileInfo project(file);
    const bool writtenAfterCopy =
        project.exists() && project.lastModified() > QFileInfo(copyPath).lastModified();
    fileWatch->follow(writtenAfterCopy ? FileFingerprint::absent(file) : FileFingerprint::of(file));
}

bool SaveLoadPanel::offerReload()
{
    const QString file = CodeSaver::projectFilePath(projectPath);
    if (projectPath.isEmpty() || file != fileWatch->known().path())
        return false;
    UserMessages::Question question;
    question.title = tr("Файл проекта изменён");
    question.text = tr("Файл %1 записала другая программа (может быть, другая студия с тем же "
                       "проектом).\nОткрыть его заново?")
                        .arg(QDir::toNativeSeparators(file));
    question.informativeText = tr("На холсте нет несохранённых изменений, так что ничего не "
                                  "пропадёт. Если отказаться, при сохранении студия спросит, "
                                  "перезаписывать ли файл.");
    question.defaultAnswer = UserMessages::Answer::Yes;
    question.escapeAnswer = UserMessages::Answer::No;
    if (UserMessages::ask(question) != UserMessages::Answer::Yes || saver == nullptr ||
        !saver->loadCode(codeField, file)) {
        // A file that cannot be read has been reported and left the canvas alone.
        fileWatch->keepCanvas();
        return false;
    }
    takeOpenedFile(projectPath);
    return true;
}

QString SaveLoadPanel::dialogStartFor(FileDialogKind kind) const
{
    if (kind == FileDialogKind::Open) {
        // The folder of the project last opened or saved, with no name filled
        // in: a name there would be opened by Enter, also one that is gone.
        const QString last = PreferencesManager::lastProjectPath.isEmpty()
                                 ? dialogStartPath
                                 : PreferencesManager::lastProjectPath;
        const QDir folder = QFileInfo(last).dir();
        return !last.isEmpty() && folder.exists() ? folder.absolutePath() : QDir::homePath();
    }
    if (dialogStartPath.isEmpty())
        return QDir::homePath();
    // A picture goes next to the project, not over it.
    if (kind == FileDialogKind::SavePicture)
        return QFileInfo(dialogStartPath).path();
    // A name is offered as the file it is saved to, with the project extension.
    return CodeSaver::projectFilePath(dialogStartPath);
}

QString SaveLoadPanel::askFileName(FileDialogKind kind, const QString &caption) const
{
    const QString startPath = dialogStartFor(kind);
    const QString filter = kind == FileDialogKind::SavePicture ? pictureFilter() : projectFilter();
    if (fileDialogHook)
        return fileDialogHook(kind, caption, startPath, filter);
    if (kind == FileDialogKind::Open)
        return QFileDialog::getOpenFileName(nullptr, caption, startPath, filter);
    return QFileDialog::getSaveFileName(nullptr, caption, startPath, filter);
}

void SaveLoadPanel::showProjectInTitle() const
{
    if (titleHook)
        titleHook(projectPath);
    else
        setProjectPathWinTitle(projectPath);
}
