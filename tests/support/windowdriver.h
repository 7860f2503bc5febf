// Drives the real main window the way a user does: pointer drags and clicks,
// typing, shortcuts and wheel steps go to the window, and modal boxes are
// answered. Include after defining QTEST_QPA_MOUSE_HANDLING so the events go
// through the window system path and reach the surfaces as in the studio.
// The code field alone, without a window, is driven by support/pointer.h.
#pragma once

#include "app/mainwindow.h"
#include "app/preferencesmanager.h"
#include "blocks/codeblock.h"
#include "editor/arglineedit.h"
#include "editor/codefield.h"
#include "editor/codefieldrenderer.h"
#include "library/blockslibrary.h"
#include "ui/autosaver.h"
#include "ui/codebrowserpanel.h"
#include "ui/surface.h"
#include "ui/ui_manager.h"
#include "ui/ui_panel.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QTextEdit>
#include <QVector>
#include <QWheelEvent>

#include <memory>

namespace windowdriver {

inline const char *forwardSignature()
{
    return "void:Вперед на %int см";
}

inline void showWindow(MainWindow *window)
{
    window->show();
    QApplication::setActiveWindow(window);
    if (!QTest::qWaitForWindowExposed(window))
        qWarning("window not exposed");
}

// Closes the window held, if any, and shows a new one on the project (none:
// a new canvas).
inline MainWindow *reopen(std::unique_ptr<MainWindow> &window,
                          const QString &projectPath = QString())
{
    window.reset();
    window.reset(new MainWindow(projectPath));
    showWindow(window.get());
    return window.get();
}

// Removes every recovery copy with its note, whichever studio wrote it.
inline void removeRecoveryCopies()
{
    for (const QString &copy : Autosaver::recoveryCopies()) {
        QFile::remove(copy);
        QFile::remove(Autosaver::infoPathOf(copy));
    }
    QFile::remove(Autosaver::recoveryInfoPath());
}

// Leaves a recovery copy as a studio that ended without a clean exit would:
// the project bytes, the note naming the project it belongs to (empty: a new
// canvas) and the time it was written. False when a file could not be written.
[[nodiscard]] inline bool leaveRecoveryCopy(const QString &copyPath,
                                            const QByteArray &project,
                                            const QString &belongsTo,
                                            const QDateTime &written)
{
    QDir().mkpath(PreferencesManager::appFolderPath());
    QFile copy(copyPath);
    if (!copy.open(QIODevice::WriteOnly) || copy.write(project) != project.size()) {
        qWarning("leaveRecoveryCopy: cannot write %s", qPrintable(copyPath));
        return false;
    }
    copy.close();
    QJsonObject info;
    info.insert(QStringLiteral("project_path"), belongsTo);
    QFile note(Autosaver::infoPathOf(copyPath));
    const QByteArray noteText = QJsonDocument(info).toJson();
    if (!note.open(QIODevice::WriteOnly) || note.write(noteText) != noteText.size()) {
        qWarning("leaveRecoveryCopy: cannot write %s", qPrintable(note.fileName()));
        return false;
    }
    note.close();
    if (!copy.open(QIODevice::ReadWrite) ||
        !copy.setFileTime(written, QFileDevice::FileModificationTime)) {
        qWarning("leaveRecoveryCopy: cannot date %s", qPrintable(copyPath));
        return false;
    }
    return true;
}

// Nothing an earlier window left carries over: no preferences (the window is
// centred at 90 % of the screen), no recovery copy, no last project.
inline void startAfresh()
{
    QFile::remove(PreferencesManager::prefsFilePath());
    removeRecoveryCopies();
    PreferencesManager::lastProjectPath.clear();
    PreferencesManager::canvasZoomPercent = 100;
}

// A writable copy of the worked example project in the folder.
inline QString copyOfWorkedExample(const QString &folder)
{
    const QString path = folder + QStringLiteral("/flight.kvsp");
    QFile::remove(path);
    QFile::copy(QStringLiteral(KIVORA_TEST_DATA "/storage/worked_example.kvsp"), path);
    QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOwner);
    return path;
}

// Window point of a canvas point.
inline QPoint canvasToWindow(MainWindow *window, QPoint canvasPoint)
{
    return canvasPoint + window->uiManager->canvasSurface->pos();
}

// Window point where a block-unit point is shown, at the zoom and view the
// canvas has now.
inline QPoint blockToWindow(MainWindow *window, QPoint blockPoint)
{
    return canvasToWindow(window, window->uiManager->codeField->toCanvasPixels(blockPoint));
}

// The middle of the ticket of a side panel, in window coordinates.
inline QPoint ticketCentre(MainWindow *window, int panel)
{
    const UI_Manager *ui = window->uiManager;
    const UI_Panel *p = ui->panels.at(panel);
    return ui->panelSurface->pos() +
           QPoint(p->ticketX + p->ticketWidth / 2, p->ticketTop + p->ticketHeight / 2);
}

// The middle of a palette tab's name; palette coordinates are window coordinates.
inline QPoint tabCentre(MainWindow *window, int tab)
{
    const BlocksLibrary *library = window->uiManager->codeField->library;
    return QPoint(BlocksLibrary::tabsWidth / 2,
                  library->tabNamePos[tab].y() - library->tabSize[tab].height() / 2);
}

// The removal cross beside a variable or function entry of the palette.
inline QPoint removalCross(MainWindow *window, const CodeBlock *entry)
{
    const BlocksLibrary *library = window->uiManager->codeField->library;
    return QPoint(library->librarySize.width() - 20, entry->position.y() + 5);
}

// The palette entry of the tab with exactly this signature, or null.
inline CodeBlock *paletteEntry(MainWindow *window, int tab, const QString &signature)
{
    for (CodeBlock *block : window->uiManager->codeField->library->tabBlocks[tab]) {
        if (block->signature == signature)
            return block;
    }
    return nullptr;
}

// The pointer comes to p first, then the button goes down there.
inline void press(QWidget *window, QPoint p)
{
    QTest::mouseMove(window, p);
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, p);
}

inline void moveTo(QWidget *window, QPoint p)
{
    QTest::mouseMove(window, p);
}

inline void release(QWidget *window, QPoint p)
{
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, p);
}

// Presses at the first point, moves through the others and releases at the last.
inline void drag(QWidget *window, const QVector<QPoint> &path)
{
    press(window, path.first());
    for (int i = 1; i < path.size(); ++i)
        moveTo(window, path.at(i));
    release(window, path.last());
}

inline void click(QWidget *window, QPoint p)
{
    moveTo(window, p);
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, p);
}

// Brings the pointer to rest over p: the window system drops a move to where
// the pointer already is, so it comes from a pixel away.
inline void hover(QWidget *window, QPoint p)
{
    QTest::mouseMove(window, p + QPoint(1, 1));
    QTest::mouseMove(window, p);
}

// Wheel events sent by the program are not passed on to parents, so the step
// goes to the window, which receives every wheel step over its surfaces.
inline void wheel(QWidget *window, QPoint p, int delta)
{
    QWheelEvent event(p,
                      window->mapToGlobal(p),
                      QPoint(),
                      QPoint(0, delta),
                      Qt::NoButton,
                      Qt::NoModifier,
                      Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(window, &event);
}

// Drags "Вперед на %int см" from the Motion tab so that it snaps under Start;
// returns the block under Start afterwards.
inline CodeBlock *dragForwardBlockBelowStart(MainWindow *window)
{
    CodeBlock *entry = paletteEntry(window, 0, QString::fromUtf8(forwardSignature()));
    CodeBlock *start = window->uiManager->codeField->getStartBlock();
    if (entry == nullptr || start == nullptr)
        return nullptr;
    const QPoint grip(8, entry->size.height() / 2);
    const QPoint pressAt = entry->position + grip; // palette coordinates are window coordinates
    const QPoint dropAt =
        canvasToWindow(window, start->position + QPoint(0, start->size.height())) + grip;
    drag(window, {pressAt, (pressAt + dropAt) / 2, dropAt + QPoint(2, 3), dropAt});
    return start->next;
}

// Clicks the empty slot, types the text into the slot field that opens and
// ends the edit with a click on empty canvas. False when there is no slot or
// the slot field did not open or close.
[[nodiscard]] inline bool typeIntoSlot(MainWindow *window, CodeBlock *slot, const QString &text)
{
    if (slot == nullptr) {
        qWarning("typeIntoSlot: no slot");
        return false;
    }
    click(window,
          blockToWindow(window,
                        slot->position + QPoint(slot->size.width() / 2, slot->size.height() / 2)));
    ArgLineEdit *edit = &window->uiManager->codeRenderer->argLineEdit;
    if (!edit->isVisible()) {
        qWarning("typeIntoSlot: the slot field did not open");
        return false;
    }
    QTest::keyClicks(edit, text);
    click(window, canvasToWindow(window, QPoint(400, 420)));
    if (edit->isVisible()) {
        qWarning("typeIntoSlot: the slot field stayed open");
        return false;
    }
    return true;
}

inline QString sketchText(MainWindow *window)
{
    return window->uiManager->codeBrowserPanel()->viewText();
}

} // namespace windowdriver
