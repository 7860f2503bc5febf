/*
 * Drives the slot editor the way a user does: click a slot, type, then click elsewhere, and check
 * what the slot keeps, which messages appear and which palette variables result. typeIntoSlot
 * performs that sequence for the tests, which build their own Workspace, so blocks and variables
 * do not carry over between them. A RecordingMessageSink made before the edit collects the
 * messages for comparison. The rule for numbers is also tested directly, without a workspace.
 */
#include "blocks/codeblock.h"
#include "blocks/variable.h"
#include "editor/arglineedit.h"
#include "editor/codeblocksdrawtheme.h"
#include "library/blockslibrary.h"
#include "support/messagesink.h"
#include "support/workspacefixture.h"

#include <QtTest>

namespace {

// A press here ends an edit. It must stay clear of the blocks, which the tests place at x 100 and
// y 100 or 300.
const QPoint emptyCanvas(900, 550);

} // namespace

// Ending a slot edit: numbers in number slots, identifiers in name slots and
// hardware names that become palette variables.
class tst_ArgLineEdit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void numberOrEmpty_data();
    void numberOrEmpty();
    void numberSlotEditEnds_data();
    void numberSlotEditEnds();
    void nameSlotEditEnds_data();
    void nameSlotEditEnds();
    void hardwareNameBecomesVariable();
    void refusedHardwareNameIsClearedAndRed();
    void slotsOfOtherBlocksAddNoVariable();

private:
    // Opens the block's first slot, types the text and presses on empty canvas.
    static void typeIntoSlot(Workspace &workspace, CodeBlock *holder, const QString &text);
};

void tst_ArgLineEdit::initTestCase()
{
    // Sizes are computed once, before the first test creates a Workspace and its blocks.
    CodeBlocksDrawTheme::computeThemeSizes(10);
}

void tst_ArgLineEdit::typeIntoSlot(Workspace &workspace, CodeBlock *holder, const QString &text)
{
    // The block was usually added just before this call, so the scene is drawn again before the
    // slot is located and clicked.
    workspace.renderer->redraw();
    workspace.click(Workspace::pointerAt(holder->getArgBlock(0)));
    ArgLineEdit &field = workspace.renderer->argLineEdit;
    QVERIFY(field.isVisible());
    // The renderer has one edit field for its slots, so being visible is not enough: the field
    // must also be attached to the slot that was clicked.
    QCOMPARE(field.block, holder->getArgBlock(0));
    // A reopened slot shows its old text. With that text selected, typing replaces it; otherwise
    // "servo2" would be added to "servo1".
    field.selectAll();
    // Key events can only be simulated for Latin text; other text is entered
    // the way an input method delivers it.
    bool latin = true;
    // Empty text counts as Latin and sends no keys, so passing "" leaves a slot as it was and does
    // not clear one that is filled.
    for (QChar c : text)
        latin = latin && c.unicode() < 128;
    if (latin)
        QTest::keyClicks(&field, text);
    else
        field.insert(text);
    // The slot's text is checked and stored when the edit ends, so callers can read lineEditText
    // after this press.
    workspace.click(emptyCanvas);
}

void tst_ArgLineEdit::numberOrEmpty_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("integer") << "12" << true;
    QTest::newRow("negative integer") << "-7" << true;
    QTest::newRow("decimal point") << "1.5" << true;
    QTest::newRow("negative decimal") << "-3.5" << true;
    QTest::newRow("empty slot") << "" << true;
    // The decimal separator is a point whatever the user's habits, since the number is written
    // into C++ code as typed.
    QTest::newRow("decimal comma") << "1,5" << false;
    QTest::newRow("letters") << "abc" << false;
    QTest::newRow("digits then letters") << "12abc" << false;
    // Surrounding spaces are ignored, so a blank is judged as an empty slot, and " 5 " as 5.
    QTest::newRow("blank is an empty slot") << " " << true;
    QTest::newRow("spaces around a number") << " 5 " << true;
    // Qt's conversion would accept "inf" and "nan" as numbers, so they have to be refused
    // separately.
    QTest::newRow("infinity") << "inf" << false;
    QTest::newRow("not a number") << "nan" << false;
    // The limit is that of float, about 3.4e38; a double could still hold this value.
    QTest::newRow("beyond float range") << "1e39" << false;
}

void tst_ArgLineEdit::numberOrEmpty()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QCOMPARE(ArgLineEdit::isNumberOrEmpty(text), accepted);
}

// The kept column is the slot's text after the edit, and reported says whether the user was shown
// a message. An empty kept text alone is ambiguous, because an untouched slot and a refused entry
// both end up empty.
void tst_ArgLineEdit::numberSlotEditEnds_data()
{
    QTest::addColumn<QString>("signature");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<bool>("reported");
    QTest::newRow("int slot keeps a number") << "void:Вперед на %int см"
                                             << "12"
                                             << "12" << false;
    QTest::newRow("float slot keeps a decimal") << "void:Ждать %float с"
                                                << "1.5"
                                                << "1.5" << false;
    QTest::newRow("n slot keeps a negative decimal") << "void:Число %n"
                                                     << "-3.5"
                                                     << "-3.5" << false;
    QTest::newRow("empty number slot is accepted silently") << "void:Вперед на %int см"
                                                            << ""
                                                            << "" << false;
    QTest::newRow("decimal comma is rejected") << "void:Ждать %float с"
                                               << "1,5"
                                               << "" << true;
    QTest::newRow("letters are rejected") << "void:Вперед на %int см"
                                          << "abc"
                                          << "" << true;
    // The spaces are removed from the stored text too, not just ignored by the check.
    QTest::newRow("spaces around a number are dropped") << "void:Вперед на %int см"
                                                        << " 5 "
                                                        << "5" << false;
    // The general number check accepts 1.5, as the float slot row shows; an int slot also requires
    // a whole number.
    QTest::newRow("int slot rejects a fraction") << "void:Вперед на %int см"
                                                 << "1.5"
                                                 << "" << true;
    QTest::newRow("inf is rejected") << "void:Ждать %float с"
                                     << "inf"
                                     << "" << true;
    QTest::newRow("a number no float holds is rejected") << "void:Ждать %float с"
                                                         << "1e39"
                                                         << "" << true;
    // Control row: the same letters that a number slot refuses are kept in a text slot.
    QTest::newRow("text slot takes letters") << "void:Сказать %String"
                                             << "abc"
                                             << "abc" << false;
}

void tst_ArgLineEdit::numberSlotEditEnds()
{
    QFETCH(QString, signature);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QFETCH(bool, reported);

    Workspace workspace;
    CodeBlock *block = workspace.addHead(CallBlock, signature, QPoint(100, 100));
    // Created before typing starts, because the message appears while the edit is being ended.
    RecordingMessageSink answerer;
    typeIntoSlot(workspace, block, typed);

    CodeBlock *slot = block->getArgBlock(0);
    QCOMPARE(slot->lineEditText, kept);
    // The field closes whether the text was accepted or refused.
    QVERIFY(!workspace.renderer->argLineEdit.isVisible());
    if (reported) {
        QCOMPARE(answerer.titles(UserMessages::Message::Kind::Information),
                 QStringList{"Требуется число"});
        QCOMPARE(answerer.texts(),
                 QStringList{"В данный слот необходимо ввести числовое значение"});
        // The red background is only shown while the message is up.
        QVERIFY(!workspace.renderer->argLineEdit.styleSheet().contains("200, 120, 120"));
    } else {
        QVERIFY(answerer.texts().isEmpty());
    }
}

void tst_ArgLineEdit::nameSlotEditEnds_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::newRow("latin name") << "speed_1"
                                << "speed_1";
    // The name is checked in its Latin form, but the slot keeps the Cyrillic text that the user
    // typed.
    QTest::newRow("cyrillic name is transliterated for the check") << "скорость"
                                                                   << "скорость";
    QTest::newRow("empty name is accepted") << ""
                                            << "";
    // Identifier rules apply: digits are allowed, as in "speed_1", but not in first place.
    QTest::newRow("leading digit is rejected") << "1speed"
                                               << "";
    QTest::newRow("special sign is rejected") << "a-b"
                                              << "";
}

void tst_ArgLineEdit::nameSlotEditEnds()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);

    Workspace workspace;
    CodeBlock *block = workspace.addHead(CallBlock, "void:Имя %void", QPoint(100, 100));
    // Makes sure that %void really produced a name slot; with another type the rows would test
    // different rules.
    QCOMPARE(block->getArgBlock(0)->resultType, int(SlotType::Void));
    RecordingMessageSink answerer;
    typeIntoSlot(workspace, block, typed);

    QCOMPARE(block->getArgBlock(0)->lineEditText, kept);
    // Rows where both texts agree are the accepted ones. This works because no refused row has an
    // empty typed text.
    if (kept == typed) {
        QVERIFY(answerer.texts().isEmpty());
    } else {
        QCOMPARE(answerer.texts().size(), 1);
        // Just the opening sentence is compared, so the explanation after it can be reworded
        // freely.
        QVERIFY(answerer.texts().first().startsWith("Некорректное имя идентификатора."));
        // This message is of the plain kind with an empty title, unlike the titled information
        // message for numbers.
        QCOMPARE(answerer.titles(UserMessages::Message::Kind::Plain), QStringList{QString()});
    }
}

void tst_ArgLineEdit::hardwareNameBecomesVariable()
{
    Workspace workspace;
    BlocksLibrary *library = workspace.field->library;
    // The block type matters as much as the slot type: the same slot on a CallBlock declares
    // nothing.
    CodeBlock *init = workspace.addHead(HardwareInitBlock, "Servo:Серво %Servo", QPoint(100, 100));
    RecordingMessageSink answerer;

    typeIntoSlot(workspace, init, "servo1");
    QVERIFY(library->varNameCheckExist("servo1"));
    // A new variable is appended, so the one just declared is the last in the list. It takes its
    // type from the slot.
    QCOMPARE(library->variables.last()->type, int(SlotType::Servo));
    QCOMPARE(library->variables.last()->color, QColor(85, 123, 194));

    // Opening and leaving the slot unchanged declares nothing twice.
    const int variableCount = library->variables.size();
    typeIntoSlot(workspace, init, "servo1");
    QCOMPARE(library->variables.size(), variableCount);
    QCOMPARE(init->getArgBlock(0)->lineEditText, QString("servo1"));

    // Renaming replaces the old variable.
    typeIntoSlot(workspace, init, "servo2");
    QVERIFY(!library->varNameCheckExist("servo1"));
    QVERIFY(library->varNameCheckExist("servo2"));
    // One variable was removed and one added, so the count stays the same. A higher count would
    // mean that the old name was left behind.
    QCOMPARE(library->variables.size(), variableCount);
    QVERIFY(answerer.texts().isEmpty());
}

// Two init blocks ask for the same name. The first edit declares it; the second is refused, which
// empties the slot and leaves the field's text red.
void tst_ArgLineEdit::refusedHardwareNameIsClearedAndRed()
{
    Workspace workspace;
    BlocksLibrary *library = workspace.field->library;
    CodeBlock *first = workspace.addHead(HardwareInitBlock, "Servo:Серво %Servo", QPoint(100, 100));
    CodeBlock *second =
        workspace.addHead(HardwareInitBlock, "Servo:Серво %Servo", QPoint(100, 300));
    RecordingMessageSink answerer;
    typeIntoSlot(workspace, first, "servo");
    typeIntoSlot(workspace, second, "servo");

    ArgLineEdit &field = workspace.renderer->argLineEdit;
    QCOMPARE(answerer.texts().size(), 1); // the palette's duplicate-name message
    QCOMPARE(second->getArgBlock(0)->lineEditText, QString());
    QCOMPARE(field.textColor(), QColor(Qt::red));
    // The single entry is the first block's variable; the refused edit neither added a second one
    // nor removed it.
    QCOMPARE(library->variables.size(), 1);

    // Re-opening starts empty and black; opening a filled slot shows its text.
    workspace.click(Workspace::pointerAt(second->getArgBlock(0)));
    QCOMPARE(field.text(), QString());
    // The red of the refused edit must not carry over, since the same field serves the next slot
    // opened.
    QCOMPARE(field.textColor(), QColor(Qt::black));
    workspace.click(emptyCanvas);
    workspace.click(Workspace::pointerAt(first->getArgBlock(0)));
    QCOMPARE(field.text(), QString("servo"));
    workspace.click(emptyCanvas);
}

void tst_ArgLineEdit::slotsOfOtherBlocksAddNoVariable()
{
    Workspace workspace;
    BlocksLibrary *library = workspace.field->library;
    // Counted before the edit, so the comparison does not depend on what a new workspace's palette
    // holds.
    const int before = library->variables.size();
    CodeBlock *call = workspace.addHead(CallBlock, "void:Серво %Servo", QPoint(100, 100));
    RecordingMessageSink answerer;
    typeIntoSlot(workspace, call, "servo1");
    QCOMPARE(library->variables.size(), before);
    // The text is still stored in the slot; what a call block leaves out is the declaration.
    QCOMPARE(call->getArgBlock(0)->lineEditText, QString("servo1"));
}

int main(int argc, char **argv)
{
    // The application object must exist before the tests run, because they create widgets.
    QApplication app(argc, argv);
    tst_ArgLineEdit test;
    // The result becomes the exit code: zero when all tests pass, which is what a test runner
    // looks at.
    return QTest::qExec(&test, argc, argv);
}
#include "tst_arglineedit.moc"
