// Drives the real main window with pointer events, for the tests of unsaved
// work: a block dragged from the palette under Start is a real change of the
// canvas, made the way a user makes it. Include after defining
// QTEST_QPA_MOUSE_HANDLING so the events go through the window system path.
#pragma once

#include "app/mainwindow.h"
#include "blocks/codeblock.h"
#include "editor/codefield.h"
#include "library/blockslibrary.h"
#include "ui/codebrowserpanel.h"
#include "ui/surface.h"
#include "ui/ui_manager.h"

#include <QApplication>
#include <QTest>
#include <QTextEdit>

namespace studiodriver {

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

// Drags "Вперед на %int см" from the Motion tab so that it snaps under Start;
// returns the block under Start afterwards.
inline CodeBlock *dragForwardBlockBelowStart(MainWindow *window)
{
    UI_Manager *ui = window->uiManager;
    CodeBlock *entry = nullptr;
    for (CodeBlock *block : ui->codeField->library->tabBlocks[0]) {
        if (block->signature == QString::fromUtf8(forwardSignature()))
            entry = block;
    }
    CodeBlock *start = ui->codeField->getStartBlock();
    if (entry == nullptr || start == nullptr)
        return nullptr;
    const QPoint grip(8, entry->size.height() / 2);
    const QPoint pressAt = entry->position + grip; // palette coordinates are window coordinates
    const QPoint dropAt =
        start->position + QPoint(0, start->size.height()) + ui->canvasSurface->pos() + grip;

    QTest::mouseMove(window, pressAt);
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, pressAt);
    QTest::mouseMove(window, (pressAt + dropAt) / 2);
    QTest::mouseMove(window, dropAt + QPoint(2, 3));
    QTest::mouseMove(window, dropAt);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, dropAt);
    return start->next;
}

inline QString sketchText(MainWindow *window)
{
    return window->uiManager->codeBrowserPanel()->codeView->toPlainText();
}

} // namespace studiodriver
