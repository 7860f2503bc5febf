#pragma once

#include "blocks/codeblock.h"
#include "editor/blocksdrawer.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>

class EditHistory;
class QComboBox;
class QLabel;
class QLayout;
class QLineEdit;
class QPainter;
class QPushButton;
class QTimer;
class PaletteSearchController;
class RendererInterface;
struct Variable;

// The palette: six tabs, each an ordered list of blocks the user drags onto the
// canvas. The library owns the blocks of its tabs and the variable records.
class BlocksLibrary : public QObject
{
    Q_OBJECT

public:
    static constexpr int tabCount = 6;
    static constexpr int mathTabIndex = 4;
    static constexpr int userBlocksTabIndex = 5;

    // Layout values before scaling.
    static QPoint blocksDefaultStartPoint;
    static int verticalSpace;
    static int tabsWidth;
    static int tabNamesStartX;
    static int tabNamesFontSize;
    static int selectedLineEmptyField;
    static int selectedLineWidth;
    static int tabSeparateLineHeight;
    static int borderLineWidth;
    static int tabNamesDefaultStartY;
    static int mathTabControlsBottomY;
    static RendererInterface *renderer;

    explicit BlocksLibrary(QObject *parent = nullptr);
    ~BlocksLibrary() override;

    // The history the palette's operations bracket their undo steps in.
    void setEditHistory(EditHistory *history);

    // Appends the block to the tab's list; nothing else.
    void addBlock(CodeBlock *block, int tab);
    // Creates a block with its bars and Latin name, appends it to the tab and
    // repaints the palette. Null for a tab outside 0 to 5.
    CodeBlock *
    addBlock(ObjectType type, QString signature, QString codeCall, int tab, QColor color);
    // The same with the tab's colour.
    CodeBlock *addBlock(ObjectType type, QString signature, QString codeCall, int tab);
    // A new start block at (100, 100); not placed in any tab.
    CodeBlock *getNewStartBlock();

    void createMoveTabContent();
    void createSensorTabContent();
    void createConditionTabContent();
    void createControlTabContent();
    void createMathTabContent();
    // Fills tabs 0 to 4 in palette order and sets mathBuiltInCount.
    void createCatalogueContent();

    // Variables (Math tab) and user functions (My blocks tab).
    void mathTabControlsInit();
    void userBlocksTabControlsInit();
    void computeMathTabControlsPos();
    void computeUserBlocksTabControlsPos();
    void varAddClickSlot();
    bool addVariable(QString name, SlotObjectType type, QColor color);
    // A variable of a project being read.
    struct NewVariable
    {
        QString name;
        SlotObjectType type;
        QColor color;
    };
    // Adds the variables of a project being read, each checked as addVariable
    // checks a typed one but against hashed names, and without a message: the
    // names left out are returned for the reader to tell the user once.
    QStringList addVariables(const QVector<NewVariable> &variablesToAdd);
    bool varNameCheckExist(QString name);
    bool removeVariable(QString name);
    void removeAllVariables();
    void addFuncParamBtnClick();
    void funcColorPickerBtnClick();
    bool isParamNamesUniq();
    bool isFuncHeaderExist(QString signature);
    // What isFuncHeaderExist compares: the signature without its return type.
    static QString functionHeaderKey(const QString &signature);
    void createFunctionBtnClick();
    void clearUserFunctionsTab();

    void redraw();
    // While a batch is open redraw() only notes that the palette is to be
    // painted; the outermost batch paints it once when it closes. Opening a
    // project replaces every variable and function, each of which would
    // paint the palette again.
    class RedrawBatch
    {
    public:
        explicit RedrawBatch(BlocksLibrary *library);
        ~RedrawBatch();
        RedrawBatch(const RedrawBatch &) = delete;
        RedrawBatch &operator=(const RedrawBatch &) = delete;

    private:
        BlocksLibrary *library;
    };

    // The painted view: tabs, the scrolling block column and the removal cross.
    static void initUISizes(float factor);
    static void setRenderer(RendererInterface *newRenderer);
    void initLibrary(QPainter *newPainter, QLayout *layout);
    void resize(QPainter *newPainter);
    void refreshAndRender();
    void scrollContent(int amount);
    void updateSelectedTab(QPoint p);
    void mouseDown(QPoint p);
    void mouseMove(QPoint p);
    // The index of the selected tab's entry whose cross was clicked, or -1;
    // the caller decides on the removal.
    int mouseUp(QPoint p);
    // Removes the selected tab's entry at index: a Math variable or a My blocks function.
    void removeEntry(int index);
    // True when p lies on the cross shown for removeMarkIndex.
    bool isOnRemoveMark(QPoint p) const;
    void updateTabNamesPositions();
    void scrollBlocks(int delta);
    void scrollTabs(int delta);
    void drawLibraryBlocks();
    void drawLibraryTabs();
    void drawString(QString text, QColor color, QPoint point, float angle);
    // Makes the tab names fit the panel's height: their space and then their
    // font shrink, down to a readable least size, until every name shows.
    void fitTabNames();
    // The free space above and below each tab name, as fitted.
    int tabNamePadding = 0;
    // Fixed pixel numbers of the removal cross and the My blocks controls area.
    static constexpr int userBlocksControlsHeight = 160;
    static constexpr int removeMarkClearLeft = 40;
    static constexpr int removeMarkLeft = 30;
    static constexpr int removeMarkRight = 15;
    static constexpr int removeMarkHitRight = 14;
    static constexpr int removeMarkClearRight = 11;
    // Paints the background over the cross last drawn, if any.
    void clearRemoveMark();
    // Where the cross was painted, so it can be wiped even after a tab switch.
    QRect removeMarkArea;

    BlocksDrawer drawer;
    QPoint tabBlocksOrigin[tabCount];
    int tabContentHeight[tabCount] = {};
    int tabVisibleHeight[tabCount] = {};
    int tabNamesY = 0;
    int tabNamesTotalHeight = 0;
    int removeMarkIndex = -1;
    // The entry whose cross took the press (-1: none), and whether the pointer
    // has moved since: only a click on a cross removes its entry.
    int removePressIndex = -1;
    QPoint removePressPos;
    bool removeDragged = false;
    static constexpr int removeClickTolerance = 3;
    int mathBuiltInCount = 0;
    QColor startBlockColor;
    QPoint lastMousePos;
    QLayout *controlsLayout = nullptr;
    QComboBox *varTypeBox = nullptr;
    QLineEdit *varNameEdit = nullptr;
    QPushButton *varAddButton = nullptr;
    QLabel *funcNameLabel = nullptr;
    QLabel *funcReturnLabel = nullptr;
    QPushButton *createFuncButton = nullptr;
    QPushButton *addParamButton = nullptr;
    QPushButton *funcColorButton = nullptr;
    QLineEdit *funcNameEdit = nullptr;
    QComboBox *funcReturnBox = nullptr;
    QList<QComboBox *> *paramTypeBoxes = nullptr;
    QList<QLineEdit *> *paramNameEdits = nullptr;
    QColor functionColor;
    QList<Variable *> variables;
    QColor backgroundColor;
    QFont tabNamesFont;
    QPainter *painter = nullptr;
    QString tabNames[tabCount];
    QColor tabColors[tabCount];
    QPoint tabNamePos[tabCount];
    QSize tabSize[tabCount];
    QList<CodeBlock *> tabBlocks[tabCount];
    int selectedTab = 0;
    QSize librarySize = QSize(-1, -1);
    QColor borderColor;

    // Searching every tab: the field at the top of the column and what it
    // found, kept by PaletteSearchController.
    PaletteSearchController *search = nullptr;
    bool isSearching() const;
    // Shows the field with the keyboard in it; typed goes in first.
    void openSearch(const QString &typed = QString());
    // Back to the selected tab's column.
    void closeSearch();
    // The entries the column shows: the search results or the selected tab's.
    QList<CodeBlock *> shownEntries() const;
    // The tab holding the entry, or -1.
    int tabOfEntry(const CodeBlock *entry) const;

    // Guidance for a first hour with the studio: what a palette entry does,
    // where a new variable or function went, and how a function gets its body.
    //
    // The one-line description of the entry under p (panel coordinates);
    // empty off the entries. mouseMove announces it by toolTipChanged.
    QString toolTipAt(QPoint p) const;
    // Shows the entry's tab, scrolls it into view and highlights it briefly.
    void revealEntry(CodeBlock *entry);
    // The id of the entry highlighted now; 0: none.
    quint32 highlightedEntry() const { return highlightedEntryId; }
    static constexpr int highlightMilliseconds = 2000;
    // The new function whose entry tells, under it, that dragging it onto the
    // canvas makes its definition; 0: none. The note goes when the entry is
    // pressed or a project is opened.
    quint32 functionHintEntry() const { return functionHintEntryId; }
    static QString functionHintText();
    // A My blocks entry shows its parameters' names before their slots.
    void showParameterNames(CodeBlock *entry);

signals:
    // The description of the entry under the pointer changed (empty: none).
    void toolTipChanged(const QString &text);

public:
private:
    void searchControlsInit();
    void drawHighlight();
    // Draws the function note below the entry at point; its height.
    int drawFunctionHint(QPoint point);
    void clearFunctionHintOnPress(QPoint p);
    void placeSearchEdit();
    // Deletes a palette entry the caller has taken out of its tab.
    void deleteEntry(CodeBlock *entry);
    void addCatalogueTab(int tab);
    // A variable that passed the checks, with its palette block.
    void appendVariable(const QString &name,
                        const QString &latinName,
                        SlotObjectType type,
                        const QColor &color);

    quint32 highlightedEntryId = 0;
    QTimer *highlightTimer = nullptr;
    quint32 functionHintEntryId = 0;
    QString hoveredToolTip;
    int openRedrawBatches = 0;
    bool redrawDeferred = false;
    QPointer<EditHistory> history;
};
