// The edit history on programs changed at random: undoing every step gives
// back the program of each earlier step byte for byte, and redoing every step
// the later ones; a step that changed a few statements keeps the blocks of the
// rest of the program.
#include "blocks/codeblock.h"
#include "editor/codeblocksdrawtheme.h"
#include "editor/codefield.h"
#include "history/edithistory.h"
#include "history/programpatch.h"
#include "library/blockslibrary.h"
#include "storage/codesaver.h"
#include "support/programfactory.h"
#include "support/programinvariant.h"
#include "support/workspacefixture.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Statements after which no opener waits for its bar: a chain cut or joined
// there keeps every bar with its opener.
QVector<CodeBlock *> cutPoints(CodeBlock *head)
{
    QVector<CodeBlock *> points;
    int open = 0;
    for (CodeBlock *block = head; block; block = block->next) {
        if (isCompoundOpener(block->type))
            ++open;
        else if (block->type == EndBlock)
            --open;
        if (open == 0)
            points.append(block);
    }
    return points;
}

bool startsProgram(const CodeBlock *head)
{
    return head->type == StartBlock || head->type == FunctionHeaderBlock;
}

// Edits a person could make on the canvas and the palette, chosen by a seed.
class RandomEditor
{
public:
    RandomEditor(StudioField &studio, quint32 seed) : studio(studio), random(seed) {}

    void edit()
    {
        switch (random.bounded(9)) {
        case 0:
        case 1:
            typeIntoSlot();
            break;
        case 2:
            moveChain();
            break;
        case 3:
            splitChain();
            break;
        case 4:
            joinChains();
            break;
        case 5:
            deleteChain();
            break;
        case 6:
            insertStatement(false);
            break;
        case 7:
            insertStatement(true);
            break;
        default:
            // Rare, as in use: a palette change is read whole.
            if (random.bounded(4) == 0)
                addVariable();
            else
                typeIntoSlot();
        }
    }

private:
    QList<CodeBlock *> &heads() { return studio.heads(); }
    CodeBlock *anyHead() { return heads().at(random.bounded(heads().size())); }

    void typeIntoSlot()
    {
        QVector<CodeBlock *> typedSlots;
        for (CodeBlock *head : qAsConst(heads())) {
            for (CodeBlock *block = head; block; block = block->next) {
                for (int i = 0; i < block->getArgsCount(); ++i) {
                    if (block->getArgBlock(i)->type == ArgSlotBlock)
                        typedSlots.append(block->getArgBlock(i));
                }
            }
        }
        if (typedSlots.isEmpty())
            return;
        CodeBlock *slot = typedSlots.at(random.bounded(typedSlots.size()));
        slot->lineEditUpdated(slot->size, QString::number(random.bounded(1000)));
    }

    void moveChain()
    {
        anyHead()->position += QPoint(random.bounded(-80, 80), random.bounded(-80, 80));
    }

    void splitChain()
    {
        CodeBlock *head = anyHead();
        QVector<CodeBlock *> points = cutPoints(head);
        points.removeLast(); // nothing follows the chain's last statement
        if (points.isEmpty())
            return;
        CodeBlock *point = points.at(random.bounded(points.size()));
        CodeBlock *rest = point->cutAfter();
        rest->position = head->position + QPoint(400, random.bounded(600));
        heads().append(rest);
    }

    void joinChains()
    {
        CodeBlock *target = anyHead();
        CodeBlock *joined = anyHead();
        if (joined == target || startsProgram(joined))
            return;
        heads().removeOne(joined);
        joined->linkAfter(target->getLast());
    }

    void deleteChain()
    {
        CodeBlock *head = anyHead();
        if (!startsProgram(head))
            studio.field->deleteBlocks(head);
    }

    void insertStatement(bool asNewChain)
    {
        const QList<CodeBlock *> &entries = studio.library().tabBlocks[0];
        CodeBlock *block =
            ProgramParts::copyAt(studio.library(), 0, random.bounded(entries.size()));
        if (!block)
            return;
        if (asNewChain || isValueBlockType(block->type) || startsProgram(block)) {
            block->position = QPoint(random.bounded(1500), random.bounded(1500));
            heads().append(block);
            return;
        }
        const QVector<CodeBlock *> points = cutPoints(anyHead());
        block->linkAfter(points.at(random.bounded(points.size())));
    }

    void addVariable()
    {
        studio.library().addVariable(
            QStringLiteral("v%1").arg(++variables), SlotType::Int, QColor(98, 178, 175));
    }

    StudioField &studio;
    QRandomGenerator random;
    int variables = 0;
};

QByteArray programBytes(StudioField &studio)
{
    return CodeSaver::projectBytes(studio.field.get());
}

// The statements of the chain from head, in order.
QVector<CodeBlock *> chainOf(CodeBlock *head)
{
    QVector<CodeBlock *> statements;
    for (CodeBlock *block = head; block; block = block->next)
        statements.append(block);
    return statements;
}

// A flight script of the given size, with a history that starts at it.
struct ScriptWithHistory
{
    ScriptWithHistory(const QString &folder, int blocks)
        : saver(folder + "/", "sketch"), history(studio.field.get(), &saver)
    {
        ProgramFactory(studio.field.get()).buildFlightScript(blocks);
        history.reset(true);
        history.record(); // the program the steps start from
    }

    StudioField studio;
    CodeSaver saver;
    EditHistory history;
};

} // namespace

class tst_EditHistory : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyStepIsUndoneAndRedoneByteForByte_data();
    void everyStepIsUndoneAndRedoneByteForByte();
    void aPatchBringsBackTheProgramOfTheDocument_data();
    void aPatchBringsBackTheProgramOfTheDocument();
    void aChainPulledOffAndPutBackKeepsItsBlocks();
    void aFewChangedStatementsKeepTheRestOfTheProgram_data();
    void aFewChangedStatementsKeepTheRestOfTheProgram();

private:
    QTemporaryDir dir;
};

void tst_EditHistory::initTestCase()
{
    EditHistory::checkUnwrittenRecords = true;
    CodeBlocksDrawTheme::computeThemeSizes(10);
    BlocksLibrary::initUISizes(1.0f);
    QVERIFY(dir.isValid());
}

void tst_EditHistory::everyStepIsUndoneAndRedoneByteForByte_data()
{
    QTest::addColumn<quint32>("seed");
    for (const quint32 seed : {1u, 2u, 3u, 1234567u, 4000000000u})
        QTest::newRow(qPrintable(QString::number(seed))) << seed;
}

void tst_EditHistory::everyStepIsUndoneAndRedoneByteForByte()
{
    QFETCH(quint32, seed);
    ScriptWithHistory script(dir.path(), 400);
    StudioField &studio = script.studio;
    EditHistory &history = script.history;
    QVector<QByteArray> states{programBytes(studio)};

    RandomEditor editor(studio, seed);
    for (int edit = 0; edit < 120; ++edit) {
        editor.edit();
        if (history.record())
            states.append(programBytes(studio));
    }
    QVERIFY(states.size() > 60);

    for (int state = states.size() - 2; state >= 0; --state) {
        QVERIFY(history.undo());
        QVERIFY2(programBytes(studio) == states.at(state),
                 qPrintable(QStringLiteral("undone to state %1").arg(state)));
        QCOMPARE(ProgramInvariant::brokenEditorRule(studio.heads()), QString());
    }
    QVERIFY(!history.canUndo());
    QVERIFY(!studio.field->isCodeModified());
    for (int state = 1; state < states.size(); ++state) {
        QVERIFY(history.redo());
        QVERIFY2(programBytes(studio) == states.at(state),
                 qPrintable(QStringLiteral("redone to state %1").arg(state)));
        QCOMPARE(ProgramInvariant::brokenEditorRule(studio.heads()), QString());
    }
    QVERIFY(!history.canRedo());
}

// Each random edit taken back by a patch alone, planned from where the
// writer noted the statements or from the documents read: the program is the
// one of the document before the edit, byte for byte.
void tst_EditHistory::aPatchBringsBackTheProgramOfTheDocument_data()
{
    QTest::addColumn<bool>("outlined");
    QTest::newRow("from the writer's outline") << true;
    QTest::newRow("from the documents read") << false;
}

void tst_EditHistory::aPatchBringsBackTheProgramOfTheDocument()
{
    QFETCH(bool, outlined);
    StudioField studio;
    ProgramFactory(studio.field.get()).buildFlightScript(300);
    RandomEditor editor(studio, 77);
    int patched = 0;
    for (int step = 0; step < 80; ++step) {
        const QByteArray before = programBytes(studio);
        editor.edit();
        DocumentOutline outline;
        const QByteArray after = CodeSaver::projectBytes(studio.field.get(), &outline);
        ProgramPatch patch;
        KnownDocuments known;
        known.from = &outline;
        known.alike = alikeEnds(after, before);
        if (!planPatch(
                studio.heads(), after, before, QPoint(), &patch, outlined ? &known : nullptr)) {
            continue; // the palette changed: such a step is read whole
        }
        studio.field->applyPatch(patch);
        ++patched;
        QVERIFY2(programBytes(studio) == before, qPrintable(QStringLiteral("step %1").arg(step)));
        QCOMPARE(ProgramInvariant::brokenEditorRule(studio.heads()), QString());
    }
    QVERIFY(patched > 50);
}

// The second half of a long chain pulled off into a chain of its own, then
// undone and redone: the statements are moved, not read again. Only the
// statement that heads the pulled chain (it holds the chain's position) is
// read each way.
void tst_EditHistory::aChainPulledOffAndPutBackKeepsItsBlocks()
{
    ScriptWithHistory script(dir.path(), 400);
    StudioField &studio = script.studio;
    EditHistory &history = script.history;
    CodeBlock *start = studio.field->getStartBlock();
    const QVector<CodeBlock *> points = cutPoints(start);
    QVERIFY(points.size() > 10);
    CodeBlock *point = points.at(points.size() / 2);
    const auto blocksOf = [](CodeBlock *head) {
        const QVector<CodeBlock *> statements = chainOf(head);
        return QSet<CodeBlock *>(statements.begin(), statements.end());
    };
    const QSet<CodeBlock *> statements = blocksOf(start);
    const QByteArray whole = programBytes(studio);
    CodeBlock *rest = point->cutAfter();
    rest->position = start->position + QPoint(900, 0);
    studio.heads().append(rest);
    QVERIFY(history.record());
    const QByteArray pulled = programBytes(studio);

    QVERIFY(history.undo());
    QVERIFY(programBytes(studio) == whole);
    const QSet<CodeBlock *> joined = blocksOf(studio.field->getStartBlock());
    QCOMPARE(joined.size(), statements.size());
    QCOMPARE(QSet<CodeBlock *>(joined).subtract(statements).size(), 1);

    QVERIFY(history.redo());
    QVERIFY(programBytes(studio) == pulled);
    const QSet<CodeBlock *> apart =
        blocksOf(studio.field->getStartBlock()).unite(blocksOf(studio.heads().last()));
    QCOMPARE(apart.size(), statements.size());
    QCOMPARE(QSet<CodeBlock *>(apart).subtract(joined).size(), 1);
    QCOMPARE(ProgramInvariant::brokenEditorRule(studio.heads()), QString());
}

// A slot typed into anywhere in a long chain, or the chain moved: undo and
// redo read that statement again and keep every other block as it is.
void tst_EditHistory::aFewChangedStatementsKeepTheRestOfTheProgram_data()
{
    QTest::addColumn<int>("typedFrom"); // where to look for a slot; -1: move the chain
    QTest::addColumn<bool>("searchForward");
    QTest::newRow("near the start") << 1 << true;
    QTest::newRow("in the middle") << 200 << true;
    QTest::newRow("at the end") << 100000 << false;
    QTest::newRow("the chain moved") << -1 << true;
}

void tst_EditHistory::aFewChangedStatementsKeepTheRestOfTheProgram()
{
    QFETCH(int, typedFrom);
    QFETCH(bool, searchForward);
    ScriptWithHistory script(dir.path(), 400);
    StudioField &studio = script.studio;
    EditHistory &history = script.history;
    const QByteArray before = programBytes(studio);

    QVector<CodeBlock *> statements = chainOf(studio.field->getStartBlock());
    const auto hasTypedSlot = [](CodeBlock *block) {
        return block->getArgsCount() > 0 && block->getArgBlock(0)->type == ArgSlotBlock;
    };
    if (typedFrom < 0) {
        statements.first()->position += QPoint(30, -20);
    } else {
        int i = qMin(typedFrom, statements.size() - 1);
        while (i >= 0 && i < statements.size() && !hasTypedSlot(statements[i]))
            i += searchForward ? 1 : -1;
        QVERIFY(i >= 0 && i < statements.size());
        CodeBlock *slot = statements[i]->getArgBlock(0);
        slot->lineEditUpdated(slot->size, QStringLiteral("123"));
    }
    QVERIFY(history.record());
    const QByteArray after = programBytes(studio);

    for (const bool undoing : {true, false}) {
        // Taken anew before each step: a block the undo deleted may lend its
        // address to one the redo reads.
        statements = chainOf(studio.field->getStartBlock());
        QVERIFY(undoing ? history.undo() : history.redo());
        QVERIFY(programBytes(studio) == (undoing ? before : after));
        const QVector<CodeBlock *> now = chainOf(studio.field->getStartBlock());
        int kept = 0;
        for (int i = 0; i < now.size(); ++i)
            kept += now[i] == statements.value(i) ? 1 : 0;
        QCOMPARE(now.size(), statements.size());
        QCOMPARE(kept, statements.size() - 1);
        QCOMPARE(ProgramInvariant::brokenEditorRule(studio.heads()), QString());
    }
}

QTEST_MAIN(tst_EditHistory)
#include "tst_edithistory.moc"
