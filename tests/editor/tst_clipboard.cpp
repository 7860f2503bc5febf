/*
 * Builds small programs of blocks in a Workspace and calls the CodeField directly, without pointer
 * events. Copying writes the selected runs to a JSON file in a temporary build folder, pasting
 * reads that file back and adds new chains at a given point, and the line map puts compiler errors
 * on blocks by their sketch line. Most tests start from buildSelectedChain, which also stores its
 * blocks in a member list so that checks can address them by index. That list and the clipboard
 * file outlive a single test, so init() clears both before the next one.
 */
#include "app/preferencesmanager.h"
#include "blocks/codeblock.h"
#include "editor/codeblocksdrawtheme.h"
#include "storage/codesaver.h"
#include "support/messagesink.h"
#include "support/workspacefixture.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Line and message are the parts that vary: the line decides which block is marked, and the
// message lets a test tell which of several errors landed there.
SourceCodeError errorAt(int line, const QString &message)
{
    SourceCodeError error;
    error.file = "sketch.ino";
    error.line = line;
    error.column = 5;
    error.context = "In function 'void flightScript()':\n ";
    error.message = message;
    return error;
}

// Follows next links from head, so a null head gives an empty list and blocks sitting in argument
// slots are not listed.
QStringList chainSignatures(CodeBlock *head)
{
    QStringList signatures;
    for (CodeBlock *block = head; block; block = block->next)
        signatures << block->signature;
    return signatures;
}

} // namespace

// Copying selected runs of blocks through the clipboard file, pasting them at
// the pointer, the undo shortcut and the compiler error marks.
class tst_Clipboard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void clipboardFileLivesInBuildFolder();
    void selectedRunsAreListedWithTheirLengths();
    void twoRunsOfOneChainPasteAsTwoChainsAtPointer();
    void pastingTwiceGivesTwoCopies();
    void copyingNothingWritesNoChains();
    void missingClipboardPastesNothing();
    void undoChangesNothing();
    void errorMarksFollowSketchLines();
    void unmarkingClearsEveryMark();

private:
    // start, a, b, c, d, e under the start block; b, c and e selected.
    void buildSelectedChain(Workspace &workspace);

    // QTemporaryDir deletes the folder when the test object is destroyed at the end of main, so
    // the clipboard file is gone after the run.
    QTemporaryDir buildDir;
    CodeSaver saver{QString(), QStringLiteral("sketch")};
    RecordingMessageSink user;
    // Index 0 is the start block and 1 to 5 are a to e. The pointers refer to blocks of the
    // running test's local Workspace and must not be used in a later test.
    QList<CodeBlock *> chain;
};

void tst_Clipboard::initTestCase()
{
    CodeBlocksDrawTheme::computeThemeSizes(10);
    QVERIFY(buildDir.isValid());
    // The build folder is static state, set once for the whole run.
    PreferencesManager::buildFolderPath = buildDir.path();
}

void tst_Clipboard::init()
{
    // Without this a paste could succeed on a file left by the previous test. When there is no
    // file, remove() just returns false, which is fine here.
    QFile::remove(CodeField::clipboardFilePath(buildDir.path()));
    chain.clear();
}

void tst_Clipboard::buildSelectedChain(Workspace &workspace)
{
    CodeBlock *block = workspace.addHead(StartBlock, "void: Старт", QPoint(100, 100));
    chain << block;
    const QStringList names{"a", "b", "c", "d", "e"};
    for (const QString &name : names) {
        block = Workspace::append(block, Workspace::makeBlock(CallBlock, "void:" + name));
        chain << block;
    }
    // Indices 2 and 3 are the neighbours b and c, and 5 is e. The unselected d at index 4 splits
    // the selection into a run of two blocks and a run of one.
    for (int index : {2, 3, 5}) {
        chain[index]->selected = true;
        workspace.field->selectedBlocks->append(chain[index]);
    }
    // Selection state is kept in three places: the flag on the block, the field's list and this
    // field flag. Setting it by hand means keeping them in step.
    workspace.field->selectionEmpty = false;
    workspace.renderer->redraw();
}

void tst_Clipboard::clipboardFileLivesInBuildFolder()
{
    QCOMPARE(CodeField::clipboardFilePath("/tmp/build"), QString("/tmp/build/clipboard.kvsp"));
    QCOMPARE(CodeField::clipboardFilePath("/tmp/build/"), QString("/tmp/build/clipboard.kvsp"));
}

void tst_Clipboard::selectedRunsAreListedWithTheirLengths()
{
    Workspace workspace;
    buildSelectedChain(workspace);
    CodeBlock *loose = workspace.addHead(CallBlock, "void:f", QPoint(400, 100));
    // The block is flagged but not added to selectedBlocks, and it is still expected in the
    // listing, so runs are found by the flags on the blocks.
    loose->selected = true;

    QList<CodeBlock *> *runs = workspace.field->getClipboardList();
    // A run is represented by its first block, and the count at the same index gives its length: b
    // with 2, e with 1, loose with 1.
    QCOMPARE(*runs, (QList<CodeBlock *>{chain[2], chain[5], loose}));
    QCOMPARE(*workspace.field->getClipboardCounts(), (QList<int>{2, 1, 1}));

    // A new listing starts afresh.
    loose->selected = false;
    // The call is made for its side effect: getClipboardList() also fills the counts that
    // getClipboardCounts() returns.
    workspace.field->getClipboardList();
    QCOMPARE(*workspace.field->getClipboardCounts(), (QList<int>{2, 1}));
}

void tst_Clipboard::twoRunsOfOneChainPasteAsTwoChainsAtPointer()
{
    Workspace workspace;
    buildSelectedChain(workspace);
    CodeField *field = workspace.field.get();
    const QString path = CodeField::clipboardFilePath(buildDir.path());
    QVERIFY(field->copyToClipboard(&saver, path));

    const QPoint firstRun = chain[2]->position;
    const QPoint secondRun = chain[5]->position;
    const QPoint pointer(500, 300); // overlay coordinates, over the canvas
    QVERIFY(field->pasteFromClipboard(&saver, path, pointer));

    // One original chain plus two pasted ones. New chains go to the end of the list in the order
    // they were copied, hence indices 1 and 2.
    QCOMPARE(field->codeBlocks->size(), 3);
    CodeBlock *pastedFirst = field->codeBlocks->at(1);
    CodeBlock *pastedSecond = field->codeBlocks->at(2);
    QCOMPARE(chainSignatures(pastedFirst), (QStringList{"void:b", "void:c"}));
    QCOMPARE(chainSignatures(pastedSecond), (QStringList{"void:e"}));
    // Blocks are positioned in canvas coordinates, so the canvas offset is taken off the pointer.
    // The first run's head lands exactly there, and the second keeps its original distance from
    // the first.
    const QPoint canvasPointer = pointer - Workspace::canvasOffset();
    QCOMPARE(pastedFirst->position, canvasPointer);
    QCOMPARE(pastedSecond->position, canvasPointer + (secondRun - firstRun));
    QVERIFY(field->isCodeModified());
    // The original chain is untouched.
    QCOMPARE(chainSignatures(chain[0]).size(), 6);
}

void tst_Clipboard::pastingTwiceGivesTwoCopies()
{
    Workspace workspace;
    buildSelectedChain(workspace);
    CodeField *field = workspace.field.get();
    const QString path = CodeField::clipboardFilePath(buildDir.path());
    QVERIFY(field->copyToClipboard(&saver, path));
    QVERIFY(field->pasteFromClipboard(&saver, path, QPoint(400, 300)));
    QVERIFY(field->pasteFromClipboard(&saver, path, QPoint(600, 400)));

    // One original and two chains per paste make 5, so the second paste starts at index 3.
    QCOMPARE(field->codeBlocks->size(), 5);
    QVERIFY(field->codeBlocks->at(1) != field->codeBlocks->at(3));
    QCOMPARE(chainSignatures(field->codeBlocks->at(3)), (QStringList{"void:b", "void:c"}));
    QCOMPARE(field->codeBlocks->at(3)->position, QPoint(600, 400) - Workspace::canvasOffset());
}

void tst_Clipboard::copyingNothingWritesNoChains()
{
    Workspace workspace;
    workspace.addHead(StartBlock, "void: Старт", QPoint(100, 100));
    CodeField *field = workspace.field.get();
    const QString path = CodeField::clipboardFilePath(buildDir.path());
    // Copying with nothing selected still succeeds and writes a file, which replaces whatever was
    // copied before.
    QVERIFY(field->copyToClipboard(&saver, path));

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    // Checked separately because toArray() on a missing key also gives an empty array.
    QVERIFY(root.value("heads").isArray());
    QVERIFY(root.value("heads").toArray().isEmpty());
    QVERIFY(root.value("variables").toArray().isEmpty());

    // An empty clipboard counts as a successful paste, but it must not mark the program as
    // modified.
    QVERIFY(field->pasteFromClipboard(&saver, path, QPoint(400, 300)));
    QCOMPARE(field->codeBlocks->size(), 1);
    QVERIFY(!field->isCodeModified());
}

void tst_Clipboard::missingClipboardPastesNothing()
{
    Workspace workspace;
    workspace.addHead(StartBlock, "void: Старт", QPoint(100, 100));
    // Unlike an empty clipboard, a file that cannot be found makes the paste return false.
    QVERIFY(!workspace.field->pasteFromClipboard(
        &saver, buildDir.filePath("missing/clipboard.kvsp"), QPoint(400, 300)));
    QCOMPARE(workspace.field->codeBlocks->size(), 1);
}

void tst_Clipboard::undoChangesNothing()
{
    Workspace workspace;
    buildSelectedChain(workspace);
    // Copied by value, so the later comparison catches a head that was added, removed or
    // reordered.
    const QList<CodeBlock *> heads = *workspace.field->codeBlocks;
    workspace.field->undoShortcut();
    QCOMPARE(*workspace.field->codeBlocks, heads);
    QCOMPARE(chainSignatures(chain[0]).size(), 6);
    QVERIFY(!workspace.field->isCodeModified());
}

void tst_Clipboard::errorMarksFollowSketchLines()
{
    Workspace workspace;
    buildSelectedChain(workspace);
    CodeField *field = workspace.field.get();
    for (int i = 1; i < chain.size(); ++i)
        chain[i]->setSourceCodeLine(11 + i);
    // A chain taken out of the program keeps the line it had when generated.
    CodeBlock *loose = workspace.addHead(CallBlock, "void:loose", QPoint(400, 100));
    loose->setSourceCodeLine(13);

    QList<SourceCodeError> errors{errorAt(13, "first"), errorAt(13, "second"), errorAt(15, "x")};
    field->lineMap().markErrors(errors);

    // markErrors() empties the list it is given, so a caller that still needs the errors must keep
    // a copy.
    QVERIFY(errors.isEmpty());
    QVERIFY(field->lineMap().hasErrorMarks());
    QVERIFY(chain[2]->getCodeError());
    QCOMPARE(chain[2]->getCodeError()->message, QString("first"));
    QCOMPARE(chain[4]->getCodeError()->message, QString("x"));
    for (int i : {0, 1, 3, 5})
        QVERIFY2(!chain[i]->getCodeError(), qPrintable(QString::number(i)));
    QVERIFY(!loose->getCodeError());
}

void tst_Clipboard::unmarkingClearsEveryMark()
{
    Workspace workspace;
    buildSelectedChain(workspace);
    CodeField *field = workspace.field.get();
    chain[3]->setSourceCodeLine(20);
    QList<SourceCodeError> errors{errorAt(20, "bad")};
    field->lineMap().markErrors(errors);
    // A marked block moved out of the program still loses its mark.
    field->codeBlocks->append(chain[2]->cutAfter());

    field->lineMap().unmarkErrors();
    QVERIFY(!chain[3]->getCodeError());
    QVERIFY(!field->lineMap().hasErrorMarks());

    // Without marks set by an upload run, unmarking leaves blocks alone.
    chain[1]->setCodeError(errorAt(1, "kept"));
    // This mark was set on the block directly, so hasErrorMarks() is still false and the call does
    // not touch it.
    field->lineMap().unmarkErrors();
    QVERIFY(chain[1]->getCodeError());
}

int main(int argc, char **argv)
{
    // Created before any test runs, because measuring fonts and making pixmaps need the
    // application object.
    QApplication app(argc, argv);
    tst_Clipboard test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_clipboard.moc"
