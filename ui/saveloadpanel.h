#pragma once

#include "ui_panel.h"

#include <QByteArray>
#include <QString>

#include <functional>

class CodeField;
class CodeSaver;
class ProjectFileWatch;
class QCheckBox;
class QPushButton;

// The slide-out panel with the save, save as and open buttons. It keeps the
// path of the current project file and asks the user, through file dialogs,
// where to save a project and which one to open.
class SaveLoadPanel : public UI_Panel
{
    Q_OBJECT

public:
    enum class FileDialogKind { Save, Open, SavePicture };

    // The file dialogs and window title go through these hooks so that tests
    // can answer them; a null hook means the real dialog and the main window's
    // title.
    // Returns the chosen file, or an empty text when the user cancelled.
    using FileDialogHook = std::function<QString(FileDialogKind kind,
                                                 const QString &caption,
                                                 const QString &startPath,
                                                 const QString &filter)>;
    using TitleHook = std::function<void(const QString &projectPath)>;

    // The first six arguments are those of every panel.
    SaveLoadPanel(Surface *surface,
                  QLayout *layout,
                  const QString &iconPath,
                  const QSize &iconSize,
                  const QPoint &iconOffset,
                  int ticketTop,
                  CodeSaver *saver,
                  CodeField *codeField);

    void resize() override;

    QPushButton *saveButton = nullptr;
    QPushButton *openButton = nullptr;
    QPushButton *saveAsButton = nullptr;
    QPushButton *pictureButton = nullptr;
    // Checked: the picture gets the canvas colour behind the blocks, else white.
    QCheckBox *canvasBackgroundBox = nullptr;
    CodeSaver *saver = nullptr;
    CodeField *codeField = nullptr;
    // Where the dialogs start: the last project of the previous run.
    QString dialogStartPath;
    // The current project file; empty until one is opened or saved by name.
    QString projectPath;
    // The last save that got as far as writing did not write the file: the
    // work exists only on the canvas and in the recovery copy.
    bool lastSaveFailed() const { return saveFailed; }
    // The project file as this studio opened or last wrote it; tells when
    // another program wrote it since.
    ProjectFileWatch *fileWatch = nullptr;

    FileDialogHook fileDialogHook;
    TitleHook titleHook;
signals:
    void codeLoadComplete();
    // The canvas was written to the project file.
    void projectSaved();
    // A save was asked for and the file was not written; the user was told.
    void projectSaveFailed();

public slots:
    // Saves under the project path, or asks for a name when there is none.
    bool saveCode();
    // Asks for a name and saves; false when cancelled or not written.
    bool saveCodeAs();
    // Asks for a PNG or SVG file and writes a picture of the selection, or of
    // the whole program when nothing is selected; false when none was written.
    bool savePicture();
    // Asks for a project file and opens it.
    void loadCode();
    // The file just opened by the saver becomes the project the next save
    // writes, unless its reading left something out; the opening is complete.
    void takeOpenedFile(const QString &path);
    // A recovery copy was put on the canvas as unsaved work of this project
    // (empty: a new program). A project file written after the copy holds
    // work the copy lacks: the first save then asks before overwriting it.
    void takeRestoredProject(const QString &path, const QString &copyPath);
    // The project file was written by another program while the canvas holds
    // no unsaved work: asks whether to open it again, and does on yes. True
    // when it was opened again.
    bool offerReload();

private:
    enum class ChangedFileChoice { Overwrite, SaveUnderNewName, Cancel };
    // The project file was written by another program since this studio
    // opened or saved it: the user decides what the save does.
    ChangedFileChoice askAboutChangedFile(const QString &file) const;
    // Writes the bytes as the project file; what was written is what the
    // next save compares the file with.
    bool writeProject(const QString &path, const QByteArray &bytes);
    // Where a dialog of the kind starts: a folder, or a file name to offer.
    QString dialogStartFor(FileDialogKind kind) const;
    QString askFileName(FileDialogKind kind, const QString &caption) const;
    void showProjectInTitle() const;
    void placeButtons();
    // Sizes the controls for their texts and widens the panel if they need it.
    void fitControlsToTexts();
    // Remembers whether the save went through and tells the workspace.
    void noteSaveResult(bool saved);

    bool saveFailed = false;
};
