#pragma once

#include "codegen/codegenerator.h"
#include "codegen/sketchinputs.h"
#include "toolchain/sourcecodeerror.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class Autosaver;
class EditHistory;
class CodeBrowserPanel;
class FlightPreviewPanel;
class CodeField;
class CodeSaver;
class CodefieldRenderer;
class ProgramUploader;
class QLayout;
class QMouseEvent;
class QTimer;
class RendererInterface;
class RunPanel;
class SaveLoadPanel;
class Surface;
class UI_Panel;

// The workspace inside the main window: four paint surfaces (palette, canvas,
// drag overlay, panel strip), the code field with its renderer, the sketch
// generator and the four slide-out panels on the right edge. The main window
// hands it every pointer, wheel and resize event and the four shortcuts; every
// event ends with a repaint that also regenerates the sketch text.
class UI_Manager : public QObject
{
    Q_OBJECT

public:
    // Width of the panel strip while every panel is closed, and of the palette.
    static int rightTicketWidth;
    static int libraryDefaultWidth;

    // Indexes in `panels`.
    enum PanelIndex {
        CodeBrowserIndex = 0,
        SaveLoadIndex = 1,
        RunIndex = 2,
        FlightPreviewIndex = 3
    };

    UI_Manager(QSize size, QLayout *layout, QString appFolderPath, RendererInterface *renderer);
    ~UI_Manager() override;
    UI_Manager(const UI_Manager &) = delete;
    UI_Manager &operator=(const UI_Manager &) = delete;

    void resize(QSize size);
    void renderPixmaps();
    void generateSourceCode();
    void redraw();

    // Positions are in main-window coordinates.
    void windowMouseMove(QPoint p);
    void windowMousePress(QMouseEvent *event);
    void windowMouseRelease(QMouseEvent *event);
    // Whole wheel steps, positive away from the user.
    void windowMouseScroll(int steps);

    void copyShortcut();
    void pasteShortcut();
    void undoShortcut();
    void redoShortcut();
    void saveShortcut();
    // Delete and Backspace: the selected chains go, as one step of the history.
    void deleteSelection();
    // Ctrl+A: every chain on the canvas.
    void selectAll();
    // Arrow keys: the view moves by one step in the direction (-1, 0 or 1 on
    // each axis), the chains the other way.
    void panByKeys(QPoint direction);
    // The part of the canvas not covered by the panel strip, in block units.
    QRect visibleCanvas() const;
    // Canvas zoom in percent, one of zoomSteps. Ctrl+wheel zooms around the
    // pointer (window coordinates), the keys around the canvas centre.
    static const int zoomSteps[];
    int zoomPercent() const { return zoom; }
    void setZoomPercent(int percent, QPoint windowAnchor);
    void zoomByKeys(int steps);
    void resetZoom();
    void zoomByWheel(int steps, QPoint windowPoint);
    // Ctrl+F, or typing over the palette: the search field opens with typed in it.
    void openPaletteSearch(const QString &typed = QString());
    bool isPointerOverPalette() const;
    // A click on a line of the code browser: the block that made it is
    // selected and brought into view.
    void showBlockOfCodeLine(int line);
    // Saves under the project path, or asks for one; false when nothing was saved.
    bool saveProject();

    bool isProjectLoaded();
    bool isCodeModified();
    // What the close question protects: the program differs from the file it
    // was opened from or last saved to, or, without a file, from the canvas a
    // new studio starts with. A change not recorded yet counts.
    bool hasUnsavedWork();
    bool isCodeFiledEmpty();

    void loadProject(QString path);
    void putDefaultBlocks();
    // At start-up, after the project (or the empty canvas) is in place: offers
    // the recovery copies studios no longer running left behind (those of the
    // project being opened first, then newest first), and on yes puts that
    // copy on the canvas as unsaved work of the project it belongs to; the
    // copies not yet offered then wait for the next studio.
    // True when a copy was restored.
    bool offerRecovery(const QString &requestedProject);
    // A clean exit: the work is saved or the user chose to drop it.
    void discardRecovery();
    void codeLoadComplete();
    // Lays out and paints the whole program after it was replaced.
    void repaintProgram();
    void freeResources();

    CodeBrowserPanel *codeBrowserPanel() const;
    SaveLoadPanel *saveLoadPanel() const;
    RunPanel *runPanel() const;
    FlightPreviewPanel *flightPreviewPanel() const;

public slots:
    void smoothScrollUpdate();
    void uploadFinished(int errorCode, QList<SourceCodeError> &errors);
    void uploadStarted();

public:
    QString sketchName = QStringLiteral("sketch");
    QString buildFolder;
    int stripWidth = 0;
    QLayout *layout = nullptr;
    int windowWidth = -1;
    int windowHeight = -1;
    CodeField *codeField = nullptr;
    CodefieldRenderer *codeRenderer = nullptr;
    CodeGenerator generator;
    // The sketch last generated, and what it was written from.
    QString sketch;
    SketchInputs shownSketchInputs;
    CodeSaver *saver = nullptr;
    ProgramUploader *uploader = nullptr;
    QPoint lastMousePos;
    QTimer *scrollTimer = nullptr;
    Autosaver *autosaver = nullptr;
    EditHistory *history = nullptr;
    float scrollVelocity = 0.0f;
    int scrollElapsed = 0;
    float scrollSmoothing = 0.15f;
    float scrollDecay = 0.25f;
    int scrollDecayDelay = 80;
    float scrollMultiplier = 1.5f;
    int scrollInterval = 20;
    int minBodyWidth = 40;
    QList<UI_Panel *> panels;
    int openPanel = -1;
    Surface *librarySurface = nullptr;
    Surface *canvasSurface = nullptr;
    Surface *overlaySurface = nullptr;
    Surface *panelSurface = nullptr;
    int dragPanel = -1;
    int dragStartWidth = 0;
    int dragStartX = 0;
    bool dragging = false;
    bool pressOnTicket = false;
    int zoom = 100;
    QPoint pressPos;

private:
    // Puts the copy on the canvas as unsaved work of its project; false when it
    // cannot be read.
    bool restoreCopy(const QString &copyPath, const QString &copyProject);
    void createFolders();
    void createSurfaces(RendererInterface *renderer);
    void createPanels(const QString &appFolderPath, float scale);
    void placeSurface(Surface *surface, QPoint position, QSize size, bool transparent);
    QPoint toOverlay(QPoint p) const;

    bool isOnTicket(int index, QPoint p) const;
    // The panel whose ticket is under p, or -1.
    int ticketAt(QPoint p) const;
    // True when a ticket takes the press; a slot edit running is then ended
    // with its check, and the press does nothing more on the canvas.
    bool pressTakenByTicket(QPoint p);
    void keepPanelsWithinWindow();
    // Takes every error mark away as a run starts, and shows it at once.
    void clearErrorMarks();
    void leaveEditingForHistory();
    // After a release on the canvas: a block clicked in place has its code
    // lines marked in the code browser and its first moment shown in the
    // flight preview; anything else takes the code mark away.
    void markCodeOfClickedBlock();

    void openPanelIfClicked(QPoint p);
    void checkPanelsMousePress(QPoint p);
    void resizePanelTicketMove(QPoint p);
    void scrollUpdate(float amount);
    // The zoom steps away from the current one, within the steps.
    int steppedZoom(int steps) const;
    // The middle of the canvas in view, where the zoom keys zoom around.
    QPoint canvasCentre() const;
};
