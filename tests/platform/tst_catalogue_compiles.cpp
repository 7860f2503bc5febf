// Every block of the palette, with sample values in its slots, produces code
// that our build script compiles against the aircraft headers: a template that
// calls a method the core lacks, or misplaces a parenthesis, fails here.
#include "blocks/codeblock.h"
#include "codegen/codegenerator.h"
#include "editor/codeblocksdrawtheme.h"
#include "library/blockslibrary.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "support/groundstation.h"

namespace {

// The value a person would type into an empty slot of this type.
QString sampleText(int slotType)
{
    switch (slotType) {
    case 1: // int
        return "1";
    case 2: // float
        return "1.5";
    case 5: // String
        return "hi";
    case 11: // char
        return "c";
    default: // n, a
        return "2";
    }
}

// A canvas copy of the first palette block of this kind on the Conditions tab.
CodeBlock *copyOfKind(BlocksLibrary &library, ObjectType type)
{
    for (CodeBlock *entry : qAsConst(library.tabBlocks[2]))
        if (entry->type == type)
            return new CodeBlock(*entry);
    return nullptr;
}

// Types sample text into every empty slot; bool sockets get the "true" block.
void fillSlots(CodeBlock *block, BlocksLibrary &library)
{
    for (int i = 0; i < block->getArgsCount(); ++i) {
        CodeBlock *slot = block->getArgBlock(i);
        if (slot->type != ArgSlotBlock)
            continue;
        if (slot->resultType == 4) {
            CodeBlock *truth = nullptr;
            for (CodeBlock *entry : qAsConst(library.tabBlocks[2]))
                if (entry->codeCall == "true")
                    truth = new CodeBlock(*entry);
            truth->placeInSlot(block, i);
        } else {
            slot->lineEditText = sampleText(slot->resultType);
        }
    }
}

// Links a (possibly compound) chain at the end of the chain that ends in tail.
CodeBlock *append(CodeBlock *tail, CodeBlock *block)
{
    block->linkAfter(tail);
    return block->getLast();
}

// A statement that uses the value block: inside the condition of an if,
// compared with a number unless the value is itself a condition.
CodeBlock *statementUsing(CodeBlock *value, BlocksLibrary &library)
{
    CodeBlock *ifBlock = copyOfKind(library, IfBlock);
    if (value->resultType == 4) {
        value->placeInSlot(ifBlock, 0);
        return ifBlock;
    }
    CodeBlock *compare = nullptr;
    for (CodeBlock *entry : qAsConst(library.tabBlocks[2]))
        if (entry->codeCall == "%a > %a")
            compare = new CodeBlock(*entry);
    value->placeInSlot(compare, 0);
    compare->getArgBlock(1)->lineEditText = "1";
    compare->placeInSlot(ifBlock, 0);
    return ifBlock;
}

} // namespace

class tst_CatalogueCompiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { CodeBlocksDrawTheme::computeThemeSizes(10); }
    void everyPaletteBlockCompiles();
};

void tst_CatalogueCompiles::everyPaletteBlockCompiles()
{
    BlocksLibrary library;
    library.createCatalogueContent();
    CodeBlock *start = library.getNewStartBlock();
    CodeBlock *tail = start;
    int used = 0;

    for (int tab = 0; tab < 5; ++tab) {
        for (CodeBlock *entry : qAsConst(library.tabBlocks[tab])) {
            // The assignment needs a variable and "return value" a function
            // returning one; the start block heads the program.
            if (entry->type == StartBlock || entry->type == AssignBlock ||
                (entry->type == ReturnBlock && entry->getArgsCount() > 0))
                continue;
            CodeBlock *block = new CodeBlock(*entry);
            fillSlots(block, library);
            if (block->codeCall == "break") {
                // A loop break belongs inside a loop: while -> break -> end.
                CodeBlock *loop = copyOfKind(library, WhileBlock);
                fillSlots(loop, library);
                block->linkAfter(loop);
                tail = append(tail, loop);
            } else if (block->resultType > 0 && block->type != ReturnBlock) {
                tail = append(tail, statementUsing(block, library));
            } else {
                tail = append(tail, block);
            }
            ++used;
        }
    }
    QVERIFY(used > 70);

    CodeGenerator generator;
    QList<CodeBlock *> headers;
    QList<Variable *> variables;
    const QString sketch = generator.generateCode(start, &headers, &variables, "VANTOR_V8");

    QTemporaryDir dir;
    const QString sketchPath = dir.filePath("sketch.ino");
    QFile file(sketchPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(sketch.toUtf8());
    file.close();

    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(python(), buildCommand(sketchPath));
    QVERIFY(process.waitForFinished(180000));
    const QString output = QString::fromUtf8(process.readAll());
    QVERIFY2(process.exitCode() == 0, qPrintable(output + "\n" + sketch));
    QVERIFY(output.contains("Checking size"));

    CodeBlock::deleteChain(start);
}

QTEST_MAIN(tst_CatalogueCompiles)
#include "tst_catalogue_compiles.moc"
