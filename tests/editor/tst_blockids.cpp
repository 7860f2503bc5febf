// Block ids: what keeps an id instead of a pointer finds the same block again
// after an undo, a redo, a save and an open; a paste makes new blocks with
// ids of their own, and a file never gives two blocks one id.
#include "blocks/codeblock.h"
#include "editor/codeblocksdrawtheme.h"
#include "editor/codefield.h"
#include "history/edithistory.h"
#include "library/blockslibrary.h"
#include "storage/codesaver.h"
#include "support/programfactory.h"
#include "support/wholefile.h"
#include "support/workspacefixture.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Every block the project file holds, chains in order with their slots.
void collectIds(const CodeBlock *block, QVector<quint32> &ids)
{
    for (; block; block = block->next) {
        ids.append(block->id());
        for (int i = 0; i < block->getArgsCount(); ++i)
            collectIds(block->getArgBlock(i), ids);
    }
}

// Every block the program holds, the empty slots a placed value hides
// included: pulled out again, the value gives them back to the canvas.
void collectHeldIds(const CodeBlock *block, QVector<quint32> &ids, QSet<const CodeBlock *> &seen)
{
    for (; block && !seen.contains(block); block = block->next) {
        seen.insert(block);
        ids.append(block->id());
        for (const QList<CodeBlock *> *lists : {block->args, block->defaultArgs}) {
            if (!lists)
                continue;
            for (const CodeBlock *slotBlock : *lists)
                collectHeldIds(slotBlock, ids, seen);
        }
    }
}

QVector<quint32> programIds(StudioField &studio)
{
    QVector<quint32> ids;
    for (const CodeBlock *head : qAsConst(studio.heads()))
        collectIds(head, ids);
    return ids;
}

bool allDistinctAndSet(const QVector<quint32> &ids)
{
    QSet<quint32> seen;
    for (const quint32 id : ids) {
        if (id == 0 || seen.contains(id))
            return false;
        seen.insert(id);
    }
    return true;
}

// The statements of the main chain below Start.
QVector<CodeBlock *> mainChain(StudioField &studio)
{
    QVector<CodeBlock *> chain;
    for (CodeBlock *block = studio.field->getStartBlock(); block; block = block->next)
        chain.append(block);
    return chain;
}

// A statement of the chain with an input field of its own, after skip others.
CodeBlock *statementWithField(StudioField &studio, int skip)
{
    for (CodeBlock *block : mainChain(studio)) {
        if (block->getArgsCount() == 0 || block->getArgBlock(0)->type != ArgSlotBlock ||
            block->getArgBlock(0)->resultType != SlotType::Int)
            continue;
        if (skip-- == 0)
            return block;
    }
    return nullptr;
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class tst_BlockIds : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void undoAndRedoGiveBlocksTheirIdsBack();
    void saveAndOpenKeepEveryId();
    void idsAboveAnyGivenYetAreReadBackExactly();
    void pasteGivesNewIds();
    void fileIdsThatCannotStandAreReplaced_data();
    void fileIdsThatCannotStandAreReplaced();
    void firstVersionFileOpensAsTheSameProgram();

private:
    QTemporaryDir dir;
};

void tst_BlockIds::initTestCase()
{
    EditHistory::checkUnwrittenRecords = true;
    CodeBlocksDrawTheme::computeThemeSizes(10);
    BlocksLibrary::initUISizes(1.0f);
    QVERIFY(dir.isValid());
}

// The statement whose slot text changes is read anew from the document by
// both the undo and the redo: it comes back under the id it had, and so does
// a statement that the redo brings back after the undo took it away.
void tst_BlockIds::undoAndRedoGiveBlocksTheirIdsBack()
{
    StudioField studio;
    ProgramFactory(studio.field.get()).buildFlightScript(120);
    CodeSaver saver(dir.path() + "/", "sketch");
    EditHistory history(studio.field.get(), &saver);
    history.reset(true);
    history.record();
    const QVector<quint32> before = programIds(studio);
    QVERIFY(allDistinctAndSet(before));

    CodeBlock *retyped = statementWithField(studio, 2);
    QVERIFY(retyped);
    const quint32 retypedId = retyped->id();
    ProgramParts::typeIn(retyped, 0, QStringLiteral("777"));
    CodeBlock *added = studio.copyOf(0, "void:Вперед на %int см");
    added->linkAfter(studio.field->getStartBlock());
    const quint32 addedId = added->id();
    QVERIFY(history.record());
    const QVector<quint32> after = programIds(studio);
    QVERIFY(after.contains(addedId));

    QVERIFY(history.undo());
    QCOMPARE(programIds(studio), before);
    QVERIFY(!programIds(studio).contains(addedId));

    QVERIFY(history.redo());
    QCOMPARE(programIds(studio), after);
    CodeBlock *again = statementWithField(studio, 3); // the added block is one more
    QVERIFY(again);
    QCOMPARE(again->id(), retypedId);
    QCOMPARE(again->getArgBlock(0)->lineEditText, QStringLiteral("777"));
    QCOMPARE(studio.field->getStartBlock()->next->id(), addedId);

    // New blocks never take an id the history may still give back.
    CodeBlock *fresh = studio.copyOf(0, "void:Вперед на %int см");
    QVERIFY(!after.contains(fresh->id()));
    CodeBlock::deleteTree(fresh);
}

void tst_BlockIds::saveAndOpenKeepEveryId()
{
    StudioField original;
    ProgramFactory(original.field.get()).buildFlightScript(150);
    CodeSaver saver(dir.path() + "/", "sketch");
    const QString path = dir.filePath("ids.kvsp");
    QVERIFY(saver.saveCode(original.field.get(), path));

    StudioField reopened;
    QVERIFY(saver.loadCode(reopened.field.get(), path));
    QCOMPARE(programIds(reopened), programIds(original));

    // Written again, the file is the same to the byte.
    const QString again = dir.filePath("ids-again.kvsp");
    QVERIFY(saver.saveCode(reopened.field.get(), again));
    QCOMPARE(readWholeFile(again), readWholeFile(path));
}

// A file from a session that made many more blocks holds ids this session
// has not reached: the blocks made while reading it (the empty slots a placed
// value hides) must not take an id a later block of the file brings.
void tst_BlockIds::idsAboveAnyGivenYetAreReadBackExactly()
{
    StudioField original;
    ProgramFactory(original.field.get()).buildFlightScript(150);
    const QString text = QString::fromUtf8(CodeSaver::projectBytes(original.field.get()));
    const QRegularExpression idMember(QStringLiteral("\"Id\": (\\d+)"));
    QString shifted;
    int last = 0;
    for (auto match = idMember.globalMatch(text); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        shifted += text.mid(last, found.capturedStart() - last) +
                   QStringLiteral("\"Id\": %1").arg(found.captured(1).toUInt() * 3 + 5000000u);
        last = found.capturedEnd();
    }
    shifted += text.mid(last);
    const QString path = dir.filePath("far-ids.kvsp");
    QVERIFY(writeBytes(path, shifted.toUtf8()));

    StudioField reopened;
    CodeSaver saver(dir.path() + "/", "sketch");
    QVERIFY(saver.loadCode(reopened.field.get(), path));
    QVector<quint32> expected;
    for (const quint32 id : programIds(original))
        expected << id * 3 + 5000000u;
    QCOMPARE(programIds(reopened), expected);
    QCOMPARE(CodeSaver::projectBytes(reopened.field.get()), shifted.toUtf8());
    QVector<quint32> held;
    QSet<const CodeBlock *> seen;
    for (const CodeBlock *head : qAsConst(reopened.heads()))
        collectHeldIds(head, held, seen);
    QVERIFY(held.size() > expected.size());
    QVERIFY(allDistinctAndSet(held));
}

void tst_BlockIds::pasteGivesNewIds()
{
    StudioField studio;
    ProgramFactory(studio.field.get()).buildFlightScript(60);
    const QVector<quint32> before = programIds(studio);
    const QVector<CodeBlock *> chain = mainChain(studio);
    for (int i = 1; i < 6; ++i)
        chain.at(i)->selected = true;
    CodeSaver saver(dir.path() + "/", "sketch");
    const QString clipboard = dir.filePath("clipboard.kvsp");
    QVERIFY(studio.field->copyToClipboard(&saver, clipboard));

    const int headsBefore = studio.heads().size();
    for (int paste = 0; paste < 2; ++paste)
        QVERIFY(studio.field->pasteFromClipboard(&saver, clipboard, QPoint(600, 300 + paste)));
    QCOMPARE(studio.heads().size(), headsBefore + 2);

    const QVector<quint32> after = programIds(studio);
    QVERIFY(allDistinctAndSet(after));
    QCOMPARE(after.mid(0, before.size()), before); // the copied blocks keep theirs
    QVector<quint32> pasted;
    for (int i = headsBefore; i < studio.heads().size(); ++i)
        collectIds(studio.heads().at(i), pasted);
    QVERIFY(pasted.size() >= 10);
    for (const quint32 id : qAsConst(pasted))
        QVERIFY(!before.contains(id));
}

// A damaged or hand-made file: each id that would make two blocks share one,
// or that is no id, leaves the block with a new id; the others are taken.
void tst_BlockIds::fileIdsThatCannotStandAreReplaced_data()
{
    QTest::addColumn<QByteArray>("secondId");
    QTest::addColumn<bool>("taken");
    QTest::newRow("an id of its own is taken") << QByteArray("900000") << true;
    QTest::newRow("a repeated id is replaced") << QByteArray("1") << false;
    QTest::newRow("zero is replaced") << QByteArray("0") << false;
    QTest::newRow("a negative number is replaced") << QByteArray("-5") << false;
    QTest::newRow("a fraction beyond any id is replaced") << QByteArray("1e300") << false;
    QTest::newRow("a string is replaced") << QByteArray("\"7\"") << false;
}

void tst_BlockIds::fileIdsThatCannotStandAreReplaced()
{
    QFETCH(QByteArray, secondId);
    QFETCH(bool, taken);
    QByteArray bytes =
        readWholeFile(QStringLiteral(KIVORA_TEST_DATA "/storage/worked_example.kvsp"));
    // The worked example numbers its blocks 1 (Start), 2 (the statement), 3 (its slot).
    QVERIFY(bytes.contains("\"Id\": 2,"));
    bytes.replace("\"Id\": 2,", "\"Id\": " + secondId + ",");
    const QString path = dir.filePath("odd-ids.kvsp");
    QVERIFY(writeBytes(path, bytes));

    StudioField studio;
    CodeSaver saver(dir.path() + "/", "sketch");
    QVERIFY(saver.loadCode(studio.field.get(), path));
    const QVector<quint32> ids = programIds(studio);
    QCOMPARE(ids.size(), 3);
    QVERIFY(allDistinctAndSet(ids));
    QCOMPARE(ids.at(0), 1u);
    QCOMPARE(ids.at(2), 3u);
    if (taken)
        QCOMPARE(ids.at(1), 900000u);
    else
        QVERIFY(ids.at(1) != 1u && ids.at(1) != 3u);
    QVERIFY(studio.sketch().contains("    vantor.moveForward(50 * 0.01f);\n"));
}

// The first version wrote no ids: such a file opens as the same program, its
// blocks taking new ids, distinct from each other.
void tst_BlockIds::firstVersionFileOpensAsTheSameProgram()
{
    CodeSaver saver(dir.path() + "/", "sketch");
    StudioField withIds;
    QVERIFY(saver.loadCode(withIds.field.get(),
                           QStringLiteral(KIVORA_TEST_DATA "/storage/worked_example.kvsp")));
    StudioField firstVersion;
    const QString old =
        QStringLiteral(KIVORA_TEST_DATA "/storage/first_version_worked_example.kvsp");
    QVERIFY(!readWholeFile(old).contains("\"Id\""));
    QVERIFY(saver.loadCode(firstVersion.field.get(), old));

    QCOMPARE(firstVersion.sketch(), withIds.sketch());
    const QVector<quint32> ids = programIds(firstVersion);
    QCOMPARE(ids.size(), 3);
    QVERIFY(allDistinctAndSet(ids));
    for (const quint32 id : ids)
        QVERIFY(!programIds(withIds).contains(id));
}

QTEST_MAIN(tst_BlockIds)
#include "tst_blockids.moc"
