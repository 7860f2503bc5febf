// The palette's side of searching: the controller keeps the field and what it
// found; the palette places the field and shows the results in its column.
#include "library/blockslibrary.h"

#include "library/palettesearchcontroller.h"

namespace {

const int searchEditRightInset = 12;

} // namespace

void BlocksLibrary::searchControlsInit()
{
    search = new PaletteSearchController(tabBlocks, tabCount, this);
    search->createEdit(controlsLayout);
    connect(search, &PaletteSearchController::shownChanged, this, [this] {
        // The cross belonged to the entries shown before.
        removeMarkIndex = -1;
        refreshAndRender();
    });
}

void BlocksLibrary::placeSearchEdit()
{
    if (!search)
        return;
    const int left = tabsWidth + selectedLineWidth;
    search->placeEdit(left, librarySize.width() - left - searchEditRightInset - borderLineWidth);
}

bool BlocksLibrary::isSearching() const
{
    return search && search->isOpen();
}

void BlocksLibrary::openSearch(const QString &typed)
{
    if (!search)
        return;
    placeSearchEdit();
    search->open(typed);
}

void BlocksLibrary::closeSearch()
{
    if (search)
        search->close();
}

void BlocksLibrary::deleteEntry(CodeBlock *entry)
{
    // Search results keep ids: a deleted entry simply is no longer found.
    CodeBlock::deleteChain(entry);
}

QList<CodeBlock *> BlocksLibrary::shownEntries() const
{
    return isSearching() ? search->results() : tabBlocks[selectedTab];
}

int BlocksLibrary::tabOfEntry(const CodeBlock *entry) const
{
    for (int tab = 0; tab < tabCount; ++tab) {
        if (tabBlocks[tab].contains(const_cast<CodeBlock *>(entry)))
            return tab;
    }
    return -1;
}
