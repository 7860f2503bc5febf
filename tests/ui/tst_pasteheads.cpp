// In the real window: a paste never makes a second Start or a second
// definition of a function, which would give a sketch that cannot compile or
// a Start that is silently ignored. Their blocks come in loose, and one line
// says so.
#define QTEST_QPA_MOUSE_HANDLING

#include "app/mainwindow.h"
#include "blocks/codeblock.h"
#include "editor/codeblocksdrawtheme.h"
#include "editor/codefield.h"
#include "history/edithistory.h"
#include "library/blockslibrary.h"
#include "storage/codesaver.h"
#include "support/messagesink.h"
#include "support/windowdriver.h"
#include "ui/ui_manager.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

using windowdriver::canvasToWindow;

namespace {

const char *backSignature()
{
    return "void:Назад на %int см";
}

int headsOfType(const QList<CodeBlock *> &heads, ObjectType type)
{
    int count = 0;
    for (const CodeBlock *head : heads)
        count += head->type == type ? 1 : 0;
    return count;
}

} // namespace

class tst_PasteHeads : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pasteMakesNoSecondHead_data();
    void pasteMakesNoSecondHead();
    void definitionPastesWholeWhereTheFunctionIsNotDefined();

private:
    UI_Manager *ui() const { return window->uiManager; }
    QList<CodeBlock *> &heads() const { return *ui()->codeField->codeBlocks; }
    CodeBlock *dragEntryBelow(CodeBlock *target, int tab, const QString &signature);
    CodeBlock *createAndPlaceFunction(const QString &name, QPoint canvasPoint);
    void buildProgram();
    void rubberBandAround(const CodeBlock *head, bool wholeChain = true);
    void copyAndPaste();

    std::unique_ptr<MainWindow> window;
    CodeBlock *definition = nullptr;
    CodeBlock *looseBack = nullptr;
};

void tst_PasteHeads::init()
{
    EditHistory::checkUnwrittenRecords = true;
    windowdriver::startAfresh();
    windowdriver::reopen(window);
    window->resize(900, 1000); // room for the My blocks controls
    QVERIFY(QTest::qWaitFor([this] { return window->height() == 1000; }));
}

void tst_PasteHeads::cleanup()
{
    window.reset();
}

// Drags the palette entry so that it snaps right under target; returns the
// block under target afterwards.
CodeBlock *tst_PasteHeads::dragEntryBelow(CodeBlock *target, int tab, const QString &signature)
{
    windowdriver::click(window.get(), windowdriver::tabCentre(window.get(), tab));
    CodeBlock *entry = windowdriver::paletteEntry(window.get(), tab, signature);
    if (entry == nullptr || target == nullptr)
        return nullptr;
    const QPoint grip(8, entry->size.height() / 2);
    const QPoint pressAt = entry->position + grip;
    const QPoint dropAt = canvasToWindow(window.get(),
                                         target->theme->bottomConnectionPoint -
                                             QPoint(entry->theme->topConnectionOffsetX, 0)) +
                          grip;
    windowdriver::drag(window.get(),
                       {pressAt, (pressAt + dropAt) / 2, dropAt + QPoint(2, 3), dropAt});
    return target->next;
}

// Makes a function without parameters with the My blocks controls and drags
// it onto empty canvas, which places its definition; returns the definition.
CodeBlock *tst_PasteHeads::createAndPlaceFunction(const QString &name, QPoint canvasPoint)
{
    BlocksLibrary *library = ui()->codeField->library;
    windowdriver::click(window.get(),
                        windowdriver::tabCentre(window.get(), BlocksLibrary::userBlocksTabIndex));
    QLineEdit *nameEdit = library->funcNameEdit;
    windowdriver::click(nameEdit, nameEdit->rect().center());
    nameEdit->selectAll();
    QTest::keyClicks(nameEdit, name);
    windowdriver::click(library->createFuncButton, library->createFuncButton->rect().center());
    CodeBlock *entry = windowdriver::paletteEntry(
        window.get(), BlocksLibrary::userBlocksTabIndex, QStringLiteral("void:") + name);
    if (!entry)
        return nullptr;
    const QPoint grip(8, entry->size.height() / 2);
    const QPoint to = canvasToWindow(window.get(), canvasPoint);
    windowdriver::drag(window.get(),
                       {entry->position + grip, (entry->position + to) / 2, to + QPoint(1, 1), to});
    CodeBlock *placed = heads().last();
    return placed->type == FunctionHeaderBlock ? placed : nullptr;
}

// Start with Forward under it, the function w with Forward in its body, and
// a loose Back.
void tst_PasteHeads::buildProgram()
{
    const QString forward = QString::fromUtf8(windowdriver::forwardSignature());
    CodeBlock *start = ui()->codeField->getStartBlock();
    QVERIFY(start);
    QVERIFY(dragEntryBelow(start, 0, forward));
    definition = createAndPlaceFunction(QStringLiteral("w"), QPoint(450, 120));
    QVERIFY(definition);
    CodeBlock *body = dragEntryBelow(definition, 0, forward);
    QVERIFY(body);
    QCOMPARE(body->signature, forward);
    QCOMPARE(body->next->type, EndBlock);

    windowdriver::click(window.get(), windowdriver::tabCentre(window.get(), 0));
    CodeBlock *entry =
        windowdriver::paletteEntry(window.get(), 0, QString::fromUtf8(backSignature()));
    QVERIFY(entry);
    const QPoint grip(8, entry->size.height() / 2);
    const QPoint to = canvasToWindow(window.get(), QPoint(150, 420));
    windowdriver::drag(window.get(),
                       {entry->position + grip, (entry->position + to) / 2, to + QPoint(1, 1), to});
    looseBack = heads().last();
    QCOMPARE(looseBack->signature, QString::fromUtf8(backSignature()));
    QCOMPARE(heads().size(), 3);
}

// A rubber band from empty canvas round the chain from head, or round the
// head alone; a compound head takes its body with it.
void tst_PasteHeads::rubberBandAround(const CodeBlock *head, bool wholeChain)
{
    QRect around(head->position, head->size);
    for (const CodeBlock *block = head->next; block && wholeChain; block = block->next)
        around |= QRect(block->position, block->size);
    around.adjust(-6, -4, 6, 4);
    windowdriver::drag(window.get(),
                       {canvasToWindow(window.get(), around.topLeft()),
                        canvasToWindow(window.get(), around.center()),
                        canvasToWindow(window.get(), around.bottomRight())});
}

void tst_PasteHeads::copyAndPaste()
{
    QTest::keyClick(window.get(), Qt::Key_C, Qt::ControlModifier);
    windowdriver::hover(window.get(), canvasToWindow(window.get(), QPoint(420, 560)));
    QTest::keyClick(window.get(), Qt::Key_V, Qt::ControlModifier);
}

void tst_PasteHeads::pasteMakesNoSecondHead_data()
{
    // "start alone", "start", "definition", "all" or "back"
    QTest::addColumn<QString>("copied");
    // The heads of the loose chains the paste adds, in order.
    QTest::addColumn<QStringList>("pastedHeads");
    QTest::addColumn<bool>("told");
    const QString forward = QString::fromUtf8(windowdriver::forwardSignature());
    const QString back = QString::fromUtf8(backSignature());
    QTest::newRow("Start alone: nothing is pasted") << "start alone" << QStringList() << true;
    QTest::newRow("Start with its chain: the chain comes loose")
        << "start" << QStringList{forward} << true;
    QTest::newRow("a definition: its body comes loose")
        << "definition" << QStringList{forward} << true;
    QTest::newRow("Ctrl+A: Start, definition and loose chain")
        << "all" << QStringList{forward, forward, back} << true;
    QTest::newRow("an ordinary block pastes as before") << "back" << QStringList{back} << false;
}

void tst_PasteHeads::pasteMakesNoSecondHead()
{
    QFETCH(QString, copied);
    QFETCH(QStringList, pastedHeads);
    QFETCH(bool, told);
    buildProgram();
    const QString sketch = windowdriver::sketchText(window.get());
    QCOMPARE(sketch.count(QStringLiteral("void flightScript()")), 1);
    QCOMPARE(sketch.count(QStringLiteral("void w()")), 1);
    const QByteArray before = CodeSaver::projectBytes(ui()->codeField);
    const int headsBefore = heads().size();
    const int steps = ui()->history->count();

    if (copied == QLatin1String("all"))
        QTest::keyClick(window.get(), Qt::Key_A, Qt::ControlModifier);
    else if (copied == QLatin1String("start alone"))
        rubberBandAround(ui()->codeField->getStartBlock(), false);
    else if (copied == QLatin1String("start"))
        rubberBandAround(ui()->codeField->getStartBlock());
    else if (copied == QLatin1String("definition"))
        rubberBandAround(definition);
    else
        rubberBandAround(looseBack);
    QVERIFY(!ui()->codeField->selectedBlocks->isEmpty());
    RecordingMessageSink user;
    copyAndPaste();

    // One Start and one definition of w, and the copies come loose, selected.
    QCOMPARE(headsOfType(heads(), StartBlock), 1);
    QCOMPARE(headsOfType(heads(), FunctionHeaderBlock), 1);
    QStringList pasted;
    for (int i = headsBefore; i < heads().size(); ++i) {
        pasted << heads().at(i)->signature;
        QVERIFY(heads().at(i)->selected);
    }
    QCOMPARE(pasted, pastedHeads);
    QCOMPARE(user.messages.size(), told ? 1 : 0);
    if (told)
        QVERIFY(!user.messages.first().text.contains(QLatin1Char('\n')));

    // The sketch is the one that compiled before: loose chains stay out of it.
    windowdriver::hover(window.get(), canvasToWindow(window.get(), QPoint(400, 300)));
    QCOMPARE(windowdriver::sketchText(window.get()), sketch);

    // One undo takes the whole paste back; a paste that added nothing is no step.
    if (pastedHeads.isEmpty()) {
        QCOMPARE(ui()->history->count(), steps);
    } else {
        QCOMPARE(ui()->history->count(), steps + 1);
        QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
    }
    QCOMPARE(CodeSaver::projectBytes(ui()->codeField), before);
}

// Where the program has no definition of the function (it was deleted after
// the copy), the definition pastes whole, and nothing is said.
void tst_PasteHeads::definitionPastesWholeWhereTheFunctionIsNotDefined()
{
    buildProgram();
    rubberBandAround(definition);
    QTest::keyClick(window.get(), Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(window.get(), Qt::Key_Delete);
    QCOMPARE(headsOfType(heads(), FunctionHeaderBlock), 0);
    RecordingMessageSink user;
    windowdriver::hover(window.get(), canvasToWindow(window.get(), QPoint(420, 560)));
    QTest::keyClick(window.get(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(headsOfType(heads(), FunctionHeaderBlock), 1);
    QVERIFY(user.messages.isEmpty());
    windowdriver::hover(window.get(), canvasToWindow(window.get(), QPoint(400, 300)));
    QCOMPARE(windowdriver::sketchText(window.get()).count(QStringLiteral("void w()")), 1);
}

QTEST_MAIN(tst_PasteHeads)
#include "tst_pasteheads.moc"
