// Undo steps bracketed by the operations that make them: the end of a bracket
// records the change whatever the program's stamp says, brackets inside one
// another are one step, nothing splits an operation while it runs, and the
// operations of the canvas and the palette record their own steps.
#include "blocks/codeblock.h"
#include "blocks/variable.h"
#include "editor/codeblocksdrawtheme.h"
#include "editor/codefield.h"
#include "history/edithistory.h"
#include "library/blockslibrary.h"
#include "storage/codesaver.h"
#include "support/programfactory.h"
#include "support/workspacefixture.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {

// A flight script with a history that starts at it.
struct ScriptWithHistory
{
    explicit ScriptWithHistory(const QString &folder)
        : saver(folder + "/", "sketch"), history(studio.field.get(), &saver)
    {
        ProgramFactory(studio.field.get()).buildFlightScript(60);
        history.reset(true);
        history.record(); // the program the steps start from
    }

    QByteArray bytes() const { return CodeSaver::projectBytes(studio.field.get()); }

    CodeBlock *firstTypedSlot() const
    {
        for (CodeBlock *block = studio.field->getStartBlock(); block; block = block->next) {
            if (block->getArgsCount() > 0 && block->getArgBlock(0)->type == ArgSlotBlock)
                return block->getArgBlock(0);
        }
        return nullptr;
    }

    StudioField studio;
    CodeSaver saver;
    EditHistory history;
};

} // namespace

class tst_EditSteps : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void aChangeTheStampCannotSeeIsAStepOfItsOwn();
    void bracketsInsideOneAnotherAreOneStep();
    void aBracketOpenedBeforeTheHistoryStartedAnewEndsNothing();
    void operationsRecordTheirOwnStep_data();
    void operationsRecordTheirOwnStep();

private:
    QTemporaryDir dir;
};

void tst_EditSteps::initTestCase()
{
    EditHistory::checkUnwrittenRecords = true;
    CodeBlocksDrawTheme::computeThemeSizes(10);
    BlocksLibrary::initUISizes(1.0f);
    QVERIFY(dir.isValid());
}

// A slot's text set behind the block's back changes the document but no count
// the stamp keeps: without its bracket it would be folded into the next step.
void tst_EditSteps::aChangeTheStampCannotSeeIsAStepOfItsOwn()
{
    ScriptWithHistory script(dir.path());
    CodeBlock *slot = script.firstTypedSlot();
    QVERIFY(slot);
    const QByteArray before = script.bytes();
    {
        const EditStep step(&script.history);
        slot->lineEditText = QStringLiteral("777");
    }
    QCOMPARE(script.history.count(), 1);
    const QByteArray typed = script.bytes();
    QVERIFY(typed != before);

    // A change the stamp sees, recorded as the window's safety net records.
    script.studio.heads().first()->position += QPoint(40, 0);
    QVERIFY(script.history.record());
    QCOMPARE(script.history.count(), 2);

    QVERIFY(script.history.undo());
    QCOMPARE(script.bytes(), typed);
    QVERIFY(script.history.undo());
    QCOMPARE(script.bytes(), before);
    QVERIFY(script.history.redo());
    QCOMPARE(script.bytes(), typed);
}

void tst_EditSteps::bracketsInsideOneAnotherAreOneStep()
{
    ScriptWithHistory script(dir.path());
    CodeBlock *slot = script.firstTypedSlot();
    QVERIFY(slot);
    const QByteArray before = script.bytes();
    {
        const EditStep outer(&script.history);
        slot->lineEditUpdated(slot->size, QStringLiteral("12"));
        {
            const EditStep inner(&script.history);
            script.studio.heads().first()->position += QPoint(0, 30);
        }
        QCOMPARE(script.history.count(), 0);
        // The safety net does not split an operation that is still running.
        QVERIFY(!script.history.record());
    }
    QCOMPARE(script.history.count(), 1);
    QVERIFY(script.history.undo());
    QCOMPARE(script.bytes(), before);
    QVERIFY(!script.history.canUndo());
}

// A drag still held when a project is opened: its bracket belongs to the
// program replaced and must not end the bracket of the next operation.
void tst_EditSteps::aBracketOpenedBeforeTheHistoryStartedAnewEndsNothing()
{
    ScriptWithHistory script(dir.path());
    CodeBlock *slot = script.firstTypedSlot();
    QVERIFY(slot);
    EditStep stale(&script.history);
    script.history.reset(true);
    {
        const EditStep step(&script.history);
        slot->lineEditUpdated(slot->size, QStringLiteral("5"));
        stale.end();
        QCOMPARE(script.history.count(), 0);
        script.studio.heads().first()->position += QPoint(0, 30);
    }
    QCOMPARE(script.history.count(), 1);
}

void tst_EditSteps::operationsRecordTheirOwnStep_data()
{
    QTest::addColumn<QString>("operation");
    QTest::newRow("selection deleted") << QStringLiteral("delete");
    QTest::newRow("clipboard pasted") << QStringLiteral("paste");
    QTest::newRow("variable added by the palette's button") << QStringLiteral("add variable");
    QTest::newRow("variable removed by its palette entry") << QStringLiteral("remove variable");
}

void tst_EditSteps::operationsRecordTheirOwnStep()
{
    QFETCH(QString, operation);
    ScriptWithHistory script(dir.path());
    CodeField *field = script.studio.field.get();
    BlocksLibrary &library = script.studio.library();
    const QString clipboard = dir.filePath(QStringLiteral("clipboard.kvsp"));
    if (operation == "paste") {
        field->selectAllChains();
        QVERIFY(field->copyToClipboard(&script.saver, clipboard));
        field->resetBlocksSelection();
    } else if (operation == "remove variable") {
        QVERIFY(library.addVariable(QStringLiteral("speed"), SlotType::Int, QColor(98, 178, 175)));
        QVERIFY(script.history.record());
    }
    const int steps = script.history.count();
    const QByteArray before = script.bytes();

    if (operation == "delete") {
        field->selectAllChains();
        field->deleteSelection();
    } else if (operation == "paste") {
        QVERIFY(field->pasteFromClipboard(&script.saver, clipboard, QPoint(900, 500)));
    } else if (operation == "add variable") {
        library.varNameEdit->setText(QStringLiteral("height"));
        library.varAddClickSlot();
        QVERIFY(library.varNameCheckExist(QStringLiteral("height")));
    } else if (operation == "remove variable") {
        library.selectedTab = BlocksLibrary::mathTabIndex;
        library.removeEntry(library.tabBlocks[BlocksLibrary::mathTabIndex].size() - 1);
        QVERIFY(!library.varNameCheckExist(QStringLiteral("speed")));
    }
    // No record asked for: the operation's own bracket made the step.
    QCOMPARE(script.history.count(), steps + 1);
    QVERIFY(script.bytes() != before);
    QVERIFY(script.history.undo());
    QCOMPARE(script.bytes(), before);
}

QTEST_MAIN(tst_EditSteps)
#include "tst_editsteps.moc"
