#include "codebrowserpanel.h"

#include "highlighter.h"
#include "surface.h"

#include <QAbstractTextDocumentLayout>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>

namespace {

const int codeBrowserWidth = 320;
const QColor codeBrowserColor(232, 144, 70, 200);
const int codeFontSize = 10;
const int viewMargin = 2;
const QColor markedLinesColor(255, 236, 140);

// Whether a document holds this text one position per character: a carriage
// return before a line break and the document's frame marks (two code points
// Unicode keeps for internal use) do not keep their places.
bool keepsPositions(const QString &text)
{
    return !text.contains(QLatin1Char('\r')) && !text.contains(QChar(0xfdd0)) &&
           !text.contains(QChar(0xfdd1));
}

} // namespace

CodeBrowserPanel::CodeBrowserPanel(Surface *surface,
                                   QLayout *layout,
                                   const QString &iconPath,
                                   const QSize &iconSize,
                                   const QPoint &iconOffset,
                                   int ticketTop)
    : UI_Panel(surface, layout, iconPath, iconSize, iconOffset, ticketTop)
{
    openWidth = int(float(codeBrowserWidth) * uiScaleFactor);
    panelWidth = openWidth;
    setPanelColors(codeBrowserColor);

    codeView = new QTextEdit();
    QFont font(QStringLiteral("Courier"));
    font.setFixedPitch(true);
    font.setPointSize(qMax(1, int(float(codeFontSize) * uiScaleFactor)));
    codeView->setFont(font);
    highlighter = new Highlighter(codeView->document());
    codeViewport = codeView->viewport();
    codeViewport->installEventFilter(this);
    codeView->installEventFilter(this);

    addWidget(codeView);
    placeCodeView();
}

CodeBrowserPanel::~CodeBrowserPanel()
{
    // The view may already be gone with the main window; the highlighter then
    // went with its document.
    if (!widgets.isEmpty() && !widgets.first().isNull())
        delete highlighter;
    highlighter = nullptr;
}

void CodeBrowserPanel::resize()
{
    UI_Panel::resize();
    placeCodeView();
}

void CodeBrowserPanel::placeCodeView()
{
    if (surface == nullptr)
        return;
    const QRect area = surface->geometry();
    const int t = ticketWidth;
    codeView->move(area.x() + t + viewMargin, area.y() + viewMargin);
    codeView->setFixedSize(qMax(0, panelWidth - t - 2 * viewMargin),
                           qMax(0, area.height() - 2 * viewMargin));
}

bool CodeBrowserPanel::isTextEdited() const
{
    return codeView->document()->isModified();
}

void CodeBrowserPanel::setCodeText(const QString &code)
{
    const bool edited = isTextEdited();
    if (code == latestCode && !edited) {
        // Hold the caller's copy instead: the generator keeps that one anyway,
        // and two equal sketches of a large program are worth dropping one.
        const bool documentCurrent = documentCode.constData() == latestCode.constData();
        latestCode = code;
        if (documentCurrent)
            documentCode = code;
        return;
    }
    latestCode = code;
    // A hidden view is not laid out or coloured for nothing: a large sketch
    // takes longer than the rest of a frame.
    if (codeView->isVisible() || edited)
        showLatestCode();
}

QString CodeBrowserPanel::viewText()
{
    showLatestCode();
    return codeView->toPlainText();
}

void CodeBrowserPanel::showLatestCode()
{
    if (latestCode == documentCode && !isTextEdited())
        return;
    QScrollBar *scrollBar = codeView->verticalScrollBar();
    const int scrollPosition = scrollBar->value();
    if (isTextEdited() || documentCode.isEmpty() || !documentMatchesText) {
        codeView->setPlainText(latestCode);
        documentMatchesText = keepsPositions(latestCode);
    } else {
        replaceChangedText(latestCode);
    }
    documentCode = latestCode;
    highlightLines(0, 0);
    // Lay the new text out now so the scroll range covers it before restoring.
    codeView->document()->documentLayout()->documentSize();
    scrollBar->setValue(scrollPosition);
}

// The document holds documentCode character for character (a line break is
// one position), so the changed run of characters is replaced in place.
void CodeBrowserPanel::replaceChangedText(const QString &code)
{
    const QString &old = documentCode;
    const int shorter = qMin(old.size(), code.size());
    int prefix = 0;
    while (prefix < shorter && old.at(prefix) == code.at(prefix))
        ++prefix;
    int suffix = 0;
    while (suffix < shorter - prefix &&
           old.at(old.size() - 1 - suffix) == code.at(code.size() - 1 - suffix))
        ++suffix;
    // Keep surrogate pairs whole.
    if (prefix > 0 && old.at(prefix - 1).isHighSurrogate())
        --prefix;
    if (suffix > 0 && old.at(old.size() - suffix).isLowSurrogate())
        --suffix;

    QTextDocument *document = codeView->document();
    // Like setPlainText: no undo steps for text the studio wrote.
    document->setUndoRedoEnabled(false);
    QTextCursor cursor(document);
    cursor.setPosition(prefix);
    cursor.setPosition(old.size() - suffix, QTextCursor::KeepAnchor);
    const QString inserted = code.mid(prefix, code.size() - suffix - prefix);
    documentMatchesText = keepsPositions(inserted);
    cursor.insertText(inserted);
    document->setUndoRedoEnabled(true);
    document->setModified(false);
}

void CodeBrowserPanel::highlightLines(int first, int last)
{
    if (first > 0)
        showLatestCode();
    QTextDocument *document = codeView->document();
    const QTextBlock firstBlock = document->findBlockByNumber(first - 1);
    const QTextBlock lastBlock = document->findBlockByNumber(last - 1);
    if (first <= 0 || last < first || !firstBlock.isValid() || !lastBlock.isValid()) {
        markedFirst = 0;
        markedLast = 0;
        codeView->setExtraSelections({});
        return;
    }
    markedFirst = first;
    markedLast = last;
    QTextEdit::ExtraSelection mark;
    mark.format.setBackground(markedLinesColor);
    mark.format.setProperty(QTextFormat::FullWidthSelection, true);
    mark.cursor = QTextCursor(firstBlock);
    mark.cursor.setPosition(lastBlock.position() + lastBlock.length() - 1, QTextCursor::KeepAnchor);
    codeView->setExtraSelections({mark});
    // Last line first, so that a run taller than the view shows its start.
    QTextCursor visible(lastBlock);
    codeView->setTextCursor(visible);
    codeView->ensureCursorVisible();
    visible = QTextCursor(firstBlock);
    codeView->setTextCursor(visible);
    codeView->ensureCursorVisible();
}

QString CodeBrowserPanel::highlightedText() const
{
    QStringList lines;
    const QTextDocument *document = codeView->document();
    for (int line = markedFirst; line > 0 && line <= markedLast; ++line)
        lines.append(document->findBlockByNumber(line - 1).text());
    return lines.join(QLatin1Char('\n'));
}

bool CodeBrowserPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && watched == codeView)
        showLatestCode();
    if (event->type() == QEvent::MouseButtonRelease && watched == codeViewport) {
        const auto *release = static_cast<QMouseEvent *>(event);
        if (release->button() == Qt::LeftButton && !codeView->textCursor().hasSelection())
            emit lineClicked(codeView->cursorForPosition(release->pos()).blockNumber() + 1);
    }
    return UI_Panel::eventFilter(watched, event);
}
