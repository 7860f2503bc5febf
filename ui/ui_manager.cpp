#include "ui_manager.h"

#include "app/mainwindow.h"
#include "app/preferencesmanager.h"
#include "editor/codeblocksdrawtheme.h"
#include "editor/codefield.h"
#include "editor/codefieldrenderer.h"
#include "history/edithistory.h"
#include "library/blockslibrary.h"
#include "storage/codesaver.h"
#include "storage/safefile.h"
#include "toolchain/programuploader.h"
#include "ui/autosaver.h"
#include "ui/codebrowserpanel.h"
#include "ui/flightpreviewpanel.h"
#include "ui/runpanel.h"
#include "ui/saveloadpanel.h"
#include "ui/surface.h"
#include "ui/ui_panel.h"

#include <QApplication>
#include <QComboBox>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTextEdit>
#include <QTimer>
#include <QToolTip>
#include <QtMath>

#include <cmath>

#ifdef __GLIBC__
#include <malloc.h>
#endif

int UI_Manager::rightTicketWidth = 50;
int UI_Manager::libraryDefaultWidth = 260;

namespace {

// One arrow key press moves the view this far.
const int keyPanStep = 40;
// Pastes settle nested block sizes, which follow their arguments one paint later.
const int pasteSettlePaints = 5;

// The surface's painter stays open on its pixmap, so the pixmap is cleared
// through it rather than by filling the pixmap.
void clearToTransparent(Surface *surface)
{
    QPainter *painter = surface->painter;
    painter->save();
    painter->resetTransform();
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    painter->fillRect(QRect(QPoint(0, 0), surface->pixmap->size()), Qt::transparent);
    painter->restore();
}

QPoint roundedPosition(const QMouseEvent *event)
{
    const QPointF local = event->localPos();
    return QPoint(qRound(local.x()), qRound(local.y()));
}

// Reading a project frees the file's text and its parsed document, several
// times the size of the blocks they became; glibc would keep those pages for
// later allocations. Handed back once the first frame is up, so that opening
// does not wait for it.
const int freedMemoryDelayMs = 200;

void returnFreedMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

} // namespace

UI_Manager::UI_Manager(QSize size,
                       QLayout *layout,
                       QString appFolderPath,
                       RendererInterface *renderer)
    : QObject(nullptr)
{
    // The preference is cut down to tenths: 1.26 works as 1.2.
    const int scaleTenths = int(PreferencesManager::uiScaleFactor * 10.0f);
    const float scale = float(scaleTenths) / 10.0f;
    CodeBlocksDrawTheme::computeThemeSizes(scaleTenths);
    BlocksLibrary::initUISizes(scale);
    UI_Panel::uiScaleFactor = scale;
    libraryDefaultWidth = int(260.0f * scale);
    rightTicketWidth = int(50.0f * scale);
    stripWidth = rightTicketWidth;

    createFolders();
    saver = new CodeSaver(buildFolder, sketchName);
    uploader = new ProgramUploader(appFolderPath, this);

    createSurfaces(renderer);
    this->layout = layout;
    resize(size);
    // Added lowest first: the canvas reaches under the ticket column, the
    // overlay covers palette and canvas, the panel strip lies on top.
    layout->addWidget(canvasSurface);
    layout->addWidget(librarySurface);
    layout->addWidget(overlaySurface);
    layout->addWidget(panelSurface);

    const QPoint overlayPos = overlaySurface->pos();
    const QPoint fieldOffset = canvasSurface->pos() - overlayPos;
    codeField = new CodeField(librarySurface->painter, overlayPos, fieldOffset, layout);
    codeRenderer = new CodefieldRenderer(codeField,
                                         canvasSurface->painter,
                                         librarySurface->painter,
                                         overlaySurface->painter,
                                         overlaySurface->pixmap,
                                         overlayPos,
                                         fieldOffset,
                                         layout,
                                         PreferencesManager::backgroundColor);

    // The overlay lies over the palette and takes the pointer, so a palette
    // entry's description is the overlay's tooltip while the pointer is on it;
    // a tip still showing belongs to the entry the pointer left.
    connect(codeField->library, &BlocksLibrary::toolTipChanged, this, [this](const QString &text) {
        overlaySurface->setToolTip(text);
        QToolTip::hideText();
    });
    createPanels(appFolderPath, scale);

    dragPanel = -1;
    openPanel = -1;
    dragging = false;
    lastMousePos = QPoint(0, 0);
    scrollTimer = new QTimer(this);
    connect(scrollTimer, &QTimer::timeout, this, &UI_Manager::smoothScrollUpdate);

    autosaver = new Autosaver(
        saver, codeField, [this] { return saveLoadPanel()->projectPath; }, this);
    connect(saveLoadPanel(), &SaveLoadPanel::projectSaved, autosaver, &Autosaver::removeRecovery);
    // A save that failed leaves the work on the canvas alone: the copy catches up at once.
    connect(saveLoadPanel(), &SaveLoadPanel::projectSaveFailed, autosaver, &Autosaver::autosave);
    autosaver->start();

    setZoomPercent(PreferencesManager::canvasZoomPercent, canvasSurface->pos());

    // The canvas and the palette bracket their own steps; the history's
    // filter records after every release as a safety net.
    history = new EditHistory(codeField, saver, this);
    qApp->installEventFilter(history);
    connect(history,
            &EditHistory::restored,
            flightPreviewPanel(),
            &FlightPreviewPanel::programReplaced);
    connect(history, &EditHistory::restored, this, &UI_Manager::repaintProgram);
    connect(saveLoadPanel(), &SaveLoadPanel::projectSaved, history, &EditHistory::markSaved);
}

UI_Manager::~UI_Manager()
{
    delete scrollTimer;
    scrollTimer = nullptr;
    // Neither may record the canvas that is being taken apart.
    delete history;
    history = nullptr;
    delete autosaver;
    autosaver = nullptr;
    // The renderer takes its input field out of the layout and out of the
    // code field, so it goes while the code field still exists; the code
    // field then releases the canvas and the palette. Both before the surfaces go.
    delete codeRenderer;
    codeRenderer = nullptr;
    delete codeField;
    codeField = nullptr;
    qDeleteAll(panels);
    panels.clear();
    freeResources();
    delete saver;
    saver = nullptr;
}

void UI_Manager::createFolders()
{
    // Each folder is made one level deep, for the user alone; a failure shows
    // later, when a file inside it cannot be written. The application folder
    // is the studio's own, so one an earlier version left open is tightened.
    const QString appFolder =
        QDir::homePath() + QLatin1Char('/') + PreferencesManager::appFolderName;
    if (QDir::home().exists())
        makePrivateFolder(appFolder);

    buildFolder = PreferencesManager::buildFolderPath;
    if (buildFolder.isEmpty())
        buildFolder = QDir::toNativeSeparators(appFolder + QLatin1Char('/'));
    // The sketch and clipboard paths are built by appending the file name.
    if (!buildFolder.endsWith(QLatin1Char('/')) && !buildFolder.endsWith(QDir::separator()))
        buildFolder += QLatin1Char('/');
    // A build folder that is already there may be one the user chose: it
    // keeps its permissions.
    const QFileInfo build(QDir::cleanPath(buildFolder));
    if (!build.exists() && build.dir().exists())
        makePrivateFolder(build.filePath());
}

void UI_Manager::createSurfaces(RendererInterface *renderer)
{
    librarySurface = new Surface();
    canvasSurface = new Surface();
    overlaySurface = new Surface();
    panelSurface = new Surface();
    for (Surface *surface : {librarySurface, canvasSurface, overlaySurface, panelSurface})
        surface->renderer = renderer;
    librarySurface->setObjectName(QStringLiteral("librarySurface"));
    canvasSurface->setObjectName(QStringLiteral("canvasSurface"));
    overlaySurface->setObjectName(QStringLiteral("overlaySurface"));
    panelSurface->setObjectName(QStringLiteral("panelSurface"));
}

void UI_Manager::createPanels(const QString &appFolderPath, float scale)
{
    const int codeIcon = qRound(40.0f * scale);
    const int saveIcon = qRound(35.0f * scale);
    const int playIcon = qRound(37.0f * scale);
    const int flightIcon = qRound(38.0f * scale);

    auto *codeBrowser =
        new CodeBrowserPanel(panelSurface,
                             layout,
                             appFolderPath + QStringLiteral("/images/code_icon.png"),
                             QSize(codeIcon, codeIcon),
                             QPoint(2, 0),
                             20);
    panels.append(codeBrowser);
    connect(codeBrowser, &CodeBrowserPanel::lineClicked, this, &UI_Manager::showBlockOfCodeLine);

    auto *saveLoad = new SaveLoadPanel(panelSurface,
                                       layout,
                                       appFolderPath + QStringLiteral("/images/save_icon.png"),
                                       QSize(saveIcon, saveIcon),
                                       QPoint(4, 0),
                                       80,
                                       saver,
                                       codeField);
    connect(saveLoad, &SaveLoadPanel::codeLoadComplete, this, &UI_Manager::codeLoadComplete);
    panels.append(saveLoad);

    auto *run = new RunPanel(panelSurface,
                             layout,
                             appFolderPath + QStringLiteral("/images/play_icon.png"),
                             QSize(playIcon, playIcon),
                             QPoint(2, 0),
                             140,
                             &generator,
                             saver,
                             uploader,
                             codeField);
    run->finishSlotEdit = [this] {
        if (codeRenderer == nullptr)
            return true;
        const bool kept = codeRenderer->endSlotEdit();
        renderPixmaps();
        return kept;
    };
    connect(run, &RunPanel::uploadFinishedSignal, this, &UI_Manager::uploadFinished);
    // A build marks the blocks of its errors as an upload does, and the next
    // build or upload starts with no marks.
    connect(run, &RunPanel::compileFinishedSignal, this, &UI_Manager::uploadFinished);
    connect(run, &RunPanel::compileStarted, this, &UI_Manager::clearErrorMarks);
    // A program refused before its build is marked as a failed build would be.
    connect(run, &RunPanel::programRefused, this, [this](QList<SourceCodeError> &errors) {
        clearErrorMarks();
        uploadFinished(1, errors);
    });
    connect(run, &RunPanel::uploadStarted, this, &UI_Manager::uploadStarted);
    panels.append(run);

    auto *flight = new FlightPreviewPanel(panelSurface,
                                          layout,
                                          appFolderPath + QStringLiteral("/images/flight_icon.png"),
                                          QSize(flightIcon, flightIcon),
                                          QPoint(2, 0),
                                          200,
                                          codeField);
    connect(flight, &FlightPreviewPanel::showCodeLine, this, &UI_Manager::showBlockOfCodeLine);
    // The renderer goes before the panels, so the marks outlive their painter.
    codeRenderer->drawer.setPreviewMarks(&flight->marks());
    // Marks change while the sketch is generated, after the canvas was painted.
    connect(flight,
            &FlightPreviewPanel::marksChanged,
            this,
            &UI_Manager::repaintProgram,
            Qt::QueuedConnection);
    run->confirmFlash = [flight] { return flight->confirmFlash(); };
    panels.append(flight);
    for (UI_Panel *panel : qAsConst(panels))
        panel->chosenWidth = panel->openWidth;
}

CodeBrowserPanel *UI_Manager::codeBrowserPanel() const
{
    return static_cast<CodeBrowserPanel *>(panels.value(CodeBrowserIndex, nullptr));
}

SaveLoadPanel *UI_Manager::saveLoadPanel() const
{
    return static_cast<SaveLoadPanel *>(panels.value(SaveLoadIndex, nullptr));
}

RunPanel *UI_Manager::runPanel() const
{
    return static_cast<RunPanel *>(panels.value(RunIndex, nullptr));
}

FlightPreviewPanel *UI_Manager::flightPreviewPanel() const
{
    return static_cast<FlightPreviewPanel *>(panels.value(FlightPreviewIndex, nullptr));
}

void UI_Manager::freeResources()
{
    for (Surface **surface : {&librarySurface, &canvasSurface, &overlaySurface, &panelSurface}) {
        if (*surface == nullptr)
            continue;
        if (layout != nullptr)
            layout->removeWidget(*surface);
        delete *surface;
        *surface = nullptr;
    }
}

// ---- Layout and painting ----

void UI_Manager::placeSurface(Surface *surface, QPoint position, QSize size, bool transparent)
{
    surface->setFixedSize(size);
    surface->move(position);
    surface->replacePixmap(size);
    if (transparent) {
        // A new pixmap has no alpha channel; filling it while no painter is
        // open gives it one, so the surfaces below show through.
        surface->painter->end();
        surface->pixmap->fill(Qt::transparent);
        surface->painter->begin(surface->pixmap);
    }
}

void UI_Manager::resize(QSize size)
{
    windowWidth = size.width();
    windowHeight = size.height();
    keepPanelsWithinWindow();
    const int w = windowWidth;
    const int h = windowHeight;
    const int l = libraryDefaultWidth;
    const int t = rightTicketWidth;
    const int s = stripWidth;
    // Sizes never go below one pixel: a pixmap of no size cannot be painted on.
    const int canvasWidth = qMax(1, t + w - s - l);

    placeSurface(librarySurface, QPoint(0, 0), QSize(qMax(1, l), qMax(1, h)), false);
    placeSurface(panelSurface, QPoint(w - s, 0), QSize(qMax(1, s), qMax(1, h)), true);
    placeSurface(canvasSurface, QPoint(l, 0), QSize(canvasWidth, qMax(1, h)), false);
    placeSurface(overlaySurface, QPoint(0, 0), QSize(l + canvasWidth, qMax(1, h)), true);
    overlaySurface->setMouseTracking(true);

    for (UI_Panel *panel : qAsConst(panels))
        panel->resize();

    if (codeRenderer != nullptr) {
        const QPoint overlayPos = overlaySurface->pos();
        codeRenderer->resize(canvasSurface->painter,
                             librarySurface->painter,
                             overlaySurface->painter,
                             overlaySurface->pixmap,
                             overlayPos,
                             canvasSurface->pos() - overlayPos);
        codeRenderer->redraw();
        renderPixmaps();
    }
}

void UI_Manager::keepPanelsWithinWindow()
{
    // A panel widened in a large window stays reachable when the window
    // shrinks: its ticket must remain on screen to close it. It is never
    // narrower than its ticket, which would hide every ticket with it, and
    // it gets its chosen width back as the window grows.
    for (UI_Panel *panel : qAsConst(panels))
        panel->openWidth = qMax(panel->ticketWidth, qMin(panel->chosenWidth, windowWidth));
    if (openPanel != -1)
        stripWidth = panels.at(openPanel)->openWidth;
}

void UI_Manager::renderPixmaps()
{
    // The tickets are painted on a clear strip.
    clearToTransparent(panelSurface);
    for (UI_Panel *panel : qAsConst(panels))
        panel->render();
    generateSourceCode();
    for (Surface *surface : {librarySurface, canvasSurface, overlaySurface, panelSurface})
        surface->present();
}

void UI_Manager::generateSourceCode()
{
    if (codeField == nullptr || codeField->library == nullptr)
        return;
    QList<CodeBlock *> functionHeaders = codeField->getFunctionHeaders();
    const RunPanel *run = runPanel();
    const QString board = run != nullptr ? run->boardMacroName() : QString();
    CodeBlock *start = codeField->getStartBlock();
    SketchInputs inputs(start, functionHeaders, codeField->library->variables, board);
    CodeBrowserPanel *browser = codeBrowserPanel();
    // Text typed into the browser goes at the next frame, as it always did.
    const bool browserEdited = browser != nullptr && browser->isTextEdited();
    if (inputs != shownSketchInputs || browserEdited) {
        sketch =
            generator.generateCode(start, &functionHeaders, &codeField->library->variables, board);
        if (browser != nullptr)
            browser->setCodeText(sketch);
        shownSketchInputs = inputs;
    }
    // The preview flies only while open, and only a sketch it has not flown.
    if (FlightPreviewPanel *flight = flightPreviewPanel())
        flight->programChanged(sketch);
}

void UI_Manager::redraw()
{
    if (codeRenderer != nullptr)
        codeRenderer->redraw();
}

// ---- Pointer events ----

QPoint UI_Manager::toOverlay(QPoint p) const
{
    return p - overlaySurface->pos();
}

void UI_Manager::windowMouseMove(QPoint p)
{
    lastMousePos = p;
    codeRenderer->mouseMove(toOverlay(p));
    codeRenderer->redrawAfterMove();
    renderPixmaps();
    if (dragPanel != -1)
        resizePanelTicketMove(p);
    if (CodeBrowserPanel *browser = codeBrowserPanel())
        browser->codeView->clearFocus();
}

void UI_Manager::windowMousePress(QMouseEvent *event)
{
    const QPoint p = roundedPosition(event);
    checkPanelsMousePress(p);
    // A press that a ticket takes goes nowhere else: the canvas under the
    // ticket column must not grab a block or start a selection.
    pressOnTicket = pressTakenByTicket(p);
    if (pressOnTicket)
        return;
    codeRenderer->mouseDown(toOverlay(p), event->button());
    renderPixmaps();
}

void UI_Manager::windowMouseRelease(QMouseEvent *event)
{
    const QPoint p = roundedPosition(event);
    if (!dragging)
        openPanelIfClicked(p);
    dragPanel = -1;
    dragging = false;
    if (pressOnTicket) {
        pressOnTicket = false;
        renderPixmaps();
        return;
    }
    codeRenderer->mouseUp(toOverlay(p));
    codeRenderer->redraw();
    renderPixmaps();
    markCodeOfClickedBlock();
    history->record();
}

void UI_Manager::markCodeOfClickedBlock()
{
    if (FlightPreviewPanel *flight = flightPreviewPanel())
        flight->showMomentOf(codeField->clickedBlock);
    CodeBrowserPanel *browser = codeBrowserPanel();
    if (browser == nullptr)
        return;
    const CodeLineMap::LineRange lines = codeField->lineMap().codeLinesOf(codeField->clickedBlock);
    browser->highlightLines(lines.first, lines.last);
}

// ---- Shortcuts and project glue ----

void UI_Manager::copyShortcut()
{
    codeField->copyToClipboard(saver, CodeField::clipboardFilePath(buildFolder));
}

void UI_Manager::pasteShortcut()
{
    // The paste lands where the pointer was last seen.
    if (!codeField->pasteFromClipboard(
            saver, CodeField::clipboardFilePath(buildFolder), toOverlay(lastMousePos)))
        return;
    for (int i = 0; i < pasteSettlePaints; ++i)
        codeRenderer->redraw();
    renderPixmaps();
}

void UI_Manager::undoShortcut()
{
    codeField->undoShortcut();
    leaveEditingForHistory();
    history->undo();
}

void UI_Manager::redoShortcut()
{
    leaveEditingForHistory();
    history->redo();
}

void UI_Manager::deleteSelection()
{
    if (codeField->editedSlot != nullptr || codeField->selectedBlocks->isEmpty())
        return;
    codeField->deleteSelection();
    repaintProgram();
}

void UI_Manager::selectAll()
{
    if (codeField->editedSlot != nullptr)
        return;
    codeField->selectAllChains();
    repaintProgram();
}

void UI_Manager::panByKeys(QPoint direction)
{
    if (codeField->editedSlot != nullptr)
        return;
    codeField->panCanvas(-direction * int(keyPanStep / codeField->zoom));
    repaintProgram();
}

void UI_Manager::openPaletteSearch(const QString &typed)
{
    codeField->library->openSearch(typed);
}

bool UI_Manager::isPointerOverPalette() const
{
    return lastMousePos.x() < librarySurface->width() && lastMousePos.y() >= 0;
}

void UI_Manager::leaveEditingForHistory()
{
    // A drag still held is no step: its blocks go back where they came from,
    // so that the undo or redo finds the program a finished operation left.
    if (codeRenderer->cancelHeldPointer())
        repaintProgram();
    // A slot edit in progress is finished first, and is then the step undone.
    codeRenderer->endSlotEdit();
    codeField->resetBlocksSelection();
}

void UI_Manager::repaintProgram()
{
    // Again when a block's size still followed its arguments' in the first
    // frame: the second shows every block where it settled.
    redraw();
    if (codeRenderer != nullptr && !codeRenderer->isEveryChainSettled())
        redraw();
    renderPixmaps();
}

void UI_Manager::saveShortcut()
{
    saveProject();
}

bool UI_Manager::saveProject()
{
    // The recovery copy goes and the history marks the saved point through
    // projectSaved.
    return saveLoadPanel()->saveCode();
}

bool UI_Manager::isProjectLoaded()
{
    return !saveLoadPanel()->projectPath.isEmpty();
}

bool UI_Manager::isCodeModified()
{
    return codeField->isCodeModified();
}

bool UI_Manager::hasUnsavedWork()
{
    history->record();
    return codeField->isCodeModified();
}

bool UI_Manager::isCodeFiledEmpty()
{
    return codeField->isFieldEmpty();
}

void UI_Manager::loadProject(QString path)
{
    SaveLoadPanel *panel = saveLoadPanel();
    if (!saver->loadCode(codeField, path)) {
        // The user has been told. The path is not taken as the project: a
        // save would otherwise overwrite a file that holds no project.
        if (codeField->isFieldEmpty())
            putDefaultBlocks();
        codeLoadComplete();
        return;
    }
    qDebug() << "Project loaded: " << path;
    // A project without a Start block opens without one.
    panel->takeOpenedFile(path);
}

void UI_Manager::putDefaultBlocks()
{
    codeField->putNewStartBlock();
    history->reset(true);
}

void UI_Manager::codeLoadComplete()
{
    // Opening or restoring a copy starts a new history; a restored copy is
    // unsaved work, so no undo leads back to an unmodified program.
    history->reset(!codeField->isCodeModified());
    flightPreviewPanel()->programReplaced();
    repaintProgram();
    // A moment later, so that the first frame is on screen before it.
    QTimer::singleShot(freedMemoryDelayMs, this, returnFreedMemory);
}

void UI_Manager::uploadStarted()
{
    // An upload is where a hanging script or a pulled cable may end the session.
    autosaver->autosave();
    clearErrorMarks();
}

void UI_Manager::clearErrorMarks()
{
    if (!codeField->lineMap().hasErrorMarks())
        return;
    codeField->lineMap().unmarkErrors();
    // Runs start and end on a button or the script's output: no canvas event
    // would show the change until the pointer next moved over the canvas.
    repaintProgram();
}

bool UI_Manager::offerRecovery(const QString &requestedProject)
{
    const QList<Autosaver::Recovery> offers = autosaver->takeLeftCopies(requestedProject);
    for (int i = 0; i < offers.size(); ++i) {
        if (!Autosaver::askToRestore(offers.at(i), i + 1, offers.size()) ||
            !restoreCopy(offers.at(i).copyPath, offers.at(i).projectPath))
            continue;
        // The canvas holds one program: the other copies wait for the next studio.
        const QList<Autosaver::Recovery> waiting = offers.mid(i + 1);
        for (const Autosaver::Recovery &copy : waiting)
            autosaver->release(copy.copyPath);
        if (!waiting.isEmpty())
            Autosaver::tellCopiesWait(waiting.size());
        return true;
    }
    return false;
}

bool UI_Manager::restoreCopy(const QString &copyPath, const QString &copyProject)
{
    // A damaged copy is reported by the saver and leaves the canvas as it was.
    if (!saver->loadCode(codeField, copyPath))
        return false;
    // Ctrl+S saves into the project the copy belongs to, never over the
    // project that was asked for when that is another one.
    saveLoadPanel()->takeRestoredProject(copyProject, copyPath);
    // Still unsaved: the close question must protect it.
    codeField->codeModified = true;
    codeLoadComplete();
    return true;
}

void UI_Manager::discardRecovery()
{
    autosaver->removeRecovery();
}

void UI_Manager::uploadFinished(int errorCode, QList<SourceCodeError> &errors)
{
    Q_UNUSED(errorCode)
    if (errors.isEmpty())
        return;
    codeField->lineMap().markErrors(errors);
    repaintProgram(); // shown at once, as clearErrorMarks does
}
