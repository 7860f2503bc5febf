/*
 * Drives the blocks library through its real controls and checks the variables and functions a
 * user adds to the palette. Each test builds its own Palette, selects a tab, types and clicks
 * through the helpers, then compares the library's lists, the block made and the messages
 * recorded. A ModalAnswerer has to be alive while a control may open a colour dialog, because the
 * click does not return until the dialog is closed. Resources and theme sizes are set up once,
 * before the first palette exists. The expected texts are the Russian source strings, except in
 * the last test, which installs the English translation.
 */
#include "app/resources.h"
#include "blocks/codeblock.h"
#include "blocks/variable.h"
#include "editor/codeblocksdrawtheme.h"
#include "library/blockcatalogue.h"
#include "library/blockslibrary.h"
#include "support/messagesink.h"
#include "ui/manuallayout.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTranslator>
#include <QtTest>

namespace {

// How many built-in entries the tabs for motion, sensors and maths hold. Since indexes start at 0,
// each is also the index of the first user entry on that tab: the first maths variable lands at
// 16. Adding a catalogue row means changing these and the counts in typeWithoutATabAddsNothing.
const int motionBuiltIn = 18;
const int sensorBuiltIn = 23;
const int mathBuiltIn = 16;
// The pixmap has this size, and the layout tests measure the controls against it.
const QSize panelSize(300, 600);

// The message texts are compared character by character, so line breaks and trailing blanks in
// them count.
const QString duplicateVariableMessage =
    QStringLiteral("Ошибка при создании переменной. Такое имя уже есть!");
const QString invalidVariableMessage =
    QStringLiteral("Некорректное имя переменной. Имя не должно: \n1) быть пустым \n2) содержать "
                   "символы (кроме нижнего подчеркивания: _) \n3) начинаться с цифры \n");
const QString equalParamsMessage =
    QStringLiteral("Ошибка при создании функции. Имена параметров не должны совпадать!");
const QString invalidFunctionMessage =
    QStringLiteral("Ошибка при создании функции. Имя функции не может быть пустым, содержать "
                   "символы или начинаться с цифры!");
const QString invalidParamMessage =
    QStringLiteral("Ошибка при создании функции. Имя параметра не может быть пустым, содержать "
                   "символы или начинаться с цифры!");
const QString functionExistsMessage =
    QStringLiteral("Ошибка при создании функции. Функция с такой сигнатурой (именем и "
                   "параметрами) уже есть!");

// Stands in for the user while it is alive: messages are recorded, a colour
// dialog is given `colorAnswer` and accepted, or rejected when that colour is
// invalid.
class ModalAnswerer : public QObject
{
public:
    // Without an argument the colour is invalid, so a default answerer cancels every colour dialog
    // it meets.
    explicit ModalAnswerer(QColor colorAnswer = QColor()) : colorAnswer(colorAnswer)
    {
        // A modal dialog runs its own event loop inside the click that opened it, so code after
        // the click cannot answer it. The timer fires within that loop. Connecting by method
        // pointer lets an ordinary private method serve as the slot, with no Q_OBJECT needed.
        connect(&timer, &QTimer::timeout, this, &ModalAnswerer::answer);
        timer.start(5);
    }
    // The texts of the messages shown.
    QStringList messages() const { return user.texts(); }
    // Records from the answerer's construction on, so messages shown earlier do not appear in
    // messages().
    RecordingMessageSink user;
    // Lets a test tell that the dialog really opened, which an unchanged colour alone would not
    // show.
    int colorDialogs = 0;
    QColor initialColor;

private:
    void answer()
    {
        // Most ticks find no modal widget; the cast of a null pointer then gives null and the tick
        // does nothing. Modal widgets of other classes are left alone.
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *dialog = qobject_cast<QColorDialog *>(modal)) {
            ++colorDialogs;
            // Read before the answer is set, so it keeps the colour the dialog opened with.
            initialColor = dialog->currentColor();
            if (colorAnswer.isValid()) {
                dialog->setCurrentColor(colorAnswer);
                dialog->accept();
            } else {
                dialog->reject();
            }
        }
    }

    // A member, so the ticking ends with the answerer's scope.
    QTimer timer;
    QColor colorAnswer;
};

// Switches the application to English for the lifetime of the object. It is created before the
// Palette, so that the controls' texts are looked up with the translator already in place.
class EnglishTranslation
{
public:
    EnglishTranslation()
    {
        // Loading reads the compiled resources, so initKivoraResources must have run. The
        // translator is installed only if loading succeeded, and the flag is true only if both
        // steps did.
        installed = translator.load(":Translations/KivoraStudio_en") &&
                    QCoreApplication::installTranslator(&translator);
    }
    // Tests that run afterwards expect the Russian texts again. The removal happens before the
    // translator member itself is destroyed.
    ~EnglishTranslation() { QCoreApplication::removeTranslator(&translator); }
    bool installed = false;

private:
    QTranslator translator;
};

// A palette as the workspace builds it: a painter on its own pixmap, the
// window layout for the controls, laid out for a 300 x 600 panel.
struct Palette
{
    // Members are initialised in the order they are declared, so the host and the pixmap must stay
    // declared ahead of the layout and the painter that take their addresses.
    Palette() : pixmap(panelSize), painter(&pixmap), layout(new ManualLayout(&host))
    {
        host.resize(800, 700);
        // The controls are created first; the resize that follows gives them their places for the
        // pixmap's size.
        library.initLibrary(&painter, layout);
        library.resize(&painter);
        // The controls need a shown parent window: one test checks isVisible on a row, and the
        // mouse and key events go to widgets on screen.
        host.show();
    }
    // Ends painting while the pixmap is still alive. Members are then destroyed in reverse order,
    // the library first and the pixmap after the painter.
    ~Palette() { painter.end(); }

    void selectTab(int tab)
    {
        // Sets the tab directly instead of clicking its heading; the redraw then brings the panel
        // in line with it.
        library.selectedTab = tab;
        library.redraw();
    }

    QWidget host;
    QPixmap pixmap;
    QPainter painter;
    // Made with the host as its parent and not deleted by this struct.
    ManualLayout *layout;
    BlocksLibrary library;
};

void typeInto(QLineEdit *edit, const QString &text)
{
    // Clearing first makes each call replace the field's text, so typing an empty string leaves
    // the field empty.
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    // Key by key with the character as the event text, which also carries Cyrillic letters.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Picks an item the way a keyboard user does: Home, then Down.
void chooseItem(QComboBox *box, int index)
{
    // Home goes to the first item whatever was chosen before, so the index counts from the top: 4
    // means four Down presses and the fifth item.
    QTest::keyClick(box, Qt::Key_Home);
    for (int i = 0; i < index; ++i)
        QTest::keyClick(box, Qt::Key_Down);
}

void click(QPushButton *button)
{
    // Presses and releases synchronously: handlers connected to the button have finished on
    // return, including any dialog they opened.
    QTest::mouseClick(button, Qt::LeftButton);
}

// Types a name, picks a type and presses "+" on the Math tab; returns the
// texts of the message boxes shown.
QStringList addVariableThroughControls(BlocksLibrary &library, const QString &name, int typeIndex)
{
    // Created before the typing, so a message triggered by the field or the type box would be
    // recorded as well. The caller selects the Math tab beforehand.
    ModalAnswerer answerer;
    typeInto(library.varNameEdit, name);
    chooseItem(library.varTypeBox, typeIndex);
    click(library.varAddButton);
    return answerer.messages();
}

// What the user enters in one parameter row. The index is a position in the row's type box, from 0
// to 4 for int, float, String, char and bool; the name is kept as typed, blanks included.
struct ParamRow
{
    int typeIndex;
    QString name;
};

// Adds the rows top to bottom (each click puts a row at the bottom) and fills them.
void addParamRows(BlocksLibrary &library, const QList<ParamRow> &rows)
{
    // A new row goes to the front of both lists, so first() is the row just added. After adding A
    // and then B, the lists hold B, A although A stands above B on the panel.
    for (const ParamRow &row : rows) {
        click(library.addParamButton);
        chooseItem(library.paramTypeBoxes->first(), row.typeIndex);
        typeInto(library.paramNameEdits->first(), row.name);
    }
}

// Fills the function controls, presses the create button and returns the messages shown. Rows
// already on the panel stay and take part, so an empty list means "create with the rows that are
// there". The caller selects the tab for the user's blocks first.
QStringList createFunction(BlocksLibrary &library,
                           const QString &name,
                           int returnIndex,
                           const QList<ParamRow> &rows)
{
    ModalAnswerer answerer;
    typeInto(library.funcNameEdit, name);
    chooseItem(library.funcReturnBox, returnIndex);
    addParamRows(library, rows);
    click(library.createFuncButton);
    return answerer.messages();
}

// Compares names exactly, letter case included, and returns null when no variable has the name.
Variable *variableNamed(BlocksLibrary &library, const QString &name)
{
    for (Variable *variable : library.variables) {
        if (variable->name == name)
            return variable;
    }
    return nullptr;
}

QColor bodyColor(const CodeBlock *block)
{
    // A block without a theme gives an invalid colour, so a comparison with the expected one fails
    // instead of crashing.
    return block->theme ? block->theme->getBodyColor() : QColor();
}

} // namespace

// Lets a list of rows travel through a test table, whose cells are stored as QVariant. The macro
// has to stand at global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(QList<ParamRow>)

class tst_UserBlocks : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once, before the first test.
    void initTestCase();

    // For a slot whose name ends in _data, Qt Test fills the table first and then runs the slot
    // without the suffix once per row.
    void variableOfEachMathTypeBecomesAMathBlock_data();
    void variableOfEachMathTypeBecomesAMathBlock();
    void refusedVariableNamesShowTheirMessage_data();
    void refusedVariableNamesShowTheirMessage();
    void failureIsAPlainMessageWithoutTitle();
    void namesDifferingInLetterCaseAreTwoVariables();
    void untouchedNameFieldOffersNoName();
    void hardwareVariablesGoToMotionAndSensors_data();
    void hardwareVariablesGoToMotionAndSensors();
    void typeWithoutATabAddsNothing();
    void removingAVariableKeepsTheOthersPointingAtTheirBlocks();
    void removeAllVariablesLeavesTheCatalogue();
    void variablesReadTogetherAreCheckedWithoutABoxEach();
    void everyBuiltInSignatureReadsItsOwnTemplate();

    void functionSignatureAndCodeFollowTheRows_data();
    void functionSignatureAndCodeFollowTheRows();
    void parameterRowsStackNewestFirst();
    void refusedFunctionsKeepTheirRows_data();
    void refusedFunctionsKeepTheirRows();
    void duplicateFunctionIsRefusedAndClearsTheRows_data();
    void duplicateFunctionIsRefusedAndClearsTheRows();
    void isFuncHeaderExistIgnoresTheReturnType_data();
    void isFuncHeaderExistIgnoresTheReturnType();
    void clearUserFunctionsTabEmptiesMyBlocks();
    void colourDialogChoosesTheFunctionColour();

    void mathControlsSitAboveThePanelBottom();
    void functionControlsGrowUpwardsWithRows();
    void longUserTabsScrollDownToTheirControls_data();
    void longUserTabsScrollDownToTheirControls();

    void controlsAndMessagesAreTranslated();
};

void tst_UserBlocks::initTestCase()
{
    initKivoraResources();
    CodeBlocksDrawTheme::computeThemeSizes(10);
}

void tst_UserBlocks::variableOfEachMathTypeBecomesAMathBlock_data()
{
    // The position in the Math tab's type box, which is separate from the SlotType value expected
    // in the type column.
    QTest::addColumn<int>("typeIndex");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("latinName");
    QTest::addColumn<int>("type");
    QTest::addColumn<QColor>("color");

    // The Latin name is the form used in the sketch: ё turns into jo, so счётчик gives schjotchik.
    QTest::newRow("integer") << 0 << "счётчик"
                             << "schjotchik" << int(SlotType::Int) << QColor(98, 178, 175);
    QTest::newRow("floating point") << 1 << "доля"
                                    << "dolja" << int(SlotType::Float) << QColor(130, 120, 120);
    // A blank inside the name is allowed and becomes an underscore in the Latin name; only blanks
    // at the ends are dropped.
    QTest::newRow("string") << 2 << "текст 2"
                            << "tekst_2" << int(SlotType::String) << QColor(188, 141, 10);
    QTest::newRow("symbol") << 3 << "c"
                            << "c" << int(SlotType::Char) << QColor(150, 190, 50);
    // A leading underscore is valid, and the Latin name keeps it.
    QTest::newRow("boolean") << 4 << "_flag"
                             << "_flag" << int(SlotType::Bool) << QColor(22, 97, 58);
}

void tst_UserBlocks::variableOfEachMathTypeBecomesAMathBlock()
{
    QFETCH(int, typeIndex);
    QFETCH(QString, name);
    QFETCH(QString, latinName);
    QFETCH(int, type);
    QFETCH(QColor, color);

    Palette palette;
    BlocksLibrary &library = palette.library;
    palette.selectTab(BlocksLibrary::mathTabIndex);
    // Blanks around the typed name are not part of it.
    QCOMPARE(addVariableThroughControls(library, QStringLiteral("  ") + name + " ", typeIndex),
             QStringList());

    QCOMPARE(library.variables.size(), 1);
    const Variable *variable = library.variables.first();
    QCOMPARE(variable->tab, BlocksLibrary::mathTabIndex);
    // The first variable follows directly after the 16 built-in entries, at index 16, so the tab
    // then holds 17.
    QCOMPARE(variable->blockIndex, mathBuiltIn);
    QCOMPARE(variable->type, type);
    QCOMPARE(variable->name, name);
    QCOMPARE(variable->latinName, latinName);
    QCOMPARE(variable->color, color);

    QCOMPARE(library.tabBlocks[BlocksLibrary::mathTabIndex].size(), mathBuiltIn + 1);
    const CodeBlock *block = library.tabBlocks[BlocksLibrary::mathTabIndex].last();
    QCOMPARE(block->type, VariableBlock);
    // The signature joins the type's name and the user's name with a colon, such as int:счётчик,
    // and uses the name with the blanks trimmed.
    QCOMPARE(block->signature, objectTypesNames.at(type) + ":" + name);
    // A variable has no code template; its Latin name carries what the sketch needs.
    QCOMPARE(block->codeCall, QString());
    QCOMPARE(block->latinName, latinName);
    QCOMPARE(bodyColor(block), color);
    QCOMPARE(block->resultType, type);
    // The field keeps what was typed.
    QCOMPARE(library.varNameEdit->text(), QStringLiteral("  ") + name + " ");
}

void tst_UserBlocks::refusedVariableNamesShowTheirMessage_data()
{
    // A variable to add beforehand; when it is empty the palette starts with none.
    QTest::addColumn<QString>("existing");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");

    QTest::newRow("same name") << "скорость"
                               << "скорость" << duplicateVariableMessage;
    QTest::newRow("same name after trimming") << "скорость"
                                              << " скорость  " << duplicateVariableMessage;
    // skorost is what скорость becomes in the sketch: declaring it twice would not compile.
    QTest::newRow("same Latin form") << "скорость"
                                     << "skorost" << duplicateVariableMessage;
    // From here on the name itself is at fault, so no other variable is needed.
    QTest::newRow("empty") << QString() << QString() << invalidVariableMessage;
    QTest::newRow("only blanks") << QString() << "   " << invalidVariableMessage;
    QTest::newRow("starts with a digit") << QString() << "1счётчик" << invalidVariableMessage;
    QTest::newRow("special symbol") << QString() << "a-b" << invalidVariableMessage;
    // The percent sign introduces a slot in a signature, so a name holding one would read as a
    // label with a slot.
    QTest::newRow("percent sign") << QString() << "a%int" << invalidVariableMessage;
    QTest::newRow("reserved word") << QString() << "while" << invalidVariableMessage;
    QTest::newRow("the sketch's loop") << QString() << "loop" << invalidVariableMessage;
    QTest::newRow("the aircraft object") << QString() << "vantor" << invalidVariableMessage;
    // The text is not empty, but nothing is left of it in Latin letters, so it could not name
    // anything in the sketch.
    QTest::newRow("letters without Latin form") << QString() << "ъь" << invalidVariableMessage;
}

void tst_UserBlocks::refusedVariableNamesShowTheirMessage()
{
    QFETCH(QString, existing);
    QFETCH(QString, name);
    QFETCH(QString, message);

    Palette palette;
    BlocksLibrary &library = palette.library;
    palette.selectTab(BlocksLibrary::mathTabIndex);
    if (!existing.isEmpty())
        QCOMPARE(addVariableThroughControls(library, existing, 0), QStringList());
    // Counted after the existing variable is in, so the comparison below shows what the refused
    // attempt alone changed.
    const int variableCount = library.variables.size();
    const int blockCount = library.tabBlocks[BlocksLibrary::mathTabIndex].size();

    // Picks the second type, while the existing variable has the first: a name is taken whatever
    // the type.
    QCOMPARE(addVariableThroughControls(library, name, 1), QStringList{message});
    QCOMPARE(library.variables.size(), variableCount);
    QCOMPARE(library.tabBlocks[BlocksLibrary::mathTabIndex].size(), blockCount);
}

void tst_UserBlocks::failureIsAPlainMessageWithoutTitle()
{
    Palette palette;
    BlocksLibrary &library = palette.library;
    palette.selectTab(BlocksLibrary::mathTabIndex);
    // The sink is used directly here because the helper returns only the texts, while this test
    // also needs the kind and the title.
    RecordingMessageSink user;
    typeInto(library.varNameEdit, "while");
    chooseItem(library.varTypeBox, 1);
    click(library.varAddButton);

    QCOMPARE(user.messages.size(), 1);
    QCOMPARE(user.messages.first().kind, UserMessages::Message::Kind::Plain);
    QCOMPARE(user.messages.first().title, QString());
    QCOMPARE(user.messages.first().text, invalidVariableMessage);
    QVERIFY(library.variables.isEmpty());
}

void tst_UserBlocks::namesDifferingInLetterCaseAreTwoVariables()
{
    Palette palette;
    BlocksLibrary &library = palette.library;
    palette.selectTab(BlocksLibrary::mathTabIndex);
    QCOMPARE(addVariableThroughControls(library, "Speed", 0), QStringList());
    QCOMPARE(addVariableThroughControls(library, "speed", 0), QStringList());
    QCOMPARE(library.variables.size(), 2);
    // Speed and speed are both present, yet SPEED counts as free: the check does not fold letter
    // case.
    QVERIFY(!library.varNameCheckExist("SPEED"));
    QVERIFY(library.varNameCheckExist("speed"));
}

void tst_UserBlocks::untouchedNameFieldOffersNoName()
{
    Palette palette;
    BlocksLibrary &library = palette.library;
    palette.selectTab(BlocksLibrary::mathTabIndex);
    // The prompt is a hint shown in grey, never text of the field.
    QCOMPARE(library.varNameEdit->text(), QString());
    QCOMPARE(library.varNameEdit->placeholderText(), QStringLiteral("введите имя"));

    ModalAnswerer answerer;
    // Pressing "+" at once must be refused like an empty name; were the prompt real text, it could
    // be taken for a name.
    click(library.varAddButton);
    QCOMPARE(answerer.messages(), QStringList{invalidVariableMessage});
    QCOMPARE(library.variables.size(), 0);
}

void tst_UserBlocks::hardwareVariablesGoToMotionAndSensors_data()
{
    // The SlotType is given directly, since the type box of the Math tab offers only the five
    // types tested above.
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("blockIndex");

    // The three motor types share tab 0, where the next free index is 18; the ultrasonic sensor
    // goes to tab 1 at index 23.
    QTest::newRow("servo") << int(SlotType::Servo) << 0 << motionBuiltIn;
    QTest::newRow("DC motor") << int(SlotType::DC_Motor) << 0 << motionBuiltIn;
    QTest::newRow("stepper motor") << int(SlotType::StepperMotor) << 0 << motionBuiltIn;
    QTest::newRow("ultrasonic") << int(SlotType::Ultrasonic) << 1 << sensorBuiltIn;
}

void tst_UserBlocks::hardwareVariablesGoToMotionAndSensors()
{
    QFETCH(int, type);
    QFETCH(int, tab);
    QFETCH(int, blockIndex);

    Palette palette;
    BlocksLibrary &library = palette.library;
    const QColor color(10, 20, 30);
    ModalAnswerer answerer;
    // Calls the library without the controls, and the colour is the caller's choice, so the block
    // must take it over unchanged.
    QVERIFY(library.addVariable("клешня", type, color));
    QCOMPARE(answerer.messages(), QStringList());

    // value() returns null for a missing index, which the next line reports as a failure; first()
    // on an empty list would not be so forgiving.
    const Variable *variable = library.variables.value(0);
    QVERIFY(variable);
    QCOMPARE(variable->tab, tab);
    QCOMPARE(variable->blockIndex, blockIndex);
    QCOMPARE(variable->latinName, QStringLiteral("kleshnja"));
    const CodeBlock *block = library.tabBlocks[tab].value(blockIndex);
    QVERIFY(block);
    QCOMPARE(block->type, HardwareBlock);
    QCOMPARE(block->signature, objectTypesNames.at(type) + ":клешня");
    QCOMPARE(bodyColor(block), color);
    // The Math tab keeps its built-in entries only, so the variable was not added there as well.
    QCOMPARE(library.tabBlocks[BlocksLibrary::mathTabIndex].size(), mathBuiltIn);
}

void tst_UserBlocks::typeWithoutATabAddsNothing()
{
    Palette palette;
    BlocksLibrary &library = palette.library;
    ModalAnswerer answerer;
    // Announces the debug message expected from the next call. The test fails if it does not come,
    // and one announcement covers one message, so it is repeated before the second call.
    QTest::ignoreMessage(QtDebugMsg, "ERROR! It is not hardware block");
    QVERIFY(!library.addVariable("x", SlotType::None, Qt::red));
    QTest::ignoreMessage(QtDebugMsg, "ERROR! It is not hardware block");
    // Count is the value for which no tab exists either, so both None and Count must be turned
    // down.
    QVERIFY(!library.addVariable("y", SlotType::Count, Qt::red));
    QCOMPARE(answerer.messages(), QStringList());
    QVERIFY(library.variables.isEmpty());
    // The built-in entries per tab in tab order; the tab with 0 starts empty. Together with the
    // empty variable list this shows that neither call left a block behind.
    const int catalogueCounts[BlocksLibrary::tabCount] = {18, 23, 17, 13, 16, 0};
    for (int tab = 0; tab < BlocksLibrary::tabCount; ++tab)
        QCOMPARE(library.tabBlocks[tab].size(), catalogueCounts[tab]);
}

void tst_UserBlocks::removingAVariableKeepsTheOthersPointingAtTheirBlocks()
{
    Palette palette;
    BlocksLibrary &library = palette.library;
    ModalAnswerer answerer;
    // The maths variables take indexes 16, 17 and 18 in the order added, with the servo in between
    // going to index 18 of tab 0.
    QVERIFY(library.addVariable("альфа", SlotType::Int, Qt::red));
    QVERIFY(library.addVariable("мотор", SlotType::Servo, Qt::blue));
    QVERIFY(library.addVariable("бета", SlotType::Float, Qt::red));
    QVERIFY(library.addVariable("гамма", SlotType::Bool, Qt::red));

    // Removing the first maths variable closes the gap: бета moves from 17 to 16 and гамма from 18
    // to 17, so their stored indexes must move along.
    QVERIFY(library.removeVariable("альфа"));
    // A second removal finds nothing and returns false, without showing a message.
    QVERIFY(!library.removeVariable("альфа"));
    QVERIFY(!library.removeVariable("Бета")); // names are compared exactly
    QCOMPARE(answerer.messages(), QStringList());

    QCOMPARE(library.variables.size(), 3);
    QCOMPARE(library.tabBlocks[BlocksLibrary::mathTabIndex].size(), mathBuiltIn + 2);
    for (const Variable *variable : library.variables) {
        // Follows each variable to its block through the stored tab and index, the pair that goes
        // stale if a removal does not renumber.
        const CodeBlock *block = library.tabBlocks[variable->tab].value(variable->blockIndex);
        QVERIFY(block);
        // Takes everything after the first colon, which for a variable's block is its name.
        QCOMPARE(block->signature.section(':', 1), variable->name);
    }
    QCOMPARE(variableNamed(library, "бета")->blockIndex, mathBuiltIn);
    // The servo lives on another tab, so the removal on the Math tab must not shift its index.
    QCOMPARE(variableNamed(library, "мотор")->blockIndex, motionBuiltIn);

    // A variable added afterwards takes the next free place.
    QVERIFY(library.addVariable("дельта", SlotType::Int, Qt::red));
    // Two variables are left at 16 and 17, so the new one gets 18.
    QCOMPARE(variableNamed(library, "дельта")->blockIndex, mathBuiltIn + 2);
    QCOMPARE(library.tabBlocks[BlocksLibrary::mathTabIndex].last()->signature,
             QStringLiteral("int:дельта"));
}

void tst_UserBlocks::removeAllVariablesLeavesTheCatalogue()
{
    Palette palette;
    BlocksLibrary &library = palette.library;
    ModalAnswerer answerer;
    // Two variables go to the Math tab and one each to the sensor and motion tabs, so the clearing
    // has to work on three tabs.
    QVERIFY(library.addVariable("a", SlotType::Int, Qt::red));
    QVERIFY(library.addVariable("sonar", SlotType::Ultrasonic, Qt::red));
    QVERIFY(library.addVariable("b", SlotType::String, Qt::red));
    QVERIFY(library.addVariable("servo1", SlotType::Servo, Qt::red));

    library.removeAllVariables();
    QVERIFY(library.variables.isEmpty());
    QCOMPARE(library.tabBlocks[0].size(), motionBuiltIn);
    QCOMPARE(library.tabBlocks[1].size(), sensorBuiltIn);
    QCOMPARE(library.tabBlocks[BlocksLibrary::mathTabIndex].size(), mathBuiltIn);
    // The last built-in entry is last again, so the blocks removed were the user's and not the
    // catalogue's.
    QCOMPARE(library.tabBlocks[BlocksLibrary::mathTabIndex].last()->signature,
             QStringLiteral("float:Пи"));

    // The names are free again.
    QVERIFY(library.addVariable("a", SlotType::Int, Qt::red));
    QCOMPARE(answerer.messages(), QStringList());
}

// A project's variables are checked as typed ones are, against the ones
// there and the ones before them, and the refused names come back for one
// message instead of a box each.
void tst_UserBlocks::variablesReadTogetherAreCheckedWithoutABoxEach()
{
    Palette palette;
    BlocksLibrary &library = palette.library;
    ModalAnswerer answerer;
    QVERIFY(library.addVariable("скорость", SlotType::Int, Qt::red));
    // Already includes the one variable just added.
    const int mathEntries = library.tabBlocks[BlocksLibrary::mathTabIndex].size();

    // Entries are handled in order, and a refusal does not stop the ones after it: of these eight,
    // the first and the servo are accepted and six are refused.
    const QStringList refused = library.addVariables({
        {"высота", SlotType::Int, Qt::red},
        {"скорость", SlotType::Float, Qt::red}, // taken
        {"skorost", SlotType::Float, Qt::red},  // taken in Latin letters
        {"a/*", SlotType::Int, Qt::red},        // no identifier
        {"int", SlotType::Int, Qt::red},        // reserved
        {"мотор", SlotType::Servo, Qt::red},
        {"высота", SlotType::Bool, Qt::red}, // taken earlier in the same file
        {"тип", SlotType::Count, Qt::red},   // no such type
    });

    // The names come back as given and in the same order. высота is among them because of its
    // second entry, although its first was accepted.
    QCOMPARE(refused, QStringList({"скорость", "skorost", "a/*", "int", "высота", "тип"}));
    QCOMPARE(answerer.messages(), QStringList());
    // The variable added at the start plus the two accepted ones. They are appended in order, so
    // высота is at 1 and мотор at 2.
    QCOMPARE(library.variables.size(), 3);
    QCOMPARE(library.variables.at(1)->latinName, QString("vhisota"));
    // Only высота adds a maths block; the servo's goes to tab 0.
    QCOMPARE(library.tabBlocks[BlocksLibrary::mathTabIndex].size(), mathEntries + 1);
    QCOMPARE(library.tabBlocks[0].last()->signature, QString("Servo:мотор"));
    // The index stored with the servo is that of the last block on its tab.
    QCOMPARE(library.variables.at(2)->blockIndex, library.tabBlocks[0].size() - 1);
}

// The reader takes a block's template from the catalogue by its signature:
// each built-in block's signature, as the Russian and as the English studio
// write it, must lead back to its own template and no other.
void tst_UserBlocks::everyBuiltInSignatureReadsItsOwnTemplate()
{
    QTranslator english;
    // The translator is loaded but not installed: translate() is called on it directly, so the
    // application stays in Russian and both forms can be checked in one pass.
    QVERIFY(english.load(":Translations/KivoraStudio_en"));
    for (int tab = 0; tab < BlockCatalogue::TabCount; ++tab) {
        const BlockCatalogue::Table table = BlockCatalogue::tableOfTab(tab);
        for (int i = 0; i < table.count; ++i) {
            const BlockCatalogue::Entry &entry = table.entries[i];
            const QString code = QString::fromLatin1(entry.codeCall);
            const QString russian = QString::fromUtf8(entry.signature);
            // If two entries shared a signature but had different templates, the lookup would
            // return the same one for both and this comparison would fail for one of them.
            QCOMPARE(BlockCatalogue::codeCallOf(russian), code);
            // Entries not marked as translated are checked in their catalogue form only.
            if (entry.translated)
                QCOMPARE(
                    BlockCatalogue::codeCallOf(english.translate("BlocksLibrary", entry.signature)),
                    code);
        }
    }
    // An unknown signature gives a null string, a stricter result than an empty one.
    QVERIFY(BlockCatalogue::codeCallOf("void:Взорвать").isNull());
}

void tst_UserBlocks::functionSignatureAndCodeFollowTheRows_data()
{
    QTest::addColumn<QString>("name");
    // Positions in the return box start with "nothing": 0 is void, 1 int, 2 float, 3 String, 4
    // char, 5 bool. The type boxes of the rows have no such item, so there 0 is int and 4 is bool.
    QTest::addColumn<int>("returnIndex");
    QTest::addColumn<QList<ParamRow>>("rows");
    QTest::addColumn<QString>("signature");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("paramNames");

    // Return index 1 gives int, row types 0 and 4 give %int and %bool. In the template the name
    // becomes poljot and the slots become %d and %b; the blanks around вверх are dropped.
    QTest::newRow("worked example")
        << "полёт" << 1 << QList<ParamRow>{{0, "высота"}, {4, " вверх "}} << "int:полёт %int %bool"
        << "poljot(%d, %b)" << QStringList{"высота", "вверх"};
    // Without parameters the signature ends with the name, while the template still has its empty
    // brackets.
    QTest::newRow("no parameters") << " мигать " << 0 << QList<ParamRow>{} << "void:мигать"
                                   << "migat()" << QStringList{};
    // Covers the whole mapping of slots to template marks: %int to %d, %float to %f, %String to
    // %s, %char to %c and %bool to %b.
    QTest::newRow("every parameter type")
        << "f" << 5 << QList<ParamRow>{{0, "i"}, {1, "x"}, {2, "s"}, {3, "c"}, {4, "b"}}
        << "bool:f %int %float %String %char %bool"
        << "f(%d, %f, %s, %c, %b)" << QStringList{"i", "x", "s", "c", "b"};
    QTest::newRow("fractional result") << "g" << 2 << QList<ParamRow>{{1, "a"}} << "float:g %float"
                                       << "g(%f)" << QStringList{"a"};
    QTest::newRow("string result") << "h" << 3 << QList<ParamRow>{} << "String:h"
                                   << "h()" << QStringList{};
    QTest::newRow("symbol result") << "k" << 4 << QList<ParamRow>{} << "char:k"
                                   << "k()" << QStringList{};
}

void tst_UserBlocks::functionSignatureAndCodeFollowTheRows()
{
    QFETCH(QString, name);
    QFETCH(int, returnIndex);
    QFETCH(QList<ParamRow>, rows);
    QFETCH(QString, signature);
    QFETCH(QString, code);
    QFETCH(QStringList, paramNames);

    Palette palette;
    BlocksLibrary &library = palette.library;
    palette.selectTab(BlocksLibrary::userBlocksTabIndex);
    // A QPointer turns null when its widget is destroyed, so the test can tell deleted widgets
    // from ones merely taken off the lists.
    QList<QPointer<QWidget>> rowWidgets;
    // The steps of createFunction are spelt out here, because the row widgets have to be noted
    // after filling and before the button is pressed.
    typeInto(library.funcNameEdit, name);
    chooseItem(library.funcReturnBox, returnIndex);
    addParamRows(library, rows);
    for (int i = 0; i < rows.size(); ++i)
        rowWidgets << library.paramTypeBoxes->at(i) << library.paramNameEdits->at(i);
    ModalAnswerer answerer;
    click(library.createFuncButton);
    QCOMPARE(answerer.messages(), QStringList());

    const QList<CodeBlock *> &myBlocks = library.tabBlocks[BlocksLibrary::userBlocksTabIndex];
    QCOMPARE(myBlocks.size(), 1);
    const CodeBlock *block = myBlocks.first();
    QCOMPARE(block->type, CallBlock);
    QCOMPARE(block->signature, signature);
    QCOMPARE(block->codeCall, code);
    // A project reader makes the same template from the signature alone.
    QCOMPARE(BlockCatalogue::functionCodeCall(*block), code);
    QCOMPARE(bodyColor(block), QColor(255, 100, 50));
    // A block may hold no name list at all; that is treated like an empty one. The names are in
    // the order of the rows from top to bottom, without outer blanks.
    QCOMPARE(block->paramsNames ? QStringList(*block->paramsNames) : QStringList(), paramNames);
    QCOMPARE(block->getArgsCount(), rows.size());

    // The rows are gone; the name and the return type stay for the next function.
    QVERIFY(library.paramTypeBoxes->isEmpty());
    QVERIFY(library.paramNameEdits->isEmpty());
    // Checked right after the click, so the widgets have to be gone by then.
    for (const QPointer<QWidget> &widget : rowWidgets)
        QVERIFY(widget.isNull());
    // The field keeps the text as typed, so " мигать " still has its blanks although the block's
    // name has none.
    QCOMPARE(library.funcNameEdit->text(), name);
    QCOMPARE(library.funcReturnBox->currentIndex(), returnIndex);
}

void tst_UserBlocks::parameterRowsStackNewestFirst()
{
    Palette palette;
    BlocksLibrary &library = palette.library;
    palette.selectTab(BlocksLibrary::userBlocksTabIndex);
    QVERIFY(library.paramTypeBoxes->isEmpty());

    // Two rows are added by hand and left unfilled, so that a fresh row's prompt, size and place
    // can be checked.
    click(library.addParamButton);
    QLineEdit *first = library.paramNameEdits->first();
    QCOMPARE(first->text(), QString());
    QCOMPARE(first->placeholderText(), QStringLiteral("имя параметра"));
    // A row: the type box, then the name field up to the palette's right side.
    QComboBox *firstType = library.paramTypeBoxes->first();
    QCOMPARE(first->y(), firstType->y());
    QVERIFY(firstType->geometry().right() < first->x());
    // QRect::right() is the last column inside the rectangle, so adding 1 gives the edge itself,
    // which ends 10 pixels before the border line.
    QCOMPARE(first->geometry().right() + 1,
             panelSize.width() - BlocksLibrary::borderLineWidth - 10);
    QVERIFY(first->height() >= 25);
    QCOMPARE(firstType->height(), first->height());
    // One item fewer than the return box, which also offers "nothing".
    QCOMPARE(library.paramTypeBoxes->first()->count(), 5);
    QVERIFY(first->isVisible());

    click(library.addParamButton);
    QCOMPARE(library.paramNameEdits->size(), 2);
    QCOMPARE(library.paramTypeBoxes->size(), 2);
    // The older field has moved to the end of the list, so index 0 belongs to the newest row.
    QCOMPARE(library.paramNameEdits->last(), first);
    // The newer row lies below the older one.
    QVERIFY(library.paramNameEdits->first()->y() > first->y());
}

void tst_UserBlocks::refusedFunctionsKeepTheirRows_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QList<ParamRow>>("rows");
    QTest::addColumn<QString>("message");

    // The names are compared after trimming, so a differing type or stray blanks do not keep them
    // apart.
    QTest::newRow("equal parameter names after trimming")
        << "f" << QList<ParamRow>{{0, "a"}, {1, " a "}} << equalParamsMessage;
    // Latin h and Cyrillic х look different to the user but give the same name in the sketch, so
    // the two parameters would clash there.
    QTest::newRow("parameter names equal in the sketch")
        << "f" << QList<ParamRow>{{0, "h"}, {1, "х"}} << equalParamsMessage; // Cyrillic х becomes h
    // Both the function name and the parameter names are wrong here; the message shows which check
    // comes first.
    QTest::newRow("equal names checked before the function name")
        << "" << QList<ParamRow>{{0, "p"}, {0, "p"}} << equalParamsMessage;
    QTest::newRow("empty function name")
        << "" << QList<ParamRow>{{0, "a"}} << invalidFunctionMessage;
    QTest::newRow("function name of blanks")
        << "   " << QList<ParamRow>{} << invalidFunctionMessage;
    QTest::newRow("function name starts with a digit")
        << "2взлёта" << QList<ParamRow>{} << invalidFunctionMessage;
    QTest::newRow("function name with a symbol")
        << "f!" << QList<ParamRow>{} << invalidFunctionMessage;
    QTest::newRow("reserved function name")
        << "return" << QList<ParamRow>{} << invalidFunctionMessage;
    // The two names differ, so the check for equal names passes and the blank one is caught as
    // invalid.
    QTest::newRow("empty parameter name")
        << "f" << QList<ParamRow>{{0, "a"}, {1, "  "}} << invalidParamMessage;
    QTest::newRow("parameter name starts with a digit")
        << "f" << QList<ParamRow>{{0, "1a"}} << invalidParamMessage;
    QTest::newRow("reserved parameter name")
        << "f" << QList<ParamRow>{{0, "int"}} << invalidParamMessage;
    // These names are well formed but already used in the sketch, so they are refused with the
    // same message as a malformed one.
    QTest::newRow("function named like the sketch's setup")
        << "setup" << QList<ParamRow>{} << invalidFunctionMessage;
    QTest::newRow("function named like the wait block's call")
        << "delay" << QList<ParamRow>{} << invalidFunctionMessage;
    QTest::newRow("parameter named like the flight script")
        << "f" << QList<ParamRow>{{0, "flightScript"}} << invalidParamMessage;
}

void tst_UserBlocks::refusedFunctionsKeepTheirRows()
{
    QFETCH(QString, name);
    QFETCH(QList<ParamRow>, rows);
    QFETCH(QString, message);

    Palette palette;
    BlocksLibrary &library = palette.library;
    palette.selectTab(BlocksLibrary::userBlocksTabIndex);
    QCOMPARE(createFunction(library, name, 0, rows), QStringList{message});

    // No block was made, and the rows are still there for the user to correct.
    QVERIFY(library.tabBlocks[BlocksLibrary::userBlocksTabIndex].isEmpty());
    QCOMPARE(library.paramTypeBoxes->size(), rows.size());
    QCOMPARE(library.paramNameEdits->size(), rows.size());
    // The lists run from newest to oldest while rows runs from top to bottom, so the index is
    // mirrored: with two rows, row 0 is at index 1. The texts must be as typed, blanks included.
    for (int i = 0; i < rows.size(); ++i)
        QCOMPARE(library.paramNameEdits->at(rows.size() - 1 - i)->text(), rows.at(i).name);
}

void tst_UserBlocks::duplicateFunctionIsRefusedAndClearsTheRows_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("returnIndex");
    QTest::addColumn<QList<ParamRow>>("rows");
    QTest::addColumn<bool>("accepted");

    // The first function is int:полёт %int %bool.
    QTest::newRow("same signature") << "полёт" << 1 << QList<ParamRow>{{0, "a"}, {4, "b"}} << false;
    // The return type does not set functions apart, so void instead of int is still a duplicate.
    QTest::newRow("other return type")
        << "полёт" << 0 << QList<ParamRow>{{0, "c"}, {4, "d"}} << false;
    // poljot is the Latin form of полёт, so both would be the same function in the sketch.
    QTest::newRow("same name and types in the sketch")
        << "poljot" << 1 << QList<ParamRow>{{0, "a"}, {4, "b"}} << false;
    QTest::newRow("other parameter types")
        << "полёт" << 1 << QList<ParamRow>{{0, "a"}, {0, "b"}} << true;
    QTest::newRow("fewer parameters") << "полёт" << 1 << QList<ParamRow>{{0, "a"}} << true;
    // Letter case does count, as it does for variables.
    QTest::newRow("other letter case")
        << "Полёт" << 1 << QList<ParamRow>{{0, "a"}, {4, "b"}} << true;
}

void tst_UserBlocks::duplicateFunctionIsRefusedAndClearsTheRows()
{
    QFETCH(QString, name);
    QFETCH(int, returnIndex);
    QFETCH(QList<ParamRow>, rows);
    QFETCH(bool, accepted);

    Palette palette;
    BlocksLibrary &library = palette.library;
    palette.selectTab(BlocksLibrary::userBlocksTabIndex);
    // Has to succeed without a message, or the rows below would be tested against an empty tab.
    QCOMPARE(createFunction(library, "полёт", 1, {{0, "высота"}, {4, "вверх"}}), QStringList());

    const QStringList messages = createFunction(library, name, returnIndex, rows);
    QCOMPARE(messages, accepted ? QStringList() : QStringList{functionExistsMessage});
    // The first function alone after a refusal, both after a success.
    QCOMPARE(library.tabBlocks[BlocksLibrary::userBlocksTabIndex].size(), accepted ? 2 : 1);
    // The rows are cleared in either case. This refusal differs from the ones for invalid or equal
    // names, which leave the rows in place.
    QVERIFY(library.paramTypeBoxes->isEmpty());
    QVERIFY(library.paramNameEdits->isEmpty());
}

void tst_UserBlocks::isFuncHeaderExistIgnoresTheReturnType_data()
{
    QTest::addColumn<QString>("signature");
    QTest::addColumn<bool>("exists");

    QTest::newRow("same") << "int:полёт %int %bool" << true;
    // The part before the colon is left out of the comparison.
    QTest::newRow("other return type") << "void:полёт %int %bool" << true;
    QTest::newRow("other parameter type") << "int:полёт %int %int" << false;
    QTest::newRow("other letter case") << "int:Полёт %int %bool" << false;
    // The slots are part of what is compared, so the name by itself is not enough.
    QTest::newRow("name only") << "int:полёт" << false;
    // The text matches what follows the colon in the existing signature, but without a colon it is
    // not taken as a header.
    QTest::newRow("no colon") << "полёт %int %bool" << false;
    QTest::newRow("empty") << "" << false;
}

void tst_UserBlocks::isFuncHeaderExistIgnoresTheReturnType()
{
    QFETCH(QString, signature);
    QFETCH(bool, exists);

    Palette palette;
    BlocksLibrary &library = palette.library;
    // Shows that the tab starts without the function, so a later match can only come from the
    // block added next.
    QVERIFY(!library.isFuncHeaderExist("int:полёт %int %bool"));
    // Adds the block straight to the tab, so no tab has to be selected and no controls are used.
    library.addBlock(CallBlock,
                     "int:полёт %int %bool",
                     "poljot(%d, %b)",
                     BlocksLibrary::userBlocksTabIndex,
                     Qt::red);
    QCOMPARE(library.isFuncHeaderExist(signature), exists);
}

void tst_UserBlocks::clearUserFunctionsTabEmptiesMyBlocks()
{
    Palette palette;
    BlocksLibrary &library = palette.library;
    palette.selectTab(BlocksLibrary::userBlocksTabIndex);
    // One function without parameters and one with, so both kinds are cleared.
    QCOMPARE(createFunction(library, "a", 0, {}), QStringList());
    QCOMPARE(createFunction(library, "b", 0, {{1, "x"}}), QStringList());
    QCOMPARE(library.tabBlocks[BlocksLibrary::userBlocksTabIndex].size(), 2);

    library.clearUserFunctionsTab();
    QVERIFY(library.tabBlocks[BlocksLibrary::userBlocksTabIndex].isEmpty());
    // The lookup reads false as soon as the block is gone, so it keeps no memory of cleared
    // functions.
    QVERIFY(!library.isFuncHeaderExist("void:a"));
    // Only the tab for the user's functions is emptied.
    QCOMPARE(library.tabBlocks[BlocksLibrary::mathTabIndex].size(), mathBuiltIn);
    // The same function can be made again.
    QCOMPARE(createFunction(library, "a", 0, {}), QStringList());
    QCOMPARE(library.tabBlocks[BlocksLibrary::userBlocksTabIndex].size(), 1);
}

void tst_UserBlocks::colourDialogChoosesTheFunctionColour()
{
    Palette palette;
    BlocksLibrary &library = palette.library;
    palette.selectTab(BlocksLibrary::userBlocksTabIndex);
    // The colour functions get as long as the user has chosen none.
    QCOMPARE(library.functionColor, QColor(255, 100, 50));
    const QColor chosen(12, 34, 56);
    {
        // The inner scope ends this answerer before createFunction makes its own, so only one is
        // answering at a time.
        ModalAnswerer answerer(chosen);
        click(library.funcColorButton);
        QCOMPARE(answerer.colorDialogs, 1);
        // The dialog opens in white, not in the current function colour.
        QCOMPARE(answerer.initialColor, QColor(Qt::white));
    }
    QCOMPARE(library.functionColor, chosen);
    QCOMPARE(createFunction(library, "f", 0, {}), QStringList());
    QCOMPARE(bodyColor(library.tabBlocks[BlocksLibrary::userBlocksTabIndex].last()), chosen);

    // Cancelling the dialog keeps the colour chosen before.
    {
        // Made without a colour, so it rejects the dialog.
        ModalAnswerer answerer;
        click(library.funcColorButton);
        QCOMPARE(answerer.colorDialogs, 1);
    }
    QCOMPARE(library.functionColor, chosen);
}

void tst_UserBlocks::mathControlsSitAboveThePanelBottom()
{
    Palette palette;
    BlocksLibrary &library = palette.library;
    // No tab is selected in this test: the resize in the Palette constructor has already placed
    // the Math controls.
    const int x0 = BlocksLibrary::blocksDefaultStartPoint.x() - 10;
    const int edge = panelSize.width() - BlocksLibrary::borderLineWidth;
    const QRect type = library.varTypeBox->geometry();
    const QRect name = library.varNameEdit->geometry();
    const QRect add = library.varAddButton->geometry();
    // One row, type box, name and "+" from left to right across the palette,
    // at least mathTabControlsBottomY above its bottom, as tall as their text needs.
    QCOMPARE(type.left(), x0);
    QCOMPARE(name.y(), type.y());
    QCOMPARE(add.y(), type.y());
    // right() is the last column inside a widget, so being less than the neighbour's left() means
    // that the two do not overlap.
    QVERIFY(type.right() < name.left());
    QVERIFY(name.right() < add.left());
    QVERIFY(add.right() < edge);
    // y grows downwards, so a smaller value lies higher. The row may start above the nominal
    // distance when the text needs taller controls.
    QVERIFY(type.y() <= panelSize.height() - BlocksLibrary::mathTabControlsBottomY);
    QVERIFY(type.height() >= 20);
    QVERIFY(type.height() >= library.varTypeBox->sizeHint().height());
    QCOMPARE(add.width(), add.height());
    // The block column ends where the row begins.
    QCOMPARE(library.tabVisibleHeight[BlocksLibrary::mathTabIndex], type.y());
    QCOMPARE(library.varTypeBox->count(), 5);
}

void tst_UserBlocks::functionControlsGrowUpwardsWithRows()
{
    Palette palette;
    BlocksLibrary &library = palette.library;
    palette.selectTab(BlocksLibrary::userBlocksTabIndex);
    const int x0 = BlocksLibrary::blocksDefaultStartPoint.x() - 10;
    const int right = panelSize.width() - BlocksLibrary::borderLineWidth - 10;
    const int h = panelSize.height();
    // Widget coordinates grow downwards, and QRect::bottom() is the last row inside the rectangle.
    // The added 1 gives the edge below the widget, so the gaps can be compared as exactly 10.
    const auto top = [](QWidget *widget) { return widget->geometry().top(); };
    const auto bottom = [](QWidget *widget) { return widget->geometry().bottom() + 1; };

    // Bottom up: the create button at the right, the parameter button across
    // the palette, the return type, then the name with the colour button.
    QCOMPARE(bottom(library.createFuncButton), h - 20);
    QCOMPARE(library.createFuncButton->geometry().right() + 1, right);
    // Measured from the create button upwards, with a 10 pixel gap; the button spans the full
    // width between the left start and the right edge.
    QCOMPARE(library.addParamButton->geometry(),
             QRect(x0,
                   top(library.createFuncButton) - 10 - library.addParamButton->height(),
                   right - x0,
                   library.addParamButton->height()));
    QCOMPARE(bottom(library.funcReturnBox), top(library.addParamButton) - 10);
    QCOMPARE(library.funcReturnBox->geometry().right() + 1, right);
    QVERIFY(top(library.funcReturnLabel) <= top(library.funcReturnBox));
    QVERIFY(bottom(library.funcNameEdit) <= top(library.funcReturnLabel) - 10);
    QCOMPARE(library.funcColorButton->geometry().right() + 1, right);
    QCOMPARE(top(library.funcColorButton), top(library.funcNameEdit));
    QVERIFY(library.funcNameEdit->geometry().right() < library.funcColorButton->x());
    QVERIFY(top(library.funcNameLabel) <= top(library.funcNameEdit));
    // The column of blocks ends 10 pixels above the topmost control, the name label.
    QCOMPARE(library.tabVisibleHeight[BlocksLibrary::userBlocksTabIndex],
             top(library.funcNameLabel) - 10);
    QCOMPARE(library.funcReturnBox->count(), 6);
    QCOMPARE(library.funcNameEdit->text(), QString());
    QCOMPARE(library.funcNameLabel->styleSheet(), QStringLiteral("QLabel { color : white; }"));
    // The label's place without any rows, the reference for the growth below and for the return at
    // the end.
    const int nameTop = top(library.funcNameLabel);

    click(library.addParamButton);
    click(library.addParamButton);
    // The newest row is at index 0 and lies lowest, directly above the parameter button; the older
    // one at index 1 is above it.
    QComboBox *firstType = library.paramTypeBoxes->at(0);
    QComboBox *secondType = library.paramTypeBoxes->at(1);
    QCOMPARE(bottom(firstType), top(library.addParamButton) - 10);
    QCOMPARE(firstType->x(), x0);
    QCOMPARE(library.paramNameEdits->at(0)->y(), firstType->y());
    QVERIFY(firstType->geometry().right() < library.paramNameEdits->at(0)->x());
    QCOMPARE(library.paramNameEdits->at(0)->geometry().right() + 1, right);
    QCOMPARE(bottom(secondType), top(firstType) - 10);
    QCOMPARE(bottom(library.funcReturnBox), top(secondType) - 10);
    // Each row adds its height and one gap of 10. With rows 25 pixels tall the group would rise by
    // 2 * 25 + 2 * 10 = 70.
    const int rowsHeight = firstType->height() + secondType->height() + 2 * 10;
    QCOMPARE(top(library.funcNameLabel), nameTop - rowsHeight);

    // Creating the function takes the rows away and the group moves down again.
    QCOMPARE(createFunction(library, "f", 0, {}), QStringList{equalParamsMessage});
    typeInto(library.paramNameEdits->at(0), "a");
    typeInto(library.paramNameEdits->at(1), "b");
    ModalAnswerer answerer;
    click(library.createFuncButton);
    QCOMPARE(answerer.messages(), QStringList());
    // With the rows gone the label is back exactly where it started.
    QCOMPARE(top(library.funcNameLabel), nameTop);
}

void tst_UserBlocks::longUserTabsScrollDownToTheirControls_data()
{
    QTest::addColumn<int>("tab");

    QTest::newRow("Math keeps room for the variable controls") << int(BlocksLibrary::mathTabIndex);
    QTest::newRow("My blocks keeps room for the function controls")
        << int(BlocksLibrary::userBlocksTabIndex);
}

void tst_UserBlocks::longUserTabsScrollDownToTheirControls()
{
    QFETCH(int, tab);

    Palette palette;
    BlocksLibrary &library = palette.library;
    ModalAnswerer answerer;
    // Forty entries are more than the 600 pixel panel can show, which forces the column to scroll.
    // Numbering them v0 to v39 keeps the names distinct, as addVariable refuses duplicates.
    for (int i = 0; i < 40; ++i) {
        const QString name = QStringLiteral("v%1").arg(i);
        if (tab == BlocksLibrary::mathTabIndex)
            QVERIFY(library.addVariable(name, SlotType::Int, Qt::red));
        else
            library.addBlock(CallBlock, "void:" + name, name + "()", tab, Qt::red);
    }
    QCOMPARE(answerer.messages(), QStringList());
    // Selected after filling, so the redraw works with all forty entries.
    palette.selectTab(tab);
    // The column ends above the topmost of the tab's controls.
    QWidget *topControl = tab == BlocksLibrary::mathTabIndex
                              ? static_cast<QWidget *>(library.varTypeBox)
                              : static_cast<QWidget *>(library.funcNameLabel);
    // The two checks allow a gap of 0 to 10 pixels, which covers both tabs: the Math column ends
    // at its controls and the other one 10 pixels above them.
    QVERIFY(library.tabVisibleHeight[tab] <= topControl->y());
    QVERIFY(library.tabVisibleHeight[tab] >= topControl->y() - 10);

    // A negative amount moves the column up. The value is far beyond the content's height, so the
    // library has to stop it at the lower end.
    library.scrollBlocks(-100000);
    library.redraw();
    // Scrolled as far as it goes: the column's end, with the gap under the last
    // entry, meets the controls, and the last entry stays above them.
    const int visible = library.tabVisibleHeight[tab];
    QCOMPARE(library.tabBlocksOrigin[tab].y() + library.tabContentHeight[tab],
             visible + BlocksLibrary::blocksDefaultStartPoint.y() - BlocksLibrary::verticalSpace);
    const CodeBlock *last = library.tabBlocks[tab].last();
    // Checks the same end from the block's own position, which catches a wrong total height that
    // the sum above would hide.
    QVERIFY(last->position.y() + last->size.height() + BlocksLibrary::verticalSpace <= visible);
    const int bottomOrigin = library.tabBlocksOrigin[tab].y();
    // Already at the end, so a further small step must leave the origin unchanged.
    library.scrollBlocks(-15);
    QCOMPARE(library.tabBlocksOrigin[tab].y(), bottomOrigin);

    // The same in the other direction: the first entry comes back to its starting point and no
    // further.
    library.scrollBlocks(100000);
    library.redraw();
    QCOMPARE(library.tabBlocks[tab].first()->position.y(),
             BlocksLibrary::blocksDefaultStartPoint.y());
}

void tst_UserBlocks::controlsAndMessagesAreTranslated()
{
    EnglishTranslation english;
    // Stops here with a clear cause if the translation is missing, before any text is compared.
    QVERIFY(english.installed);
    Palette palette;
    BlocksLibrary &library = palette.library;

    QCOMPARE(library.varNameEdit->placeholderText(), QStringLiteral("Enter name"));
    QStringList mathItems;
    for (int i = 0; i < library.varTypeBox->count(); ++i)
        mathItems << library.varTypeBox->itemText(i);
    QCOMPARE(mathItems,
             QStringList({"Integer", "Decimal number", "String", "Character", "Boolean"}));
    QStringList returnItems;
    for (int i = 0; i < library.funcReturnBox->count(); ++i)
        returnItems << library.funcReturnBox->itemText(i);
    // The two boxes have their own texts for the types, such as "Decimal number" and "Decimal",
    // and the trailing blank of "Integer " is part of the text.
    QCOMPARE(returnItems,
             QStringList({"Nothing", "Integer ", "Decimal", "String", "Character", "Boolean"}));
    QCOMPARE(library.funcNameLabel->text(), QStringLiteral("Function name:"));
    QCOMPARE(library.funcReturnLabel->text(), QStringLiteral("Return value:"));
    QCOMPARE(library.createFuncButton->text(), QStringLiteral("Create function"));
    QCOMPARE(library.addParamButton->text(), QStringLiteral("+  Add parameter"));
    QCOMPARE(library.funcColorButton->text(), QStringLiteral("Colour"));
    palette.selectTab(BlocksLibrary::userBlocksTabIndex);
    // This row stays on the panel, unnamed, and is still there when the tab is selected again
    // further down.
    click(library.addParamButton);
    QCOMPARE(library.paramNameEdits->first()->placeholderText(), QStringLiteral("Parameter name"));

    palette.selectTab(BlocksLibrary::mathTabIndex);
    QCOMPARE(addVariableThroughControls(library, "1x", 0),
             QStringList{"Invalid variable name. A name must not: \n1) be empty \n2) contain "
                         "special characters (except the underscore: _) \n3) start with a digit "
                         "\n"});
    // Accepted, so the same call repeated next runs into the duplicate message.
    QCOMPARE(addVariableThroughControls(library, "x", 0), QStringList());
    QCOMPARE(addVariableThroughControls(library, "x", 0),
             QStringList{"Cannot create the variable: a variable with this name already exists."});

    palette.selectTab(BlocksLibrary::userBlocksTabIndex);
    click(library.addParamButton); // two rows, both empty
    QCOMPARE(createFunction(library, "f", 0, {}),
             QStringList{"Cannot create the function: two parameters have the same name."});
    // Names only the newer row; the older one stays empty. The two now differ, so the check for
    // equal names passes and the empty function name is reported next.
    typeInto(library.paramNameEdits->at(0), "p");
    QCOMPARE(createFunction(library, "", 0, {}),
             QStringList{"Cannot create the function: its name must not be empty, contain "
                         "special characters or start with a digit."});
    // Adds a third row in front, so the fields read 9, p and empty. All differ and the function
    // name is valid, which leaves the parameter names to be refused.
    QCOMPARE(createFunction(library, "f", 0, {{0, "9"}}),
             QStringList{"Cannot create the function: a parameter name must not be empty, "
                         "contain special characters or start with a digit."});
    // Mends the two bad names, at index 0 the digit and at index 2 the empty field, giving q, p
    // and s, so the function f with three int parameters is created.
    typeInto(library.paramNameEdits->at(0), "q");
    typeInto(library.paramNameEdits->at(2), "s");
    QCOMPARE(createFunction(library, "f", 0, {}), QStringList());
    // The rows were cleared by the success, so three new ones are added. Their names differ from
    // the first function's, but three int parameters under the name f make it a duplicate.
    QCOMPARE(createFunction(library, "f", 0, {{0, "p"}, {0, "q"}, {0, "r"}}),
             QStringList{"Cannot create the function: a function with this name and these "
                         "parameters already exists."});
}

QTEST_MAIN(tst_UserBlocks)
#include "tst_userblocks.moc"
