// In the real window, what the palette tells a teacher and a child on their
// first day: name boxes that hold only a hint, a new variable or function
// brought into view, a note on how a function gets its body, the parameter
// names on a function's entry, a tooltip on every entry, keywords the search
// knows, "nothing found", and blocks that read what they do while files keep
// the signatures the first version wrote.
#define QTEST_QPA_MOUSE_HANDLING

#include "app/resources.h"
#include "blocks/codeblock.h"
#include "blocks/variable.h"
#include "library/blockcatalogue.h"
#include "library/blockhelp.h"
#include "library/palettesearchcontroller.h"
#include "storage/codesaver.h"
#include "support/messagesink.h"
#include "support/wholefile.h"
#include "support/windowdriver.h"

#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QTranslator>

#include <memory>

namespace {

const int mathTab = BlocksLibrary::mathTabIndex;
const int userTab = BlocksLibrary::userBlocksTabIndex;

// entryOf() compares signatures with ==, so the doubled and trailing spaces in these strings are
// part of the match. Tidying them would make the lookups return null.
const QString assignSignature = QStringLiteral("a:%a  =  %a");
const QString equalsSignature = QStringLiteral("bool:  %a = %a  ");
const QString whileSignature = QStringLiteral("void:Пока верно %bool выполнять:");
const QString turnSignature = QStringLiteral("void:Поворот по курсу на %int град.");

// Holds the English translation installed for as long as the object lives. The tests create it
// before openWindow(), so the window is built with the translator in place. It is a local of the
// test function and goes before cleanup() destroys the window, so checks of English text belong in
// the test body.
class EnglishStudio
{
public:
    EnglishStudio()
    {
        // A failed load skips the install and leaves installed false. The tests check that flag
        // first, so a missing translation file is reported as such and not as a wrong label.
        installed = translator.load(QStringLiteral(":Translations/KivoraStudio_en")) &&
                    QCoreApplication::installTranslator(&translator);
    }
    ~EnglishStudio() { QCoreApplication::removeTranslator(&translator); }
    bool installed = false;

private:
    QTranslator translator;
};

// Flattens a block's labels into one line that can be compared. An empty label marks a slot and
// becomes □, and a label of spaces only is dropped. The labels "a ", "", "  " give "a □".
QString shownText(const CodeBlock *block)
{
    QStringList pieces;
    for (const QString &label : block->labels) {
        // The test for empty comes before any trimming: a label of spaces would look empty once
        // trimmed and be counted as a slot.
        if (label.isEmpty())
            pieces << QStringLiteral("□");
        else if (!label.trimmed().isEmpty())
            pieces << label.trimmed();
    }
    return pieces.join(QLatin1Char(' '));
}

// The file without the ids this studio gives every block, which the first
// version did not write.
QByteArray withoutIds(QByteArray document)
{
    // MultilineOption lets ^ match at the start of a line inside the document, and the pattern
    // takes the line break too, so no blank line is left behind. The comma is required: an Id
    // written as the last member of its object would stay.
    static const QRegularExpression idLine(QStringLiteral("^ *\"Id\": \\d+,\\n"),
                                           QRegularExpression::MultilineOption);
    return QString::fromUtf8(document).remove(idLine).toUtf8();
}

} // namespace

// Qt Test runs init() and cleanup() around each test function and each data row, so a row starts
// with no window from the row before it. A test calls openWindow() first and then works through
// palette() and real mouse and key events.
class tst_PaletteGuidance : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // Qt Test pairs a slot ending in _data with the test of the same name, so the two must be
    // renamed together.
    void nameBoxesHoldOnlyAHint_data();
    void nameBoxesHoldOnlyAHint();
    void newVariableIsBroughtIntoViewAndHighlighted();
    void newFunctionShowsItsParametersAndHowToDefineIt();
    void functionsReadFromAFileShowTheirParameters();
    void everyCatalogueEntryDescribesItself();
    void toolTipShowsWhereThePointerRests();
    void everyDescriptionIsTranslated();
    void keywordsFindTheBlock_data();
    void keywordsFindTheBlock();
    void nothingFoundIsSaid_data();
    void nothingFoundIsSaid();
    void assignmentAndComparisonReadDifferently_data();
    void assignmentAndComparisonReadDifferently();
    void firstVersionFileKeepsItsSignatures();

private:
    // The returned pointer is only a view; the window member owns the window until cleanup() or
    // the next openWindow().
    MainWindow *openWindow(const QString &projectPath = QString());
    // Dereferences window, so it may be called only after openWindow().
    BlocksLibrary *palette() const { return window->uiManager->codeField->library; }
    void selectTab(int tab);
    void typeInto(QLineEdit *edit, const QString &text);
    void typeOverPalette(const QString &text);
    // Returns null when the tab has no such entry; callers check this before they use the result.
    CodeBlock *entryOf(int tab, ObjectType type, const QString &signature) const;
    // Scrolls the entry's tab so the entry is in sight, and returns its middle.
    QPoint bringIntoSight(CodeBlock *entry);

    std::unique_ptr<MainWindow> window;
    QTemporaryDir dir;
};

void tst_PaletteGuidance::initTestCase()
{
    initKivoraResources();
}

void tst_PaletteGuidance::init()
{
    windowdriver::startAfresh();
}

void tst_PaletteGuidance::cleanup()
{
    // Qt Test calls this also after a failed check has left the test early, so a window never
    // outlives its row.
    window.reset();
}

MainWindow *tst_PaletteGuidance::openWindow(const QString &projectPath)
{
    windowdriver::reopen(window, projectPath);
    // Low enough that the Math column runs below the panel.
    window->resize(900, 600);
    // A resize may take effect only after some events have run, so the code waits for it. If the
    // height never arrives there is just a warning, and the tests that depend on the layout then
    // fail on their own checks.
    if (!QTest::qWaitFor([this] { return window->height() == 600; }))
        qWarning("the window kept its height");
    return window.get();
}

void tst_PaletteGuidance::selectTab(int tab)
{
    windowdriver::click(window.get(), windowdriver::tabCentre(window.get(), tab));
    // QCOMPARE returns from this helper only. After a failure here the calling test still runs on,
    // so its later errors may just follow from this one.
    QCOMPARE(palette()->selectedTab, tab);
}

// A click into the box, then the letters: no selecting, no deleting first.
void tst_PaletteGuidance::typeInto(QLineEdit *edit, const QString &text)
{
    windowdriver::click(edit, edit->rect().center());
    // The letter travels in the event's text while the key code stays Key_unknown. That way
    // Cyrillic letters can be typed without a matching key code.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

void tst_PaletteGuidance::typeOverPalette(const QString &text)
{
    // Ctrl+F goes to the window, as a user would press it, but the letters go straight to the
    // search field, wherever the focus is.
    QTest::keyClick(window.get(), Qt::Key_F, Qt::ControlModifier);
    QLineEdit *field = palette()->search->edit();
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

CodeBlock *tst_PaletteGuidance::entryOf(int tab, ObjectType type, const QString &signature) const
{
    // Looks through the tab's whole list, in sight or not, and takes the first entry where both
    // type and signature agree. An entry found this way may still need bringIntoSight() before the
    // mouse can reach it.
    for (CodeBlock *entry : palette()->tabBlocks[tab]) {
        if (entry->type == type && entry->signature == signature)
            return entry;
    }
    return nullptr;
}

// Works on the selected tab, so the entry's tab must be selected first. Positions change with
// scrolling, so a point returned earlier is stale after the next call.
QPoint tst_PaletteGuidance::bringIntoSight(CodeBlock *entry)
{
    BlocksLibrary *library = palette();
    // A step far larger than the column brings it back to its top, so the sum below starts from
    // the same place whatever was scrolled before. The refresh must come before entry->position is
    // read.
    library->scrollBlocks(100000);
    library->refreshAndRender();
    const int middle = entry->position.y() + entry->size.height() / 2;
    // Keeps the entry's middle 40 pixels above the lower edge. With a visible height of 500, room
    // is 460: an entry with its middle at 700 is scrolled by -240 and lands at 460, while one at
    // 300 stays where it is.
    const int room = library->tabVisibleHeight[library->selectedTab] - 40;
    if (middle > room) {
        library->scrollBlocks(room - middle);
        library->refreshAndRender();
    }
    // Half way down the entry but only 6 pixels in from its left edge. Callers use the point as a
    // window coordinate for hovering and dragging.
    return entry->position + QPoint(6, entry->size.height() / 2);
}

// The box column picks the branch the test takes, and english decides whether a translator is
// installed. The Russian rows run without one and so expect the source texts.
void tst_PaletteGuidance::nameBoxesHoldOnlyAHint_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("hint");
    QTest::newRow("variable name") << false << "variable"
                                   << "введите имя";
    QTest::newRow("parameter name") << false << "parameter"
                                    << "имя параметра";
    QTest::newRow("function name") << false << "function"
                                   << "имя функции";
    QTest::newRow("English variable name") << true << "variable"
                                           << "Enter name";
    QTest::newRow("English parameter name") << true << "parameter"
                                            << "Parameter name";
    QTest::newRow("English function name") << true << "function"
                                           << "Function name";
}

void tst_PaletteGuidance::nameBoxesHoldOnlyAHint()
{
    QFETCH(bool, english);
    QFETCH(QString, box);
    QFETCH(QString, hint);
    // Must come before openWindow(), so that the hints are translated when the window is made. In
    // the Russian rows the pointer stays null and the check below passes.
    std::unique_ptr<EnglishStudio> studio(english ? new EnglishStudio : nullptr);
    QVERIFY(!studio || studio->installed);
    // Collects the messages meant for the user during the row; the last line of the test requires
    // that there were none.
    RecordingMessageSink user;
    openWindow();
    BlocksLibrary *library = palette();

    QLineEdit *edit = nullptr;
    if (box == "variable") {
        selectTab(mathTab);
        edit = library->varNameEdit;
    } else {
        selectTab(userTab);
        if (box == "parameter") {
            // A new function starts without parameters, so the box for a parameter's name has to
            // be added before it can be examined.
            windowdriver::click(library->addParamButton, library->addParamButton->rect().center());
            edit = library->paramNameEdits->first();
        } else {
            edit = library->funcNameEdit;
        }
    }
    QVERIFY(edit->isVisible());
    // The box must be truly empty with the hint as its placeholder. Had the hint been real text,
    // typing without deleting would have mixed it into the name.
    QCOMPARE(edit->text(), QString());
    QCOMPARE(edit->placeholderText(), hint);

    typeInto(edit, "счётчик");
    QCOMPARE(edit->text(), QStringLiteral("счётчик"));

    if (box == "variable") {
        windowdriver::click(library->varAddButton, library->varAddButton->rect().center());
        QCOMPARE(library->variables.size(), 1);
        QCOMPARE(library->variables.first()->name, QStringLiteral("счётчик"));
    } else if (box == "function") {
        windowdriver::click(library->createFuncButton, library->createFuncButton->rect().center());
        QVERIFY(entryOf(userTab, CallBlock, "void:счётчик"));
    } else {
        typeInto(library->funcNameEdit, "полёт");
        windowdriver::click(library->createFuncButton, library->createFuncButton->rect().center());
        // One added parameter gives one %int in the signature. The signature doesn't carry the
        // parameter's name, which is why paramsNames is checked separately.
        const CodeBlock *entry = entryOf(userTab, CallBlock, "void:полёт %int");
        QVERIFY(entry);
        QCOMPARE(QStringList(*entry->paramsNames), QStringList{"счётчик"});
    }
    QCOMPARE(user.texts(), QStringList());
}

void tst_PaletteGuidance::newVariableIsBroughtIntoViewAndHighlighted()
{
    openWindow();
    BlocksLibrary *library = palette();
    selectTab(mathTab);
    // The column starts at its top; the list is longer than the panel.
    QCOMPARE(library->tabBlocksOrigin[mathTab].y(), BlocksLibrary::blocksDefaultStartPoint.y());
    // Guards the test itself: if the whole column fitted the panel, a new entry would be in view
    // without any scrolling and the checks below would prove nothing.
    QVERIFY(library->tabContentHeight[mathTab] > library->tabVisibleHeight[mathTab]);

    typeInto(library->varNameEdit, "счётчик");
    windowdriver::click(library->varAddButton, library->varAddButton->rect().center());
    // A new variable's entry is appended, so it lands at the far end of the column, the place that
    // most needs scrolling.
    CodeBlock *entry = library->tabBlocks[mathTab].last();
    QCOMPARE(entry->signature, QStringLiteral("int:счётчик"));
    // Both edges are checked, so the entry must be wholly in view and not just touch the panel.
    QVERIFY(entry->position.y() >= BlocksLibrary::blocksDefaultStartPoint.y());
    QVERIFY(entry->position.y() + entry->size.height() <= library->tabVisibleHeight[mathTab]);
    QCOMPARE(library->highlightedEntry(), entry->id());

    // The highlight is drawn around the entry, then goes by itself.
    const QImage painted = window->uiManager->librarySurface->pixmap->toImage();
    // Samples 4 pixels to the left of the entry at half its height, outside the block's own body,
    // so the colour can't come from the block.
    const QColor left =
        painted.pixelColor(entry->position.x() - 4, entry->position.y() + entry->size.height() / 2);
    // Accepts a range of yellows and oranges and not one exact shade. For example (255, 200, 0)
    // passes, while white fails on its blue part.
    QVERIFY2(left.red() > 200 && left.green() > 150 && left.blue() < 100, qPrintable(left.name()));
    // highlightedEntry() gives 0 once nothing is highlighted. The wait is the highlight's own time
    // plus 3 seconds of slack for a slow machine.
    QTRY_COMPARE_WITH_TIMEOUT(
        library->highlightedEntry(), 0u, BlocksLibrary::highlightMilliseconds + 3000);
}

void tst_PaletteGuidance::newFunctionShowsItsParametersAndHowToDefineIt()
{
    openWindow();
    BlocksLibrary *library = palette();
    selectTab(userTab);
    // Each click puts the newest box first in paramNameEdits, so first() is a fresh box both
    // times. The entry still lists parameters in the order they were added: "высота" and then
    // "вверх", as the label check below expects.
    for (const QString &parameter : {QStringLiteral("высота"), QStringLiteral("вверх")}) {
        windowdriver::click(library->addParamButton, library->addParamButton->rect().center());
        typeInto(library->paramNameEdits->first(), parameter);
    }
    typeInto(library->funcNameEdit, "полёт");
    windowdriver::click(library->createFuncButton, library->createFuncButton->rect().center());

    CodeBlock *entry = entryOf(userTab, CallBlock, "void:полёт %int %int");
    QVERIFY(entry);
    QCOMPARE(library->selectedTab, userTab);
    QCOMPARE(library->highlightedEntry(), entry->id());
    QCOMPARE(library->functionHintEntry(), entry->id());
    QVERIFY(!BlocksLibrary::functionHintText().isEmpty());
    // The note takes room under the entry in the column.
    const int withNote = library->tabContentHeight[userTab];
    // An entry with its spacing alone would not exceed this sum; the further 10 pixels can only be
    // passed if the note has room of its own.
    QVERIFY(withNote > entry->size.height() + BlocksLibrary::verticalSpace + 10);
    QCOMPARE(shownText(entry), QStringLiteral("полёт высота: □ вверх: □"));
    // The name is still the first label: the entry's Latin name is the function's.
    QCOMPARE(entry->latinName, entry->codeCall.section(QLatin1Char('('), 0, 0));

    // Dragged out, the entry makes the definition; the note has done its work.
    const QPoint grip(6, entry->size.height() / 2);
    const QPoint to = windowdriver::canvasToWindow(window.get(), QPoint(300, 300));
    // The drag passes a point 3 pixels off the target before it ends there, so the drop comes
    // after a real move.
    windowdriver::drag(window.get(), {entry->position + grip, to + QPoint(3, 3), to});
    const CodeBlock *definition = window->uiManager->codeField->codeBlocks->last();
    // The palette entry is a CallBlock, yet this first drag must give a FunctionHeaderBlock with
    // the same signature.
    QCOMPARE(definition->type, FunctionHeaderBlock);
    QCOMPARE(definition->signature, entry->signature);
    // 0 means that no entry carries the note. The column must shrink as well, so the note's room
    // is given back and not just left blank.
    QCOMPARE(library->functionHintEntry(), 0u);
    QVERIFY(library->tabContentHeight[userTab] < withNote - 10);
}

void tst_PaletteGuidance::functionsReadFromAFileShowTheirParameters()
{
    openWindow(QStringLiteral(KIVORA_TEST_DATA "/storage/own_functions.kvsp"));
    selectTab(userTab);
    // The int: prefix is part of the signature, so a function that returns a value is looked up
    // differently from the void: ones made in the tests above.
    const CodeBlock *entry = entryOf(userTab, CallBlock, "int:Удвоить %int");
    QVERIFY(entry);
    QCOMPARE(shownText(entry), QStringLiteral("Удвоить число: □"));
    // Only the palette entry: a call on the canvas shows its signature.
    QCOMPARE(palette()->functionHintEntry(), 0u);
}

void tst_PaletteGuidance::everyCatalogueEntryDescribesItself()
{
    openWindow();
    BlocksLibrary *library = palette();
    // A set drops duplicates, so comparing its size with the count at the end reveals two entries
    // sharing one description.
    QSet<QString> descriptions;
    int described = 0;
    // Runs up to and including the Math tab. The user's own functions have no fixed rows in
    // BlockHelp and are not part of the count below.
    for (int tab = 0; tab < mathTab + 1; ++tab) {
        selectTab(tab);
        for (CodeBlock *entry : library->tabBlocks[tab]) {
            const BlockHelp::Row *row = BlockHelp::rowOf(entry->type, entry->signature);
            QVERIFY2(row, qPrintable(entry->signature));
            QVERIFY2(!BlockHelp::keywords(row).isEmpty(), qPrintable(entry->signature));
            const QPoint at = bringIntoSight(entry);
            // The tooltip is read from the overlay widget, which gets the text of whatever lies
            // under the pointer. The entry must therefore be in sight before the hover.
            windowdriver::hover(window.get(), at);
            const QString tip = window->uiManager->overlaySurface->toolTip();
            QCOMPARE(tip, BlockHelp::toolTip(row));
            QVERIFY2(!tip.isEmpty() && !tip.contains(QLatin1Char('\n')),
                     qPrintable(entry->signature));
            descriptions.insert(tip);
            ++described;
        }
    }
    // The sum is 87 entries. Adding or removing a catalogue entry means changing it here;
    // otherwise a lost entry would go unnoticed by the loop.
    QCOMPARE(described, 18 + 23 + 17 + 13 + 16);
    // No two say the same: the plain condition and the one with an else
    // branch say which is which.
    QCOMPARE(descriptions.size(), described);

    // Off the entries, the canvas has no tooltip of the palette's.
    windowdriver::hover(window.get(), windowdriver::canvasToWindow(window.get(), QPoint(300, 300)));
    QCOMPARE(window->uiManager->overlaySurface->toolTip(), QString());
}

void tst_PaletteGuidance::toolTipShowsWhereThePointerRests()
{
    openWindow();
    selectTab(BlockCatalogue::ConditionTab);
    CodeBlock *entry = entryOf(BlockCatalogue::ConditionTab, WhileBlock, whileSignature);
    QVERIFY(entry);
    const QPoint at = bringIntoSight(entry);
    windowdriver::hover(window.get(), at);
    QWidget *overlay = window->uiManager->overlaySurface;
    const QPoint local = overlay->mapFrom(window.get(), at);
    // The help event is sent by hand in place of waiting for the pointer to rest. It needs the
    // position in the overlay's own coordinates and on the screen, hence the mapping from the
    // window.
    QHelpEvent rest(QEvent::ToolTip, local, overlay->mapToGlobal(local));
    QApplication::sendEvent(overlay, &rest);
    QTRY_COMPARE(QToolTip::text(),
                 QStringLiteral("Повторяет блоки внутри снова и снова, пока условие верно."));
    // QToolTip is shared by the whole application, so the tip is hidden lest it still be showing
    // in a later test.
    QToolTip::hideText();
}

void tst_PaletteGuidance::everyDescriptionIsTranslated()
{
    // Only loaded and asked directly, never installed, so the application itself keeps its source
    // language.
    QTranslator english;
    QVERIFY(english.load(QStringLiteral(":Translations/KivoraStudio_en")));
    for (int i = 0; i < BlockHelp::rowCount(); ++i) {
        const BlockHelp::Row &row = BlockHelp::rowAt(i);
        const QString tip = english.translate("BlockHelp", row.toolTip);
        // QTranslator gives an empty string for a text it doesn't know. A translation equal to the
        // source is refused too, since that would be Russian text in the English studio.
        QVERIFY2(!tip.isEmpty() && tip != QString::fromUtf8(row.toolTip), row.toolTip);
        // Not every row has a shown text; a null one is skipped.
        if (row.shown)
            QVERIFY2(!english.translate("BlockHelp", row.shown).isEmpty(), row.shown);
    }
    QCOMPARE(english.translate("BlocksLibrary", "Ничего не найдено"),
             QStringLiteral("Nothing found"));
    // The hint text itself serves as the lookup key, so it has to be the untranslated one. This
    // test installs no translator, which keeps it so.
    QVERIFY(
        !english.translate("BlocksLibrary", BlocksLibrary::functionHintText().toUtf8().constData())
             .isEmpty());
}

void tst_PaletteGuidance::keywordsFindTheBlock_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("signature");
    // Russian and English words are searched in the same window without a translator, so both must
    // work whatever the language. "Repeat" has a capital letter to show that case doesn't matter.
    QTest::newRow("цикл finds the while loop") << "цикл" << int(WhileBlock) << whileSignature;
    QTest::newRow("loop finds the while loop") << "loop" << int(WhileBlock) << whileSignature;
    QTest::newRow("повтор finds the while loop") << "повтор" << int(WhileBlock) << whileSignature;
    QTest::newRow("repeat finds the while loop") << "Repeat" << int(WhileBlock) << whileSignature;
    QTest::newRow("иначе finds the condition with else")
        << "иначе" << int(IfElseBlock) << "void:Если %bool то:";
    QTest::newRow("присвоить finds the assignment")
        << "присвоить" << int(AssignBlock) << assignSignature;
    QTest::newRow("assign finds the assignment") << "assign" << int(AssignBlock) << assignSignature;
    QTest::newRow("равно finds the comparison") << "равно" << int(CompareBlock) << equalsSignature;
    QTest::newRow("поворот finds the turn") << "поворот" << int(CallBlock) << turnSignature;
    QTest::newRow("налево finds the turn") << "налево" << int(CallBlock) << turnSignature;
    QTest::newRow("turn finds the turn") << "turn" << int(CallBlock) << turnSignature;
    QTest::newRow("батарея finds the battery")
        << "батарея" << int(CallBlock) << "float:Напряжение батареи";
    QTest::newRow("светодиод finds the LED")
        << "led" << int(CallBlock) << "void:Передний светодиод R:%int G:%int B:%int";
    QTest::newRow("пауза finds the delay")
        << "пауза" << int(CallBlock) << "void:Подождать %n секунд";
    QTest::newRow("wait finds the delay") << "wait" << int(CallBlock) << "void:Подождать %n секунд";
    // The query has ё while the signature is spelt with е, so the search must treat the two
    // letters as one.
    QTest::newRow("взлёт with ё finds the takeoff")
        << "взлёт" << int(CallBlock) << "void:Автовзлет";
    QTest::newRow("сложение finds the sum") << "сложение" << int(ArithmeticBlock) << "n:%n  +  %n";
}

void tst_PaletteGuidance::keywordsFindTheBlock()
{
    QFETCH(QString, query);
    QFETCH(int, type);
    QFETCH(QString, signature);
    openWindow();
    typeOverPalette(query);
    QVERIFY(palette()->isSearching());
    QStringList found;
    bool hit = false;
    // The block may stand anywhere among the results; its rank isn't checked. The signatures found
    // are collected only to make a failure readable.
    for (const CodeBlock *entry : palette()->shownEntries()) {
        found << entry->signature;
        hit = hit || (entry->type == type && entry->signature == signature);
    }
    QVERIFY2(hit, qPrintable(found.join(QStringLiteral(" | "))));
    QVERIFY(!palette()->search->nothingFoundNote()->isVisible());
}

void tst_PaletteGuidance::nothingFoundIsSaid_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("note");
    QTest::newRow("Russian") << false << "Ничего не найдено";
    QTest::newRow("English") << true << "Nothing found";
}

void tst_PaletteGuidance::nothingFoundIsSaid()
{
    QFETCH(bool, english);
    QFETCH(QString, note);
    std::unique_ptr<EnglishStudio> studio(english ? new EnglishStudio : nullptr);
    QVERIFY(!studio || studio->installed);
    openWindow();
    QLabel *label = palette()->search->nothingFoundNote();
    QVERIFY(!label->isVisible());

    typeOverPalette("жираф");
    QVERIFY(palette()->shownEntries().isEmpty());
    QVERIFY(label->isVisible());
    QCOMPARE(label->text(), note);
    // The note must start no higher than the lower edge of the search field, so it never covers
    // what was typed.
    QVERIFY(label->geometry().top() >= palette()->search->edit()->geometry().bottom());

    // Something found again: the note goes; so it does when the search closes.
    QLineEdit *field = palette()->search->edit();
    // Selecting first makes "ц" replace "жираф" and not follow it. The "щ" typed next is added to
    // it, and "цщ" again matches nothing.
    field->selectAll();
    QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QStringLiteral("ц"), Qt::NoModifier);
    QVERIFY(!palette()->shownEntries().isEmpty());
    QVERIFY(!label->isVisible());
    QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QStringLiteral("щ"), Qt::NoModifier);
    QVERIFY(label->isVisible());
    QTest::keyClick(field, Qt::Key_Escape);
    QVERIFY(!palette()->isSearching());
    QVERIFY(!label->isVisible());
}

// The comparison reads the same in both languages; only the assignment and the turn differ.
void tst_PaletteGuidance::assignmentAndComparisonReadDifferently_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("assignment");
    QTest::addColumn<QString>("comparison");
    QTest::addColumn<QString>("turn");
    QTest::newRow("Russian") << false << "присвоить □ значение □"
                             << "□ = □ ?"
                             << "Поворот на □ град. (+ вправо)";
    QTest::newRow("English") << true << "set □ to □"
                             << "□ = □ ?"
                             << "Turn yaw □ deg. (+ right)";
}

void tst_PaletteGuidance::assignmentAndComparisonReadDifferently()
{
    QFETCH(bool, english);
    QFETCH(QString, assignment);
    QFETCH(QString, comparison);
    QFETCH(QString, turn);
    std::unique_ptr<EnglishStudio> studio(english ? new EnglishStudio : nullptr);
    QVERIFY(!studio || studio->installed);
    openWindow();

    // The signatures stay those every version reads and writes.
    CodeBlock *assign = entryOf(mathTab, AssignBlock, assignSignature);
    CodeBlock *equals = entryOf(BlockCatalogue::ConditionTab, CompareBlock, equalsSignature);
    // The turn is looked up by its translated signature, while the two operators keep one
    // signature in both languages. Without a translator translate() returns its source text, so
    // the same line serves the Russian row.
    CodeBlock *turnEntry =
        entryOf(BlockCatalogue::MotionTab,
                CallBlock,
                QCoreApplication::translate("BlocksLibrary", turnSignature.toUtf8().constData()));
    QVERIFY(assign && equals && turnEntry);
    QCOMPARE(shownText(assign), assignment);
    QCOMPARE(shownText(equals), comparison);
    QCOMPARE(shownText(turnEntry), turn);
    QVERIFY(assign->latinName.isEmpty());

    // A copy on the canvas reads as its palette entry.
    selectTab(mathTab);
    // entryOf() doesn't need the tab to be selected, but dragging does, so the Math tab is
    // selected just before this.
    const QPoint at = bringIntoSight(assign);
    const QPoint to = windowdriver::canvasToWindow(window.get(), QPoint(300, 300));
    windowdriver::drag(window.get(), {at, to + QPoint(3, 3), to});
    const CodeBlock *placed = window->uiManager->codeField->codeBlocks->last();
    QCOMPARE(placed->signature, assignSignature);
    QCOMPARE(shownText(placed), assignment);
}

void tst_PaletteGuidance::firstVersionFileKeepsItsSignatures()
{
    const QString original =
        QStringLiteral(KIVORA_TEST_DATA "/library/first_version_equals_and_turns.kvsp");
    const QByteArray bytes = readWholeFile(original);
    QVERIFY(!bytes.isEmpty());
    // These checks are on the test file itself. If it were saved again with ids or with other
    // signatures, the comparisons below would no longer say anything about old files.
    QVERIFY(!bytes.contains("\"Id\""));
    for (const char *signature : {"a:%a  =  %a",
                                  "bool:  %a = %a  ",
                                  "void:Поворот по курсу на %int град.",
                                  "void:Скорость по курсу %int град/сек",
                                  "void:Установить курс на %int град."})
        QVERIFY2(bytes.contains(signature), signature);

    openWindow(original);
    CodeField *field = window->uiManager->codeField;
    QStringList shown;
    // Follows next from the start block, so shown holds the blocks of the main chain in program
    // order.
    for (const CodeBlock *block = field->getStartBlock(); block; block = block->next)
        shown << shownText(block);
    QVERIFY2(shown.contains(QStringLiteral("Поворот на □ град. (+ вправо)")),
             qPrintable(shown.join(" | ")));
    QVERIFY2(shown.contains(QStringLiteral("присвоить □ значение □")),
             qPrintable(shown.join(" | ")));

    // Saved again, it is the same file but for the ids every block now gets.
    QCOMPARE(withoutIds(CodeSaver::projectBytes(field)), bytes);
    // The bytes were compared in memory above; this goes through a real file on disk and must give
    // the same result.
    const QString saved = dir.filePath("again.kvsp");
    CodeSaver saver(dir.path() + "/", "sketch");
    QVERIFY(saver.saveCode(field, saved));
    QCOMPARE(withoutIds(readWholeFile(saved)), bytes);
    // The sketch is the program's, whatever the blocks show.
    const QString sketch = windowdriver::sketchText(window.get());
    // Blocks that now read differently must still produce the same calls: the turn becomes
    // rotateYawDegrees and the comparison becomes ==, not a plain assignment.
    QVERIFY(sketch.contains(QStringLiteral("vantor.rotateYawDegrees(90);")));
    QVERIFY(sketch.contains(QStringLiteral(" == ")));
}

QTEST_MAIN(tst_PaletteGuidance)
#include "tst_paletteguidance.moc"
