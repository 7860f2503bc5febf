/*
 * Finds the help that goes with a palette block: clearer label text, a tooltip and search words,
 * held in one static table of rows. A block is identified by its type and its signature together,
 * and the signature may be in any form the catalogue knows, which an index built on first use maps
 * to row numbers. The lookup returns a pointer to a row or null, and the tooltip and keyword
 * functions accept that null, so calls can be chained without a check. Replacement labels take
 * their language from the block's own signature, while tooltips follow the studio's language. The
 * table is constant after start, so row pointers and references stay valid for the whole run.
 */
#include "library/blockhelp.h"

#include "blocks/signatureshape.h"
#include "library/blockcatalogue.h"

#include <QCoreApplication>
#include <QHash>
#include <QVector>

namespace BlockHelp {

namespace {

// The translation context of the texts in the table below. It has to equal the literal "BlockHelp"
// inside each QT_TRANSLATE_NOOP: the macro only marks a string for extraction and leaves the
// Russian source in the row, and the lookup at run time finds the translation by this context plus
// that source. If the two differed, lookups would find nothing and the Russian text would show.
// The macro needs its context as a literal, so this constant can't replace it there.
const char *const context = "BlockHelp";

// One row per built-in block, in palette order. A new catalogue block gets
// its row here: the same kind and signature, a tooltip and a few keywords.
// Angles: a positive yaw turns the aircraft to the right (clockwise seen from
// above), as the simulated aircraft and the flight preview turn it.
const Row rows[] = {
    // Motion
    {CallBlock,
     "void:Автовзлет",
     nullptr,
     QT_TRANSLATE_NOOP("BlockHelp", "Коптер запускает двигатели и взлетает на небольшую высоту."),
     "взлет старт подняться полет takeoff start fly"},
    {CallBlock,
     "void:Автопосадка",
     nullptr,
     QT_TRANSLATE_NOOP("BlockHelp", "Коптер снижается, садится и выключает двигатели."),
     "посадка сесть приземлиться land landing"},
    {CallBlock,
     "void:Вперед на %int см",
     nullptr,
     QT_TRANSLATE_NOOP("BlockHelp",
                       "Летит вперёд, куда смотрит нос, на заданное число сантиметров."),
     "вперед движение лететь forward ahead move fly"},
    {CallBlock,
     "void:Назад на %int см",
     nullptr,
     QT_TRANSLATE_NOOP("BlockHelp",
                       "Летит назад, не разворачиваясь, на заданное число сантиметров."),
     "назад движение лететь back backward move fly"},
    {CallBlock,
     "void:Вправо на %int см",
     nullptr,
     QT_TRANSLATE_NOOP("BlockHelp",
                       "Летит боком вправо, не разворачиваясь, на заданное число сантиметров."),
     "вправо направо движение боком right sideways move"},
    {CallBlock,
     "void:Влево на %int см",
     nullptr,
     QT_TRANSLATE_NOOP("BlockHelp",
                       "Летит боком влево, не разворачиваясь, на заданное число сантиметров."),
     "влево налево движение боком left sideways move"},
    {CallBlock,
     "void:Установить высоту %int см",
     nullptr,
     QT_TRANSLATE_NOOP("BlockHelp",
                       "Поднимается или снижается до заданной высоты над полом, в сантиметрах."),
     "высота вверх вниз подняться height altitude elevation up down"},
    {CallBlock,
     "void:Увеличить высоту на %int см",
     nullptr,
     QT_TRANSLATE_NOOP("BlockHelp", "Поднимается выше на заданное число сантиметров."),
     "высота вверх подняться выше height altitude elevation up climb"},
    {CallBlock,
     "void:Уменьшить высоту на %int см",
     nullptr,
     QT_TRANSLATE_NOOP("BlockHelp", "Снижается на заданное число сантиметров."),
     "высота вниз снизиться ниже height altitude elevation down descend"},
    {CallBlock,
     "void:Тангаж на %int град.",
     nullptr,
     QT_TRANSLATE_NOOP("BlockHelp",
                       "Наклоняет коптер вперёд или назад (тангаж) на заданный угол в градусах."),
     "тангаж наклон угол pitch tilt angle"},
    {CallBlock,
     "void:Крен на %int град.",
     nullptr,
     QT_TRANSLATE_NOOP("BlockHelp", "Наклоняет коптер вбок (крен) на заданный угол в градусах."),
     "крен наклон угол roll tilt bank angle"},
    {CallBlock,
     "void:Скорость по курсу %int град/сек",
     QT_TRANSLATE_NOOP("BlockHelp", "void:Вращение %int град/с (+ вправо)"),
     QT_TRANSLATE_NOOP(
         "BlockHelp",
         "Вращает коптер на месте с заданной скоростью в градусах в секунду: плюс — вправо, "
         "минус — влево."),
     "поворот вращение разворот курс скорость turn rotate spin yaw speed"},
    {CallBlock,
     "void:Поворот по курсу на %int град.",
     QT_TRANSLATE_NOOP("BlockHelp", "void:Поворот на %int град. (+ вправо)"),
     QT_TRANSLATE_NOOP(
         "BlockHelp",
         "Поворачивает коптер на месте на заданный угол: плюс — вправо (по часовой стрелке), "
         "минус — влево."),
     "поворот повернуть разворот курс угол направо налево turn rotate yaw angle right left"},
    {CallBlock,
     "void:Установить курс на %int град.",
     QT_TRANSLATE_NOOP("BlockHelp", "void:Курс на %int град. (+ вправо)"),
     QT_TRANSLATE_NOOP(
         "BlockHelp",
         "Разворачивает коптер на заданный курс в градусах: 0 — курс на старте, плюс — вправо от "
         "него (по часовой стрелке)."),
     "курс направление поворот повернуть heading yaw direction turn"},
    {CallBlock,
     "void:Установить позицию X:%int Y:%int см",
     QT_TRANSLATE_NOOP("BlockHelp", "void:В точку X:%int Y:%int см"),
     QT_TRANSLATE_NOOP("BlockHelp",
                       "Летит в точку X, Y (в сантиметрах от места старта) и ждёт, пока долетит."),
     "позиция точка координаты лететь position point coordinates goto fly"},
    {CallBlock,
     "void:Установить позицию X:%int Y:%int см без ожидания",
     QT_TRANSLATE_NOOP("BlockHelp", "void:В точку X:%int Y:%int см, не ждать"),
     QT_TRANSLATE_NOOP(
         "BlockHelp",
         "Направляет коптер в точку X, Y и сразу переходит к следующему блоку, пока он летит."),
     "позиция точка координаты лететь position point coordinates goto fly"},
    {CallBlock,
     "void:Переместиться на dX:%int dY:%int см",
     QT_TRANSLATE_NOOP("BlockHelp", "void:Сдвиг dX:%int dY:%int см"),
     QT_TRANSLATE_NOOP(
         "BlockHelp",
         "Смещается на dX и dY сантиметров от того места, где коптер сейчас, и ждёт, пока "
         "долетит."),
     "сместиться переместиться смещение координаты shift offset move"},
    {CallBlock,
     "void:Переместиться на dX:%int dY:%int см без ожидания",
     QT_TRANSLATE_NOOP("BlockHelp", "void:Сдвиг dX:%int dY:%int см, не ждать"),
     QT_TRANSLATE_NOOP(
         "BlockHelp",
         "Направляет коптер на dX и dY сантиметров в сторону и сразу переходит к следующему "
         "блоку."),
     "сместиться переместиться смещение координаты shift offset move"},

    // Sensors
    {CallBlock,
     "int:Высота",
     nullptr,
     QT_TRANSLATE_NOOP("BlockHelp", "Высота коптера над полом, в сантиметрах."),
     "высота датчик height altitude elevation sensor"},
    {CallBlock,
     "int:Крен",
     nullptr,
     QT_TRANSLATE_NOOP("BlockHelp", "Крен коптера сейчас — наклон вбок, в градусах."),
     "крен наклон угол roll tilt angle"},
    {CallBlock,
     "int:Тангаж",
     nullptr,
     QT_TRANSLATE_NOOP("BlockHelp", "Тангаж коптера сейчас — наклон вперёд или назад, в градусах."),
     "тангаж наклон угол pitch tilt angle"},
    {CallBlock,
     "int:Курс",
     nullptr,
     QT_TRANSLATE_NOOP("BlockHelp", "Курс коптера сейчас — куда повёрнут нос, в градусах."),
     "курс направление компас heading yaw direction compass"},
    {CallBlock,
     "int:Расстояние до препятствия",
     nullptr,
     QT_TRANSLATE_NOOP("BlockHelp",
                       "Расстояние до ближайшего препятствия перед датчиком, в сантиметрах."),
     "расстояние дальномер препятствие стена distance range obstacle wall sonar"},
    {CallBlock,
     "int:Джойстик газ",
     nullptr,
     QT_TRANSLATE_NOOP("BlockHelp", "Положение ручки газа на пульте."),
     "джойстик пульт газ ручка joystick remote throttle stick"},
    {CallBlock,
     "int:Джойстик крен",
     nullptr,
     QT_TRANSLATE_NOOP("BlockHelp", "Положение ручки крена на пульте."),
     "джойстик пульт крен ручка joystick remote roll stick"},
    {CallBlock,
     "int:Джойстик тангаж",
     nullptr,
     QT_TRANSLATE_NOOP("BlockHelp", "Положение ручки тангажа на пульте."),
     "джойстик пульт тангаж ручка joystick remote pitch stick"},
    {CallBlock,
     "int:Джойстик курс",
     nullptr,
     QT_TRANSLATE_NOOP("BlockHelp", "Положение ручки курса на пульте."),
     "джойстик пульт курс ручка joystick remote yaw stick"},
    {CallBlock,
     "float:Позиция X",
     nullptr,
     QT_TRANSLATE_NOOP("BlockHelp", "Где коптер по оси X, в метрах от места старта."),
     "позиция координата position coordinate"},
    {CallBlock,
     "float:Позиция Y",
     nullptr,
     QT_TRANSLATE_NOOP("BlockHelp", "Где коптер по оси Y, в метрах от места старта."),
     "позиция координата position coordinate"},
    {CallBlock,
     "float:Позиция Z",
     nullptr,
     QT_TRANSLATE_NOOP("BlockHelp", "Где коптер по оси Z (по высоте), в метрах."),
     "позиция координата высота position coordinate height"},
    {CallBlock,
     "float:Скорость X",
     nullptr,
     QT_TRANSLATE_NOOP("BlockHelp", "Скорость коптера вдоль оси X, в метрах в секунду."),
     "скорость velocity speed"},
    {CallBlock,
     "float:Скорость Y",
     nullptr,
     QT_TRANSLATE_NOOP("BlockHelp", "Скорость коптера вдоль оси Y, в метрах в секунду."),
     "скорость velocity speed"},
    {CallBlock,
     "float:Скорость Z",
     nullptr,
     QT_TRANSLATE_NOOP("BlockHelp", "Скорость коптера вдоль оси Z (вверх), в метрах в секунду."),
     "скорость velocity speed"},
    {CallBlock,
     "float:Акселерометр X",
     nullptr,
     QT_TRANSLATE_NOOP("BlockHelp", "Ускорение вдоль оси X, как его измеряет акселерометр."),
     "акселерометр ускорение accelerometer acceleration"},
    {CallBlock,
     "float:Акселерометр Y",
     nullptr,
     QT_TRANSLATE_NOOP("BlockHelp", "Ускорение вдоль оси Y, как его измеряет акселерометр."),
     "акселерометр ускорение accelerometer acceleration"},
    {CallBlock,
     "float:Акселерометр Z",
     nullptr,
     QT_TRANSLATE_NOOP("BlockHelp", "Ускорение вдоль оси Z, как его измеряет акселерометр."),
     "акселерометр ускорение accelerometer acceleration"},
    {CallBlock,
     "float:Гиросенсор X",
     nullptr,
     QT_TRANSLATE_NOOP("BlockHelp", "Скорость вращения вокруг оси X, как её измеряет гироскоп."),
     "гироскоп гиросенсор вращение gyroscope gyro rotation"},
    {CallBlock,
     "float:Гиросенсор Y",
     nullptr,
     QT_TRANSLATE_NOOP("BlockHelp", "Скорость вращения вокруг оси Y, как её измеряет гироскоп."),
     "гироскоп гиросенсор вращение gyroscope gyro rotation"},
    {CallBlock,
     "float:Гиросенсор Z",
     nullptr,
     QT_TRANSLATE_NOOP("BlockHelp", "Скорость вращения вокруг оси Z, как её измеряет гироскоп."),
     "гироскоп гиросенсор вращение gyroscope gyro rotation"},
    {CallBlock,
     "float:Напряжение батареи",
     nullptr,
     QT_TRANSLATE_NOOP("BlockHelp",
                       "Напряжение батареи в вольтах: чем оно ниже, тем скорее пора садиться."),
     "батарея аккумулятор заряд напряжение battery charge voltage"},
    {CallBlock,
     "bool:Была команда включить двигатели",
     nullptr,
     QT_TRANSLATE_NOOP("BlockHelp", "Верно, если с пульта пришла команда включить двигатели."),
     "команда двигатели моторы пульт arm command motors remote"},

    // Conditions
    {StartBlock,
     "void: Старт      ",
     nullptr,
     QT_TRANSLATE_NOOP("BlockHelp",
                       "Программа начинается здесь: блоки под «Старт» выполняются по порядку."),
     "старт начало программа start begin program"},
    {IfBlock,
     "void:Если %bool то:",
     nullptr,
     QT_TRANSLATE_NOOP("BlockHelp", "Выполняет блоки внутри, только если условие верно."),
     "если условие проверка if condition check when"},
    {IfElseBlock,
     "void:Если %bool то:",
     nullptr,
     QT_TRANSLATE_NOOP(
         "BlockHelp",
         "Если условие верно, выполняет блоки до «иначе», а если нет — блоки после него."),
     "если иначе условие проверка if else otherwise condition check"},
    {WhileBlock,
     "void:Пока верно %bool выполнять:",
     nullptr,
     QT_TRANSLATE_NOOP("BlockHelp", "Повторяет блоки внутри снова и снова, пока условие верно."),
     "цикл повтор повторять пока loop repeat while"},
    {RepeatBlock,
     "void:Повторить %int раз",
     nullptr,
     QT_TRANSLATE_NOOP("BlockHelp", "Выполняет блоки внутри заданное число раз."),
     "цикл повтор повторить раз счет loop repeat times count"},
    {LogicBlock,
     "bool:%bool и %bool",
     nullptr,
     QT_TRANSLATE_NOOP("BlockHelp", "Верно, когда верны оба условия."),
     "и оба логика and both logic"},
    {LogicBlock,
     "bool:%bool или %bool",
     nullptr,
     QT_TRANSLATE_NOOP("BlockHelp", "Верно, когда верно хотя бы одно из условий."),
     "или логика or either logic"},
    {CompareBlock,
     "bool:  %a < %a  ",
     nullptr,
     QT_TRANSLATE_NOOP("BlockHelp", "Верно, когда левое значение меньше правого."),
     "меньше сравнение less compare"},
    {CompareBlock,
     "bool:  %a <= %a  ",
     nullptr,
     QT_TRANSLATE_NOOP("BlockHelp", "Верно, когда левое значение меньше правого или равно ему."),
     "меньше равно сравнение less equal compare"},
    {CompareBlock,
     "bool:  %a > %a  ",
     nullptr,
     QT_TRANSLATE_NOOP("BlockHelp", "Верно, когда левое значение больше правого."),
     "больше сравнение greater more compare"},
    {CompareBlock,
     "bool:  %a >= %a  ",
     nullptr,
     QT_TRANSLATE_NOOP("BlockHelp", "Верно, когда левое значение больше правого или равно ему."),
     "больше равно сравнение greater more equal compare"},
    {CompareBlock,
     "bool:  %a = %a  ",
     QT_TRANSLATE_NOOP("BlockHelp", "bool:  %a = %a ?  "),
     QT_TRANSLATE_NOOP(
         "BlockHelp",
         "Проверяет, равны ли два значения. Переменную не меняет: для этого есть «присвоить»."),
     "равно равны равенство сравнение проверка equal equals compare check"},
    {CompareBlock,
     "bool: истина ",
     nullptr,
     QT_TRANSLATE_NOOP("BlockHelp", "Всегда верно."),
     "истина правда верно да true yes"},
    {CompareBlock,
     "bool: ложь ",
     nullptr,
     QT_TRANSLATE_NOOP("BlockHelp", "Всегда неверно."),
     "ложь неверно нет false no"},
    {CallBlock,
     "void: прервать цикл ",
     nullptr,
     QT_TRANSLATE_NOOP("BlockHelp",
                       "Выходит из цикла, в котором стоит: дальше выполняются блоки после цикла."),
     "прервать выйти цикл стоп break exit loop stop"},
    {ReturnBlock,
     "void: остановить все ",
     nullptr,
     QT_TRANSLATE_NOOP("BlockHelp", "Останавливает программу или функцию, в которой стоит."),
     "остановить стоп конец выход stop end exit return"},
    {ReturnBlock,
     "a: вернуть %a",
     nullptr,
     QT_TRANSLATE_NOOP("BlockHelp", "Завершает функцию и отдаёт значение туда, откуда её вызвали."),
     "вернуть результат функция return result function"},

    // Controls
    {CallBlock,
     "void:Подождать %n секунд",
     nullptr,
     QT_TRANSLATE_NOOP("BlockHelp", "Ждёт заданное число секунд, потом выполняет следующий блок."),
     "ждать подождать пауза задержка время секунды wait pause delay time seconds"},
    {CallBlock,
     "void:Подождать %n микросекунд",
     nullptr,
     QT_TRANSLATE_NOOP("BlockHelp", "Ждёт заданное число микросекунд (миллионных долей секунды)."),
     "ждать подождать пауза задержка время wait pause delay time microseconds"},
    {CallBlock,
     "void:Напечатать %a",
     nullptr,
     QT_TRANSLATE_NOOP("BlockHelp", "Отправляет значение в журнал полёта на компьютере."),
     "напечатать печать вывод сообщение журнал print write log message"},
    {CallBlock,
     "void:Запустить двигатели",
     nullptr,
     QT_TRANSLATE_NOOP("BlockHelp", "Включает двигатели на земле, не взлетая."),
     "двигатели моторы включить запуск motors engines arm start"},
    {CallBlock,
     "void:Остановить двигатели",
     nullptr,
     QT_TRANSLATE_NOOP("BlockHelp", "Выключает двигатели."),
     "двигатели моторы выключить остановить motors engines disarm stop"},
    {CallBlock,
     "void:Открыть захват",
     nullptr,
     QT_TRANSLATE_NOOP("BlockHelp", "Открывает захват, отпуская груз."),
     "захват клешня открыть груз claw gripper open"},
    {CallBlock,
     "void:Закрыть захват",
     nullptr,
     QT_TRANSLATE_NOOP("BlockHelp", "Закрывает захват, чтобы держать груз."),
     "захват клешня закрыть груз claw gripper close"},
    {CallBlock,
     "void:Процент открытия захвата %int",
     nullptr,
     QT_TRANSLATE_NOOP("BlockHelp",
                       "Открывает захват частично: 0 — закрыт, 100 — открыт полностью."),
     "захват клешня процент claw gripper percent"},
    {CallBlock,
     "void:Передний светодиод R:%int G:%int B:%int",
     nullptr,
     QT_TRANSLATE_NOOP(
         "BlockHelp",
         "Зажигает передний светодиод цветом из красной, зелёной и синей долей, каждая от 0 до "
         "255."),
     "светодиод свет цвет лампа led light colour color rgb"},
    {CallBlock,
     "void:Задний светодиод R:%int G:%int B:%int",
     nullptr,
     QT_TRANSLATE_NOOP(
         "BlockHelp",
         "Зажигает задний светодиод цветом из красной, зелёной и синей долей, каждая от 0 до "
         "255."),
     "светодиод свет цвет лампа led light colour color rgb"},
    {CallBlock,
     "void:Перезагрузить",
     nullptr,
     QT_TRANSLATE_NOOP("BlockHelp",
                       "Перезапускает полётный контроллер; программа на этом останавливается."),
     "перезагрузка перезапуск reboot restart reset"},
    {CallBlock,
     "void:Установить режим переопределения команд",
     nullptr,
     QT_TRANSLATE_NOOP("BlockHelp", "Команды программы полностью заменяют команды пульта."),
     "режим пульт переопределение mode override remote manual"},
    {CallBlock,
     "void:Установить режим смешения команд",
     nullptr,
     QT_TRANSLATE_NOOP("BlockHelp", "Команды программы складываются с командами пульта."),
     "режим пульт смешение mode mixed fusion remote"},

    // Math
    {ArithmeticBlock,
     "n:%n  +  %n",
     nullptr,
     QT_TRANSLATE_NOOP("BlockHelp", "Сумма двух чисел."),
     "плюс сложение сложить сумма plus add sum"},
    {ArithmeticBlock,
     "n:%n  -  %n",
     nullptr,
     QT_TRANSLATE_NOOP("BlockHelp", "Разность двух чисел."),
     "минус вычитание вычесть разность minus subtract difference"},
    {ArithmeticBlock,
     "n:%n  *  %n",
     nullptr,
     QT_TRANSLATE_NOOP("BlockHelp", "Произведение двух чисел."),
     "умножить умножение произведение times multiply product"},
    {ArithmeticBlock,
     "n:%n  /  %n",
     nullptr,
     QT_TRANSLATE_NOOP("BlockHelp", "Частное: первое число, делённое на второе."),
     "делить деление частное divide division quotient"},
    {ArithmeticBlock,
     "n:-  %n",
     nullptr,
     QT_TRANSLATE_NOOP("BlockHelp", "Число с противоположным знаком."),
     "минус противоположное знак minus negative negate"},
    {AssignBlock,
     "a:%a  =  %a",
     QT_TRANSLATE_NOOP("BlockHelp", "a:присвоить %a значение %a"),
     QT_TRANSLATE_NOOP(
         "BlockHelp",
         "Записывает в переменную новое значение, например: присвоить счётчик значение счётчик + "
         "1."),
     "присвоить задать записать переменная значение set assign store variable value"},
    {CallBlock,
     "n:модуль %n",
     nullptr,
     QT_TRANSLATE_NOOP("BlockHelp", "Модуль числа: то же число без знака минус."),
     "модуль абсолютное abs absolute"},
    {CallBlock,
     "n:кв. корень %n",
     nullptr,
     QT_TRANSLATE_NOOP("BlockHelp", "Квадратный корень из числа."),
     "корень квадратный sqrt square root"},
    {CallBlock,
     "n:%n в степени %n",
     nullptr,
     QT_TRANSLATE_NOOP("BlockHelp", "Первое число в степени второго."),
     "степень возвести pow power exponent"},
    {CallBlock,
     "n:синус %n",
     nullptr,
     QT_TRANSLATE_NOOP("BlockHelp", "Синус угла, заданного в радианах."),
     "синус тригонометрия sin sine trigonometry"},
    {CallBlock,
     "n:косинус %n",
     nullptr,
     QT_TRANSLATE_NOOP("BlockHelp", "Косинус угла, заданного в радианах."),
     "косинус тригонометрия cos cosine trigonometry"},
    {CallBlock,
     "n:тангенс %n",
     nullptr,
     QT_TRANSLATE_NOOP("BlockHelp", "Тангенс угла, заданного в радианах."),
     "тангенс тригонометрия tan tangent trigonometry"},
    {CallBlock,
     "n:арксинус %n",
     nullptr,
     QT_TRANSLATE_NOOP("BlockHelp", "Угол в радианах, синус которого равен числу."),
     "арксинус угол тригонометрия asin arcsine angle trigonometry"},
    {CallBlock,
     "n:арккосинус %n",
     nullptr,
     QT_TRANSLATE_NOOP("BlockHelp", "Угол в радианах, косинус которого равен числу."),
     "арккосинус угол тригонометрия acos arccosine angle trigonometry"},
    {CallBlock,
     "n:арктангенс %n %n",
     nullptr,
     QT_TRANSLATE_NOOP(
         "BlockHelp",
         "Угол в радианах по двум сторонам: арктангенс первого числа, делённого на второе."),
     "арктангенс угол тригонометрия atan arctangent angle trigonometry"},
    {CallBlock,
     "float:Пи",
     nullptr,
     QT_TRANSLATE_NOOP("BlockHelp", "Число пи, 3,14159…"),
     "пи число константа pi number constant"},
};

// Taken from the array itself, so a new row is counted without any other edit; with the present
// table it is 87. This works because rows is a true array here; on a pointer the same division
// would give a wrong number. The cast to int matches the loop index and the int indices stored in
// the hash.
const int rowTotal = int(sizeof(rows) / sizeof(rows[0]));

// Rows by every form of their signature; rows 1 and 2 of the conditions share one.
const QHash<QString, QVector<int>> &rowsBySignature()
{
    // A function-local static is built on the first call and kept for the rest of the run, so the
    // 87 rows are expanded into their forms once and not at each lookup. Building it late also
    // means the translated forms are asked for when help is first needed, not during static
    // initialisation, when no translator could be installed yet.
    static const QHash<QString, QVector<int>> table = [] {
        QHash<QString, QVector<int>> indices;
        // Rows are added in table order, so where several rows share a form their indices stand in
        // ascending palette order.
        for (int i = 0; i < rowTotal; ++i) {
            // One row is entered under several keys: the Russian source, its translation and the
            // English forms, present and earlier. A block read from an older file or made in
            // another language therefore reaches the same row as a new one, and the row itself has
            // to hold only the Russian signature.
            for (const QString &form : BlockCatalogue::signatureForms(rows[i].signature)) {
                // The index operator inserts an empty vector for a form not seen before, so the
                // first row and later ones take the same path. The reference is used only until
                // the end of this pass, because a later insertion into the hash may move its
                // values.
                QVector<int> &atForm = indices[form];
                // The forms of one row may repeat, for example when the interface is Russian and
                // the translation equals the source; the check keeps the row from being listed
                // twice. Different rows with the same form are both kept: the if block (row 42)
                // and the if-else block (row 43) give the list 42, 43 under their common
                // signature.
                if (!atForm.contains(i))
                    atForm.append(i);
            }
        }
        return indices;
    }();
    return table;
}

// The shown text in the signature's own language: a Russian signature shows
// Russian, an English one English, and a signature that reads the same in
// both languages follows the studio's.
QString shownText(const Row &row, const QString &signature)
{
    // The signature is looked up in "BlocksLibrary", the context in which the catalogue marks its
    // signatures, while the shown text further down uses this file's own context. Swapping the two
    // would find no translation. Needs a row whose shown text is not null; shownLabels checks that
    // before it calls.
    const QString english = BlockCatalogue::englishText("BlocksLibrary", row.signature);
    // An empty result means the signature has no English translation, which counts as reading the
    // same. The second test covers a translation identical to the signature at hand, from which
    // the language can't be told either.
    const bool sameInBothLanguages = english.isEmpty() || english == signature;
    // The signature must also be the Russian source. Without that test, an English signature that
    // equals its translation would be taken for one that reads the same in both languages, and its
    // labels would follow the studio's language. A comparison such as "bool:  %a = %a  " with no
    // English text of its own passes both tests, so its shown text comes from the translator in
    // use.
    if (sameInBothLanguages && signature == QString::fromUtf8(row.signature))
        return QCoreApplication::translate(context, row.shown);
    // Here the signature is the Russian source and does have a different English form, so the
    // block is a Russian one. Its shown text is taken straight from the row, past the translator,
    // or a Russian block would change its labels in a studio that runs in English.
    if (signature == QString::fromUtf8(row.signature))
        return QString::fromUtf8(row.shown);
    // Any other form is treated as English, including the wordings of earlier versions, which
    // equal neither the source nor the present translation. The English text is asked for by name
    // and not through translate(), so it doesn't depend on the interface language.
    const QString shownEnglish = BlockCatalogue::englishText(context, row.shown);
    // With no English translation the Russian shown text is used, so the caller gets a text it can
    // parse and not an empty one.
    return shownEnglish.isEmpty() ? QString::fromUtf8(row.shown) : shownEnglish;
}

} // namespace

// Returns the row for a block, or null when the signature is unknown or belongs to blocks of
// another type only. The pointer leads into the static table: the caller doesn't own it and may
// keep it.
const Row *rowOf(ObjectType type, const QString &signature)
{
    // rowsBySignature() returns a reference to one and the same hash, so this iterator and the
    // constEnd() below belong together and may be compared. constFind() also adds no entry for an
    // unknown signature, as the index operator would on a hash that can be changed.
    const auto found = rowsBySignature().constFind(signature);
    if (found == rowsBySignature().constEnd())
        return nullptr;
    for (int index : found.value()) {
        // The signature alone is not enough: "void:Если %bool то:" leads to both rows 42 and 43.
        // For IfElseBlock the loop passes over 42, whose type is IfBlock, and returns 43. Two rows
        // with the same type and signature would make the later one unreachable, so that pair has
        // to stay unique in the table.
        if (rows[index].type == type)
            return &rows[index];
    }
    return nullptr;
}

// Returns the labels to draw in place of the signature's own. An empty list means that the block
// keeps what it has, whether because it has no row, its row has no shown text, or the shown text
// doesn't fit its slots. Only the wording is replaced; the signature that identifies the block
// stays untouched.
QStringList shownLabels(ObjectType type, const QString &signature)
{
    const Row *row = rowOf(type, signature);
    if (!row || !row->shown)
        return QStringList();
    // Both texts go through the same parser, so they can be compared slot by slot. For the turn
    // block, "void:Поворот по курсу на %int град." and "void:Поворот на %int град. (+ вправо)"
    // both give a void result and one int slot, so the second one's labels are accepted. A shown
    // text therefore has to be a full signature, with its result type and placeholders, and not
    // just a caption.
    const SignatureShape own = signatureShape(signature);
    const SignatureShape shown = signatureShape(shownText(*row, signature));
    // A shown text that would move or change a slot is a broken translation:
    // the block keeps its signature's labels.
    if (shown.resultType != own.resultType || shown.slotTypes != own.slotTypes)
        return QStringList();
    return shown.labels;
}

// The tooltip is translated at each call and not stored, so it follows the translator installed at
// that moment; with no translation Qt returns the Russian source. Unlike the labels, it doesn't
// look at the language of the block's signature. A null row gives a null string.
QString toolTip(const Row *row)
{
    return row ? QCoreApplication::translate(context, row->toolTip) : QString();
}

// The words are not translated, because each row lists Russian and English ones side by side and a
// search can match either language. A null row gives an empty list.
QStringList keywords(const Row *row)
{
    if (!row)
        return QStringList();
    // The table's text is UTF-8, so the Cyrillic words need fromUtf8(). Each space separates two
    // entries, which means a phrase can't be one keyword: "посадка сесть приземлиться land
    // landing" gives five words. Lower case lets a caller match without regard to case once it has
    // lowered its own text, and skipping empty parts keeps a doubled space from adding an empty
    // keyword.
    return QString::fromUtf8(row->keywords).toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Together with rowAt() this lets a caller walk the whole table in palette order, from 0 to one
// less than this count.
int rowCount()
{
    return rowTotal;
}

// The result is a reference and can't express "no such row", so an index outside the table is
// moved to the nearest end: -1 gives the first row, and 87 gives row 86, the last. This relies on
// the table having at least one row, since otherwise the upper bound would be -1, below the lower
// one.
const Row &rowAt(int index)
{
    return rows[qBound(0, index, rowTotal - 1)];
}

} // namespace BlockHelp
