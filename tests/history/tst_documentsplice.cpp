// The program's document made from the last one written by the statements a
// change touched: for every kind of change a user makes, the bytes and the
// outline are the ones writing the whole program gives, and the step taken
// from the edits leads both ways between the documents.
#include "blocks/codeblock.h"
#include "blocks/statementchanges.h"
#include "editor/codeblocksdrawtheme.h"
#include "editor/codefield.h"
#include "history/documentchange.h"
#include "history/documentsplice.h"
#include "history/edithistory.h"
#include "library/blockslibrary.h"
#include "storage/codesaver.h"
#include "support/programfactory.h"
#include "support/workspacefixture.h"

#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {

// Statements after which no opener waits for its bar.
QVector<CodeBlock *> cutPoints(CodeBlock *head)
{
    QVector<CodeBlock *> points;
    // Counts the openers whose EndBlock has not come yet. For opener, x, end, y, z it runs 1, 1,
    // 0, 0, 0, and the points are end and y: z has nothing after it to cut off.
    int open = 0;
    for (CodeBlock *block = head; block; block = block->next) {
        if (isCompoundOpener(block->type))
            ++open;
        else if (block->type == EndBlock)
            --open;
        if (open == 0 && block->next && !isBarType(block->next->type))
            points.append(block);
    }
    return points;
}

// Gives the first typed slot among the direct arguments of block or of a statement after it, and
// null when the chain runs out. Slots inside a value block are not searched.
CodeBlock *typedSlotFrom(CodeBlock *block)
{
    for (; block; block = block->next) {
        for (int i = 0; i < block->getArgsCount(); ++i) {
            if (block->getArgBlock(i)->type == ArgSlotBlock)
                return block->getArgBlock(i);
        }
    }
    return nullptr;
}

// A flight script of two chains (the second half of the Start chain pulled
// off) and a loose statement, written whole.
struct WrittenScript
{
    WrittenScript()
    {
        ProgramFactory(studio.field.get()).buildFlightScript(300);
        const QVector<CodeBlock *> points = cutPoints(start());
        // The cut leaves the rest of the chain in no list, so it is given a position and added to
        // the heads here. Otherwise it would be missing from the document.
        pulled = points.at(points.size() / 2)->cutAfter();
        pulled->position = start()->position + QPoint(900, 0);
        studio.heads().append(pulled);
        loose = ProgramParts::copyOf(studio.library(), 0, plainSignature());
        loose->position = QPoint(1500, 40);
        studio.heads().append(loose);
        // The order matters: writing fills the outline, and the outline then lets the written
        // blocks be matched to their places in the document.
        document = CodeSaver::projectBytes(studio.field.get(), &outline);
        QVERIFY(written.take(studio.heads(), studio.field->panTotal, outline));
        // Comes last, so that the changes made while building the script are forgotten and the
        // list later names those of the edit alone.
        StatementChanges::restart();
    }

    CodeBlock *start() { return studio.field->getStartBlock(); }
    QString plainSignature()
    {
        // The first call without arguments serves, since it brings no slots of its own; qAsConst
        // keeps the loop from detaching the shared list.
        for (CodeBlock *entry : qAsConst(studio.library().tabBlocks[0])) {
            if (entry->type == CallBlock && entry->getArgsCount() == 0)
                return entry->signature;
        }
        return QString();
    }
    CodeBlock *plainStatement()
    {
        return ProgramParts::copyOf(studio.library(), 0, plainSignature());
    }

    StudioField studio;
    CodeBlock *pulled = nullptr;
    CodeBlock *loose = nullptr;
    // The document, its outline and its blocks describe one moment, the program before the edit.
    // An edit leaves them alone, and the splice starts from all three together.
    QByteArray document;
    DocumentOutline outline;
    WrittenBlocks written;
};

using Edit = std::function<void(WrittenScript &)>;

} // namespace

// A type used as a test column must be known to the meta-type system, and the macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(Edit)

class tst_DocumentSplice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void theSplicedDocumentIsTheWrittenOne_data();
    void theSplicedDocumentIsTheWrittenOne();
    void aProgramThatCannotBeLinedUpIsWrittenWhole();
    void recordsAfterUndoAndRedoFollowTheProgram();
    void aChangeKnowsTheBytesAlikeAtItsEnds_data();
    void aChangeKnowsTheBytesAlikeAtItsEnds();
};

void tst_DocumentSplice::initTestCase()
{
    CodeBlocksDrawTheme::computeThemeSizes(10);
    BlocksLibrary::initUISizes(1.0f);
}

void tst_DocumentSplice::theSplicedDocumentIsTheWrittenOne_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<bool>("changes");
    // The point is looked up when the edit runs, because no script exists while the rows are being
    // made.
    const auto middleOf = [](WrittenScript &s) {
        const QVector<CodeBlock *> points = cutPoints(s.start());
        return points.at(points.size() / 2);
    };
    QTest::newRow("nothing changed") << Edit([](WrittenScript &) {}) << false;
    // Positions are written without the pan, so moving the whole canvas must leave the document as
    // it was and produce no edits.
    QTest::newRow("the canvas panned")
        << Edit([](WrittenScript &s) { s.studio.field->panCanvas(QPoint(-300, 120)); }) << false;
    QTest::newRow("a slot typed into near the start") << Edit([](WrittenScript &s) {
        CodeBlock *slot = typedSlotFrom(s.start());
        slot->lineEditUpdated(slot->size, QStringLiteral("1234"));
    }) << true;
    // The lambda holds its own copy of middleOf, because it runs after this function has returned.
    QTest::newRow("a slot typed into in the middle") << Edit([=](WrittenScript &s) {
        CodeBlock *slot = typedSlotFrom(middleOf(s));
        slot->lineEditUpdated(slot->size, QStringLiteral("7"));
    }) << true;
    QTest::newRow("a slot of the last chain's last statements") << Edit([](WrittenScript &s) {
        CodeBlock *slot = nullptr;
        // Each search looks from block to the chain's end, so the last one that finds anything
        // gives the first slot of the last statement having one.
        for (CodeBlock *block = s.pulled; block; block = block->next)
            slot = typedSlotFrom(block) ? typedSlotFrom(block) : slot;
        slot->lineEditUpdated(slot->size, QStringLiteral("99"));
    }) << true;
    QTest::newRow("a statement dropped into the middle")
        << Edit([=](WrittenScript &s) { s.plainStatement()->linkAfter(middleOf(s)); }) << true;
    QTest::newRow("a statement dropped after the head")
        << Edit([](WrittenScript &s) { s.plainStatement()->linkAfter(s.start()); }) << true;
    QTest::newRow("a statement moved further down its chain") << Edit([](WrittenScript &s) {
        const QVector<CodeBlock *> points = cutPoints(s.start());
        CodeBlock *moved = points.at(3)->next;
        CodeBlock *target = points.at(points.size() - 2);
        if (moved == target)
            return;
        // A statement that opens a block moves with everything up to its bar. For opener, a,
        // opener, b, end, end the count runs 1, 1, 2, 2, 1, 0 and stops at the outer end; stopping
        // sooner would part an opener from its bar.
        CodeBlock *last = moved;
        int open = isCompoundOpener(moved->type) ? 1 : 0;
        while (open > 0) {
            last = last->next;
            open += isCompoundOpener(last->type) ? 1 : (last->type == EndBlock ? -1 : 0);
        }
        moved->unlink(last);
        moved->linkAfter(target, last);
    }) << true;
    QTest::newRow("the last statements deleted") << Edit([](WrittenScript &s) {
        // What follows the last cut point is one statement or a whole block with its bar. It is
        // unlinked before it is deleted, so the chain does not go on pointing at it.
        CodeBlock *run = cutPoints(s.pulled).last()->next;
        run->unlink(run->getLast());
        CodeBlock::deleteChain(run);
    }) << true;
    // The position is written with the statement that heads the chain, so the edit falls in that
    // statement though no link or text changed.
    QTest::newRow("a chain moved")
        << Edit([](WrittenScript &s) { s.pulled->position += QPoint(40, -25); }) << true;
    QTest::newRow("a chain pulled off the Start chain") << Edit([=](WrittenScript &s) {
        CodeBlock *rest = middleOf(s)->cutAfter();
        rest->position = QPoint(700, 700);
        s.studio.heads().append(rest);
    }) << true;
    QTest::newRow("a chain joined to the Start chain") << Edit([](WrittenScript &s) {
        // Taken off the heads before it is linked, or the chain would be written twice, once by
        // itself and once within the Start chain.
        s.studio.heads().removeOne(s.pulled);
        s.pulled->linkAfter(s.start()->getLast());
    }) << true;
    QTest::newRow("a loose statement put on top of a chain") << Edit([](WrittenScript &s) {
        s.studio.heads().removeOne(s.loose);
        // The loose statement takes over the chain's place in the list, so the order of the other
        // chains stays as it was. It has already been removed from its own place, which keeps it
        // from being listed twice.
        s.studio.heads()[s.studio.heads().indexOf(s.pulled)] = s.loose;
        s.loose->position = s.pulled->position;
        s.pulled->linkAfter(s.loose);
    }) << true;
    QTest::newRow("a chain between others deleted")
        << Edit([](WrittenScript &s) { s.studio.field->deleteBlocks(s.pulled); }) << true;
    QTest::newRow("a chain added first") << Edit([](WrittenScript &s) {
        CodeBlock *block = s.plainStatement();
        block->position = QPoint(5, 5);
        s.studio.heads().prepend(block);
    }) << true;
    // The same chains in another order still make a different document, though no statement
    // changed.
    QTest::newRow("the first chain moved last")
        << Edit([](WrittenScript &s) { s.studio.heads().append(s.studio.heads().takeFirst()); })
        << true;
    // Changes the palette and the canvas at once: the new entry is the last of the user blocks,
    // and a header made from it starts a chain. The edits thus fall in separate sections of the
    // document.
    QTest::newRow("a function defined") << Edit([](WrittenScript &s) {
        BlocksLibrary &library = s.studio.library();
        library.funcNameEdit->setText(QStringLiteral("spliced"));
        library.createFunctionBtnClick();
        const QList<CodeBlock *> &functions = library.tabBlocks[BlocksLibrary::userBlocksTabIndex];
        auto *header = new CodeBlock(*functions.last(), FunctionHeaderBlock);
        header->position = QPoint(2000, 0);
        s.studio.field->addNewCodeBlock(header);
    }) << true;
    QTest::newRow("a variable added") << Edit([](WrittenScript &s) {
        s.studio.library().addVariable(QStringLiteral("height"), SlotType::Int, QColor(1, 2, 3));
    }) << true;
}

void tst_DocumentSplice::theSplicedDocumentIsTheWrittenOne()
{
    QFETCH(Edit, edit);
    QFETCH(bool, changes);
    WrittenScript script;
    CodeField *field = script.studio.field.get();
    edit(script);

    SplicedDocument spliced;
    QVector<CodeBlock *> changed;
    // Read straight after the edit, so that it holds the statements the edit touched and nothing
    // done later by the checks.
    QVERIFY(StatementChanges::listed(&changed));
    QVERIFY(
        spliceProgram(field, script.document, script.outline, script.written, changed, &spliced));
    // The edits are applied to a copy, because the old document is needed again below to take the
    // step from and to compare with.
    QByteArray made = script.document;
    applyEdits(made, spliced.edits);

    // The positions are written without the pan, as the history keeps them.
    const QPoint pan = field->panTotal;
    for (CodeBlock *head : qAsConst(script.studio.heads()))
        head->position -= pan;
    DocumentOutline outline;
    const QByteArray whole = CodeSaver::projectBytes(field, &outline);
    // The pan is put back at once, since the blocks are matched below with their positions as the
    // canvas holds them and the pan passed separately.
    for (CodeBlock *head : qAsConst(script.studio.heads()))
        head->position += pan;
    QCOMPARE(made, whole);
    QVERIFY(spliced.outline == outline);
    // An edit that replaces bytes with the same bytes would count as a change here, so an
    // unchanged program has to give an empty list.
    QCOMPARE(!spliced.edits.isEmpty(), changes);
    WrittenBlocks taken;
    QVERIFY(taken.take(script.studio.heads(), pan, outline));
    // The blocks carried over must equal those taken from the whole document, because they are
    // what the next splice would start from.
    QCOMPARE(spliced.written.statements, taken.statements);
    QCOMPARE(spliced.written.ids, taken.ids);

    // The step leads both ways, and holds little of a program this size.
    const DocumentChange change = DocumentChange::ofEdits(script.document, spliced.edits);
    QCOMPARE(change.isEmpty(), !changes);
    // The checks below need a step that changed something: alike gives no answer for an empty one.
    if (!changes)
        return;
    QCOMPARE(change.after(script.document), whole);
    QCOMPARE(change.before(whole), script.document);
    AlikeEnds ends;
    QVERIFY(change.alike(&ends));
    // The two ends may not overlap in the shorter document. Their counts are checked for being
    // true, not for being the longest possible.
    QVERIFY(ends.start + ends.end <= qMin(whole.size(), script.document.size()));
    QVERIFY(whole.left(ends.start) == script.document.left(ends.start));
    QVERIFY(whole.right(ends.end) == script.document.right(ends.end));
    QVERIFY(change.heldBytes() < script.document.size() / 4);
}

// With no chain left the heads array is written another way, and a statement
// linked to one that the document does not have after it (a damaged chain
// running in a circle) cannot be lined up: the caller writes those whole.
void tst_DocumentSplice::aProgramThatCannotBeLinedUpIsWrittenWhole()
{
    WrittenScript script;
    CodeField *field = script.studio.field.get();
    SplicedDocument spliced;
    QVector<CodeBlock *> changed;

    CodeBlock *start = script.start();
    CodeBlock *last = start->getLast();
    // Start leads to A, on to last and back to A, so following next never reaches null. The link
    // is set by hand, hence the explicit record of the change.
    last->next = start->next; // a damaged chain
    CodeBlock::recordChange(last);
    QVERIFY(StatementChanges::listed(&changed));
    QVERIFY(
        !spliceProgram(field, script.document, script.outline, script.written, changed, &spliced));
    // The circle is opened again before anything else walks the chain to its end.
    last->next = nullptr;

    // The list is kept aside and put back afterwards, so that the studio has its chains again when
    // the script goes away.
    const QList<CodeBlock *> heads = script.studio.heads();
    script.studio.heads().clear();
    QVERIFY(
        !spliceProgram(field, script.document, script.outline, script.written, changed, &spliced));
    script.studio.heads() = heads;
}

// Undo and redo carry the blocks of the document over to the program they
// make, so that the records after them write only what changed too; the
// history stops the test at any record or undo whose document or blocks
// are not the program's (checkUnwrittenRecords).
void tst_DocumentSplice::recordsAfterUndoAndRedoFollowTheProgram()
{
    EditHistory::checkUnwrittenRecords = true;
    QTemporaryDir dir;
    WrittenScript script;
    CodeSaver saver(dir.path() + "/", "sketch");
    EditHistory history(script.studio.field.get(), &saver);
    history.reset(true);
    // This first record is the program the later steps start from, and the last undo must lead
    // back to it.
    history.record();
    const QByteArray first = CodeSaver::projectBytes(script.studio.field.get());
    for (int round = 0; round < 6; ++round) {
        // Taken anew: an undo may have read statements again.
        const QVector<CodeBlock *> points = cutPoints(script.start());
        CodeBlock *slot = typedSlotFrom(points.at((round * 7) % points.size()));
        // The texts are 95, 916, 927, 938, 949 and 960, all different, so a round never types what
        // an earlier one did.
        slot->lineEditUpdated(slot->size, QStringLiteral("9%1").arg(round * 11 + 5));
        QVERIFY(history.record());
        if (round % 2 == 1) {
            script.plainStatement()->linkAfter(points.at(round));
            QVERIFY(history.record());
        }
        // Each round ends one step back. An even round so leaves nothing, an odd one leaves its
        // typed slot, and three steps remain for the loop at the end. The next record is made
        // straight after an undo, with blocks the undo carried over.
        QVERIFY(history.undo());
        QVERIFY(history.redo());
        QVERIFY(history.undo());
    }
    while (history.undo()) {
    }
    QVERIFY(CodeSaver::projectBytes(script.studio.field.get()) == first);
}

// An undo takes the bytes alike at both ends of the documents from its step
// instead of comparing them: a part that changed nothing is alike whole.
void tst_DocumentSplice::aChangeKnowsTheBytesAlikeAtItsEnds_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QVector<int>>("beforeCuts");
    QTest::addColumn<QVector<int>>("afterCuts");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::newRow("one part") << QByteArray("abcdefgh") << QByteArray("abcXXfgh") << QVector<int>()
                              << QVector<int>() << 3 << 3;
    // The cuts at 4 and 9 part the text into head, [abc] and tail. The start counts 4 bytes of the
    // unchanged part and 2 of "[a"; the end counts "c]" and tail, again 6.
    QTest::newRow("the middle part of three")
        << QByteArray("head[abc]tail") << QByteArray("head[aXc]tail") << QVector<int>{4, 9}
        << QVector<int>{4, 9} << 6 << 6;
    // Only the outermost changes matter: "h" before the first and "l" after the last, while the
    // unchanged middle part adds to neither.
    QTest::newRow("the first and the last part")
        << QByteArray("head[abc]tail") << QByteArray("hXad[abc]taYl") << QVector<int>{4, 9}
        << QVector<int>{4, 9} << 1 << 1;
    // The start is 4 + 5 + 2 = 11, the first two parts whole and "ta"; the end is "il".
    QTest::newRow("an insertion in the last part")
        << QByteArray("head[abc]tail") << QByteArray("head[abc]taXXil") << QVector<int>{4, 9}
        << QVector<int>{4, 9} << 11 << 2;
}

void tst_DocumentSplice::aChangeKnowsTheBytesAlikeAtItsEnds()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(QVector<int>, beforeCuts);
    QFETCH(QVector<int>, afterCuts);
    QFETCH(int, start);
    QFETCH(int, end);
    const DocumentChange change(before, after, beforeCuts, afterCuts);
    AlikeEnds ends;
    QVERIFY(change.alike(&ends));
    QCOMPARE(ends.start, start);
    QCOMPARE(ends.end, end);
    // With no changed part there is nothing to measure from, so the answer is false and not a
    // count of the whole document.
    QVERIFY(!DocumentChange(before, before).alike(&ends));
}

QTEST_MAIN(tst_DocumentSplice)
#include "tst_documentsplice.moc"
