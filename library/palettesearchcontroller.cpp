/*
 * Runs the palette search from keystroke to drawn results. Typing in the field stores the query,
 * drops the cached matches and emits shownChanged; results() then does the matching when it is
 * next called. Whether a search is running is read from the field's visibility, so the order of
 * showing, hiding and editing the field matters. createEdit() has to run before open() can do
 * anything.
 */
#include "library/palettesearchcontroller.h"

#include "blocks/codeblock.h"
#include "library/blockslibrary.h"
#include "library/palettesearch.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>

namespace {

const int searchEditHeight = 24;
const int searchEditTop = 6;
const int noteHeight = 24;

} // namespace

PaletteSearchController::PaletteSearchController(const QList<CodeBlock *> *tabs,
                                                 int tabCount,
                                                 QObject *parent)
    : QObject(parent), tabs(tabs), tabCount(tabCount)
{}

void PaletteSearchController::createEdit(QLayout *controlsLayout)
{
    searchEdit = new QLineEdit();
    searchEdit->setObjectName(QStringLiteral("paletteSearch"));
    searchEdit->setPlaceholderText(QCoreApplication::translate("BlocksLibrary", "Поиск блока"));
    searchEdit->setClearButtonEnabled(true);
    if (controlsLayout)
        controlsLayout->addWidget(searchEdit);
    // An explicit hide keeps the field hidden when its parent widget is shown later.
    searchEdit->hide();
    searchEdit->installEventFilter(this);
    connect(searchEdit, &QLineEdit::textChanged, this, &PaletteSearchController::textChanged);

    nothingFoundLabel =
        new QLabel(QCoreApplication::translate("BlocksLibrary", "Ничего не найдено"));
    nothingFoundLabel->setObjectName(QStringLiteral("paletteNothingFound"));
    nothingFoundLabel->setStyleSheet(QStringLiteral("QLabel { color : white; }"));
    if (controlsLayout)
        controlsLayout->addWidget(nothingFoundLabel);
    nothingFoundLabel->hide();
}

void PaletteSearchController::showNothingFound(bool nothingFound)
{
    if (nothingFoundLabel)
        nothingFoundLabel->setVisible(nothingFound && isOpen() && !query.isEmpty());
}

void PaletteSearchController::placeEdit(int left, int width)
{
    if (!searchEdit)
        return;
    // A zero or negative width still gives a field one pixel wide.
    searchEdit->setFixedSize(qMax(1, width), searchEditHeight);
    searchEdit->move(left, searchEditTop);
    if (nothingFoundLabel) {
        nothingFoundLabel->setFixedSize(qMax(1, width), noteHeight);
        nothingFoundLabel->move(left, resultsTop(0));
    }
}

bool PaletteSearchController::isOpen() const
{
    return searchEdit && searchEdit->isVisible();
}

void PaletteSearchController::open(const QString &typed)
{
    if (!searchEdit)
        return;
    // Shown before the text goes in: insert() runs textChanged() at once, and a listener calling
    // results() from there would get an empty list while the field is hidden.
    searchEdit->show();
    searchEdit->raise();
    searchEdit->setFocus();
    if (!typed.isEmpty())
        searchEdit->insert(typed);
    emit shownChanged();
}

void PaletteSearchController::close()
{
    if (!isOpen())
        return;
    searchEdit->hide();
    searchEdit->clearFocus();
    showNothingFound(false);
    query.clear();
    found.clear();
    matchedPalette.clear();
    {
        // Clearing the text would otherwise re-enter close() through textChanged().
        const QSignalBlocker quiet(searchEdit);
        searchEdit->clear();
    }
    // The column's entries were drawn at the results' places.
    emit shownChanged();
}

void PaletteSearchController::textChanged(const QString &text)
{
    // Blanks alone leave the previous query and its results in place, while a fully emptied field
    // ends the search.
    if (text.trimmed().isEmpty() && !text.isEmpty())
        return;
    if (text.isEmpty()) {
        close();
        return;
    }
    query = text;
    // Forgetting the matched ids makes results() match again although the palette is the same.
    matchedPalette.clear();
    found.clear();
    // A new query starts from its first result, dropping the old scroll offset.
    resultsOrigin = QPoint(BlocksLibrary::blocksDefaultStartPoint.x(),
                           resultsTop(BlocksLibrary::verticalSpace));
    emit shownChanged();
}

QVector<quint32> PaletteSearchController::paletteIds() const
{
    QVector<quint32> ids;
    for (int tab = 0; tab < tabCount; ++tab) {
        for (const CodeBlock *entry : tabs[tab])
            ids.append(entry->id());
    }
    return ids;
}

QList<CodeBlock *> PaletteSearchController::results() const
{
    QList<CodeBlock *> shown;
    if (!isOpen() || query.isEmpty())
        return shown;
    const QVector<quint32> ids = paletteIds();
    // Names are compared only after the query or the list of ids changed; repeated calls reuse the
    // found ids.
    if (ids != matchedPalette) {
        matchedPalette = ids;
        found.clear();
        for (int tab = 0; tab < tabCount; ++tab) {
            for (const CodeBlock *entry : tabs[tab]) {
                if (PaletteSearch::matches(entry, query))
                    found.insert(entry->id());
            }
        }
    }
    for (int tab = 0; tab < tabCount; ++tab) {
        for (CodeBlock *entry : tabs[tab]) {
            if (found.contains(entry->id()))
                shown.append(entry);
        }
    }
    return shown;
}

int PaletteSearchController::resultsTop(int gap)
{
    return searchEditTop + searchEditHeight + gap;
}

void PaletteSearchController::scroll(int delta, int viewHeight, int gap)
{
    const int top = resultsTop(gap);
    // How far the results can move up, with a gap left below the last one. With gap 10, top is 6 +
    // 24 + 10 = 40; content 500 high in a view of 300 gives 500 + 10 + 40 - 300 = 250, so y stays
    // between -210 and 40. Content that fits gives 0 and stays at top.
    const int room = qMax(0, contentHeight + gap + top - viewHeight);
    resultsOrigin.setY(qMax(top - room, qMin(resultsOrigin.y() + delta, top)));
}

bool PaletteSearchController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == searchEdit && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        close();
        // Returning true keeps Escape from reaching the field itself.
        return true;
    }
    return QObject::eventFilter(watched, event);
}
