// Searching the palette: a field at the top of the column and, while it holds
// text, the entries of every tab whose label matches instead of the tab's own.
#include "library/blockslibrary.h"

#include "app/rendererinterface.h"
#include "library/palettesearch.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>

namespace {

const int searchEditHeight = 24;
const int searchEditTop = 6;
const int searchEditRightInset = 12;

} // namespace

void BlocksLibrary::searchControlsInit()
{
    searchEdit = new QLineEdit();
    searchEdit->setObjectName(QStringLiteral("paletteSearch"));
    searchEdit->setPlaceholderText(QCoreApplication::translate("BlocksLibrary", "Поиск блока"));
    searchEdit->setClearButtonEnabled(true);
    if (controlsLayout)
        controlsLayout->addWidget(searchEdit);
    searchEdit->hide();
    searchEdit->installEventFilter(this);
    connect(searchEdit, &QLineEdit::textChanged, this, &BlocksLibrary::searchTextChanged);
}

void BlocksLibrary::placeSearchEdit()
{
    if (!searchEdit)
        return;
    const int left = tabsWidth + selectedLineWidth;
    searchEdit->setFixedSize(
        qMax(1, librarySize.width() - left - searchEditRightInset - borderLineWidth),
        searchEditHeight);
    searchEdit->move(left, searchEditTop);
}

bool BlocksLibrary::isSearching() const
{
    return searchEdit && searchEdit->isVisible();
}

void BlocksLibrary::openSearch(const QString &typed)
{
    if (!searchEdit)
        return;
    placeSearchEdit();
    searchEdit->show();
    searchEdit->raise();
    searchEdit->setFocus();
    if (!typed.isEmpty())
        searchEdit->insert(typed);
    refreshAndRender();
}

void BlocksLibrary::closeSearch()
{
    if (!isSearching())
        return;
    searchEdit->hide();
    searchEdit->clearFocus();
    searchResults.clear();
    {
        const QSignalBlocker quiet(searchEdit);
        searchEdit->clear();
    }
    // The column's entries were drawn at the results' places.
    refreshAndRender();
}

void BlocksLibrary::searchTextChanged(const QString &text)
{
    if (text.trimmed().isEmpty() && !text.isEmpty())
        return;
    if (text.isEmpty()) {
        closeSearch();
        return;
    }
    searchResults.clear();
    for (const QList<CodeBlock *> &entries : tabBlocks) {
        for (CodeBlock *entry : entries) {
            if (PaletteSearch::matches(entry, text))
                searchResults.append(entry);
        }
    }
    searchOrigin = QPoint(blocksDefaultStartPoint.x(), searchResultsTop());
    removeMarkIndex = -1;
    refreshAndRender();
}

void BlocksLibrary::deleteEntry(CodeBlock *entry)
{
    // The results of an open search must never show a deleted entry.
    searchResults.removeAll(entry);
    CodeBlock::deleteChain(entry);
}

int BlocksLibrary::searchResultsTop() const
{
    return searchEditTop + searchEditHeight + verticalSpace;
}

const QList<CodeBlock *> &BlocksLibrary::shownEntries() const
{
    return isSearching() ? searchResults : tabBlocks[selectedTab];
}

int BlocksLibrary::tabOfEntry(const CodeBlock *entry) const
{
    for (int tab = 0; tab < tabCount; ++tab) {
        if (tabBlocks[tab].contains(const_cast<CodeBlock *>(entry)))
            return tab;
    }
    return -1;
}

bool BlocksLibrary::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == searchEdit && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        closeSearch();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
