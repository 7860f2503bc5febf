// The user's own palette entries: variables made with the Math tab controls
// and functions made with the My blocks controls.

#include "library/blockslibrary.h"

#include "app/usermessages.h"
#include "blocks/identifiers.h"
#include "blocks/variable.h"
#include "history/edithistory.h"

#include <QColorDialog>
#include <QComboBox>
#include <QCoreApplication>
#include <QDebug>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>

namespace {

// A type the Math tab offers for new variables and for function parameters.
struct ValueTypeChoice
{
    // The tables hold the raw source text because they are built before any translator can be
    // asked; fillTypeBox looks the translation up when a box is filled.
    const char *item; // combo box text, context "QComboBox"
    SlotObjectType type;
    QColor color; // body colour of a variable of this type
    // Appended to the signature straight after the function name or the previous parameter, so the
    // leading space is the separator and has to stay.
    const char *signaturePlaceholder;
    // Put between the brackets of the function's call template; createFunctionBtnClick adds the
    // commas itself.
    const char *codePlaceholder;
};

// Row order is the combo box order: a box's currentIndex is used directly as an index into this
// table, both for variables and for parameters. A new type needs one row here, and variablePlace
// must accept it too, or addVariable refuses it.
const ValueTypeChoice valueTypeChoices[] = {
    {QT_TRANSLATE_NOOP("QComboBox", "Целое число"),
     SlotType::Int,
     QColor(98, 178, 175),
     " %int",
     "%d"},
    {QT_TRANSLATE_NOOP("QComboBox", "Дробное число"),
     SlotType::Float,
     QColor(130, 120, 120),
     " %float",
     "%f"},
    {QT_TRANSLATE_NOOP("QComboBox", "Строка"),
     SlotType::String,
     QColor(188, 141, 10),
     " %String",
     "%s"},
    {QT_TRANSLATE_NOOP("QComboBox", "Символ"),
     SlotType::Char,
     QColor(150, 190, 50),
     " %char",
     "%c"},
    {QT_TRANSLATE_NOOP("QComboBox", "Логическое значение"),
     SlotType::Bool,
     QColor(22, 97, 58),
     " %bool",
     "%b"},
};
// Counted from the array, so the clamps on currentIndex follow the table when rows are added.
const int valueTypeChoiceCount = int(sizeof(valueTypeChoices) / sizeof(valueTypeChoices[0]));

// Return types offered for new functions, in combo box order.
struct ReturnTypeChoice
{
    const char *item; // context "QComboBox"
    SlotObjectType type;
};

// The same index rule holds as for valueTypeChoices. The texts are also translation keys, so
// changing one, even its trailing blank, loses the translation found under it. Void is offered
// here but not among the value types.
const ReturnTypeChoice returnTypeChoices[] = {
    {QT_TRANSLATE_NOOP("QComboBox", "Ничего"), SlotType::Void},
    {QT_TRANSLATE_NOOP("QComboBox", "Целое "), SlotType::Int},
    {QT_TRANSLATE_NOOP("QComboBox", "Дробное"), SlotType::Float},
    {QT_TRANSLATE_NOOP("QComboBox", "Строка"), SlotType::String},
    {QT_TRANSLATE_NOOP("QComboBox", "Символ"), SlotType::Char},
    {QT_TRANSLATE_NOOP("QComboBox", "Логическое"), SlotType::Bool},
};
const int returnTypeChoiceCount = int(sizeof(returnTypeChoices) / sizeof(returnTypeChoices[0]));

// Sizes the controls start with; where they go, and how large they are for
// their text, is worked out with the palette's layout.
const QSize varTypeBoxSize(120, 20);
const QSize varNameEditSize(76, 20);
const QSize varAddButtonSize(20, 20);
const QSize createFuncButtonSize(120, 30);
const QSize addParamButtonSize(220, 28);
const QSize paramTypeBoxSize(120, 25);
const QSize paramNameEditSize(90, 25);
const QSize funcReturnLabelSize(130, 25);
const QSize funcReturnBoxSize(90, 25);
const QSize funcNameLabelSize(70, 25);
const QSize funcNameEditSize(100, 25);
const QSize funcColorButtonSize(50, 28);

const char *const labelStyle = "QLabel { color : white; }";

// QT_TRANSLATE_NOOP only marks a text for the translation tools; the lookup happens here at run
// time. The context must be the one given in the mark, otherwise the source text comes back
// untranslated.
QString widgetText(const char *context, const char *source)
{
    return QCoreApplication::translate(context, source);
}

// Adds one item per table row and skips none, which keeps item index and table index equal.
void fillTypeBox(QComboBox *box)
{
    for (const ValueTypeChoice &choice : valueTypeChoices)
        box->addItem(widgetText("QComboBox", choice.item));
}

// Failures the user must see (a duplicate or invalid variable name, a refused
// function): a plain message without title.
void showMessage(const QString &text)
{
    UserMessages::show(UserMessages::Message::Kind::Plain, QString(), text);
}

// Palette tab and block kind of a variable of the given type; false for a type
// no variable can have.
bool variablePlace(SlotObjectType type, int *tab, ObjectType *blockType)
{
    // Both outputs are written only when the answer is true. For a refused type they keep what the
    // caller put there, so callers start them with defaults.
    switch (type) {
    case SlotType::Void:
    case SlotType::Int:
    case SlotType::Float:
    case SlotType::N:
    case SlotType::Bool:
    case SlotType::String:
    case SlotType::A:
    case SlotType::Char:
        *tab = BlocksLibrary::mathTabIndex;
        *blockType = VariableBlock;
        return true;
    case SlotType::Servo:
    case SlotType::DC_Motor:
    case SlotType::StepperMotor:
        *tab = 0; // Motion
        *blockType = HardwareBlock;
        return true;
    case SlotType::Ultrasonic:
        *tab = 1; // Sensors
        *blockType = HardwareBlock;
        return true;
    // A type added to the program later is refused until it gets a case of its own here.
    default:
        return false;
    }
}

// The part of a signature after the return type: the name and the slots.
QString signatureWithoutReturnType(const QString &signature)
{
    // Takes the field between the first and the second colon: "T:foo %int %float" gives "foo %int
    // %float". A signature without a colon gives an empty string.
    return signature.section(QLatin1Char(':'), 1, 1);
}

// Controls of both tabs are created once and start hidden; redraw later shows those of the
// selected tab.
void addHiddenControl(QLayout *layout, QWidget *widget, QSize size)
{
    widget->setFixedSize(size);
    if (layout)
        layout->addWidget(widget);
    // Hidden last, after the layout has taken the widget, so it is not seen before redraw decides
    // that its tab is shown.
    widget->hide();
}

// The layout gives the widget up before it is deleted. Deletion is immediate, so the caller must
// drop its own pointer as well.
void removeControl(QLayout *layout, QWidget *widget)
{
    if (layout)
        layout->removeWidget(widget);
    delete widget;
}

} // namespace

// initLibrary calls this after it has stored controlsLayout, which the helper needs to place the
// widgets. The sizes given here are only a start; computeMathTabControlsPos runs on each resize
// with a painter.
void BlocksLibrary::mathTabControlsInit()
{
    varTypeBox = new QComboBox();
    fillTypeBox(varTypeBox);
    addHiddenControl(controlsLayout, varTypeBox, varTypeBoxSize);

    // A hint, never text: typing into the box gives exactly the typed name.
    varNameEdit = new QLineEdit();
    varNameEdit->setPlaceholderText(
        widgetText("QLineEdit", QT_TRANSLATE_NOOP("QLineEdit", "введите имя")));
    addHiddenControl(controlsLayout, varNameEdit, varNameEditSize);

    varAddButton = new QPushButton(QStringLiteral("+"));
    addHiddenControl(controlsLayout, varAddButton, varAddButtonSize);
    connect(varAddButton, &QPushButton::clicked, this, &BlocksLibrary::varAddClickSlot);
}

// Builds the fixed controls of the function form. Parameter rows are not made here: each press of
// addParamButton adds one, and createFunctionBtnClick takes them away again.
void BlocksLibrary::userBlocksTabControlsInit()
{
    funcNameLabel = new QLabel(widgetText("QLabel", QT_TRANSLATE_NOOP("QLabel", "Имя функции:")));
    funcNameLabel->setStyleSheet(QString::fromLatin1(labelStyle));
    addHiddenControl(controlsLayout, funcNameLabel, funcNameLabelSize);

    funcReturnLabel =
        new QLabel(widgetText("QLabel", QT_TRANSLATE_NOOP("QLabel", "Возвращаемое значение:")));
    funcReturnLabel->setStyleSheet(QString::fromLatin1(labelStyle));
    addHiddenControl(controlsLayout, funcReturnLabel, funcReturnLabelSize);

    createFuncButton = new QPushButton(
        widgetText("QPushButton", QT_TRANSLATE_NOOP("QPushButton", "Создать функцию")));
    addHiddenControl(controlsLayout, createFuncButton, createFuncButtonSize);
    connect(createFuncButton, &QPushButton::clicked, this, &BlocksLibrary::createFunctionBtnClick);

    addParamButton = new QPushButton(
        widgetText("QPushButton", QT_TRANSLATE_NOOP("QPushButton", "+  Добавить параметр")));
    addHiddenControl(controlsLayout, addParamButton, addParamButtonSize);
    connect(addParamButton, &QPushButton::clicked, this, &BlocksLibrary::addFuncParamBtnClick);

    funcColorButton =
        new QPushButton(widgetText("QPushButton", QT_TRANSLATE_NOOP("QPushButton", "Цвет")));
    addHiddenControl(controlsLayout, funcColorButton, funcColorButtonSize);
    connect(funcColorButton, &QPushButton::clicked, this, &BlocksLibrary::funcColorPickerBtnClick);

    funcNameEdit = new QLineEdit();
    funcNameEdit->setPlaceholderText(
        widgetText("QLineEdit", QT_TRANSLATE_NOOP("QLineEdit", "имя функции")));
    addHiddenControl(controlsLayout, funcNameEdit, funcNameEditSize);

    // Filled from returnTypeChoices in table order, because the chosen index is later read back
    // against the same table.
    funcReturnBox = new QComboBox();
    for (const ReturnTypeChoice &choice : returnTypeChoices)
        funcReturnBox->addItem(widgetText("QComboBox", choice.item));
    addHiddenControl(controlsLayout, funcReturnBox, funcReturnBoxSize);

    // The row lists live on the heap and are made only if absent, so rows already in them are
    // kept. Code that uses them checks for null first, as it may run before this.
    if (!paramTypeBoxes)
        paramTypeBoxes = new QList<QComboBox *>();
    if (!paramNameEdits)
        paramNameEdits = new QList<QLineEdit *>();
}

// Reads the form, lets addVariable check and report, and scrolls to the new entry only on success.
// The repaint follows in either case.
void BlocksLibrary::varAddClickSlot()
{
    // A named object, so the step stays open until the function returns and covers the variable
    // and its palette entry together.
    const EditStep step(history);
    // Blanks around the name are dropped before the checks, so " x " and "x" are the same name.
    const QString name = varNameEdit->text().trimmed();
    // An empty selection gives index -1, which the clamp turns into 0, the first row. With five
    // rows the result lies between 0 and 4.
    const int index = qBound(0, varTypeBox->currentIndex(), valueTypeChoiceCount - 1);
    // A new variable goes to the end of a list that may be scrolled out of sight.
    if (addVariable(name, valueTypeChoices[index].type, valueTypeChoices[index].color))
        revealEntry(tabBlocks[variables.constLast()->tab].value(variables.constLast()->blockIndex));
    refreshAndRender();
}

// Compares the names as typed, case included. Names that differ but transliterate alike are caught
// by the separate Latin lookup in addVariable.
bool BlocksLibrary::varNameCheckExist(QString name)
{
    for (const Variable *variable : qAsConst(variables)) {
        if (variable->name == name)
            return true;
    }
    return false;
}

namespace {

// The reason is kept apart from its message: addVariable reports each reason in its own way, while
// addVariables only collects the refused names.
enum class VariableRefusal { None, NameTaken, NameInvalid, TypeInvalid };

// The checks a new variable passes, with the lookups of the names taken given.
template <typename NameTaken, typename LatinTaken>
VariableRefusal checkNewVariable(const QString &name,
                                 const QString &latinName,
                                 SlotObjectType type,
                                 NameTaken nameTaken,
                                 LatinTaken latinTaken)
{
    // Two names that transliterate alike (скорость and skorost) would declare
    // the same identifier twice in the sketch, so they count as one name.
    const bool valid = isStringValidIdentifier(latinName);
    // Asked before validity, so a name already in the list is reported as taken. The Latin form is
    // looked up only when it is a valid identifier; an empty or malformed one would say nothing
    // about a clash.
    if (nameTaken(name) || (valid && latinTaken(latinName)))
        return VariableRefusal::NameTaken;
    if (!valid)
        return VariableRefusal::NameInvalid;
    // Only the answer of variablePlace matters here. The tab and block kind are worked out again
    // in appendVariable.
    int tab = 0;
    ObjectType blockType = VariableBlock;
    if (!variablePlace(type, &tab, &blockType))
        return VariableRefusal::TypeInvalid;
    return VariableRefusal::None;
}

} // namespace

// Adds one variable and tells the user why if it cannot. It returns true only when the list and
// the palette have both been extended, so a caller may then use variables.constLast().
bool BlocksLibrary::addVariable(QString name, SlotObjectType type, QColor color)
{
    const QString latinName = toLatinString(name);
    const auto nameTaken = [this](const QString &candidate) {
        return varNameCheckExist(candidate);
    };
    // A linear search is enough for a single addition; addVariables uses sets for the same
    // question.
    const auto latinTaken = [this](const QString &latin) {
        for (const Variable *variable : qAsConst(variables)) {
            if (variable->latinName == latin)
                return true;
        }
        return false;
    };
    switch (checkNewVariable(name, latinName, type, nameTaken, latinTaken)) {
    case VariableRefusal::NameTaken:
        showMessage(tr("Ошибка при создании переменной. Такое имя уже есть!"));
        return false;
    case VariableRefusal::NameInvalid:
        showMessage(tr("Некорректное имя переменной. Имя не должно: \n"
                       "1) быть пустым \n"
                       "2) содержать символы (кроме нижнего подчеркивания: _) \n"
                       "3) начинаться с цифры \n"));
        return false;
    case VariableRefusal::TypeInvalid:
        qDebug() << "ERROR! It is not hardware block";
        return false;
    case VariableRefusal::None:
        break;
    }
    // Reached only with the reason None, which is what appendVariable relies on.
    appendVariable(name, latinName, type, color);
    return true;
}

// Adds many variables without a message for each refusal and returns the refused names in their
// given order. The rest are still added, so one bad name does not stop the batch.
QStringList BlocksLibrary::addVariables(const QVector<NewVariable> &variablesToAdd)
{
    // Both sets are filled once from the existing variables, so checking a name does not walk the
    // whole list again for each new one.
    QSet<QString> names;
    QSet<QString> latinNames;
    for (const Variable *variable : qAsConst(variables)) {
        names.insert(variable->name);
        latinNames.insert(variable->latinName);
    }
    const auto nameTaken = [&names](const QString &name) { return names.contains(name); };
    const auto latinTaken = [&latinNames](const QString &latin) {
        return latinNames.contains(latin);
    };
    QStringList refused;
    for (const NewVariable &wanted : variablesToAdd) {
        const QString latinName = toLatinString(wanted.name);
        if (checkNewVariable(wanted.name, latinName, wanted.type, nameTaken, latinTaken) !=
            VariableRefusal::None) {
            refused.append(wanted.name);
            // Nothing has been entered in the sets at this point, so a refused name does not block
            // a later one.
            continue;
        }
        // Accepted names join the sets at once, because the batch may repeat itself: with "x"
        // given twice, the first is added and the second ends up in the refused list.
        names.insert(wanted.name);
        latinNames.insert(latinName);
        appendVariable(wanted.name, latinName, wanted.type, wanted.color);
    }
    return refused;
}

// Does no checking of its own: addVariable and addVariables run checkNewVariable first. It keeps
// the variable list and the tab's entries in step, one entry for each variable.
void BlocksLibrary::appendVariable(const QString &name,
                                   const QString &latinName,
                                   SlotObjectType type,
                                   const QColor &color)
{
    int tab = 0;
    ObjectType blockType = VariableBlock;
    // The result is not looked at, since the callers have already had this type accepted by the
    // same function.
    variablePlace(type, &tab, &blockType);
    auto *variable = new Variable;
    variable->tab = tab;
    // Must be read before addBlock: the size of the tab now is the index the entry gets at its
    // end. With 12 entries present, the new one has index 12.
    variable->blockIndex = tabBlocks[tab].size();
    variable->type = type;
    variable->name = name;
    variable->latinName = latinName;
    variable->color = color;
    variables.append(variable);

    addBlock(
        blockType, objectTypesNames.value(type) + QLatin1Char(':') + name, QString(), tab, color);
}

// Removes the variable and its palette entry and repaints. An unknown name changes nothing and
// gives false. The name is taken by value, so it remains usable even when the caller passes the
// name of the variable deleted here.
bool BlocksLibrary::removeVariable(QString name)
{
    int found = -1;
    // Stops at the first match; the checks on adding keep names unique.
    for (int i = 0; i < variables.size() && found < 0; ++i) {
        if (variables.at(i)->name == name)
            found = i;
    }
    if (found < 0)
        return false;

    // Taken out of the list first, so the loop below adjusts only the variables that remain. The
    // object itself is still needed for its tab and index.
    Variable *removed = variables.takeAt(found);
    for (Variable *variable : qAsConst(variables)) {
        // Later entries of the same tab move up by one. If variables sit at 10, 11 and 12 and the
        // one at 11 goes, the last becomes 11; entries of other tabs keep their index.
        if (variable->tab == removed->tab && variable->blockIndex > removed->blockIndex)
            --variable->blockIndex;
    }
    QList<CodeBlock *> &blocks = tabBlocks[removed->tab];
    // The entry leaves the tab's list before it is deleted, so the list does not hold a dangling
    // pointer. An index outside the list is only logged, and the variable is still removed.
    if (removed->blockIndex >= 0 && removed->blockIndex < blocks.size())
        deleteEntry(blocks.takeAt(removed->blockIndex));
    else
        qDebug() << "EXCEPTION: no palette block for variable" << name;
    delete removed;

    // The entry under the removal cross may be gone or have moved up.
    removeMarkIndex = -1;
    redraw();
    return true;
}

void BlocksLibrary::removeAllVariables()
{
    // Each tab is rebuilt once without the variables' entries: removing them
    // one by one would shift every later entry each time.
    QSet<int> tabsWithVariables;
    // One set of entry indexes for each tab, all meaning positions in the lists as they stand
    // before anything is removed.
    QVector<QSet<int>> variableEntries(tabCount);
    for (const Variable *variable : qAsConst(variables)) {
        // A variable with a tab outside the palette has no column to clean; it is still deleted
        // with the others below.
        if (variable->tab < 0 || variable->tab >= tabCount)
            continue;
        variableEntries[variable->tab].insert(variable->blockIndex);
        tabsWithVariables.insert(variable->tab);
    }
    for (const int tab : qAsConst(tabsWithVariables)) {
        QList<CodeBlock *> kept;
        // Refers to the old list, whose indexes match the sets. Kept entries go over in their old
        // order.
        const QList<CodeBlock *> &blocks = tabBlocks[tab];
        for (int i = 0; i < blocks.size(); ++i) {
            if (variableEntries[tab].contains(i))
                deleteEntry(blocks.at(i));
            else
                kept.append(blocks.at(i));
        }
        // Until this assignment the old list still holds pointers to deleted entries, so nothing
        // may read the tab in between.
        tabBlocks[tab] = kept;
    }
    // The variables go last, after their indexes have been used to find the entries.
    qDeleteAll(variables);
    variables.clear();
    removeMarkIndex = -1;
    redraw();
}

// Adds one parameter row, a type box and a name field. The row is shown at once, unlike the fixed
// controls.
void BlocksLibrary::addFuncParamBtnClick()
{
    if (!paramTypeBoxes || !paramNameEdits)
        return;
    auto *typeBox = new QComboBox();
    fillTypeBox(typeBox);
    typeBox->setFixedSize(paramTypeBoxSize);
    if (controlsLayout)
        controlsLayout->addWidget(typeBox);
    typeBox->show();
    // Both lists are prepended to, so the same index in each means the same row and index 0 is the
    // newest. Adding to only one of them would pair types with the wrong names.
    paramTypeBoxes->prepend(typeBox);

    auto *nameEdit = new QLineEdit();
    nameEdit->setPlaceholderText(
        widgetText("QLineEdit", QT_TRANSLATE_NOOP("QLineEdit", "имя параметра")));
    nameEdit->setFixedSize(paramNameEditSize);
    if (controlsLayout)
        controlsLayout->addWidget(nameEdit);
    nameEdit->show();
    paramNameEdits->prepend(nameEdit);

    // One more row changes where the controls of the form go, so their places are worked out
    // again.
    computeUserBlocksTabControlsPos();
}

// The dialog opens with white and blocks until it is closed. The colour is only stored here;
// createFunctionBtnClick gives it to the functions made afterwards.
void BlocksLibrary::funcColorPickerBtnClick()
{
    const QColor chosen = QColorDialog::getColor(Qt::white, nullptr, QString());
    // A cancelled dialog answers with an invalid colour; the previous choice
    // stays, so new function blocks never get an undefined body colour.
    if (chosen.isValid())
        functionColor = chosen;
}

bool BlocksLibrary::isParamNamesUniq()
{
    // No rows have been set up, so there is nothing that could clash.
    if (!paramNameEdits)
        return true;
    // Names are compared as typed and as the identifiers they become: а and a
    // would both declare the parameter "a".
    QStringList seen;
    // Each row is checked against the rows before it in the list, then adds its own forms. Two
    // rows left blank count as equal, because the empty name is remembered too.
    for (const QLineEdit *edit : qAsConst(*paramNameEdits)) {
        const QString name = edit->text().trimmed();
        const QString latin = toLatinString(name);
        // With Cyrillic а in the first row, seen holds а and its Latin form a; Latin a in the next
        // row is then found. An empty Latin form is ignored here, as it names no identifier.
        if (seen.contains(name) || (!latin.isEmpty() && seen.contains(latin)))
            return false;
        seen.append(name);
        // The Latin form is added only when it differs, since a name already in Latin letters
        // would be stored twice.
        if (latin != name && !latin.isEmpty())
            seen.append(latin);
    }
    return true;
}

// Gives other code the same key that isFuncHeaderExist compares, so both agree on when two
// functions are the same.
QString BlocksLibrary::functionHeaderKey(const QString &signature)
{
    return signatureWithoutReturnType(signature);
}

bool BlocksLibrary::isFuncHeaderExist(QString signature)
{
    // The return type is left out: functions "A:foo %int" and "B:foo %int" count as the same,
    // while "A:foo %float" is another one.
    const QString header = signatureWithoutReturnType(signature);
    for (const CodeBlock *block : qAsConst(tabBlocks[userBlocksTabIndex])) {
        if (signatureWithoutReturnType(block->signature) == header)
            return true;
    }
    return false;
}

// Checks the whole form first, then turns it into a signature and a call template, empties the
// parameter rows and adds the entry unless such a function exists.
void BlocksLibrary::createFunctionBtnClick()
{
    if (!paramTypeBoxes || !paramNameEdits || !funcNameEdit || !funcReturnBox)
        return;
    // A new function is kept in the project like any other change: one step.
    const EditStep step(history);
    // All checks on the typed names come before any row is removed, so after a refusal here the
    // form is still filled in and can be corrected.
    if (!isParamNamesUniq()) {
        showMessage(tr("Ошибка при создании функции. Имена параметров не должны совпадать!"));
        return;
    }
    const QString name = funcNameEdit->text().trimmed();
    // The test is made on the transliterated name, because that is what goes into the code
    // template.
    if (!isStringValidIdentifier(toLatinString(name))) {
        showMessage(tr("Ошибка при создании функции. Имя функции не может быть пустым, "
                       "содержать символы или начинаться с цифры!"));
        return;
    }
    for (const QLineEdit *edit : qAsConst(*paramNameEdits)) {
        if (!isStringValidIdentifier(toLatinString(edit->text().trimmed()))) {
            showMessage(tr("Ошибка при создании функции. Имя параметра не может быть пустым, "
                           "содержать символы или начинаться с цифры!"));
            return;
        }
    }
    qDebug() << "token 1";

    const int returnIndex = qBound(0, funcReturnBox->currentIndex(), returnTypeChoiceCount - 1);
    // Starts as return type, colon, name; signatureWithoutReturnType splits at that colon. With an
    // int and a float parameter, foo ends as "T:foo %int %float" and its code as "foo(%d, %f)".
    QString signature =
        objectTypesNames.value(returnTypeChoices[returnIndex].type) + QLatin1Char(':') + name;
    QString code = toLatinString(name) + QLatin1Char('(');
    QList<QString> paramNames;

    // Rows are kept newest first; the function takes them in screen order,
    // oldest (top) to newest (bottom).
    const int rowCount = qMin(paramTypeBoxes->size(), paramNameEdits->size());
    // Runs from the highest index down. For rows [b, a], where b was added last, it handles a at
    // row 1 and then b at row 0.
    for (int row = rowCount - 1; row >= 0; --row) {
        QComboBox *typeBox = paramTypeBoxes->at(row);
        QLineEdit *nameEdit = paramNameEdits->at(row);
        const int typeIndex = qBound(0, typeBox->currentIndex(), valueTypeChoiceCount - 1);
        signature += QLatin1String(valueTypeChoices[typeIndex].signaturePlaceholder);
        code += QLatin1String(valueTypeChoices[typeIndex].codePlaceholder);
        // Row 0 is the last one handled and gets no comma. A function without parameters skips the
        // loop and ends as "foo()".
        if (row > 0)
            code += QLatin1String(", ");
        paramNames.append(nameEdit->text().trimmed());
    }
    code += QLatin1Char(')');
    // Everything needed from the rows has been copied by now. They are removed whether or not the
    // function is accepted below, so the form starts without parameters next time.
    for (QComboBox *typeBox : qAsConst(*paramTypeBoxes))
        removeControl(controlsLayout, typeBox);
    for (QLineEdit *nameEdit : qAsConst(*paramNameEdits))
        removeControl(controlsLayout, nameEdit);
    // The lists held pointers to the widgets just deleted and must be emptied before the layout is
    // computed or redraw walks them.
    paramTypeBoxes->clear();
    paramNameEdits->clear();
    qDebug() << "token 2";

    // Equal code templates mean the same name and parameter types in the
    // sketch (полёт and poljot), which the compiler would refuse as a redefinition.
    bool codeTaken = false;
    for (const CodeBlock *block : qAsConst(tabBlocks[userBlocksTabIndex]))
        codeTaken = codeTaken || block->codeCall == code;
    // The header compares names as typed and the code compares them as they appear in the sketch;
    // a match in either refuses the function.
    if (isFuncHeaderExist(signature) || codeTaken) {
        showMessage(tr("Ошибка при создании функции. Функция с такой сигнатурой (именем и "
                       "параметрами) уже есть!"));
    } else {
        qDebug() << "token 3";
        qDebug() << signature;
        qDebug() << code;
        // The colour last chosen in the dialog is used; it stays set for the next function.
        CodeBlock *block = addBlock(CallBlock, signature, code, userBlocksTabIndex, functionColor);
        if (block) {
            block->addParamsNames(&paramNames);
            // Nothing else says that the entry, dragged out, becomes the
            // function's definition where its body is built.
            functionHintEntryId = block->id();
            revealEntry(block);
        }
    }
    qDebug() << "token 4";

    // The parameter rows are gone, so the remaining controls are placed again before the repaint.
    computeUserBlocksTabControlsPos();
    refreshAndRender();
}

// Deletes all the user's functions without painting or opening a history step; that is left to the
// caller.
void BlocksLibrary::clearUserFunctionsTab()
{
    for (CodeBlock *block : qAsConst(tabBlocks[userBlocksTabIndex]))
        deleteEntry(block);
    // Follows the deletions directly, since the list holds only dangling pointers after the loop.
    tabBlocks[userBlocksTabIndex].clear();
    functionHintEntryId = 0;
    // The mark index counts entries of the selected tab, so it becomes stale only when this tab is
    // the one shown.
    if (selectedTab == userBlocksTabIndex)
        removeMarkIndex = -1;
}
