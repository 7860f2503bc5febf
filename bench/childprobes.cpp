/*
 * Measures start-up time and memory by running the benchmark's own executable again and reading
 * what it prints. The child functions open a window, wait for its canvas to paint and write one
 * line: the word "painted", or three byte counts and a block count. The parent functions start the
 * child with the matching option and read that line by position, so both sides must change
 * together.
 */
#include "bench/childprobes.h"

#include "app/mainwindow.h"
#include "app/startup.h"
#include "bench/benchsupport.h"
#include "editor/codefield.h"
#include "storage/codesaver.h"
#include "support/programfactory.h"
#include "ui/surface.h"
#include "ui/ui_manager.h"

#include <QApplication>
#include <QProcess>
#include <QTranslator>

#include <cstdio>
#include <memory>

#include <malloc.h>

int runStartupChild(QApplication &app)
{
    QTranslator translator;
    installSystemTranslation(app, translator);
    MainWindow window{QString()};
    window.resize(windowSize);
    window.show();
    PaintWatcher watcher(window.uiManager->canvasSurface);
    watcher.waitForPaint();
    std::printf("painted\n");
    std::fflush(stdout);
    return watcher.painted ? 0 : 1;
}

int runMemoryChild(const QString &path)
{
    MainWindow window{QString()};
    window.resize(windowSize);
    window.show();
    PaintWatcher watcher(window.uiManager->canvasSurface);
    watcher.waitForPaint();
    // The window is emptied and drawn once first, so its own memory and its surfaces already count
    // in the baseline and not towards the blocks.
    clearProject(window.uiManager->codeField);
    window.uiManager->redraw();
    window.uiManager->renderPixmaps();
    watcher.waitForPaint();

    // Right after reading, before anything hands freed memory back: the
    // figure that counts. Then, opened the way loadProject opens it, with the
    // first frame (layout, sketch, code browser) and the heap trimmed.
    const long before = residentBytes();
    window.uiManager->saver->loadCode(window.uiManager->codeField, path);
    const long loaded = residentBytes();
    window.uiManager->codeLoadComplete();
    watcher.waitForPaint();
    settle();
    malloc_trim(0);
    const long trimmed = residentBytes();
    const int blocks = ProgramFactory::countChainBlocks(window.uiManager->codeField);
    std::printf("%ld %ld %ld %d\n", before, loaded, trimmed, blocks);
    std::fflush(stdout);
    return 0;
}

static QProcess *startChild(const QStringList &arguments)
{
    auto *child = new QProcess;
    // Diagnostics go to the parent's standard error, which leaves only the report line on the
    // channel the parent parses. The caller owns the returned process.
    child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child->start(QCoreApplication::applicationFilePath(), arguments);
    return child;
}

Figure measureStartup(bool quick)
{
    Figure startup(QStringLiteral("start-up to first frame"), 0, QStringLiteral("ms"));
    for (int run = 0; run < (quick ? 3 : 7); ++run) {
        QElapsedTimer timer;
        timer.start();
        std::unique_ptr<QProcess> child(startChild({QStringLiteral("--startup-child")}));
        // The ten seconds limit one wait, not the start-up: the loop goes on until a whole line
        // has arrived or the child has ended.
        while (!child->canReadLine() && child->state() != QProcess::NotRunning)
            child->waitForReadyRead(10000);
        // Read before the line is checked and before the child exits, so its shutdown does not
        // count.
        const double elapsed = msSince(timer);
        if (child->readLine().trimmed() != "painted")
            qFatal("kivora-bench: the start-up probe painted no frame");
        startup.add(elapsed);
        child->waitForFinished(10000);
    }
    return startup;
}

QList<Figure> measureMemory(const QString &path)
{
    std::unique_ptr<QProcess> child(startChild({QStringLiteral("--memory-child"), path}));
    child->waitForFinished(600000);
    const QList<QByteArray> fields = child->readAllStandardOutput().simplified().split(' ');
    const long before = fields.value(0).toLong();
    const long loaded = fields.value(1).toLong();
    const long trimmed = fields.value(2).toLong();
    // value() gives an empty field when the output is too short, and that converts to 0. A child
    // that printed nothing therefore ends in the check below instead of a division by zero.
    const int blocks = fields.value(3).toInt();
    if (blocks <= 0)
        qFatal("kivora-bench: the memory probe opened no blocks");
    // Growth of 4,096,000 bytes over 2,000 blocks is 2,048 bytes each, reported as 2 KB.
    return {Figure::single(QStringLiteral("resident memory per block"),
                           blocks,
                           double(loaded - before) / blocks / 1024.0,
                           QStringLiteral("KB")),
            Figure::single(QStringLiteral("  live, after malloc_trim"),
                           blocks,
                           double(trimmed - before) / blocks / 1024.0,
                           QStringLiteral("KB"))};
}
