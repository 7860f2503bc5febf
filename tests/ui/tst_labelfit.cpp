// Every text of the window shows whole, in Russian and in English, at the
// default size and with a font 25 % larger (what a 120-dpi screen makes of
// the studio's 8-point font): each label, button, check box and tab bar tab
// of the palette and of every panel, measured against the room its widget
// draws the text in, and the painted parts of the palette: the tab names and
// the controls below the block columns.
#define QTEST_QPA_MOUSE_HANDLING

#include "app/interfacelocale.h"
#include "app/mainwindow.h"
#include "app/resources.h"
#include "blocks/codeblock.h"
#include "editor/codefield.h"
#include "library/blockslibrary.h"
#include "support/messagesink.h"
#include "support/windowdriver.h"
#include "toolchain/programuploader.h"
#include "toolchain/sourcecodeerror.h"
#include "ui/runpanel.h"
#include "ui/ui_manager.h"
#include "ui/ui_panel.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTest>
#include <QTextEdit>
#include <QTranslator>

#include <memory>

namespace {

// Measures line by line, since a text with breaks is as wide as its longest line, not as the sum:
// "ab\nabcd" needs the width of "abcd". Empty text gives 0.
int widestLine(const QFontMetrics &metrics, const QString &text)
{
    int widest = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        widest = qMax(widest, metrics.horizontalAdvance(line));
    return widest;
}

// Counts breaks plus one, so empty text still takes one line and "a\nb" takes two.
int lineCount(const QString &text)
{
    return text.count(QLatin1Char('\n')) + 1;
}

// Line breaks in the text become '|' so that each finding stays on one line of the final report,
// which is joined with line breaks.
QString describe(const QWidget *widget, const QString &text, QSize needed, QSize room)
{
    return QStringLiteral("%1 \"%2\": needs %3×%4, has %5×%6")
        .arg(QString::fromLatin1(widget->metaObject()->className()),
             QString(text).replace(QLatin1Char('\n'), QLatin1Char('|')))
        .arg(needed.width())
        .arg(needed.height())
        .arg(room.width())
        .arg(room.height());
}

// The rectangle a button draws its text in, as its style lays it out.
QRect buttonTextRoom(const QAbstractButton *button, QStyle::SubElement element)
{
    // initFrom() fills in only what is common to widgets, such as state, rectangle and font
    // metrics. The text and icon are copied by hand because the style needs them to lay out the
    // button.
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    QRect room = button->style()->subElementRect(element, &option, button);
    // The icon is drawn inside the same rectangle, so its width and a gap of 4 come off the left:
    // a 16-pixel icon leaves 20 pixels less for the text.
    if (!button->icon().isNull())
        room.setLeft(room.left() + button->iconSize().width() + 4);
    return room;
}

// What of the widget's text does not fit; empty when all of it does.
QString overflowOf(const QWidget *widget)
{
    const QFontMetrics metrics(widget->font());
    // Each kind of widget has its own branch that returns. A widget of another kind, such as a
    // line edit, falls through to the end and counts as fitting.
    if (const auto *label = qobject_cast<const QLabel *>(widget)) {
        const QString text = label->text();
        // Rich text is skipped because plain font metrics would measure its markup as if it were
        // shown.
        if (text.isEmpty() || label->textFormat() == Qt::RichText)
            return QString();
        // The margin lies on both sides, while a negative indent, QLabel's default, counts as 0:
        // margin 2 with indent -1 gives an inset of 4.
        const int inset = 2 * label->margin() + qMax(0, label->indent());
        const QSize room = label->contentsRect().size() - QSize(inset, inset);
        if (label->wordWrap()) {
            // A wrapping label can only run out of height here. heightForWidth() speaks of the
            // whole label, so it is compared with the full height and not with the inset room.
            const int needed = label->heightForWidth(label->width());
            return needed > label->height()
                       ? describe(label, text, QSize(room.width(), needed), label->size())
                       : QString();
        }
        const QSize needed(widestLine(metrics, text), lineCount(text) * metrics.height());
        return needed.width() > room.width() || needed.height() > room.height()
                   ? describe(label, text, needed, room)
                   : QString();
    }
    if (const auto *box = qobject_cast<const QCheckBox *>(widget)) {
        const QRect room = buttonTextRoom(box, QStyle::SE_CheckBoxContents);
        const QSize needed(widestLine(metrics, box->text()), metrics.height());
        return needed.width() > room.width() || needed.height() > room.height()
                   ? describe(box, box->text(), needed, room.size())
                   : QString();
    }
    if (const auto *button = qobject_cast<const QPushButton *>(widget)) {
        // A button with only an icon has no text to cut.
        if (button->text().isEmpty())
            return QString();
        const QRect room = buttonTextRoom(button, QStyle::SE_PushButtonContents);
        const QSize needed(widestLine(metrics, button->text()),
                           lineCount(button->text()) * metrics.height());
        return needed.width() > room.width() || needed.height() > room.height()
                   ? describe(button, button->text(), needed, room.size())
                   : QString();
    }
    if (const auto *tabs = qobject_cast<const QTabBar *>(widget)) {
        QStringList cut;
        // The space the style puts around a tab's text is part of the tab's rectangle, so it is
        // added to the need before the two are compared.
        const int padding = tabs->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, tabs);
        for (int i = 0; i < tabs->count(); ++i) {
            const QSize needed(metrics.horizontalAdvance(tabs->tabText(i)) + padding,
                               metrics.height());
            const QSize room = tabs->tabRect(i).size();
            if (needed.width() > room.width() || needed.height() > room.height())
                cut << describe(tabs, tabs->tabText(i), needed, room);
        }
        // All cut tabs of one bar go into one string; with none cut the join is empty, which
        // callers read as a fit.
        return cut.join(QLatin1String("; "));
    }
    return QString();
}

} // namespace

class tst_LabelFit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void everyTextShowsWhole_data();
    void everyTextShowsWhole();

private:
    UI_Manager *ui() const { return window->uiManager; }
    BlocksLibrary *library() const { return ui()->codeField->library; }
    void openWindow(const QString &language, int percent);
    // The texts cut among the widgets of the window shown now, by where they are.
    QStringList cutTexts(const QString &where) const;
    // The painted palette's tab names.
    QStringList cutPalette();
    void selectTab(int tab);
    void togglePanel(int index);

    std::unique_ptr<MainWindow> window;
    std::unique_ptr<RecordingMessageSink> sink;
    QTranslator english;
};

void tst_LabelFit::initTestCase()
{
    initKivoraResources();
    // The translation lies under a resource path, so the resources are initialised first. It is
    // loaded once here and installed only for the English rows.
    QVERIFY(english.load(QStringLiteral(":Translations/KivoraStudio_en")));
}

void tst_LabelFit::init()
{
    windowdriver::startAfresh();
    sink = std::make_unique<RecordingMessageSink>();
}

void tst_LabelFit::cleanup()
{
    // The window goes before the sink, so the sink outlives it. The translator and language are
    // put back last because openWindow() sets a language only for "en" and relies on Russian
    // otherwise.
    window.reset();
    sink.reset();
    QCoreApplication::removeTranslator(&english);
    setInterfaceLanguage(QLocale::Russian);
}

void tst_LabelFit::openWindow(const QString &language, int percent)
{
    if (language == QLatin1String("en")) {
        // Installed before the window is built, so that texts translated during construction
        // already come out in English.
        QCoreApplication::installTranslator(&english);
        setInterfaceLanguage(QLocale::English);
    }
    window.reset(new MainWindow(QString()));
    QFont font = window->font();
    // Works on a size in points: 8 points at 125 % become 10. The font is set before the window is
    // shown, and child widgets without a font of their own inherit it.
    font.setPointSizeF(font.pointSizeF() * percent / 100.0);
    window->setFont(font);
    windowdriver::showWindow(window.get());
}

QStringList tst_LabelFit::cutTexts(const QString &where) const
{
    QStringList cut;
    // Kept in a named list because qAsConst() does not accept a temporary.
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    for (const QWidget *widget : qAsConst(widgets)) {
        // Widgets on closed panels and unselected tabs are passed over, so the caller has to bring
        // each of them up before calling this.
        if (!widget->isVisible())
            continue;
        const QString overflow = overflowOf(widget);
        if (!overflow.isEmpty())
            cut << where + QStringLiteral(": ") + overflow;
    }
    return cut;
}

void tst_LabelFit::selectTab(int tab)
{
    windowdriver::click(window.get(), windowdriver::tabCentre(window.get(), tab));
}

void tst_LabelFit::togglePanel(int index)
{
    windowdriver::click(window.get(), windowdriver::ticketCentre(window.get(), index));
}

// Painted names and blocks are not widgets, so cutTexts() cannot see them; their room is worked
// out from the palette's own measurements instead.
QStringList tst_LabelFit::cutPalette()
{
    QStringList cut;
    BlocksLibrary *palette = library();
    const QSize size = palette->librarySize;
    if (palette->tabNamesTotalHeight > size.height())
        cut << QStringLiteral("tab names: need %1 px of height, have %2")
                   .arg(palette->tabNamesTotalHeight)
                   .arg(size.height());
    // Every block of every tab shows whole, up to the palette's border.
    const int room = size.width() - BlocksLibrary::borderLineWidth;
    for (int tab = 0; tab < BlocksLibrary::tabCount; ++tab) {
        for (const CodeBlock *entry : qAsConst(palette->tabBlocks[tab])) {
            const int right = entry->position.x() + entry->size.width();
            // The sum is the first x past the block, so equality still fits: a block at x 10 with
            // width 90 reaches 100 and passes with a room of 100.
            if (right > room)
                cut << QStringLiteral("block \"%1\" of tab %2 reaches x %3, the palette ends at %4")
                           .arg(entry->signature)
                           .arg(tab)
                           .arg(right)
                           .arg(room);
        }
    }
    return cut;
}

void tst_LabelFit::everyTextShowsWhole_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("percent");
    for (const char *language : {"ru", "en"}) {
        for (const int percent : {100, 125}) {
            QTest::addRow("%s at %d %%", language, percent)
                << QString::fromLatin1(language) << percent;
        }
    }
}

void tst_LabelFit::everyTextShowsWhole()
{
    QFETCH(QString, language);
    QFETCH(int, percent);
    openWindow(language, percent);
    // Findings are gathered from here on and judged once at the end, so one run names every cut
    // text rather than just the first.
    QStringList cut = cutPalette();

    // The palette's own controls, with one parameter row in the function form.
    selectTab(BlocksLibrary::mathTabIndex);
    cut << cutTexts(QStringLiteral("Math tab"));
    selectTab(BlocksLibrary::userBlocksTabIndex);
    QPushButton *addParam = library()->addParamButton;
    windowdriver::click(window.get(), addParam->mapTo(window.get(), addParam->rect().center()));
    // The table below takes the first parameter box, which must exist by then; a failed click ends
    // the test here.
    QCOMPARE(library()->paramTypeBoxes->size(), 1);
    cut << cutTexts(QStringLiteral("My blocks tab"));

    // No control stands over the block column of its tab.
    const struct
    {
        int tab;
        QList<QWidget *> controls;
    } columns[] = {
        {BlocksLibrary::mathTabIndex,
         {library()->varTypeBox, library()->varNameEdit, library()->varAddButton}},
        {BlocksLibrary::userBlocksTabIndex,
         {library()->funcNameLabel,
          library()->funcNameEdit,
          library()->funcColorButton,
          library()->funcReturnLabel,
          library()->funcReturnBox,
          library()->addParamButton,
          library()->paramTypeBoxes->first(),
          library()->createFuncButton}},
    };
    // The Math controls are checked while the other tab is up. That works because a hidden widget
    // keeps its geometry.
    for (const auto &column : columns) {
        for (const QWidget *control : column.controls) {
            if (control->y() < library()->tabVisibleHeight[column.tab])
                cut << QStringLiteral(
                           "%1 at y %2 stands over the blocks of tab %3, which reach y %4")
                           .arg(QString::fromLatin1(control->metaObject()->className()))
                           .arg(control->y())
                           .arg(column.tab)
                           .arg(library()->tabVisibleHeight[column.tab]);
            const int right = control->geometry().right();
            // right() is the last pixel inside the control, hence >= here where cutPalette() uses
            // > on x plus width: a control at x 10 with width 90 has right 99 and fits a limit of
            // 100.
            if (right >= library()->librarySize.width() - BlocksLibrary::borderLineWidth)
                cut << QStringLiteral("%1 reaches past the palette (x %2)")
                           .arg(QString::fromLatin1(control->metaObject()->className()))
                           .arg(right);
        }
    }
    selectTab(0);

    for (int panel = 0; panel < ui()->panels.size(); ++panel) {
        togglePanel(panel);
        // A panel that stays closed is reported and skipped, since measuring it would find none of
        // its widgets visible and pass. The second click is skipped too, as there is nothing to
        // close.
        if (!ui()->panels.at(panel)->opened) {
            cut << QStringLiteral("panel %1 did not open").arg(panel);
            continue;
        }
        cut << cutTexts(QStringLiteral("panel %1").arg(panel));
        togglePanel(panel);
    }

    // After a failed upload the error list lies below the upload button.
    togglePanel(UI_Manager::RunIndex);
    SourceCodeError error;
    error.line = 3;
    error.message = QStringLiteral("expected ';'");
    // The error is in the list before the signal goes out, so whoever handles uploadFinished finds
    // it there.
    ui()->uploader->getErrorList()->append(error);
    emit ui()->uploader->uploadFinished(1);
    RunPanel *run = ui()->runPanel();
    QVERIFY(run->errorText->isVisible());
    // geometry() is relative to the parent widget, so this comparison relies on the list and the
    // button sharing one.
    if (run->errorText->geometry().intersects(run->uploadButton->geometry()))
        cut << QStringLiteral("the error list covers the upload button");

    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
}

QTEST_MAIN(tst_LabelFit)
#include "tst_labelfit.moc"
