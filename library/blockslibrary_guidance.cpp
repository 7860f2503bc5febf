// What the palette tells a newcomer: a tooltip for every entry, a brief
// highlight on a variable or function just made, the note that dragging a new
// function onto the canvas makes its definition, and the parameter names on
// a function's entry.

#include "library/blockslibrary.h"

#include "blocks/signatureshape.h"
#include "editor/codeblocksdrawtheme.h"
#include "library/blockhelp.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QTimer>

namespace {

const QColor highlightColor(255, 214, 0);
const int highlightPenWidth = 3;
const int highlightMargin = 4;
const QColor hintColor(Qt::white);
const int hintRightInset = 12;
const int hintGap = 4;

// The entry's first label without the spaces around it: a variable's or a
// function's name.
QString entryName(const CodeBlock *entry)
{
    // constFirst() needs a non-empty list, hence the test for an entry without labels.
    return entry->labels.isEmpty() ? QString() : entry->labels.constFirst().trimmed();
}

} // namespace

QString BlocksLibrary::toolTipAt(QPoint p) const
{
    // Left of tabsWidth lies the strip of tab names, where no entry can answer.
    if (p.x() < tabsWidth || p.x() >= librarySize.width())
        return QString();
    const QList<CodeBlock *> entries = shownEntries();
    // Searched from the end, so where two entries overlap the later one answers.
    for (int i = entries.size() - 1; i >= 0; --i) {
        CodeBlock *entry = entries.at(i);
        if (!entry->searchCatchedObject(p))
            continue;
        // Catalogue help wins; the texts built from the entry's name serve entries that have no
        // row.
        if (const BlockHelp::Row *row = BlockHelp::rowOf(entry->type, entry->signature))
            return BlockHelp::toolTip(row);
        const QString name = entryName(entry);
        if (entry->type == VariableBlock)
            return tr("Переменная «%1»: поставьте её в слот, чтобы взять значение, или в "
                      "«присвоить», чтобы его изменить.")
                .arg(name);
        if (entry->type == HardwareBlock)
            return tr("Подключённое устройство «%1».").arg(name);
        // Asks for the entry's own tab, not selectedTab, since search results can come from other
        // tabs.
        if (tabOfEntry(entry) == userBlocksTabIndex)
            return tr("Функция «%1»: перетащите на поле. Первый блок станет её определением, "
                      "следующие будут её вызывать.")
                .arg(name);
        return QString();
    }
    return QString();
}

void BlocksLibrary::revealEntry(CodeBlock *entry)
{
    const int tab = tabOfEntry(entry);
    if (tab < 0)
        return;
    closeSearch();
    if (selectedTab != tab) {
        selectedTab = tab;
        // The index counted entries of the tab just left and would point at an unrelated one here.
        removeMarkIndex = -1;
    }
    // Laid out first, so the entry's place in the column is known.
    redraw();
    if (painter && tabBlocks[tab].constLast() == entry) {
        // The end of the column, with the note under a new function.
        scrollBlocks(-tabContentHeight[tab]);
    } else if (painter) {
        const int top = entry->position.y();
        const int bottom = top + entry->size.height() + verticalSpace;
        // A negative delta moves the column up. With a visible height of 400, an entry at 390 that
        // is 40 high and a space of 20, bottom is 450 and the scroll is -50. An entry above the
        // start point gets a positive delta instead: top -30 with a start of 20 scrolls by 50.
        if (bottom > tabVisibleHeight[tab])
            scrollBlocks(tabVisibleHeight[tab] - bottom);
        else if (top < blocksDefaultStartPoint.y())
            scrollBlocks(blocksDefaultStartPoint.y() - top);
    }
    // Kept as an id, not a pointer, so the timeout and later paints never touch an entry that was
    // deleted meanwhile.
    highlightedEntryId = entry->id();
    if (!highlightTimer) {
        highlightTimer = new QTimer(this);
        highlightTimer->setSingleShot(true);
        connect(highlightTimer, &QTimer::timeout, this, [this] {
            highlightedEntryId = 0;
            refreshAndRender();
        });
    }
    // Starting a running timer restarts it, so a second reveal within the time gets its full two
    // seconds and is not cut short by the first one's timeout.
    highlightTimer->start(highlightMilliseconds);
    refreshAndRender();
}

void BlocksLibrary::drawHighlight()
{
    if (!highlightedEntryId || !painter)
        return;
    // Goes through the shown entries only: a highlighted entry outside the current column or
    // search results gets no frame.
    for (const CodeBlock *entry : shownEntries()) {
        if (entry->id() != highlightedEntryId)
            continue;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(highlightColor, highlightPenWidth));
        painter->setBrush(Qt::NoBrush);
        const QRect around(entry->position, entry->size);
        // The frame lies outside the block: an entry at (40, 20) sized 100 by 30 gets a rectangle
        // at (36, 16) sized 108 by 38.
        painter->drawRoundedRect(
            around.adjusted(-highlightMargin, -highlightMargin, highlightMargin, highlightMargin),
            highlightMargin,
            highlightMargin);
        painter->restore();
        return;
    }
}

QString BlocksLibrary::functionHintText()
{
    return tr("↑ Перетащите блок на поле: так появится определение функции, в нём собирают её "
              "тело.");
}

int BlocksLibrary::drawFunctionHint(QPoint point)
{
    if (!painter)
        return 0;
    // For a panel 300 wide, a point at x 40 and an edge strip of 5, this gives 300 - 40 - 12 - 5 =
    // 243. The lower bound of 1 keeps the rectangle valid in a very narrow panel.
    const int width = qMax(1, librarySize.width() - point.x() - hintRightInset - borderLineWidth);
    const QFontMetrics metrics(tabNamesFont);
    // Ten lines are only the room offered for wrapping; the height returned comes from the text
    // measured below.
    const QRect room(point.x(), point.y() + hintGap, width, 10 * metrics.height());
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
    // Measured with the same font, flags and rectangle as the drawing, so both wrap alike.
    const QRect used = metrics.boundingRect(room, flags, functionHintText());
    painter->save();
    painter->setPen(hintColor);
    painter->setFont(tabNamesFont);
    painter->drawText(room, flags, functionHintText());
    painter->restore();
    // Counts the gap above and below the text: 30 of text returns 38.
    return used.height() + 2 * hintGap;
}

void BlocksLibrary::clearFunctionHintOnPress(QPoint p)
{
    if (!functionHintEntryId || isSearching() || selectedTab != userBlocksTabIndex)
        return;
    for (CodeBlock *entry : qAsConst(tabBlocks[userBlocksTabIndex])) {
        if (entry->id() == functionHintEntryId && entry->searchCatchedObject(p)) {
            // Taken to the canvas: the note has done its work.
            functionHintEntryId = 0;
            // The column is laid out again, not just painted, because the note below the entry is
            // gone.
            redraw();
            return;
        }
    }
}

void BlocksLibrary::showParameterNames(CodeBlock *entry)
{
    if (!entry || entry->type != CallBlock || !entry->paramsNames || !entry->theme)
        return;
    // Built afresh from the signature rather than from the current labels, so calling this again
    // does not add the names twice. The signature itself is left alone.
    const QStringList own = signatureShape(entry->signature).labels;
    QStringList shown;
    int slot = 0;
    for (const QString &piece : own) {
        if (piece.isEmpty()) {
            // The slot number advances even past a blank name, which keeps later names with their
            // own slots; a slot without a name yields an empty string. With pieces "f(", "", ", ",
            // "", ")" and the single name "a", the result is "f(", "a: ", "", ", ", "", ")".
            const QString name = entry->paramsNames->value(slot++).trimmed();
            if (!name.isEmpty())
                shown.append(name + QStringLiteral(": "));
        }
        shown.append(piece);
    }
    if (shown == entry->labels)
        return;
    entry->labels = shown;
    // Widths belong to the label texts, so they are measured again after the change; without a
    // theme to do it, the labels are not touched at all.
    entry->theme->initLabelsWidth(&entry->labels);
}
