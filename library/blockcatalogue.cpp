/*
 * Pairs the text a block shows, its signature, with the C++ template it writes into the sketch,
 * one table of rows per palette tab, and hands out the tab names and colours. The palette side
 * asks for a table and puts its Russian source texts through Qt's translation in a single context.
 * The reading side goes the other way: a map built from the same tables leads from a signature, in
 * the forms a saved project may hold, to the current template. That map and the set of outdated
 * templates are built once, on first use, so the display language has to be installed before the
 * first lookup. Blocks for the user's own functions have no row, and their call is put together
 * from the block itself.
 */
#include "library/blockcatalogue.h"

#include "app/resources.h"
#include "blocks/identifiers.h"
#include "blocks/signatureshape.h"

#include <QCoreApplication>
#include <QHash>
#include <QPair>
#include <QSet>
#include <QTranslator>

namespace BlockCatalogue {

namespace {

// Must equal the literal in each QT_TRANSLATE_NOOP here. The macro needs a literal for the
// translation tools to collect the text, while the lookups at run time pass this constant; if the
// two differ, Qt finds no translation and gives back the Russian source.
const char *const context = "BlocksLibrary";

// Shorthands that keep each table row on one line.
constexpr BodyColor T = BodyColor::Tab;
constexpr BodyColor C = BodyColor::Condition;
constexpr BodyColor S = BodyColor::Start;

// Distances are entered in whole centimetres, and the template scales them to metres: 150 in the
// slot becomes vantor.moveForward(150 * 0.01f), that is 1.5. Angles go through unscaled. Raising
// and lowering share one call and differ in the sign, and the rows with and without waiting differ
// in the last argument, true or false.
const Entry motionEntries[] = {
    {CallBlock, QT_TRANSLATE_NOOP("BlocksLibrary", "void:Автовзлет"), "vantor.takeoff()", T, true},
    {CallBlock, QT_TRANSLATE_NOOP("BlocksLibrary", "void:Автопосадка"), "vantor.land()", T, true},
    {CallBlock,
     QT_TRANSLATE_NOOP("BlocksLibrary", "void:Вперед на %int см"),
     "vantor.moveForward(%d * 0.01f)",
     T,
     true},
    {CallBlock,
     QT_TRANSLATE_NOOP("BlocksLibrary", "void:Назад на %int см"),
     "vantor.moveBackward(%d * 0.01f)",
     T,
     true},
    {CallBlock,
     QT_TRANSLATE_NOOP("BlocksLibrary", "void:Вправо на %int см"),
     "vantor.moveRight(%d * 0.01f)",
     T,
     true},
    {CallBlock,
     QT_TRANSLATE_NOOP("BlocksLibrary", "void:Влево на %int см"),
     "vantor.moveLeft(%d * 0.01f)",
     T,
     true},
    {CallBlock,
     QT_TRANSLATE_NOOP("BlocksLibrary", "void:Установить высоту %int см"),
     "vantor.setTargetAltitude(%d * 0.01f)",
     T,
     true},
    {CallBlock,
     QT_TRANSLATE_NOOP("BlocksLibrary", "void:Увеличить высоту на %int см"),
     "vantor.offsetTargetAltitude(%d * 0.01f)",
     T,
     true},
    {CallBlock,
     QT_TRANSLATE_NOOP("BlocksLibrary", "void:Уменьшить высоту на %int см"),
     "vantor.offsetTargetAltitude(-%d * 0.01f)",
     T,
     true},
    {CallBlock,
     QT_TRANSLATE_NOOP("BlocksLibrary", "void:Тангаж на %int град."),
     "vantor.setPitch(%d)",
     T,
     true},
    {CallBlock,
     QT_TRANSLATE_NOOP("BlocksLibrary", "void:Крен на %int град."),
     "vantor.setRoll(%d)",
     T,
     true},
    {CallBlock,
     QT_TRANSLATE_NOOP("BlocksLibrary", "void:Скорость по курсу %int град/сек"),
     "vantor.setYawSpeed(%d)",
     T,
     true},
    {CallBlock,
     QT_TRANSLATE_NOOP("BlocksLibrary", "void:Поворот по курсу на %int град."),
     "vantor.rotateYawDegrees(%d)",
     T,
     true},
    {CallBlock,
     QT_TRANSLATE_NOOP("BlocksLibrary", "void:Установить курс на %int град."),
     "vantor.setYawDegrees(%d)",
     T,
     true},
    {CallBlock,
     QT_TRANSLATE_NOOP("BlocksLibrary", "void:Установить позицию X:%int Y:%int см"),
     "vantor.setTargetPos(%d * 0.01f, %d * 0.01f, true)",
     T,
     true},
    {CallBlock,
     QT_TRANSLATE_NOOP("BlocksLibrary", "void:Установить позицию X:%int Y:%int см без ожидания"),
     "vantor.setTargetPos(%d * 0.01f, %d * 0.01f, false)",
     T,
     true},
    {CallBlock,
     QT_TRANSLATE_NOOP("BlocksLibrary", "void:Переместиться на dX:%int dY:%int см"),
     "vantor.offsetTargetPos(%d * 0.01f, %d * 0.01f, true)",
     T,
     true},
    {CallBlock,
     QT_TRANSLATE_NOOP("BlocksLibrary", "void:Переместиться на dX:%int dY:%int см без ожидания"),
     "vantor.offsetTargetPos(%d * 0.01f, %d * 0.01f, false)",
     T,
     true},
};

// The part before the colon is the type of the value a block gives: int, float or bool here, where
// the motion rows have void. These rows take no arguments, so neither the signature nor the
// template holds a placeholder.
const Entry sensorEntries[] = {
    {CallBlock,
     QT_TRANSLATE_NOOP("BlocksLibrary", "int:Высота"),
     "vantor.getAltitudeCentimeters()",
     T,
     true},
    {CallBlock, QT_TRANSLATE_NOOP("BlocksLibrary", "int:Крен"), "vantor.getRoll()", T, true},
    {CallBlock, QT_TRANSLATE_NOOP("BlocksLibrary", "int:Тангаж"), "vantor.getPitch()", T, true},
    {CallBlock, QT_TRANSLATE_NOOP("BlocksLibrary", "int:Курс"), "vantor.getYaw()", T, true},
    {CallBlock,
     QT_TRANSLATE_NOOP("BlocksLibrary", "int:Расстояние до препятствия"),
     "vantor.readExternalRangeSensorValue()",
     T,
     true},
    {CallBlock,
     QT_TRANSLATE_NOOP("BlocksLibrary", "int:Джойстик газ"),
     "vantor.getRC_Throttle()",
     T,
     true},
    {CallBlock,
     QT_TRANSLATE_NOOP("BlocksLibrary", "int:Джойстик крен"),
     "vantor.getRC_Roll()",
     T,
     true},
    {CallBlock,
     QT_TRANSLATE_NOOP("BlocksLibrary", "int:Джойстик тангаж"),
     "vantor.getRC_Pitch()",
     T,
     true},
    {CallBlock,
     QT_TRANSLATE_NOOP("BlocksLibrary", "int:Джойстик курс"),
     "vantor.getRC_Yaw()",
     T,
     true},
    {CallBlock, QT_TRANSLATE_NOOP("BlocksLibrary", "float:Позиция X"), "vantor.getPosX()", T, true},
    {CallBlock, QT_TRANSLATE_NOOP("BlocksLibrary", "float:Позиция Y"), "vantor.getPosY()", T, true},
    {CallBlock, QT_TRANSLATE_NOOP("BlocksLibrary", "float:Позиция Z"), "vantor.getPosZ()", T, true},
    {CallBlock,
     QT_TRANSLATE_NOOP("BlocksLibrary", "float:Скорость X"),
     "vantor.getVelX()",
     T,
     true},
    {CallBlock,
     QT_TRANSLATE_NOOP("BlocksLibrary", "float:Скорость Y"),
     "vantor.getVelY()",
     T,
     true},
    {CallBlock,
     QT_TRANSLATE_NOOP("BlocksLibrary", "float:Скорость Z"),
     "vantor.getVelZ()",
     T,
     true},
    {CallBlock,
     QT_TRANSLATE_NOOP("BlocksLibrary", "float:Акселерометр X"),
     "vantor.getAccelX()",
     T,
     true},
    {CallBlock,
     QT_TRANSLATE_NOOP("BlocksLibrary", "float:Акселерометр Y"),
     "vantor.getAccelY()",
     T,
     true},
    {CallBlock,
     QT_TRANSLATE_NOOP("BlocksLibrary", "float:Акселерометр Z"),
     "vantor.getAccelZ()",
     T,
     true},
    {CallBlock,
     QT_TRANSLATE_NOOP("BlocksLibrary", "float:Гиросенсор X"),
     "vantor.getGyroX()",
     T,
     true},
    {CallBlock,
     QT_TRANSLATE_NOOP("BlocksLibrary", "float:Гиросенсор Y"),
     "vantor.getGyroY()",
     T,
     true},
    {CallBlock,
     QT_TRANSLATE_NOOP("BlocksLibrary", "float:Гиросенсор Z"),
     "vantor.getGyroZ()",
     T,
     true},
    {CallBlock,
     QT_TRANSLATE_NOOP("BlocksLibrary", "float:Напряжение батареи"),
     "vantor.getBatteryVoltage()",
     T,
     true},
    {CallBlock,
     QT_TRANSLATE_NOOP("BlocksLibrary", "bool:Была команда включить двигатели"),
     "vantor.isArmCommandReceived()",
     T,
     true},
};

// The start block that heads this tab is made by the library itself. Rows 1
// and 2 share a signature: the palette offers a plain condition and one with
// an else branch. The two loops stand side by side.
const Entry conditionEntries[] = {
    {IfBlock, QT_TRANSLATE_NOOP("BlocksLibrary", "void:Если %bool то:"), "if(%b) {", T, true},
    {IfElseBlock, QT_TRANSLATE_NOOP("BlocksLibrary", "void:Если %bool то:"), "if(%b) {", T, true},
    {WhileBlock,
     QT_TRANSLATE_NOOP("BlocksLibrary", "void:Пока верно %bool выполнять:"),
     "while(%b) {",
     T,
     true},
    // "$" stands for the loop's own counter, which the sketch generator names
    // by how deep the loop stands among other repeat loops.
    {RepeatBlock,
     QT_TRANSLATE_NOOP("BlocksLibrary", "void:Повторить %int раз"),
     "for (int $ = %d; $ > 0; $--) {",
     T,
     true},
    {LogicBlock, QT_TRANSLATE_NOOP("BlocksLibrary", "bool:%bool и %bool"), "%b && %b", C, true},
    {LogicBlock, QT_TRANSLATE_NOOP("BlocksLibrary", "bool:%bool или %bool"), "%b || %b", C, true},
    {CompareBlock, "bool:  %a < %a  ", "%a < %a", C, false},
    {CompareBlock, "bool:  %a <= %a  ", "%a <= %a", C, false},
    {CompareBlock, "bool:  %a > %a  ", "%a > %a", C, false},
    {CompareBlock, "bool:  %a >= %a  ", "%a >= %a", C, false},
    {CompareBlock, "bool:  %a = %a  ", "%a == %a", C, false},
    {CompareBlock, QT_TRANSLATE_NOOP("BlocksLibrary", "bool: истина "), "true", C, true},
    {CompareBlock, QT_TRANSLATE_NOOP("BlocksLibrary", "bool: ложь "), "false", C, true},
    {CallBlock, QT_TRANSLATE_NOOP("BlocksLibrary", "void: прервать цикл "), "break", S, true},
    {ReturnBlock, QT_TRANSLATE_NOOP("BlocksLibrary", "void: остановить все "), "return", S, true},
    {ReturnBlock, QT_TRANSLATE_NOOP("BlocksLibrary", "a: вернуть %a"), "return %a", S, true},
};

// The wait in seconds is turned into the milliseconds delay() takes: 2 becomes delay(2*1000). A
// sum placed in the slot stays whole because the arithmetic templates bring their own parentheses,
// as in delay((1 + 2)*1000). The letter of a slot may differ between signature and template: the
// printing row shows %a and writes %s.
const Entry controlEntries[] = {
    {CallBlock,
     QT_TRANSLATE_NOOP("BlocksLibrary", "void:Подождать %n секунд"),
     "delay(%n*1000)",
     T,
     true},
    // The argument is already in microseconds.
    {CallBlock,
     QT_TRANSLATE_NOOP("BlocksLibrary", "void:Подождать %n микросекунд"),
     "delayMicroseconds(%n)",
     T,
     true},
    {CallBlock,
     QT_TRANSLATE_NOOP("BlocksLibrary", "void:Напечатать %a"),
     "vantor.sendLogMsg(%s)",
     T,
     true},
    {CallBlock,
     QT_TRANSLATE_NOOP("BlocksLibrary", "void:Запустить двигатели"),
     "vantor.armMotors()",
     T,
     true},
    {CallBlock,
     QT_TRANSLATE_NOOP("BlocksLibrary", "void:Остановить двигатели"),
     "vantor.disarmMotors()",
     T,
     true},
    {CallBlock,
     QT_TRANSLATE_NOOP("BlocksLibrary", "void:Открыть захват"),
     "vantor.openClaw()",
     T,
     true},
    {CallBlock,
     QT_TRANSLATE_NOOP("BlocksLibrary", "void:Закрыть захват"),
     "vantor.closeClaw()",
     T,
     true},
    {CallBlock,
     QT_TRANSLATE_NOOP("BlocksLibrary", "void:Процент открытия захвата %int"),
     "vantor.setClaw(%d)",
     T,
     true},
    {CallBlock,
     QT_TRANSLATE_NOOP("BlocksLibrary", "void:Передний светодиод R:%int G:%int B:%int"),
     "vantor.setFrontLEDColor(%d, %d, %d)",
     T,
     true},
    {CallBlock,
     QT_TRANSLATE_NOOP("BlocksLibrary", "void:Задний светодиод R:%int G:%int B:%int"),
     "vantor.setBackLEDColor(%d, %d, %d)",
     T,
     true},
    {CallBlock,
     QT_TRANSLATE_NOOP("BlocksLibrary", "void:Перезагрузить"),
     "vantor.rebootFlightController()",
     T,
     true},
    {CallBlock,
     QT_TRANSLATE_NOOP("BlocksLibrary", "void:Установить режим переопределения команд"),
     "vantor.setAttitudeControlMode(MainController::OverrideMode)",
     T,
     true},
    {CallBlock,
     QT_TRANSLATE_NOOP("BlocksLibrary", "void:Установить режим смешения команд"),
     "vantor.setAttitudeControlMode(MainController::FusionMode)",
     T,
     true},
};

// The arithmetic templates are wrapped in parentheses so that nesting blocks keeps the order of
// evaluation: a sum inside a product gives ((1 + 2) * 3), which is 9, where bare text would give 1
// + 2 * 3, which is 7. Rows made of signs alone are marked as not translated, since they read the
// same in each language.
const Entry mathEntries[] = {
    {ArithmeticBlock, "n:%n  +  %n", "(%n + %n)", T, false},
    {ArithmeticBlock, "n:%n  -  %n", "(%n - %n)", T, false},
    {ArithmeticBlock, "n:%n  *  %n", "(%n * %n)", T, false},
    {ArithmeticBlock, "n:%n  /  %n", "(%n / %n)", T, false},
    {ArithmeticBlock, "n:-  %n", "(-%n)", T, false},
    {AssignBlock, "a:%a  =  %a", "%n = %n", T, false},
    {CallBlock, QT_TRANSLATE_NOOP("BlocksLibrary", "n:модуль %n"), "abs(%n)", T, true},
    {CallBlock, QT_TRANSLATE_NOOP("BlocksLibrary", "n:кв. корень %n"), "sqrt(%n)", T, true},
    {CallBlock, QT_TRANSLATE_NOOP("BlocksLibrary", "n:%n в степени %n"), "pow(%n, %n)", T, true},
    {CallBlock, QT_TRANSLATE_NOOP("BlocksLibrary", "n:синус %n"), "sin(%n)", T, true},
    {CallBlock, QT_TRANSLATE_NOOP("BlocksLibrary", "n:косинус %n"), "cos(%n)", T, true},
    {CallBlock, QT_TRANSLATE_NOOP("BlocksLibrary", "n:тангенс %n"), "tan(%n)", T, true},
    {CallBlock, QT_TRANSLATE_NOOP("BlocksLibrary", "n:арксинус %n"), "asin(%n)", T, true},
    {CallBlock, QT_TRANSLATE_NOOP("BlocksLibrary", "n:арккосинус %n"), "acos(%n)", T, true},
    {CallBlock, QT_TRANSLATE_NOOP("BlocksLibrary", "n:арктангенс %n %n"), "atan2(%n, %n)", T, true},
    {CallBlock, QT_TRANSLATE_NOOP("BlocksLibrary", "float:Пи"), "M_PI", T, true},
};

// Indexed by tab number, so the order must follow the tab constants. The array has a fixed size: a
// name too many does not compile, but a name too few does, and leaves a null pointer at the end.
const char *const tabNameSources[TabCount] = {
    QT_TRANSLATE_NOOP("BlocksLibrary", "Движение"),
    QT_TRANSLATE_NOOP("BlocksLibrary", "Датчики"),
    QT_TRANSLATE_NOOP("BlocksLibrary", "Условия"),
    QT_TRANSLATE_NOOP("BlocksLibrary", "Управление"),
    QT_TRANSLATE_NOOP("BlocksLibrary", "Математика"),
    QT_TRANSLATE_NOOP("BlocksLibrary", "Мои блоки"),
};

// In the same order as tabNameSources. A tab added without a colour here would get the value 0,
// which QColor turns into black.
const QRgb tabRgb[TabCount] = {
    qRgb(102, 138, 235),
    qRgb(162, 118, 231),
    qRgb(216, 162, 10),
    qRgb(232, 144, 70),
    qRgb(134, 178, 55),
    qRgb(98, 178, 175),
};

// Takes the array by reference so that the compiler supplies its length; a row added to a table is
// counted without a number to keep in step. The Table points into the static array and owns
// nothing.
template <int N>
Table tableOf(const Entry (&entries)[N])
{
    return Table{entries, N};
}

} // namespace

// The tab of the user's own blocks has no fixed rows, so it takes the default branch, as does a
// number out of range. The result then has a null pointer and a count of 0: loop up to count, and
// do not touch entries before checking it.
Table tableOfTab(int tab)
{
    switch (tab) {
    case MotionTab:
        return tableOf(motionEntries);
    case SensorTab:
        return tableOf(sensorEntries);
    case ConditionTab:
        return tableOf(conditionEntries);
    case ControlTab:
        return tableOf(controlEntries);
    case MathTab:
        return tableOf(mathEntries);
    default:
        return Table{nullptr, 0};
    }
}

// Looks the text up at each call, so it follows the language installed at that moment, unlike the
// map behind codeCallOf. Without a translation Qt returns the source, so the block shows its
// Russian text.
QString signatureText(const Entry &entry)
{
    if (!entry.translated)
        return QString::fromUtf8(entry.signature);
    return QCoreApplication::translate(context, entry.signature);
}

// Gives the untranslated key, a pointer to static text that the caller must not free. A tab out of
// range gives an empty string rather than null.
const char *tabNameSource(int tab)
{
    if (tab < 0 || tab >= TabCount)
        return "";
    return tabNameSources[tab];
}

QString tabName(int tab)
{
    if (tab < 0 || tab >= TabCount)
        return QString();
    return QCoreApplication::translate(context, tabNameSources[tab]);
}

// A tab out of range gives an invalid QColor, which isValid() tells from a real one.
QColor tabColor(int tab)
{
    if (tab < 0 || tab >= TabCount)
        return QColor();
    return QColor(tabRgb[tab]);
}

// Differs from the conditions tab's own colour in tabRgb: the rows of that tab are marked with
// three body colours, T, C and S, so the tab's colour alone does not settle how a block there
// looks.
QColor conditionColor()
{
    return QColor(70, 150, 0);
}

QColor startColor()
{
    return QColor(216, 121, 93);
}

// The spaces around the word belong to the translation key, so trimming them here would lose the
// translation. No table holds this signature, and codeCallOf gives an empty string for it.
const char *startSignatureSource()
{
    return QT_TRANSLATE_NOOP("BlocksLibrary", "void: Старт      ");
}

// Read from the table itself, so a row added to mathEntries is counted here too.
int mathBuiltInCount()
{
    return tableOfTab(MathTab).count;
}

namespace {

// The English catalogue, whatever language the studio shows: a project saved
// in English holds the English signatures.
const QTranslator &englishCatalogue()
{
    // Kept apart from the application's own translators: it is not installed, and answers just the
    // lookups made on it directly.
    static QTranslator translator;
    // Static, so the file is loaded once, on the first call. If loading fails the translator stays
    // empty and its lookups give empty strings, which signatureForms drops.
    static const bool loaded = [] {
        // A program reading files may not have asked for the resources yet.
        initKivoraResources();
        return translator.load(QStringLiteral(":Translations/KivoraStudio_en"));
    }();
    Q_UNUSED(loaded)
    return translator;
}

// Templates earlier versions of the studio gave a block, which its files
// still hold: such a file reads the current template without a word, as the
// studio it was made with would have been corrected.
struct EarlierCodeCall
{
    // Must be the key used in the entry tables, since signatureForms expands it into the other
    // languages.
    const char *signature; // Russian source text
    const char *codeCall;
};

// With 5 in the slot the old template gives delayMicroseconds(5*1000), the current one
// delayMicroseconds(5). A row here marks a template as outdated for its own signature, not for
// others.
const EarlierCodeCall earlierCodeCalls[] = {
    {"void:Подождать %n микросекунд", "delayMicroseconds(%n*1000)"},
};

// English signatures earlier versions of the studio wrote, before their
// translation was put right; their files still hold them.
struct EarlierSignature
{
    // Compared byte for byte with the signature in the tables, so the spaces count: "void:
    // прервать цикл " without its last space would match nothing.
    const char *source;
    const char *english;
};

// Several old wordings of one source may be listed, each in its own row. An old wording must not
// equal a form of a block with another template: the map keeps one template per text, and the one
// inserted last would win.
const EarlierSignature earlierSignatures[] = {
    {"void:Если %bool то:", "void:If %bool else:"},
    {"void:Переместиться на dX:%int dY:%int см без ожидания",
     "void:Shift dX:%int dY:%int см non-blocking"},
    // Put into plain English later; files saved in English hold the old words.
    {"void:Скорость по курсу %int град/сек", "void:Set yaw speed %int deg/sec"},
    {"int:Расстояние до препятствия", "int:Obstacle sensor cm"},
    {"float:Скорость X", "float:Pos speed X"},
    {"float:Скорость Y", "float:Pos speed Y"},
    {"float:Скорость Z", "float:Pos speed Z"},
    {"float:Гиросенсор X", "float:Gyrosensor X"},
    {"float:Гиросенсор Y", "float:Gyrosensor Y"},
    {"float:Гиросенсор Z", "float:Gyrosensor Z"},
    {"bool:Была команда включить двигатели", "bool:ARM command was received"},
    {"void: прервать цикл ", "void: break the cycle "},
    {"void: остановить все ", "void: stop all "},
    {"void:Напечатать %a", "void: Write %a"},
    {"void:Процент открытия захвата %int", "void:Claw open percent %int"},
    {"void:Передний светодиод R:%int G:%int B:%int", "void:Front led R:%int G:%int B:%int"},
    {"void:Задний светодиод R:%int G:%int B:%int", "void:Back led R:%int G:%int B:%int"},
    {"n:модуль %n", "n:module %n"},
    {"n:%n в степени %n", "n:%n in degree %n"},
    {"n:синус %n", "n: sin %n"},
    {"float:Пи", "float:PI"},
};

} // namespace

// Gathers the texts a signature may be saved under: the Russian source, the form in the language
// shown, the current English, then older English ones. For "float:Пи" with no translator
// installed, the second form equals the first and is dropped, while the older "float:PI" is still
// added at the end.
QStringList signatureForms(const char *source)
{
    QStringList forms{QString::fromUtf8(source),
                      QCoreApplication::translate(context, source),
                      englishCatalogue().translate(context, source)};
    // Runs to the end rather than stopping at the first match, so that a source with several old
    // wordings yields them all.
    for (const EarlierSignature &earlier : earlierSignatures) {
        if (qstrcmp(earlier.source, source) == 0)
            forms.append(QString::fromUtf8(earlier.english));
    }
    // The English catalogue gives an empty string for a text it lacks. Left in, it would become a
    // key of the map, and a block with an empty signature would be given some template.
    forms.removeAll(QString());
    forms.removeDuplicates();
    return forms;
}

// Unlike QCoreApplication::translate, this does not fall back to the source: a text missing from
// the catalogue comes back empty, and the caller has to allow for that. The context is a
// parameter, so texts outside the block tables can be looked up too.
QString englishText(const char *textContext, const char *source)
{
    return englishCatalogue().translate(textContext, source);
}

namespace {

// Turns the tables round, from signature to template, with one key for each form of each row.
const QHash<QString, QString> &codeCallsBySignature()
{
    // Filled on the first call and kept until the program ends. The forms in the shown language
    // are those of that moment; a language installed later adds no keys.
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> codeCalls;
        for (int tab = 0; tab < TabCount; ++tab) {
            const Table rows = tableOfTab(tab);
            for (int i = 0; i < rows.count; ++i) {
                const Entry &entry = rows.entries[i];
                const QString code = QString::fromLatin1(entry.codeCall);
                // A text that is not translated has one form, so it goes in without asking the
                // catalogues.
                if (!entry.translated) {
                    codeCalls.insert(QString::fromUtf8(entry.signature), code);
                    continue;
                }
                // Insert replaces the value of a key already there. The two condition rows, with
                // and without an else branch, share their signature and thus their keys; this does
                // no harm because their templates are equal, and it must stay so.
                for (const QString &form : signatureForms(entry.signature))
                    codeCalls.insert(form, code);
            }
        }
        return codeCalls;
    }();
    return table;
}

} // namespace

// The match is exact, spaces included. An unknown signature gives an empty string, which is also
// what tells the caller that no table row applies.
QString codeCallOf(const QString &signature)
{
    return codeCallsBySignature().value(signature);
}

// True for a template that was once right for this signature, in whichever form the signature is
// written. The current template gives false, as does an unknown pair.
bool isEarlierCodeCall(const QString &signature, const QString &codeCall)
{
    // Built once, under the same condition as the signature map: the display language must be
    // installed by then.
    static const QSet<QPair<QString, QString>> earlier = [] {
        QSet<QPair<QString, QString>> pairs;
        for (const EarlierCodeCall &row : earlierCodeCalls) {
            for (const QString &form : signatureForms(row.signature))
                pairs.insert({form, QString::fromLatin1(row.codeCall)});
        }
        return pairs;
    }();
    return earlier.contains({signature, codeCall});
}

// The placeholder for a parameter of the user's own function, by slot type. Null means a type that
// cannot be written this way, and functionCodeCall then gives up on the whole call.
const char *functionCodePlaceholder(int slotType)
{
    switch (slotType) {
    case SlotType::Int:
        return "%d";
    case SlotType::Float:
        return "%f";
    case SlotType::String:
        return "%s";
    case SlotType::Char:
        return "%c";
    case SlotType::Bool:
        return "%b";
    default:
        return nullptr;
    }
}

// Builds the template for calling a user's function, or returns an empty string when the signature
// does not have the expected shape. For "void:fly %int %bool" the labels are "fly " and two empty
// ones; the space is cut off, and, with the name unchanged by the conversion, the result is
// fly(%d, %b). Without parameters it is fly().
QString functionCodeCall(const CodeBlock &block)
{
    // The controls make "type:name" and one " %type" per parameter, so the
    // labels are the name (with the space before the first parameter) and
    // one empty piece per slot.
    // The signature's own labels: a palette entry also shows its parameters' names.
    const QStringList labels = signatureShape(block.signature).labels;
    const int slotCount = block.getArgsCount();
    // One label for the name and one for each slot. A different number means that the signature
    // and the block's slots do not agree, and indexing the labels by slot below relies on this
    // check.
    if (labels.size() != 1 + slotCount)
        return QString();
    QString name = labels.constFirst();
    if (slotCount > 0) {
        // Exactly one space separates the name from the first parameter, and exactly one is
        // removed. A second one would survive the cut and be refused by the trimmed() comparison,
        // so odd spacing is rejected, not repaired.
        if (!name.endsWith(QLatin1Char(' ')))
            return QString();
        name.chop(1);
    }
    if (name != name.trimmed())
        return QString();
    const QString latinName = toLatinString(name);
    // Checked after the conversion, because the converted name is what goes into the sketch: a
    // name typed in Cyrillic is judged by its Latin form.
    if (!isStringValidIdentifier(latinName))
        return QString();
    QString code = latinName + QLatin1Char('(');
    for (int i = 0; i < slotCount; ++i) {
        // The type comes from the block standing in the slot by default, not from the signature's
        // text. The block must therefore have a list of defaults with a non-null entry for each of
        // its slots, as both are dereferenced here.
        const CodeBlock *slotDefault = block.defaultArgs->at(i);
        const char *placeholder = functionCodePlaceholder(slotDefault->resultType);
        // Text after a parameter has no place in a call, so a label that is not empty refuses the
        // signature as a whole; a half-built call is not returned.
        if (!labels.at(1 + i).isEmpty() || !placeholder)
            return QString();
        if (i > 0)
            code += QLatin1String(", ");
        code += QLatin1String(placeholder);
    }
    return code + QLatin1Char(')');
}

} // namespace BlockCatalogue
