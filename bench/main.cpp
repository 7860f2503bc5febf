// kivora-bench: times the studio on programs of 100, 1,000, 5,000 and 20,000
// blocks (open, save, sketch generation, flight preview, a drag frame of a loose
// block and of one from the Start chain), the flight preview's drawing of
// recordings up to 50,000 commands, its start-up and its memory
// per block, and checks that a single chain of 100,000 blocks opens, paints,
// generates and saves. Prints a table, or with --json one JSON object a line.
//
// Everything runs offscreen in a temporary home folder, so the user's
// preferences and projects are never touched.

#include "app/mainwindow.h"
#include "app/resources.h"
#include "bench/benchreport.h"
#include "bench/benchsupport.h"
#include "bench/childprobes.h"
#include "bench/editingrows.h"
#include "bench/previewdrawing.h"
#include "bench/previewrows.h"
#include "blocks/codeblock.h"
#include "editor/codefield.h"
#include "history/edithistory.h"
#include "library/blockslibrary.h"
#include "preview/flightpreview.h"
#include "storage/codesaver.h"
#include "support/programfactory.h"
#include "ui/surface.h"
#include "ui/ui_manager.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QVBoxLayout>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

const QString boardMacro = QStringLiteral("VANTOR_V8");

struct Options
{
    bool json = false;
    bool quick = false;
    // Only the drawing of the flight preview: no window, no projects.
    bool previewDrawingOnly = false;
    QList<int> sizes{100, 1000, 5000, 20000};
    int stressBlocks = 100000;
    // Where the projects are written and kept, for profiling; a temporary
    // folder when empty.
    QString projectsFolder;
};

// A canvas and palette as the studio builds them, never shown: the program
// factory fills it and the saver writes it.
struct HiddenField
{
    HiddenField() : palettePixmap(260, 600)
    {
        layout = new QVBoxLayout(&host);
        painter.begin(&palettePixmap);
        field.reset(new CodeField(&painter, QPoint(0, 0), QPoint(260, 0), layout));
    }
    ~HiddenField()
    {
        field.reset();
        painter.end();
    }

    QWidget host;
    QVBoxLayout *layout = nullptr;
    QPixmap palettePixmap;
    QPainter painter;
    std::unique_ptr<CodeField> field;
};

QString generate(CodeGenerator &generator, CodeField *field)
{
    QList<CodeBlock *> headers = field->getFunctionHeaders();
    return generator.generateCode(
        field->getStartBlock(), &headers, &field->library->variables, boardMacro);
}

class Bench
{
public:
    Bench(const Options &options, const QString &folder, Report &report)
        : options(options), folder(folder), saver(folder + QLatin1Char('/'), "sketch"),
          report(report)
    {
        window.reset(new MainWindow(QString()));
        window->resize(windowSize);
        window->show();
        canvasWatcher.reset(new PaintWatcher(ui()->canvasSurface));
        canvasWatcher->waitForPaint();
    }

    UI_Manager *ui() const { return window->uiManager; }
    CodeField *field() const { return ui()->codeField; }

    QString writeProject(int size, int &chainBlocks)
    {
        HiddenField hidden;
        ProgramFactory factory(hidden.field.get());
        chainBlocks = factory.buildFlightScript(size);
        const QString path = folder + QStringLiteral("/flight-%1.kvsp").arg(size);
        if (!saver.saveCode(hidden.field.get(), path))
            qFatal("kivora-bench: cannot write %s", qPrintable(path));
        return path;
    }

    void measureSize(int size)
    {
        int chainBlocks = 0;
        const QString path = writeProject(size, chainBlocks);
        const int heavyRuns = options.quick ? 3 : (size >= 5000 ? 7 : 11);

        Figure load(QStringLiteral("open (loadCode)"), chainBlocks, QStringLiteral("ms"));
        Figure openFrame(QStringLiteral("open + first frame"), chainBlocks, QStringLiteral("ms"));
        for (int run = 0; run < heavyRuns; ++run) {
            clearProject(field());
            QElapsedTimer timer;
            timer.start();
            saver.loadCode(field(), path);
            load.add(msSince(timer));

            clearProject(field());
            ui()->redraw();
            ui()->renderPixmaps();
            canvasWatcher->waitForPaint();
            timer.start();
            ui()->loadProject(path);
            canvasWatcher->waitForPaint();
            openFrame.add(msSince(timer));
            settle();
        }
        report.add(load);
        report.add(openFrame);
        if (ProgramFactory::countChainBlocks(field()) != chainBlocks)
            qFatal("kivora-bench: the project opened with another block count");

        Figure save(QStringLiteral("save"), chainBlocks, QStringLiteral("ms"));
        const QString copyPath = folder + QStringLiteral("/copy-%1.kvsp").arg(size);
        for (int run = 0; run < heavyRuns; ++run) {
            QElapsedTimer timer;
            timer.start();
            saver.saveCode(field(), copyPath);
            save.add(msSince(timer));
        }
        report.add(save);

        // What an edit costs: one slot typed into, then the sketch written
        // again (the lines of the other statements are copied).
        Figure generation(QStringLiteral("generate"), chainBlocks, QStringLiteral("ms"));
        CodeGenerator generator;
        generate(generator, field());
        CodeBlock *slot = firstTypedSlot();
        for (int run = 0; run < (options.quick ? 5 : 21); ++run) {
            slot->lineEditUpdated(slot->size, QString::number(run % 2 ? 90 : 80));
            QElapsedTimer timer;
            timer.start();
            const QString code = generate(generator, field());
            generation.add(msSince(timer));
        }
        report.add(generation);
        Figure scratch(
            QStringLiteral("generate, every line anew"), chainBlocks, QStringLiteral("ms"));
        for (int run = 0; run < (options.quick ? 5 : 21); ++run) {
            CodeGenerator fresh(CodeGenerator::Reuse::Nothing);
            QElapsedTimer timer;
            timer.start();
            const QString code = generate(fresh, field());
            scratch.add(msSince(timer));
        }
        report.add(scratch);

        // The whole preview of an edit: line map (from the sketch generated
        // above), interpretation and checks.
        Figure preview(QStringLiteral("flight preview"), chainBlocks, QStringLiteral("ms"));
        for (int run = 0; run < (options.quick ? 5 : 21); ++run) {
            QElapsedTimer timer;
            timer.start();
            const FlightRecord record =
                FlightPreview::fly(FlightPreview::programOf(field()->getStartBlock(),
                                                            field()->getFunctionHeaders(),
                                                            field()->library->variables));
            preview.add(msSince(timer));
        }
        report.add(preview);
        for (const Figure &figure : measurePreviewRows(window.get(), chainBlocks, options.quick))
            report.add(figure);

        report.add(measureLooseDragFrames(chainBlocks));
        report.add(measureStartChainDragFrames(chainBlocks));
        measureHistory(chainBlocks);
        EditingRows(ui(), canvasWatcher.get(), report, options.quick).measure(chainBlocks);
    }

    // The edit history of the opened program: one slot typed into per step,
    // as many steps as the history keeps at least.
    void measureHistory(int chainBlocks)
    {
        EditHistory *history = ui()->history;
        history->reset(true);
        history->record(); // the state the steps start from
        CodeBlock *slot = firstTypedSlot();
        Figure record(QStringLiteral("history: record a step"), chainBlocks, QStringLiteral("ms"));
        const int steps = 200;
        for (int i = 0; i < steps; ++i) {
            slot->lineEditUpdated(slot->size, QString::number(i));
            QElapsedTimer timer;
            timer.start();
            history->record();
            record.add(msSince(timer));
        }
        report.add(record);
        report.add(Figure::single(QStringLiteral("history: 200 steps held"),
                                  chainBlocks,
                                  double(history->heldBytes()) / (1024.0 * 1024.0),
                                  QStringLiteral("MB")));
        Figure undo(QStringLiteral("history: undo a step"), chainBlocks, QStringLiteral("ms"));
        for (int i = 0; i < (options.quick ? 3 : 9); ++i) {
            QElapsedTimer timer;
            timer.start();
            history->undo();
            undo.add(msSince(timer));
        }
        report.add(undo);
        Figure redo(QStringLiteral("history: redo a step"), chainBlocks, QStringLiteral("ms"));
        for (int i = 0; i < (options.quick ? 3 : 9); ++i) {
            QElapsedTimer timer;
            timer.start();
            history->redo();
            redo.add(msSince(timer));
        }
        report.add(redo);

        // Statements pulled off the Start chain into a chain of their own,
        // the most common drag: the change spans two chains, so the documents
        // are lined up chain by chain. The last few, and the whole second half.
        measurePull(QStringLiteral("history: undo or redo pulling off the last statements"),
                    chainBlocks,
                    0.998);
        measurePull(
            QStringLiteral("history: undo or redo pulling off half the chain"), chainBlocks, 0.5);
        measureFunctionStep(chainBlocks);
        history->reset(true);
    }

    // A function's definition put on the canvas changes both ends of the
    // document: its header at the top, its chain at the end of the heads.
    void measureFunctionStep(int chainBlocks)
    {
        EditHistory *history = ui()->history;
        BlocksLibrary *library = field()->library;
        library->funcNameEdit->setText(QStringLiteral("benchStep"));
        library->createFunctionBtnClick();
        const QList<CodeBlock *> &functions = library->tabBlocks[BlocksLibrary::userBlocksTabIndex];
        if (functions.isEmpty())
            return;
        history->record();
        auto *header = new CodeBlock(*functions.last(), FunctionHeaderBlock);
        header->position = field()->getStartBlock()->position + QPoint(2400, 0);
        field()->addNewCodeBlock(header);
        if (!history->record())
            return;
        report.add(Figure::single(QStringLiteral("history: a function added, held by its step"),
                                  chainBlocks,
                                  double(history->newestStepBytes()) / 1024.0,
                                  QStringLiteral("KB")));
        history->undo();
    }

    void measurePull(const QString &name, int chainBlocks, double from)
    {
        EditHistory *history = ui()->history;
        Figure pull(name, chainBlocks, QStringLiteral("ms"));
        CodeBlock *start = field()->getStartBlock();
        CodeBlock *point = cutPointPast(start, from);
        if (!point)
            return;
        CodeBlock *rest = point->cutAfter();
        rest->position = start->position + QPoint(1200, 0);
        field()->codeBlocks->append(rest);
        history->record();
        for (int i = 0; i < (options.quick ? 4 : 10); ++i) {
            QElapsedTimer timer;
            timer.start();
            if (i % 2 == 0)
                history->undo();
            else
                history->redo();
            pull.add(msSince(timer));
        }
        report.add(pull);
        // Back together for the next figure.
        history->undo();
    }

    // The first statement past the given share of the chain after which no
    // opener waits for its bar, so that cutting there keeps every bar with
    // its opener; null when there is none.
    static CodeBlock *cutPointPast(CodeBlock *head, double share)
    {
        int length = 0;
        for (CodeBlock *block = head; block; block = block->next)
            ++length;
        int open = 0;
        int index = 0;
        for (CodeBlock *block = head; block && block->next; block = block->next, ++index) {
            if (isCompoundOpener(block->type))
                ++open;
            else if (block->type == EndBlock)
                --open;
            if (open == 0 && index >= int(length * share) && block->next->type != ElseBlock &&
                block->next->type != EndBlock)
                return block;
        }
        return nullptr;
    }

    // The first slot of the Start chain that takes typed text.
    CodeBlock *firstTypedSlot() const
    {
        for (CodeBlock *block = field()->getStartBlock(); block; block = block->next) {
            for (int i = 0; i < block->getArgsCount(); ++i) {
                if (block->getArgBlock(i)->type == ArgSlotBlock)
                    return block->getArgBlock(i);
            }
        }
        qFatal("kivora-bench: no slot to type into");
    }

    // A block from the palette moved about an empty part of the canvas: no
    // chain changes, so a frame should cost the same for any program size.
    Figure measureLooseDragFrames(int chainBlocks)
    {
        const QList<CodeBlock *> &motion = field()->library->tabBlocks[0];
        return measureDragFrames(QStringLiteral("drag frame, loose block"),
                                 chainBlocks,
                                 motion.at(2)->position + QPoint(6, 6));
    }

    // A plain block pulled out of the Start chain and moved about beside it:
    // the chain changes once, at the pull, and not while the block moves.
    Figure measureStartChainDragFrames(int chainBlocks)
    {
        const QPoint canvas = ui()->canvasSurface->pos();
        CodeBlock *start = field()->getStartBlock();
        CodeBlock *taken = start ? start->next : nullptr;
        while (taken && (taken->type != CallBlock || taken->getArgsCount() > 0))
            taken = taken->next;
        if (!taken)
            qFatal("kivora-bench: the Start chain holds no plain block");
        return measureDragFrames(QStringLiteral("drag frame, block from the Start chain"),
                                 chainBlocks,
                                 canvas + taken->position + QPoint(6, 6));
    }

    // A point of the window right of every block in view, where a held
    // block snaps to nothing.
    QPoint emptyCanvasSpot() const
    {
        const int canvasHeight = ui()->canvasSurface->height();
        int right = 0;
        for (CodeBlock *head : qAsConst(*field()->codeBlocks)) {
            for (CodeBlock *block = head; block; block = block->next) {
                if (block->position.y() < canvasHeight)
                    right = qMax(right, block->position.x() + block->size.width());
            }
        }
        const QPoint spot = ui()->canvasSurface->pos() + QPoint(right + 150, 300);
        if (spot.x() + 300 > windowSize.width())
            qFatal("kivora-bench: no empty room right of the program");
        return spot;
    }

    // Presses at grip and moves the held block over an empty part of the
    // canvas, each move through the UI manager as the window delivers it, then
    // drops it on the palette, which releases it.
    Figure measureDragFrames(const QString &name, int chainBlocks, QPoint grip)
    {
        Figure frame(name, chainBlocks, QStringLiteral("ms"));
        QMouseEvent press(
            QEvent::MouseButtonPress, grip, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        ui()->windowMousePress(&press);
        canvasWatcher->waitForPaint();

        const QPoint empty = emptyCanvasSpot();
        const int moves = options.quick ? 20 : 60;
        for (int i = 0; i < moves + 5; ++i) {
            const QPoint p = empty + QPoint((i % 20) * 4, (i % 20) * 6);
            QElapsedTimer timer;
            timer.start();
            ui()->windowMouseMove(p);
            canvasWatcher->waitForPaint();
            if (i >= 5) // the first moves pull the block out and warm the caches up
                frame.add(msSince(timer));
        }
        QMouseEvent release(QEvent::MouseButtonRelease,
                            QPointF(100, 300),
                            Qt::LeftButton,
                            Qt::NoButton,
                            Qt::NoModifier);
        ui()->windowMouseMove(QPoint(100, 300));
        ui()->windowMouseRelease(&release);
        canvasWatcher->waitForPaint();
        return frame;
    }

    // A single chain of 100,000 blocks: opens, paints, generates and saves
    // without overflowing the stack (a crash ends the program instead).
    void measureStress()
    {
        const QString path = folder + QStringLiteral("/chain-%1.kvsp").arg(options.stressBlocks);
        int chainBlocks = 0;
        {
            HiddenField hidden;
            ProgramFactory factory(hidden.field.get());
            chainBlocks = factory.buildPlainChain(options.stressBlocks);
            if (!saver.saveCode(hidden.field.get(), path))
                qFatal("kivora-bench: cannot write %s", qPrintable(path));
        }
        clearProject(field());
        ui()->redraw();
        ui()->renderPixmaps();
        canvasWatcher->waitForPaint();

        QElapsedTimer timer;
        timer.start();
        ui()->loadProject(path);
        canvasWatcher->waitForPaint();
        report.add(Figure::single(
            QStringLiteral("single chain: open + first frame"), chainBlocks, msSince(timer)));
        if (ProgramFactory::countChainBlocks(field()) != chainBlocks)
            qFatal("kivora-bench: the long chain opened with another block count");

        CodeGenerator generator;
        timer.start();
        const QString code = generate(generator, field());
        report.add(
            Figure::single(QStringLiteral("single chain: generate"), chainBlocks, msSince(timer)));
        timer.start();
        if (!saver.saveCode(field(), folder + QStringLiteral("/chain-copy.kvsp")))
            qFatal("kivora-bench: cannot save the long chain");
        report.add(
            Figure::single(QStringLiteral("single chain: save"), chainBlocks, msSince(timer)));
        clearProject(field());
    }

    const Options &options;
    QString folder;
    CodeSaver saver;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<PaintWatcher> canvasWatcher;
    Report &report;
};

Options parseOptions(const QStringList &arguments)
{
    Options options;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("--json")) {
            options.json = true;
        } else if (argument == QLatin1String("--quick")) {
            options.quick = true;
        } else if (argument == QLatin1String("--preview-drawing")) {
            options.previewDrawingOnly = true;
        } else if (argument == QLatin1String("--stress") && i + 1 < arguments.size()) {
            options.stressBlocks = arguments.at(++i).toInt();
        } else if (argument == QLatin1String("--projects") && i + 1 < arguments.size()) {
            options.projectsFolder = arguments.at(++i);
        } else if (argument == QLatin1String("--sizes") && i + 1 < arguments.size()) {
            options.sizes.clear();
            for (const QString &size : arguments.at(++i).split(QLatin1Char(',')))
                options.sizes.append(size.toInt());
        } else {
            std::fprintf(stderr,
                         "usage: kivora-bench [--json] [--quick] [--preview-drawing] [--sizes "
                         "100,1000,5000,20000] [--stress "
                         "100000] [--projects FOLDER]\n");
            std::exit(2);
        }
    }
    return options;
}

} // namespace

int main(int argc, char *argv[])
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const bool child = argc > 1 && (qstrcmp(argv[1], "--startup-child") == 0 ||
                                    qstrcmp(argv[1], "--memory-child") == 0);
    // The studio keeps its preferences and build folder in the home folder:
    // a temporary one, inherited by the child processes.
    std::unique_ptr<QTemporaryDir> home;
    if (!child) {
        home.reset(new QTemporaryDir);
        qputenv("HOME", home->path().toLocal8Bit());
    }
    // Diagnostic lines would only disturb the table.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
        if (type == QtFatalMsg || type == QtCriticalMsg)
            std::fprintf(stderr, "%s\n", qPrintable(text));
    });

    QApplication app(argc, argv);
    initKivoraResources();
    if (argc > 1 && qstrcmp(argv[1], "--startup-child") == 0)
        return runStartupChild(app);
    if (argc > 2 && qstrcmp(argv[1], "--memory-child") == 0)
        return runMemoryChild(QString::fromLocal8Bit(argv[2]));

    const Options options = parseOptions(app.arguments());
    QTemporaryDir temporaryProjects;
    const QString projectsPath =
        options.projectsFolder.isEmpty() ? temporaryProjects.path() : options.projectsFolder;
    QDir().mkpath(projectsPath);
    Report report(options.json);
    if (options.previewDrawingOnly) {
        for (const Figure &figure : measurePreviewDrawing(options.quick))
            report.add(figure);
        report.printTable();
        return 0;
    }
    {
        Bench bench(options, projectsPath, report);
        for (int size : options.sizes)
            bench.measureSize(size);
        bench.measureStress();
    }
    for (const Figure &figure : measurePreviewDrawing(options.quick))
        report.add(figure);
    report.add(measureStartup(options.quick));
    {
        HiddenField hidden;
        ProgramFactory factory(hidden.field.get());
        factory.buildFlightScript(5000);
        CodeSaver saver(projectsPath + QLatin1Char('/'), "sketch");
        saver.saveCode(hidden.field.get(), projectsPath + QStringLiteral("/memory.kvsp"));
    }
    for (const Figure &figure : measureMemory(projectsPath + QStringLiteral("/memory.kvsp")))
        report.add(figure);
    report.printTable();
    return 0;
}
