#include "bench/previewrows.h"

#include "app/mainwindow.h"
#include "bench/benchsupport.h"
#include "bench/previewdrawing.h"
#include "blocks/codeblock.h"
#include "editor/codefield.h"
#include "library/blockslibrary.h"
#include "ui/flightpreviewpanel.h"
#include "ui/flightview.h"
#include "ui/surface.h"
#include "ui/ui_manager.h"

#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

namespace {

const int recordingCommands = 50000;

// The studio's own thread while a flight is under way: the wait until it is
// shown, and the longest turn of the event loop meanwhile (a slice of the
// copy, or the turn that shows the flight with its repaint).
struct Wait
{
    double wallMs = 0;
    double longestTurnMs = 0;
};

Wait waitForFlight(FlightPreviewPanel *panel)
{
    Wait wait;
    QElapsedTimer all;
    all.start();
    while (panel->isFlying() && all.elapsed() < 60000) {
        QElapsedTimer turn;
        turn.start();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        wait.longestTurnMs = qMax(wait.longestTurnMs, msSince(turn));
    }
    // The repaint the flight's marks queued.
    QElapsedTimer turn;
    turn.start();
    QCoreApplication::processEvents();
    wait.longestTurnMs = qMax(wait.longestTurnMs, msSince(turn));
    wait.wallMs = msSince(all);
    return wait;
}

class PreviewRows
{
public:
    PreviewRows(MainWindow *window, int chainBlocks, bool quick)
        : ui(window->uiManager), panel(ui->flightPreviewPanel()), chainBlocks(chainBlocks),
          runs(quick ? 3 : 7)
    {}

    QList<Figure> measure()
    {
        QList<Figure> figures;
        Figure open(QStringLiteral("opening the preview panel on the program"),
                    chainBlocks,
                    QStringLiteral("ms"));
        Figure own(QStringLiteral("opening the preview panel: the preview's own part"),
                   chainBlocks,
                   QStringLiteral("ms"));
        Figure openShown(QStringLiteral("preview: flight shown after opening (wall)"),
                         chainBlocks,
                         QStringLiteral("ms"));
        Figure turn(QStringLiteral("preview: longest turn until the flight is shown"),
                    chainBlocks,
                    QStringLiteral("ms"));
        for (int run = 0; run < runs; ++run) {
            if (panel->opened)
                clickTicket();
            QElapsedTimer timer;
            timer.start();
            clickTicket();
            QCoreApplication::processEvents(); // the panel's widgets painted
            open.add(msSince(timer));
            const Wait wait = waitForFlight(panel);
            openShown.add(msSince(timer));
            turn.add(wait.longestTurnMs);
            // What opening asks of the preview alone: the sketch handed over
            // as new, the copy's first slice and the flight's thread started.
            panel->programReplaced();
            timer.start();
            panel->programChanged(ui->sketch);
            own.add(msSince(timer));
            waitForFlight(panel);
        }
        figures << open << own << openShown << turn;
        figures << Figure::single(QStringLiteral("preview: commands recorded"),
                                  chainBlocks,
                                  panel->flight().steps.size(),
                                  QStringLiteral("steps"));
        figures << measureRefresh();
        figures << measureDrawing();
        if (panel->opened)
            clickTicket();
        return figures;
    }

private:
    // A press and release on the panel's ticket, as the window delivers
    // them, with the frame they paint.
    void clickTicket()
    {
        const QPoint at =
            ui->panelSurface->pos() + QPoint(panel->ticketX + panel->ticketWidth / 2,
                                             panel->ticketTop + panel->ticketHeight / 2);
        QMouseEvent press(
            QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(
            QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        ui->windowMousePress(&press);
        ui->windowMouseRelease(&release);
    }

    CodeBlock *firstTypedSlot() const
    {
        for (CodeBlock *block = ui->codeField->getStartBlock(); block; block = block->next) {
            for (int i = 0; i < block->getArgsCount(); ++i) {
                if (block->getArgBlock(i)->type == ArgSlotBlock)
                    return block->getArgBlock(i);
            }
        }
        return nullptr;
    }

    // One slot typed into and the frame painted (the sketch written again
    // and handed to the panel, the copy's first slice, the flight's thread
    // started), then the turns until the flight is shown.
    QList<Figure> measureRefresh()
    {
        Figure refresh(QStringLiteral("preview refresh after one typed slot"),
                       chainBlocks,
                       QStringLiteral("ms"));
        Figure own(QStringLiteral("preview refresh: the preview's own part"),
                   chainBlocks,
                   QStringLiteral("ms"));
        Figure turn(QStringLiteral("preview refresh: longest turn until the flight is shown"),
                    chainBlocks,
                    QStringLiteral("ms"));
        Figure shown(QStringLiteral("preview refresh: flight shown (wall)"),
                     chainBlocks,
                     QStringLiteral("ms"));
        CodeBlock *slot = firstTypedSlot();
        if (!slot || !panel->opened)
            return {};
        for (int run = 0; run < runs; ++run) {
            slot->lineEditUpdated(slot->size, QString::number(run % 2 ? 90 : 80));
            QElapsedTimer timer;
            timer.start();
            ui->renderPixmaps();
            refresh.add(msSince(timer));
            const Wait wait = waitForFlight(panel);
            shown.add(msSince(timer));
            turn.add(wait.longestTurnMs);
            // The preview's part of that frame: the new sketch handed over.
            panel->programReplaced();
            timer.start();
            panel->programChanged(ui->sketch);
            own.add(msSince(timer));
            waitForFlight(panel);
        }
        return {refresh, own, turn, shown};
    }

    // The panel's view handed a long recording and painting its first frame.
    QList<Figure> measureDrawing()
    {
        Figure drawing(QStringLiteral("drawing the preview of a 50,000-command recording, "
                                      "in the panel"),
                       chainBlocks,
                       QStringLiteral("ms"));
        const QVector<FlightView::Point> flight = wanderingFlight(recordingCommands);
        FlightView *view = panel->view;
        QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
        for (int run = 0; run < runs; ++run) {
            QElapsedTimer timer;
            timer.start();
            view->setFlight(flight, recordingCommands * commandSeconds, 2.5, 4.0);
            QPainter painter(&image);
            view->render(&painter);
            painter.end();
            drawing.add(msSince(timer));
        }
        return {drawing};
    }

    UI_Manager *ui;
    FlightPreviewPanel *panel;
    int chainBlocks;
    int runs;
};

} // namespace

QList<Figure> measurePreviewRows(MainWindow *window, int chainBlocks, bool quick)
{
    return PreviewRows(window, chainBlocks, quick).measure();
}
