/*
 * Fills the palette's tab lists and frees what they hold. The constructor copies each tab's name
 * and colour from BlockCatalogue, and addCatalogueTab() then turns the catalogue's table for a tab
 * into blocks, row by row, through the creating addBlock(). That overload asks for a redraw after
 * every block, so createCatalogueContent() wraps all five tabs in one RedrawBatch. The colours are
 * read when blocks are made, so the constructor's loop has to come before any filling.
 */
#include "library/blockslibrary.h"

#include "app/preferencesmanager.h"
#include "blocks/variable.h"
#include "history/edithistory.h"
#include "library/blockcatalogue.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPainter>

QPoint BlocksLibrary::blocksDefaultStartPoint = QPoint(40, 20);
int BlocksLibrary::verticalSpace = 20;
int BlocksLibrary::tabsWidth = 30;
int BlocksLibrary::tabNamesStartX = 5;
int BlocksLibrary::tabNamesFontSize = 12;
int BlocksLibrary::selectedLineEmptyField = 15;
int BlocksLibrary::selectedLineWidth = 5;
int BlocksLibrary::tabSeparateLineHeight = 2;
int BlocksLibrary::borderLineWidth = 5;
int BlocksLibrary::tabNamesDefaultStartY = 0;
int BlocksLibrary::mathTabControlsBottomY = 45;
RendererInterface *BlocksLibrary::renderer = nullptr;

BlocksLibrary::BlocksLibrary(QObject *parent)
    : QObject(parent), startBlockColor(BlockCatalogue::startColor()), functionColor(255, 100, 50),
      backgroundColor(PreferencesManager::backgroundColor), borderColor(0, 0, 0, 100)
{
    for (int tab = 0; tab < tabCount; ++tab) {
        tabNames[tab] = BlockCatalogue::tabName(tab);
        tabColors[tab] = BlockCatalogue::tabColor(tab);
        tabBlocksOrigin[tab] = blocksDefaultStartPoint;
    }
}

void BlocksLibrary::setEditHistory(EditHistory *history)
{
    // Held in a QPointer and not owned here: it turns null by itself when the history is destroyed
    // elsewhere.
    this->history = history;
}

BlocksLibrary::~BlocksLibrary()
{
    // Each palette entry heads a short chain: the block and its bars.
    for (QList<CodeBlock *> &blocks : tabBlocks) {
        for (CodeBlock *block : qAsConst(blocks))
            CodeBlock::deleteChain(block);
        blocks.clear();
    }
    qDeleteAll(variables);
    variables.clear();
    // The parameter rows themselves belong to the window holding the layout.
    delete paramTypeBoxes;
    paramTypeBoxes = nullptr;
    delete paramNameEdits;
    paramNameEdits = nullptr;
}

void BlocksLibrary::addBlock(CodeBlock *block, int tab)
{
    // A block refused for its tab is neither stored nor deleted, so it stays with the caller.
    if (tab < 0 || tab >= tabCount) {
        qDebug() << "EXCEPTION: no palette tab" << tab;
        return;
    }
    tabBlocks[tab].append(block);
}

CodeBlock *
BlocksLibrary::addBlock(ObjectType type, QString signature, QString codeCall, int tab, QColor color)
{
    if (tab < 0 || tab >= tabCount) {
        qDebug() << "EXCEPTION: no palette tab" << tab;
        return nullptr;
    }
    CodeBlock *block = new CodeBlock(type, QPoint(0, 0), signature, codeCall, color);
    block->createLatinName();
    // Appended before redraw(), so that the repaint already includes the new block.
    tabBlocks[tab].append(block);
    redraw();
    return block;
}

CodeBlock *BlocksLibrary::addBlock(ObjectType type, QString signature, QString codeCall, int tab)
{
    // Checked here as well as in the overload called below, because tabColors[tab] is read first
    // and an index of 6 would lie past its end.
    if (tab < 0 || tab >= tabCount) {
        qDebug() << "EXCEPTION: no palette tab" << tab;
        return nullptr;
    }
    return addBlock(type, signature, codeCall, tab, tabColors[tab]);
}

CodeBlock *BlocksLibrary::getNewStartBlock()
{
    const QString signature =
        QCoreApplication::translate("BlocksLibrary", BlockCatalogue::startSignatureSource());
    return new CodeBlock(StartBlock, QPoint(100, 100), signature, QString(), startBlockColor);
}

void BlocksLibrary::createMoveTabContent()
{
    addCatalogueTab(BlockCatalogue::MotionTab);
}

void BlocksLibrary::createSensorTabContent()
{
    addCatalogueTab(BlockCatalogue::SensorTab);
}

void BlocksLibrary::createConditionTabContent()
{
    // Goes in ahead of the catalogue rows so that it heads the tab. This addBlock() does not
    // repaint; the rows added next ask for it.
    addBlock(getNewStartBlock(), BlockCatalogue::ConditionTab);
    addCatalogueTab(BlockCatalogue::ConditionTab);
}

void BlocksLibrary::createControlTabContent()
{
    addCatalogueTab(BlockCatalogue::ControlTab);
}

void BlocksLibrary::createMathTabContent()
{
    addCatalogueTab(BlockCatalogue::MathTab);
}

void BlocksLibrary::createCatalogueContent()
{
    // Closes when the function returns, after mathBuiltInCount is set, so the one repaint sees the
    // finished count. Nothing empties the tabs first: a second call would append every block
    // again.
    RedrawBatch batch(this);
    createMoveTabContent();
    createSensorTabContent();
    createConditionTabContent();
    createControlTabContent();
    createMathTabContent();
    mathBuiltInCount = BlockCatalogue::mathBuiltInCount();
}

void BlocksLibrary::addCatalogueTab(int tab)
{
    const BlockCatalogue::Table table = BlockCatalogue::tableOfTab(tab);
    for (int row = 0; row < table.count; ++row) {
        const BlockCatalogue::Entry &entry = table.entries[row];
        // The tab's colour is the default; a row marked Condition or Start replaces it, so one tab
        // can mix body colours.
        QColor color = tabColors[tab];
        if (entry.color == BlockCatalogue::BodyColor::Condition)
            color = BlockCatalogue::conditionColor();
        else if (entry.color == BlockCatalogue::BodyColor::Start)
            color = startBlockColor;
        // Table order becomes palette order, as each block is appended.
        addBlock(entry.type,
                 BlockCatalogue::signatureText(entry),
                 QString::fromLatin1(entry.codeCall),
                 tab,
                 color);
    }
}
