/*
 * Exercises CodeBlock as a data structure: how a signature string becomes labels and argument
 * slots, how blocks are chained through next and prev, how values are placed in slots, and how it
 * is all copied, hit-tested and released. Blocks are built directly, without an editor, and
 * checked through their public fields. Ownership runs downwards: a BlockPtr holds the head of a
 * chain and releases the linked blocks and slot contents with it, so a block that has been linked
 * or placed must not have a second owner. Theme sizes are computed once before the tests, as
 * several expectations are expressed in them.
 */
#include "app/resources.h"
#include "app/startup.h"
#include "blocks/codeblock.h"
#include "editor/codeblocksdrawtheme.h"
#include "editor/thememanager.h"

#include <QTranslator>
#include <QtTest>

#include <memory>

namespace {

// Releases a block and whatever hangs below it, so the tests leave nothing behind.
struct ChainDeleter
{
    // Works on the whole chain, so one BlockPtr on an opener also releases its else and end bars.
    // A block cut out of the chain has to be released separately.
    void operator()(CodeBlock *head) const { CodeBlock::deleteChain(head); }
};
using BlockPtr = std::unique_ptr<CodeBlock, ChainDeleter>;

BlockPtr makeBlock(ObjectType type, const QString &signature, const QString &code = QString())
{
    return BlockPtr(new CodeBlock(type, QPoint(0, 0), signature, code, QColor(102, 138, 235)));
}

// Collects the diagnostic lines that report inconsistencies while it lives.
class ExceptionCatcher
{
public:
    // Replaces the handler Qt Test installed and passes nothing on to it. While a catcher lives,
    // QTest::ignoreMessage cannot see messages, so a test expects its diagnostics one way or the
    // other.
    ExceptionCatcher()
    {
        caught().clear();
        previous = qInstallMessageHandler(&ExceptionCatcher::handle);
    }
    // Restores the former handler even when a failing check leaves the test early.
    ~ExceptionCatcher() { qInstallMessageHandler(previous); }
    QStringList messages() const { return caught(); }

private:
    static QStringList &caught()
    {
        // Qt takes a plain function pointer as message handler, with no object attached, so the
        // list has to be static. All catchers share it and a new one empties it; use one at a
        // time.
        static QStringList list;
        return list;
    }
    static void handle(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        // Lines without this prefix, such as ordinary debug output, are dropped.
        if (message.startsWith(QLatin1String("EXCEPTION: ")))
            caught().append(message);
    }
    QtMessageHandler previous;
};

QList<int> slotTypes(const CodeBlock *block)
{
    // Reads the current occupant of each slot. In a new block that is the empty slot itself, whose
    // resultType is the type its placeholder asked for.
    QList<int> types;
    for (int i = 0; i < block->getArgsCount(); ++i)
        types.append(block->getArgBlock(i)->resultType);
    return types;
}

CodeBlock *newCall(const char *name)
{
    // The name is also stored as codeCall, which findByName and chainNames use to tell blocks
    // apart. Both strings are copied from `name`, so it may point into a temporary. The caller
    // owns the block.
    return new CodeBlock(CallBlock,
                         QPoint(0, 0),
                         QStringLiteral("void:") + QLatin1String(name),
                         QLatin1String(name),
                         Qt::red);
}

// A chain of call blocks named by the letters of names ("abc": a, b, c).
CodeBlock *newChain(const QString &names)
{
    CodeBlock *head = nullptr;
    CodeBlock *tail = nullptr;
    // Each block is linked behind the tail as a run of one, with itself as the last block of the
    // run. An empty string gives a null head.
    for (QChar name : names) {
        CodeBlock *block = newCall(QString(name).toLatin1().constData());
        if (tail)
            block->linkAfter(tail, block);
        else
            head = block;
        tail = block;
    }
    return head;
}

CodeBlock *findByName(CodeBlock *head, QChar name)
{
    // Returns null when no block has the name; the callers use names they put in the chain
    // themselves.
    for (CodeBlock *block = head; block; block = block->next) {
        if (block->codeCall == QString(name))
            return block;
    }
    return nullptr;
}

// The names along next, checking that every prev points back.
QString chainNames(CodeBlock *head)
{
    QString names;
    for (CodeBlock *block = head; block; block = block->next) {
        // A wrong back link ends the walk with a marker, so the comparison fails with text that
        // shows where. In a, b, c with c not pointing back at b, the result is "a<broken>".
        if (block->next && block->next->prev != block)
            return names + QStringLiteral("<broken>");
        names += block->codeCall;
    }
    return names;
}

} // namespace

class tst_CodeBlock : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once, ahead of all the others.
    void initTestCase();

    void parseSignature_data();
    void parseSignature();
    void repeatedSignatureMakesAFreshBlock();
    void slotsBelongToTheirBlock();
    void createLatinName_data();
    void createLatinName();

    void compoundBlocksComeWithTheirBars_data();
    void compoundBlocksComeWithTheirBars();
    void elseBarFollowsTheTranslation();
    void getLastFollowsTheChain();
    void getLastStopsOnALoopingChain();
    void setCondParentOfFunctionHeaderDropsBottomTab();

    void connectionFlags_data();
    void connectionFlags();
    void connectionOffsetsIndentBodies();
    void setInSlotFollowsTheType();

    void copyHasFreshEmptySlots();
    void copyOfCompoundBlockHasItsOwnBars();
    void copyAsFunctionHeaderMakesParameterBlocks();
    void addParamsNamesOnCallBlockOnlyStoresNames();
    void addParamsNamesIgnoresMissingNames();

    void hitTestEdges_data();
    void hitTestEdges();
    void hitTestInnermostSlotWins();
    void hitTestOnBarsCatchesTheOpener();
    void hitTestStopsAtDeepNesting();

    void argAccessOutOfRange_data();
    void argAccessOutOfRange();
    void setArgBlockReplacesOnlyTheEntry();

    void linkAfter_data();
    void linkAfter();
    void unlinkJoinsTheNeighbours_data();
    void unlinkJoinsTheNeighbours();
    void cutAfterSplitsTheChain();
    void placeInSlotAndTakeOut();
    void takeOutOfSlotLeavesAnotherOccupantAlone();
    void placeInSlotOutOfRangeChangesNothing();

    void codeErrorIsOwnedCopy();
    void lineEditUpdatedStoresTextAndSize();

    void deleteChainHandlesVeryLongChains();
    void deleteTreeHandlesDeepNestingAndSharedSlots();
    void deleteChainStopsOnALoop();
};

void tst_CodeBlock::initTestCase()
{
    // Blocks take their sizes and connection offsets from these theme values, and the tests
    // compare against the same values, so they must be set before the first block is built.
    CodeBlocksDrawTheme::computeThemeSizes(10);
}

void tst_CodeBlock::parseSignature_data()
{
    QTest::addColumn<QString>("signature");
    QTest::addColumn<int>("resultType");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QList<int>>("expectedSlots");
    // The exact diagnostic lines, in order. An empty list also means that the signature must parse
    // without complaint.
    QTest::addColumn<QStringList>("exceptions");

    const QStringList none;
    const QString unknownFoo =
        QStringLiteral("EXCEPTION: Type name foo not found! Check your library definitions");

    // The part before the first colon is the result type. The body gives "Вперед на ", then an
    // empty label standing in for the slot, then "см": labels hold text and slots in display
    // order, and each empty entry takes the next slot.
    QTest::newRow("statement with one int slot")
        << "void:Вперед на %int см" << int(SlotType::Void) << QStringList{"Вперед на ", "", "см"}
        << QList<int>{SlotType::Int} << none;
    QTest::newRow("colons inside the body are text")
        << "void:Переместиться на dX:%int dY:%int см" << int(SlotType::Void)
        << QStringList{"Сдвиг dX:", "", "dY:", "", "см"}
        << QList<int>{SlotType::Int, SlotType::Int} << none;
    // No text comes before the first placeholder, so the list starts directly with the slot's
    // empty entry; no extra empty label is put ahead of it.
    QTest::newRow("body starts with a placeholder")
        << "bool:%bool и %bool" << int(SlotType::Bool) << QStringList{"", "и ", ""}
        << QList<int>{SlotType::Bool, SlotType::Bool} << none;
    // Two spaces follow the first %n. One ends the type name and is consumed, the other stays,
    // which gives " +  " with one leading and two trailing spaces.
    QTest::newRow("one space after a placeholder is consumed")
        << "n:%n  +  %n" << int(SlotType::N) << QStringList{"", " +  ", ""}
        << QList<int>{SlotType::N, SlotType::N} << none;
    QTest::newRow("any type") << "a:%a  =  %a" << int(SlotType::A) << QStringList{"", " =  ", ""}
                              << QList<int>{SlotType::A, SlotType::A} << none;
    QTest::newRow("spaces kept around a plain label")
        << "void: Старт      " << int(SlotType::Void) << QStringList{" Старт      "} << QList<int>{}
        << none;
    QTest::newRow("value block without slots")
        << "int:Высота" << int(SlotType::Int) << QStringList{"Высота"} << QList<int>{} << none;
    QTest::newRow("empty body") << "void:" << int(SlotType::Void) << QStringList{} << QList<int>{}
                                << none;
    QTest::newRow("placeholder ends the signature")
        << "n:модуль %n" << int(SlotType::N) << QStringList{"модуль ", ""}
        << QList<int>{SlotType::N} << none;
    QTest::newRow("two placeholders with text between")
        << "n:%n в степени %n" << int(SlotType::N) << QStringList{"", "в степени ", ""}
        << QList<int>{SlotType::N, SlotType::N} << none;
    // Without a colon nothing is parsed, so even %int makes no slot, and no diagnostic is reported
    // either.
    QTest::newRow("no colon: no type, labels or slots")
        << "просто текст %int" << int(SlotType::None) << QStringList{} << QList<int>{} << none;
    // An unknown result type is reported and becomes SlotType::None, but the body is parsed as
    // usual.
    QTest::newRow("unknown prefix still builds the block")
        << "foo:abc %int" << int(SlotType::None) << QStringList{"abc ", ""}
        << QList<int>{SlotType::Int} << QStringList{unknownFoo};
    // The slot is still created, so the number of slots matches the number of placeholders even
    // when a type is unknown.
    QTest::newRow("unknown placeholder type makes a slot of type -1")
        << "void:x %foo y" << int(SlotType::Void) << QStringList{"x ", "", "y"}
        << QList<int>{SlotType::None} << QStringList{unknownFoo};
    QTest::newRow("placeholder names are case-sensitive")
        << "void:%Int" << int(SlotType::Void) << QStringList{""} << QList<int>{SlotType::None}
        << QStringList{"EXCEPTION: Type name Int not found! Check your library definitions"};
    // A type name runs up to the next space or percent sign, and that character is consumed. After
    // %int the second percent is gone, so "n" is left as a label and there is one slot, not two.
    QTest::newRow("percent ending a type name is consumed")
        << "void:%int%n" << int(SlotType::Void) << QStringList{"", "n"} << QList<int>{SlotType::Int}
        << none;
    // With no type name after it, the percent adds neither a slot nor an empty label and raises no
    // diagnostic.
    QTest::newRow("lone percent at the end names no slot")
        << "void:abc %" << int(SlotType::Void) << QStringList{"abc "} << QList<int>{} << none;
    // Results for long signatures must be the same as for short ones, whether or not the parser
    // keeps them.
    const QString longLabel(300, QLatin1Char('x'));
    QTest::newRow("signature longer than those remembered")
        << "void:" + longLabel + " %int" << int(SlotType::Void) << QStringList{longLabel + " ", ""}
        << QList<int>{SlotType::Int} << none;
    QTest::newRow("hardware and char slots")
        << "void:%Servo угол %char" << int(SlotType::Void) << QStringList{"", "угол ", ""}
        << QList<int>{SlotType::Servo, SlotType::Char} << none;
}

void tst_CodeBlock::parseSignature()
{
    QFETCH(QString, signature);
    QFETCH(int, resultType);
    QFETCH(QStringList, labels);
    QFETCH(QList<int>, expectedSlots);
    QFETCH(QStringList, exceptions);

    // Must exist before the block, since the diagnostics are reported during construction.
    ExceptionCatcher catcher;
    BlockPtr block = makeBlock(CallBlock, signature);
    QCOMPARE(catcher.messages(), exceptions);
    QCOMPARE(block->signature, signature);
    QCOMPARE(block->resultType, resultType);
    QCOMPARE(block->labels, labels);
    QCOMPARE(slotTypes(block.get()), expectedSlots);
    QCOMPARE(block->isArgsNotNull(), !expectedSlots.isEmpty());
    // Drawing data runs parallel to labels, with one width for each entry, the empty slot entries
    // included.
    QCOMPARE(block->theme->labelsWidth.size(), labels.size());
}

// Signatures are parsed once and shared: the second block must still tell
// about an unknown type, get slots of its own, and keep its labels apart.
void tst_CodeBlock::repeatedSignatureMakesAFreshBlock()
{
    // Both the result type and the second placeholder are unknown, so one block reports two lines
    // and the pair must report four.
    const QString signature = QStringLiteral("bar:x %int y %baz");
    ExceptionCatcher catcher;
    BlockPtr first = makeBlock(CallBlock, signature);
    BlockPtr second = makeBlock(CallBlock, signature);
    const QStringList once{
        QStringLiteral("EXCEPTION: Type name bar not found! Check your library definitions"),
        QStringLiteral("EXCEPTION: Type name baz not found! Check your library definitions")};
    QCOMPARE(catcher.messages(), once + once);

    QCOMPARE(second->labels, first->labels);
    QCOMPARE(slotTypes(second.get()), QList<int>({SlotType::Int, SlotType::None}));
    QVERIFY(second->getArgBlock(0) != first->getArgBlock(0));
    QCOMPARE(second->getArgBlock(0)->ownerBlock, second.get());

    // A change to one block's labels must reach neither its sibling nor a block built later from
    // the same signature, as it would if they shared the parsed result itself.
    second->labels[0] = QStringLiteral("changed");
    QCOMPARE(first->labels.constFirst(), QStringLiteral("x "));
    QCOMPARE(makeBlock(CallBlock, signature)->labels.constFirst(), QStringLiteral("x "));
}

void tst_CodeBlock::slotsBelongToTheirBlock()
{
    BlockPtr block = makeBlock(CallBlock, "void:Переместиться на dX:%int dY:%int см");
    QCOMPARE(block->getArgsCount(), 2);
    // There are two lists. defaultArgs holds the block's own empty slots and args what currently
    // sits in them; in a new block both hold the same pointers.
    QCOMPARE(block->defaultArgs->size(), 2);
    for (int i = 0; i < 2; ++i) {
        CodeBlock *slot = block->getArgBlock(i);
        QCOMPARE(slot, block->defaultArgs->at(i));
        QCOMPARE(slot->type, ArgSlotBlock);
        QVERIFY(slot->inSlot);
        QVERIFY(!slot->topSlotVisible);
        QVERIFY(!slot->bottomSlotVisible);
        QCOMPARE(slot->ownerBlock, block.get());
        QCOMPARE(slot->theme->getBodyColor(), QColor(100, 142, 228, 255));
        QVERIFY(slot->lineEditText.isEmpty());
        QVERIFY(!slot->next);
    }
    QVERIFY(block->getArgBlock(0) != block->getArgBlock(1));
    QCOMPARE(block->size, CodeBlocksDrawTheme::argDefaultSize);
    // Text stored until createLatinName() is called; the name is not worked out during
    // construction.
    QCOMPARE(block->latinName, QStringLiteral("not created"));
    QCOMPARE(block->getSourceCodeLine(), 0);
    QVERIFY(!block->getCodeError());
    QVERIFY(!block->selected);
}

void tst_CodeBlock::createLatinName_data()
{
    QTest::addColumn<QString>("signature");
    QTest::addColumn<QString>("latinName");

    // The label is " Старт      ": the leading space is kept as an underscore, the trailing ones
    // are dropped, and the letters are transliterated, giving "_Start".
    QTest::newRow("first label, trailing spaces stripped") << "void: Старт      "
                                                           << "_Start";
    QTest::newRow("label before the first slot") << "void:Вперед на %int см"
                                                 << "Vpered_na";
    // The name comes from the first label alone. Here that is the empty entry standing for the
    // slot, so the later text "в степени " is not used.
    QTest::newRow("body starting with a slot gives empty name") << "n:%n в степени %n"
                                                                << "";
    QTest::newRow("no labels gives empty name") << "void:"
                                                << "";
    QTest::newRow("parameter block") << "int:скорость"
                                     << "skorost";
}

void tst_CodeBlock::createLatinName()
{
    QFETCH(QString, signature);
    QFETCH(QString, latinName);
    BlockPtr block = makeBlock(CallBlock, signature);
    block->createLatinName();
    QCOMPARE(block->getLatinName(), latinName);
}

void tst_CodeBlock::compoundBlocksComeWithTheirBars_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QList<int>>("chainTypes");
    QTest::addColumn<QStringList>("chainSignatures");
    QTest::addColumn<QStringList>("chainCode");

    // The bars get fixed signatures and code whatever the opener's are: the else bar carries "}
    // else {" and the end bar "}" with the empty body "void:".
    QTest::newRow("if-else: if, else, end")
        << int(IfElseBlock) << QList<int>{IfElseBlock, ElseBlock, EndBlock}
        << QStringList{"void:Если %bool то:", "void:иначе:", "void:"}
        << QStringList{"if(%b) {", "} else {", "}"};
    QTest::newRow("while: while, end")
        << int(WhileBlock) << QList<int>{WhileBlock, EndBlock}
        << QStringList{"void:Если %bool то:", "void:"} << QStringList{"if(%b) {", "}"};
    QTest::newRow("if: if, end") << int(IfBlock) << QList<int>{IfBlock, EndBlock}
                                 << QStringList{"void:Если %bool то:", "void:"}
                                 << QStringList{"if(%b) {", "}"};
    QTest::newRow("statement: alone")
        << int(CallBlock) << QList<int>{CallBlock} << QStringList{"void:Если %bool то:"}
        << QStringList{"if(%b) {"};
}

void tst_CodeBlock::compoundBlocksComeWithTheirBars()
{
    QFETCH(int, type);
    QFETCH(QList<int>, chainTypes);
    QFETCH(QStringList, chainSignatures);
    QFETCH(QStringList, chainCode);

    // Constructing the opener is enough to create the bars behind it.
    BlockPtr opener = makeBlock(ObjectType(type), "void:Если %bool то:", "if(%b) {");
    QVERIFY(!opener->prev);
    QList<int> types;
    QStringList signatures;
    QStringList code;
    CodeBlock *previous = nullptr;
    for (CodeBlock *block = opener.get(); block; block = block->next) {
        types.append(block->type);
        signatures.append(block->signature);
        code.append(block->codeCall);
        // Checked against the block visited before, so the prev links are tested along with next;
        // the opener itself must have none.
        QCOMPARE(block->prev, previous);
        if (block != opener.get()) {
            // Each bar refers to the opener and not to its neighbour, so the end bar of an if-else
            // points past the else bar.
            QCOMPARE(block->condParent, opener.get());
            QCOMPARE(block->theme->getBodyColor(), opener->theme->getBodyColor());
            QCOMPARE(block->getArgsCount(), 0);
        }
        previous = block;
    }
    QCOMPARE(types, chainTypes);
    QCOMPARE(signatures, chainSignatures);
    QCOMPARE(code, chainCode);
    QCOMPARE(opener->getLast(), previous);
    QVERIFY(!opener->condParent);
}

void tst_CodeBlock::elseBarFollowsTheTranslation()
{
    initKivoraResources();
    QTranslator english;
    QVERIFY(english.load(translationPathForLanguage(QStringLiteral("English"))));
    // Installed only while the blocks are built. The checks come after its removal, so they also
    // show that the bar keeps the text it was given at construction.
    QCoreApplication::installTranslator(&english);
    BlockPtr ifElse = makeBlock(IfElseBlock, "void:If %bool then:");
    BlockPtr whileBlock = makeBlock(WhileBlock, "void:While %bool");
    QCoreApplication::removeTranslator(&english);

    QCOMPARE(ifElse->next->signature, QStringLiteral("void:else:"));
    // Only the first colon separates the type: "void:else:" has the body "else:", whose colon is
    // part of the label.
    QCOMPARE(ifElse->next->labels, QStringList{"else:"});
    QCOMPARE(ifElse->getLast()->signature, QStringLiteral("void:"));
    QCOMPARE(whileBlock->next->signature, QStringLiteral("void:"));
}

void tst_CodeBlock::getLastFollowsTheChain()
{
    BlockPtr head = makeBlock(StartBlock, "void: Старт      ");
    QCOMPARE(head->getLast(), head.get());
    CodeBlock *ifElse =
        new CodeBlock(IfElseBlock, QPoint(0, 0), "void:Если %bool то:", "if(%b) {", Qt::green);
    // No last block is given, so the if-else moves with its two bars. From here on the chain of
    // `head` owns all three, which is why `ifElse` has no BlockPtr.
    ifElse->linkAfter(head.get());
    QCOMPARE(head->getLast(), ifElse->next->next);
    QCOMPARE(ifElse->next->getLast(), ifElse->next->next);
}

void tst_CodeBlock::getLastStopsOnALoopingChain()
{
    BlockPtr first = makeBlock(CallBlock, "void:a");
    CodeBlock *second = new CodeBlock(CallBlock, QPoint(0, 0), "void:b", "b()", Qt::red);
    // The links are set by hand to form a ring of two, a shape without an end.
    first->next = second;
    second->prev = first.get();
    second->next = first.get();
    first->prev = second;

    ExceptionCatcher catcher;
    CodeBlock *last = first->getLast();
    // A ring has no true last block, so either one is accepted. What matters is that the call
    // returns and reports the loop once.
    QVERIFY(last == first.get() || last == second);
    // The BlockPtr still has to release the ring afterwards, so this test also depends on
    // deleteChain stopping on a loop.
    QCOMPARE(catcher.messages(), QStringList{"EXCEPTION: chain loops back on itself"});
}

void tst_CodeBlock::setCondParentOfFunctionHeaderDropsBottomTab()
{
    BlockPtr opener = makeBlock(IfBlock, "void:Если %bool то:");
    // Lives on the stack and is never linked into a chain, because deleteChain would try to delete
    // it.
    CodeBlock end;
    end.bottomSlotVisible = true;
    end.setCondParent(opener.get());
    QCOMPARE(end.condParent, opener.get());
    QVERIFY(end.bottomSlotVisible);

    // Building the header gives its own end bar a header as condParent, and this line is logged
    // then. ignoreMessage also makes the test fail if the line does not appear.
    QTest::ignoreMessage(QtDebugMsg, "end bottomSlotVisible false");
    BlockPtr header = makeBlock(FunctionHeaderBlock, "void:полет");
    end.setCondParent(header.get());
    QCOMPARE(end.condParent, header.get());
    // Nothing can follow the end of a function, so the bar loses its bottom tab; with an if block
    // as parent, above, it kept it.
    QVERIFY(!end.bottomSlotVisible);
    QVERIFY(!header->next->bottomSlotVisible);
    QVERIFY(header->next->topSlotVisible);
}

void tst_CodeBlock::connectionFlags_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("top");
    QTest::addColumn<bool>("bottom");

    // Statements connect at both ends, values at neither. Start and function header open a chain
    // and so lack the top; return closes one and lacks the bottom.
    QTest::newRow("while") << int(WhileBlock) << true << true;
    QTest::newRow("if") << int(IfBlock) << true << true;
    QTest::newRow("if-else") << int(IfElseBlock) << true << true;
    QTest::newRow("variable is a value") << int(VariableBlock) << false << false;
    QTest::newRow("start has no top notch") << int(StartBlock) << false << true;
    QTest::newRow("assign") << int(AssignBlock) << true << true;
    QTest::newRow("hardware is a value") << int(HardwareBlock) << false << false;
    QTest::newRow("hardware init") << int(HardwareInitBlock) << true << true;
    QTest::newRow("call") << int(CallBlock) << true << true;
    QTest::newRow("compare is a value") << int(CompareBlock) << false << false;
    QTest::newRow("logic is a value") << int(LogicBlock) << false << false;
    QTest::newRow("reserved is a value") << int(ReservedBlock) << false << false;
    QTest::newRow("arithmetic is a value") << int(ArithmeticBlock) << false << false;
    QTest::newRow("end bar") << int(EndBlock) << true << true;
    QTest::newRow("else bar") << int(ElseBlock) << true << true;
    QTest::newRow("function header has no top notch") << int(FunctionHeaderBlock) << false << true;
    QTest::newRow("return has no bottom tab") << int(ReturnBlock) << true << false;
}

void tst_CodeBlock::connectionFlags()
{
    QFETCH(int, type);
    QFETCH(bool, top);
    QFETCH(bool, bottom);

    // Expected for this row alone: in the others the line never comes, and an ignoreMessage
    // without its message counts as a failure.
    if (type == FunctionHeaderBlock)
        QTest::ignoreMessage(QtDebugMsg, "end bottomSlotVisible false");
    BlockPtr block = makeBlock(ObjectType(type), "void:блок");
    QVERIFY(!block->inSlot);
    QCOMPARE(block->topSlotVisible, top);
    QCOMPARE(block->bottomSlotVisible, bottom);

    // A block in a slot has no neighbours above or below, so both connections go whatever its
    // type.
    block->setInSlot(true);
    QVERIFY(block->inSlot);
    QVERIFY(!block->topSlotVisible);
    QVERIFY(!block->bottomSlotVisible);

    // Taken out of a slot, a block has the connections of its kind again.
    block->setInSlot(false);
    QCOMPARE(block->topSlotVisible, top);
    QCOMPARE(block->bottomSlotVisible, bottom);
}

void tst_CodeBlock::connectionOffsetsIndentBodies()
{
    const int plain = CodeBlocksDrawTheme::slotOffsetX;
    // The inner offset is built from the theme values and not written as a number, so the test
    // holds for whatever sizes the theme computes.
    const int indented = CodeBlocksDrawTheme::controlLineWidth +
                         CodeBlocksDrawTheme::controlTabWidth + CodeBlocksDrawTheme::slotOffsetX;
    BlockPtr ifElse = makeBlock(IfElseBlock, "void:Если %bool то:");
    QCOMPARE(ifElse->theme->topConnectionOffsetX, plain);
    // The opener's bottom and the end bar's top carry the inner offset; the outer sides of both
    // stay plain, in line with the surrounding chain.
    QCOMPARE(ifElse->theme->bottomConnectionOffsetX, indented);
    CodeBlock *elseBar = ifElse->next;
    QCOMPARE(elseBar->theme->topConnectionOffsetX, plain);
    QCOMPARE(elseBar->theme->bottomConnectionOffsetX, plain);
    CodeBlock *endBar = elseBar->next;
    QCOMPARE(endBar->theme->topConnectionOffsetX, indented);
    QCOMPARE(endBar->theme->bottomConnectionOffsetX, plain);
    BlockPtr call = makeBlock(CallBlock, "void:a");
    QCOMPARE(call->theme->topConnectionOffsetX, plain);
    QCOMPARE(call->theme->bottomConnectionOffsetX, plain);
}

void tst_CodeBlock::setInSlotFollowsTheType()
{
    // The block type decides, not the result type: a call returning int gets both connections back
    // once it is out of the slot.
    BlockPtr call = makeBlock(CallBlock, "int:Высота");
    call->setInSlot(true);
    call->setInSlot(false);
    QVERIFY(call->topSlotVisible);
    QVERIFY(call->bottomSlotVisible);

    // Calling setInSlot(false) on a block that was never in a slot must not give a value block
    // connections.
    BlockPtr compare = makeBlock(CompareBlock, "bool:%a < %a");
    compare->setInSlot(false);
    QVERIFY(!compare->topSlotVisible);
    QVERIFY(!compare->bottomSlotVisible);

    BlockPtr ret = makeBlock(CallBlock, "a: вернуть %a");
    // Changing the type alone updates the connections; no call to setInSlot is needed.
    ret->transformToType(ReturnBlock);
    QCOMPARE(ret->type, ReturnBlock);
    QVERIFY(ret->topSlotVisible);
    QVERIFY(!ret->bottomSlotVisible);
}

void tst_CodeBlock::copyHasFreshEmptySlots()
{
    BlockPtr source(new CodeBlock(CallBlock,
                                  QPoint(5, 6),
                                  "void:Вперед на %int см",
                                  "vantor.moveForward(%d * 0.01f)",
                                  QColor(102, 138, 235)));
    CodeBlock *value = new CodeBlock(VariableBlock, QPoint(0, 0), "int:x", "", Qt::cyan);
    // Placed in the slot, `value` is released together with `source`, so it has no owner of its
    // own here.
    value->placeInSlot(source.get(), 0);
    // The text goes to the default slot, which stays in defaultArgs underneath the placed value.
    // The copy must inherit neither the value nor the text.
    source->defaultArgs->at(0)->lineEditUpdated(QSize(30, 18), "50");
    // State is set on the source on purpose. Of these fields only latinName carries over;
    // selection, code error and source line start fresh in the copy.
    source->selected = true;
    source->latinName = "Vpered_na";
    source->setCodeError(SourceCodeError{"sketch.ino", 12, 3, "", "boom"});
    source->setSourceCodeLine(12);

    BlockPtr copy(new CodeBlock(*source));
    QCOMPARE(copy->type, CallBlock);
    QCOMPARE(copy->position, QPoint(5, 6));
    QCOMPARE(copy->signature, source->signature);
    QCOMPARE(copy->codeCall, source->codeCall);
    QCOMPARE(copy->theme->getBodyColor(), QColor(102, 138, 235));
    QCOMPARE(copy->latinName, QStringLiteral("Vpered_na"));
    // Each block needs a theme object of its own, since it holds measurements belonging to that
    // block.
    QVERIFY(copy->theme != source->theme);
    QVERIFY(!copy->selected);
    QVERIFY(!copy->getCodeError());
    QCOMPARE(copy->getSourceCodeLine(), 0);
    QVERIFY(!copy->next);
    QVERIFY(!copy->prev);

    QCOMPARE(copy->getArgsCount(), 1);
    CodeBlock *slot = copy->getArgBlock(0);
    // The slot must be neither the value placed in the source nor the source's own empty slot; two
    // blocks holding one pointer would both release it.
    QVERIFY(slot != value);
    QVERIFY(slot != source->defaultArgs->at(0));
    QCOMPARE(slot->type, ArgSlotBlock);
    QCOMPARE(slot->resultType, int(SlotType::Int));
    QCOMPARE(slot->ownerBlock, copy.get());
    QVERIFY(slot->lineEditText.isEmpty());
    QCOMPARE(copy->defaultArgs->at(0), slot);

    // The source keeps what was placed into it.
    QCOMPARE(source->getArgBlock(0), value);
}

void tst_CodeBlock::copyOfCompoundBlockHasItsOwnBars()
{
    BlockPtr source = makeBlock(IfElseBlock, "void:Если %bool то:", "if(%b) {");
    BlockPtr copy(new CodeBlock(*source));
    // The bars come from building a new opener and are not shared: if copy->next pointed at the
    // source's else bar, releasing both chains would delete it twice.
    QVERIFY(copy->next && copy->next != source->next);
    QCOMPARE(copy->next->type, ElseBlock);
    QCOMPARE(copy->next->condParent, copy.get());
    QCOMPARE(copy->getLast()->type, EndBlock);
    QCOMPARE(copy->getLast()->condParent, copy.get());
    QVERIFY(copy->getLast() != source->getLast());
}

void tst_CodeBlock::copyAsFunctionHeaderMakesParameterBlocks()
{
    BlockPtr palette(new CodeBlock(
        CallBlock, QPoint(0, 0), "void:лети %int %float", "fly(%d, %f)", QColor(255, 100, 50)));
    // Three names for two slots, to show below that the surplus one is stored but makes no
    // parameter block.
    QList<QString> names{"скорость", "time", "extra"};
    palette->addParamsNames(&names);
    // Names given to a call block leave its slots as they are; only a function header turns them
    // into parameters.
    QCOMPARE(palette->getArgBlock(0)->type, ArgSlotBlock);

    QTest::ignoreMessage(QtDebugMsg, "end bottomSlotVisible false");
    // This constructor copies the block under another type. The parameter blocks are made from the
    // palette block's names, without a further call to addParamsNames.
    BlockPtr header(new CodeBlock(*palette, FunctionHeaderBlock));
    QCOMPARE(header->type, FunctionHeaderBlock);
    QVERIFY(!header->topSlotVisible);
    QVERIFY(header->bottomSlotVisible);
    QVERIFY(header->paramsNames && header->paramsNames != palette->paramsNames);
    QCOMPARE(*header->paramsNames, names);

    // A parameter's signature joins the slot's type name with the given name: %int and "скорость"
    // give "int:скорость", and the Latin name made from that is "skorost".
    const QStringList signatures{"int:скорость", "float:time"};
    const QStringList latin{"skorost", "time"};
    const QList<int> types{SlotType::Int, SlotType::Float};
    QCOMPARE(header->getArgsCount(), 2);
    for (int i = 0; i < 2; ++i) {
        CodeBlock *parameter = header->getArgBlock(i);
        QCOMPARE(parameter->type, VariableBlock);
        QCOMPARE(parameter->signature, signatures.at(i));
        QCOMPARE(parameter->resultType, types.at(i));
        QCOMPARE(parameter->getLatinName(), latin.at(i));
        QCOMPARE(parameter->theme->getBodyColor(), ThemeManager::getTypeColor(types.at(i)));
        QVERIFY(parameter->inSlot);
        QCOMPARE(parameter->ownerBlock, header.get());
        QCOMPARE(parameter->slotIndex, i);
        // The empty slot stays in defaultArgs beneath the parameter block, as it does beneath a
        // value the user places.
        QCOMPARE(header->defaultArgs->at(i)->type, ArgSlotBlock);
    }

    CodeBlock *end = header->next;
    QVERIFY(end);
    QCOMPARE(end->type, EndBlock);
    QCOMPARE(end->condParent, header.get());
    QVERIFY(!end->bottomSlotVisible);
    QVERIFY(!end->next);
}

void tst_CodeBlock::addParamsNamesOnCallBlockOnlyStoresNames()
{
    BlockPtr call = makeBlock(CallBlock, "void:лети %int");
    CodeBlock *slot = call->getArgBlock(0);
    QList<QString> names{"a"};
    call->addParamsNames(&names);
    QCOMPARE(*call->paramsNames, names);
    QCOMPARE(call->getArgBlock(0), slot);

    // A second call replaces the names.
    QList<QString> other{"b"};
    call->addParamsNames(&other);
    QCOMPARE(*call->paramsNames, other);
}

void tst_CodeBlock::addParamsNamesIgnoresMissingNames()
{
    QTest::ignoreMessage(QtDebugMsg, "end bottomSlotVisible false");
    BlockPtr header = makeBlock(FunctionHeaderBlock, "void:лети %int");
    CodeBlock *slot = header->getArgBlock(0);
    // Null and an empty list are both ignored: paramsNames stays null and the slot keeps its first
    // occupant.
    header->addParamsNames(nullptr);
    QList<QString> empty;
    header->addParamsNames(&empty);
    QVERIFY(!header->paramsNames);
    QCOMPARE(header->getArgBlock(0), slot);

    // Giving names twice replaces the parameter blocks rather than stacking them.
    QList<QString> names{"x"};
    header->addParamsNames(&names);
    header->addParamsNames(&names);
    QCOMPARE(header->getArgBlock(0)->type, VariableBlock);
    // After two calls the original empty slot is still the default, so the first parameter block
    // was not mistaken for it.
    QCOMPARE(header->defaultArgs->at(0), slot);
}

void tst_CodeBlock::hitTestEdges_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<bool>("hit");

    // The block covers x 10..110 and y 20..50.
    QTest::newRow("left edge") << QPoint(10, 30) << false;
    QTest::newRow("top edge") << QPoint(50, 20) << false;
    QTest::newRow("right edge") << QPoint(110, 30) << false;
    QTest::newRow("bottom edge") << QPoint(50, 50) << false;
    QTest::newRow("just inside the top-left corner") << QPoint(11, 21) << true;
    QTest::newRow("just inside the bottom-right corner") << QPoint(109, 49) << true;
    QTest::newRow("far outside") << QPoint(500, 500) << false;
}

void tst_CodeBlock::hitTestEdges()
{
    QFETCH(QPoint, point);
    QFETCH(bool, hit);
    BlockPtr block = makeBlock(CallBlock, "void:Автовзлет");
    block->position = QPoint(10, 20);
    block->setSize(QSize(100, 30));
    // The comparisons are strict: a point on an edge misses, so x = 10 is outside and x = 11
    // inside.
    QCOMPARE(block->searchCatchedObject(point), hit ? block.get() : nullptr);
}

void tst_CodeBlock::hitTestInnermostSlotWins()
{
    BlockPtr outer = makeBlock(CallBlock, "void:Напечатать %a");
    outer->position = QPoint(0, 0);
    outer->setSize(QSize(200, 40));
    CodeBlock *sum =
        new CodeBlock(ArithmeticBlock, QPoint(50, 5), "n:%n  +  %n", "(%n + %n)", Qt::gray);
    sum->placeInSlot(outer.get(), 0);
    // Rectangles are absolute, not relative to the holder. The sum covers x 50..150, its left slot
    // 55..75 and its right slot 120..140, all inside the outer block's 0..200.
    sum->setSize(QSize(100, 30));
    CodeBlock *left = sum->getArgBlock(0);
    left->position = QPoint(55, 10);
    left->setSize(QSize(20, 20));
    CodeBlock *right = sum->getArgBlock(1);
    right->position = QPoint(120, 10);
    right->setSize(QSize(20, 20));

    QCOMPARE(outer->searchCatchedObject(QPoint(125, 15)), right);
    QCOMPARE(outer->searchCatchedObject(QPoint(60, 15)), left);
    // x = 100 lies in the sum but between its two slots, so the sum itself is hit; x = 20 lies
    // only in the outer block.
    QCOMPARE(outer->searchCatchedObject(QPoint(100, 15)), sum);
    QCOMPARE(outer->searchCatchedObject(QPoint(20, 15)), outer.get());
    // A slot reaching beyond its holder is not searched from outside the holder.
    right->setSize(QSize(200, 20));
    QCOMPARE(outer->searchCatchedObject(QPoint(210, 15)), nullptr);
}

void tst_CodeBlock::hitTestOnBarsCatchesTheOpener()
{
    BlockPtr ifElse = makeBlock(IfElseBlock, "void:Если %bool то:");
    CodeBlock *elseBar = ifElse->next;
    CodeBlock *endBar = elseBar->next;
    elseBar->position = QPoint(0, 100);
    elseBar->setSize(QSize(50, 15));
    endBar->position = QPoint(0, 200);
    endBar->setSize(QSize(50, 15));
    // Grabbing a bar means grabbing the whole compound block, so the opener is returned even
    // though its own rectangle was not hit.
    QCOMPARE(elseBar->searchCatchedObject(QPoint(10, 105)), ifElse.get());
    QCOMPARE(endBar->searchCatchedObject(QPoint(10, 205)), ifElse.get());
    // Each call tests one block and does not walk the chain: the end bar does not answer for a
    // point in the else bar.
    QCOMPARE(endBar->searchCatchedObject(QPoint(10, 105)), nullptr);
}

void tst_CodeBlock::hitTestStopsAtDeepNesting()
{
    // Default-constructed blocks keep this fast; only geometry and slots matter.
    const int depth = 200;
    QVector<CodeBlock *> levels;
    for (int i = 0; i < depth; ++i) {
        CodeBlock *block = new CodeBlock();
        block->type = CallBlock;
        block->size = QSize(100, 100);
        if (!levels.isEmpty()) {
            // Slots are attached by hand because a default-constructed block has none. The lists
            // belong to the block afterwards and go with it.
            levels.last()->args = new QList<CodeBlock *>{block};
            levels.last()->defaultArgs = new QList<CodeBlock *>();
            block->ownerBlock = levels.last();
            block->inSlot = true;
        }
        levels.append(block);
    }
    CodeBlock *found = levels.first()->searchCatchedObject(QPoint(50, 50));
    // All the rectangles contain the point, so only the limit can end the descent: from level 0 it
    // goes down maxSlotNesting levels and returns the block reached. The depth of 200 has to stay
    // above that limit.
    QCOMPARE(found, levels.at(CodeBlock::maxSlotNesting));
    CodeBlock::deleteTree(levels.first());
}

void tst_CodeBlock::argAccessOutOfRange_data()
{
    QTest::addColumn<QString>("signature");
    QTest::addColumn<int>("index");

    QTest::newRow("block without arguments") << "void:Автовзлет" << 0;
    QTest::newRow("negative index") << "void:Вперед на %int см" << -1;
    // The signature has one slot, so index 0 is the last valid one and 1 the first beyond it.
    QTest::newRow("index equal to the count") << "void:Вперед на %int см" << 1;
}

void tst_CodeBlock::argAccessOutOfRange()
{
    QFETCH(QString, signature);
    QFETCH(int, index);
    BlockPtr block = makeBlock(CallBlock, signature);
    const int count = block->getArgsCount();

    QTest::ignoreMessage(QtDebugMsg, "EXCEPTION: try get arg block");
    QCOMPARE(block->getArgBlock(index), nullptr);

    // Stays owned by its BlockPtr, since the refused call must not store it anywhere.
    BlockPtr stray = makeBlock(VariableBlock, "int:x");
    QTest::ignoreMessage(QtDebugMsg, "EXCEPTION: try set arg block");
    block->setArgBlock(stray.get(), index);
    QCOMPARE(block->getArgsCount(), count);
    // Each slot still holds its default, so the refused call did not end up in a neighbouring
    // entry.
    for (int i = 0; i < count; ++i)
        QCOMPARE(block->getArgBlock(i), block->defaultArgs->at(i));
}

void tst_CodeBlock::setArgBlockReplacesOnlyTheEntry()
{
    BlockPtr block = makeBlock(CallBlock, "void:Переместиться на dX:%int dY:%int см");
    // Has its own BlockPtr, so it must not still be in args when `block` is released, or it would
    // be deleted twice.
    BlockPtr value = makeBlock(VariableBlock, "int:x");
    block->setArgBlock(value.get(), 1);
    QCOMPARE(block->getArgBlock(1), value.get());
    QCOMPARE(block->defaultArgs->at(1)->type, ArgSlotBlock);
    // setArgBlock changes the list entry only. The records on the value itself, inSlot and
    // ownerBlock, are kept by placeInSlot and takeOutOfSlot.
    QVERIFY(!value->inSlot);
    QVERIFY(!value->ownerBlock);
    block->setArgBlock(block->defaultArgs->at(1), 1); // hand the value back before release
}

void tst_CodeBlock::codeErrorIsOwnedCopy()
{
    BlockPtr block = makeBlock(CallBlock, "void:a");
    SourceCodeError error{"sketch.ino", 7, 2, "flightScript", "expected ';'"};
    block->setCodeError(error);
    // Changing the caller's object afterwards must not show in the block, which holds its own
    // copy.
    error.message = "changed";
    QVERIFY(block->getCodeError());
    QCOMPARE(block->getCodeError()->message, QStringLiteral("expected ';'"));
    QCOMPARE(block->getCodeError()->line, 7);

    block->setCodeError(SourceCodeError{"sketch.ino", 9, 1, "", "second"});
    QCOMPARE(block->getCodeError()->line, 9);

    block->eraseCodeError();
    QVERIFY(!block->getCodeError());
    // Erasing when no error is set must do nothing.
    block->eraseCodeError();
    QVERIFY(!block->getCodeError());
}

void tst_CodeBlock::lineEditUpdatedStoresTextAndSize()
{
    BlockPtr block = makeBlock(CallBlock, "void:Вперед на %int см");
    CodeBlock *slot = block->getArgBlock(0);
    slot->lineEditUpdated(QSize(40, 18), "150");
    QCOMPARE(slot->lineEditText, QStringLiteral("150"));
    QCOMPARE(slot->size, QSize(40, 18));
    // A plain resize must leave the typed text alone; lineEditUpdated is the call that sets both.
    slot->setSize(QSize(41, 19));
    QCOMPARE(slot->size, QSize(41, 19));
    QCOMPARE(slot->lineEditText, QStringLiteral("150"));
}

void tst_CodeBlock::linkAfter_data()
{
    QTest::addColumn<QString>("chain");
    QTest::addColumn<QString>("run");
    QTest::addColumn<QChar>("target");
    QTest::addColumn<bool>("wholeRun");
    QTest::addColumn<QString>("joined");
    QTest::addColumn<QString>("left");

    QTest::newRow("a chain spliced into the middle") << "abc"
                                                     << "xy" << QChar('a') << true << "axybc"
                                                     << "";
    QTest::newRow("a chain added at the end") << "abc"
                                              << "xy" << QChar('c') << true << "abcxy"
                                              << "";
    QTest::newRow("a single block into the middle") << "abc"
                                                    << "x" << QChar('b') << true << "abxc"
                                                    << "";
    // For "xyz" the run is cut after "y", so "z" becomes `rest`, and x and y are linked behind "a"
    // with y given as the last block: "axybc", with "z" left over.
    QTest::newRow("only the run up to last moves, the rest is cut off")
        << "abc"
        << "xyz" << QChar('a') << false << "axybc"
        << "z";
}

void tst_CodeBlock::linkAfter()
{
    QFETCH(QString, chain);
    QFETCH(QString, run);
    QFETCH(QChar, target);
    QFETCH(bool, wholeRun);
    QFETCH(QString, joined);
    QFETCH(QString, left);

    BlockPtr head(newChain(chain));
    CodeBlock *runHead = newChain(run);
    CodeBlock *rest = nullptr;
    CodeBlock *last = nullptr;
    if (!wholeRun) {
        // The last but one letter of the run: "xyz" has size 3, so index 1, which is "y". A run
        // used with wholeRun false needs at least two blocks.
        last = findByName(runHead, run.at(run.size() - 2));
        rest = last->cutAfter();
    }
    // A null `last` stands for the whole run, up to its end. Afterwards the run belongs to the
    // chain of `head`.
    runHead->linkAfter(findByName(head.get(), target), last);
    QCOMPARE(chainNames(head.get()), joined);
    QCOMPARE(head->prev, nullptr);
    QCOMPARE(head->getLast()->next, nullptr);
    // When the whole run moved, `rest` is null and gives an empty string, matching the rows with
    // nothing left.
    QCOMPARE(chainNames(rest), left);
    CodeBlock::deleteChain(rest);
}

void tst_CodeBlock::unlinkJoinsTheNeighbours_data()
{
    QTest::addColumn<QString>("chain");
    QTest::addColumn<QChar>("first");
    QTest::addColumn<QChar>("last");
    QTest::addColumn<QString>("remaining");
    QTest::addColumn<QString>("taken");

    // No row takes the head itself, because `head` has to stay the owner of what remains.
    QTest::newRow("one block from the middle") << "abcd" << QChar('b') << QChar('b') << "acd"
                                               << "b";
    QTest::newRow("a run from the middle") << "abcd" << QChar('b') << QChar('c') << "ad"
                                           << "bc";
    QTest::newRow("the tail") << "abcd" << QChar('c') << QChar('d') << "ab"
                              << "cd";
}

void tst_CodeBlock::unlinkJoinsTheNeighbours()
{
    QFETCH(QString, chain);
    QFETCH(QChar, first);
    QFETCH(QChar, last);
    QFETCH(QString, remaining);
    QFETCH(QString, taken);

    BlockPtr head(newChain(chain));
    CodeBlock *runHead = findByName(head.get(), first);
    // Takes out everything from runHead up to the given block. With b and c out of "abcd", a and d
    // must point at each other, which chainNames checks through d's prev.
    runHead->unlink(findByName(head.get(), last));
    QCOMPARE(chainNames(head.get()), remaining);
    QCOMPARE(runHead->prev, nullptr);
    QCOMPARE(chainNames(runHead), taken);
    // Once unlinked, the run is out of reach of `head` and has to be released here.
    CodeBlock::deleteChain(runHead);
}

void tst_CodeBlock::cutAfterSplitsTheChain()
{
    BlockPtr head(newChain("abc"));
    CodeBlock *rest = head->cutAfter();
    QCOMPARE(chainNames(head.get()), QStringLiteral("a"));
    QCOMPARE(rest->prev, nullptr);
    QCOMPARE(chainNames(rest), QStringLiteral("bc"));
    // There is nothing behind the tail, so cutting there gives null and leaves the chain as it
    // was.
    QCOMPARE(rest->getLast()->cutAfter(), nullptr);
    CodeBlock::deleteChain(rest);
}

void tst_CodeBlock::placeInSlotAndTakeOut()
{
    BlockPtr holder = makeBlock(CallBlock, "void:Напечатать %a и %a");
    CodeBlock *emptySlot = holder->getArgBlock(1);
    CodeBlock *value = new CodeBlock(CallBlock, QPoint(0, 0), "int:Высота", "h()", Qt::gray);
    QVERIFY(!value->inSlot);

    value->placeInSlot(holder.get(), 1);
    QCOMPARE(holder->getArgBlock(1), value);
    // Placing a value changes args only. The empty slot waits in defaultArgs, which is how
    // takeOutOfSlot can put the same one back.
    QCOMPARE(holder->defaultArgs->at(1), emptySlot);
    QVERIFY(value->inSlot);
    QCOMPARE(value->ownerBlock, holder.get());
    QCOMPARE(value->slotIndex, 1);
    QVERIFY(!value->topSlotVisible && !value->bottomSlotVisible);

    QVERIFY(value->takeOutOfSlot());
    QCOMPARE(holder->getArgBlock(1), emptySlot);
    QVERIFY(!value->inSlot);
    QCOMPARE(value->ownerBlock, nullptr);
    // The holder's other slot is untouched and keeps its owner record.
    QCOMPARE(holder->getArgBlock(0)->ownerBlock, holder.get());
    QCOMPARE(holder->getArgBlock(0)->slotIndex, 0);
    // Out of the slot, the value no longer belongs to the holder, so the test releases it.
    CodeBlock::deleteTree(value);
}

void tst_CodeBlock::takeOutOfSlotLeavesAnotherOccupantAlone()
{
    // A block whose record names a slot that meanwhile holds another block.
    BlockPtr holder = makeBlock(CallBlock, "void:Напечатать %a");
    CodeBlock *stale = new CodeBlock(CallBlock, QPoint(0, 0), "int:Высота", "h()", Qt::gray);
    CodeBlock *current = new CodeBlock(CallBlock, QPoint(0, 0), "int:Курс", "y()", Qt::gray);
    stale->placeInSlot(holder.get(), 0);
    // Takes over the entry without telling `stale`, whose ownerBlock and slotIndex still name the
    // slot.
    current->placeInSlot(holder.get(), 0);

    // False means the slot was not restored because another block sits there. The outdated records
    // are cleared all the same.
    QVERIFY(!stale->takeOutOfSlot());
    QCOMPARE(holder->getArgBlock(0), current);
    QCOMPARE(stale->ownerBlock, nullptr);
    QVERIFY(!stale->inSlot);
    // The holder no longer reaches this block; `current` is released with the holder.
    CodeBlock::deleteTree(stale);
}

void tst_CodeBlock::placeInSlotOutOfRangeChangesNothing()
{
    BlockPtr holder = makeBlock(CallBlock, "void:Напечатать %a");
    CodeBlock *slot = holder->getArgBlock(0);
    CodeBlock *value = new CodeBlock(CallBlock, QPoint(0, 0), "int:Высота", "h()", Qt::gray);
    ExceptionCatcher catcher;
    // The holder has one slot, so index 1 is out of range. This call and the one with a null
    // holder report one line each and leave the value free.
    value->placeInSlot(holder.get(), 1);
    value->placeInSlot(nullptr, 0);
    QCOMPARE(catcher.messages().size(), 2);
    QCOMPARE(holder->getArgBlock(0), slot);
    QVERIFY(!value->inSlot);
    QCOMPARE(value->ownerBlock, nullptr);
    CodeBlock::deleteTree(value);
}

void tst_CodeBlock::deleteChainHandlesVeryLongChains()
{
    const int length = 100000;
    CodeBlock *head = new CodeBlock();
    CodeBlock *tail = head;
    for (int i = 1; i < length; ++i) {
        CodeBlock *block = new CodeBlock();
        // Passing the block as its own last element links a run of one.
        block->linkAfter(tail, block);
        tail = block;
    }
    QCOMPARE(head->getLast(), tail);
    // Calling itself once for each block would need 100000 nested calls here and could exhaust the
    // stack, so release has to go along the chain step by step.
    CodeBlock::deleteChain(head);
}

void tst_CodeBlock::deleteTreeHandlesDeepNestingAndSharedSlots()
{
    // A slot holding a placed block while its default slot waits in defaultArgs,
    // nested far deeper than any real program.
    const int depth = 20000;
    CodeBlock *root = new CodeBlock();
    CodeBlock *holder = root;
    for (int i = 0; i < depth; ++i) {
        CodeBlock *placed = new CodeBlock();
        CodeBlock *defaultSlot = new CodeBlock();
        holder->args = new QList<CodeBlock *>{placed};
        holder->defaultArgs = new QList<CodeBlock *>{defaultSlot};
        // Set by hand because placeInSlot is not used here; each level adds one placed block and
        // one default slot, 40001 blocks with the root.
        placed->ownerBlock = holder;
        defaultSlot->ownerBlock = holder;
        holder = placed;
    }
    // An empty slot appears in both lists and must be released once.
    CodeBlock *emptySlot = new CodeBlock();
    holder->args = new QList<CodeBlock *>{emptySlot};
    // The same pointer in both lists is the normal state of an unused slot, so release has to
    // notice it and not delete the block twice.
    holder->defaultArgs = new QList<CodeBlock *>{emptySlot};
    CodeBlock::deleteTree(root);

    // Real blocks: a compound chain with filled slots.
    BlockPtr ifBlock = makeBlock(IfBlock, "void:Если %bool то:");
    CodeBlock *compare =
        new CodeBlock(CompareBlock, QPoint(0, 0), "bool:%a < %a", "%a < %a", Qt::gray);
    compare->placeInSlot(ifBlock.get(), 0);
    CodeBlock *value = new CodeBlock(CallBlock, QPoint(0, 0), "int:Высота", "h()", Qt::gray);
    value->placeInSlot(compare, 0);
    // release() gives up ownership first; otherwise the BlockPtr would delete the chain again at
    // the end of the test.
    CodeBlock::deleteChain(ifBlock.release());
    // Null is accepted by both functions, so callers such as linkAfter() above need not check for
    // a missing rest.
    CodeBlock::deleteChain(nullptr);
    CodeBlock::deleteTree(nullptr);
}

void tst_CodeBlock::deleteChainStopsOnALoop()
{
    CodeBlock *first = new CodeBlock();
    CodeBlock *second = new CodeBlock();
    first->next = second;
    // Closes the ring. Release has to recognise that it is back at a block already visited, and
    // both blocks must be deleted once.
    second->next = first;
    CodeBlock::deleteChain(first);
}

// Generates main() for this test class; the moc output included below supplies the code behind
// Q_OBJECT.
QTEST_MAIN(tst_CodeBlock)
#include "tst_codeblock.moc"
