#include "codebrowserpanel.h"

#include "highlighter.h"
#include "surface.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextEdit>

namespace {

const int codeBrowserWidth = 320;
const QColor codeBrowserColor(232, 144, 70, 200);
const int codeFontSize = 10;
const int viewMargin = 2;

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

void CodeBrowserPanel::setCodeText(const QString &code)
{
    if (code == shownCode && !codeView->document()->isModified()) {
        // Hold the caller's copy instead: the generator keeps that one anyway,
        // and two equal sketches of a large program are worth dropping one.
        shownCode = code;
        return;
    }
    QScrollBar *scrollBar = codeView->verticalScrollBar();
    const int scrollPosition = scrollBar->value();
    codeView->setPlainText(code);
    shownCode = code;
    // Lay the new text out now so the scroll range covers it before restoring.
    codeView->document()->documentLayout()->documentSize();
    scrollBar->setValue(scrollPosition);
}
