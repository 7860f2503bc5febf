// Loads the compiled translations from the resources and checks every Russian
// text the studio shows against its English translation, under its context.
#include "app/resources.h"
#include "library/blockcatalogue.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QTranslator>
#include <QXmlStreamReader>

namespace {

// One expectation: the lookup key, context plus source, and the text that must come back for it.
// The fields are plain pointers to string literals, which live as long as the program, so nothing
// here owns or frees memory. The literals hold UTF-8 bytes and become QString where the rows are
// built.
struct TextPair
{
    // Half of the lookup key: the same source under another context is a different entry. It is
    // converted with fromLatin1, so a context with letters outside Latin-1 would reach the
    // translator garbled.
    const char *context;
    // The other half of the key, matched exactly. Spaces and line breaks belong to it: "void:
    // Старт      " with its trailing spaces is found, while the same words without them are not.
    const char *source;
    // Compared character for character with the translator's answer, so odd spacing must be copied
    // as it is: "void:Подождать %n секунд" expects "void: Delay %n seconds", with a space after
    // the colon that the source lacks. Markers such as %1 and %int stay in the text, because the
    // test does not fill them in.
    const char *english;
};

// Every Russian text with the English text the English translation must give it.
const TextPair englishTexts[] = {
    {"MainWindow", "KivoraStudio", "KivoraStudio"},
    {"MainWindow", "Хотите выйти из программы?", "Do you want to quit the studio?"},
    {"MainWindow", "Сохранить изменения?", "Save changes?"},
    {"QCoreApplication", "void:", "void:"},
    {"QCoreApplication", "void:иначе:", "void:else:"},
    {"QCoreApplication",
     "Некорректное имя идентификатора. Имя не должно: \n1) содержать символы (кроме нижнего "
     "подчеркивания: _) \n2) начинаться с цифры \n",
     "Invalid name. A name must not: \n1) contain special characters (except the underscore: _) "
     "\n2) start with a digit \n"},
    {"pCommon", "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЫЭЮЯ", "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЫЭЮЯ"},
    {"pCommon", "абвгдеёжзийклмнопрстуфхцчшщыэюя", "абвгдеёжзийклмнопрстуфхцчшщыэюя"},
    {"BlocksLibrary",
     "Ошибка при создании переменной. Такое имя уже есть!",
     "Cannot create the variable: a variable with this name already exists."},
    {"BlocksLibrary",
     "Некорректное имя переменной. Имя не должно: \n1) быть пустым \n2) содержать символы (кроме "
     "нижнего подчеркивания: _) \n3) начинаться с цифры \n",
     "Invalid variable name. A name must not: \n1) be empty \n2) contain special characters "
     "(except the underscore: _) \n3) start with a digit \n"},
    {"BlocksLibrary",
     "Ошибка при создании функции. Имена параметров не должны совпадать!",
     "Cannot create the function: two parameters have the same name."},
    {"BlocksLibrary",
     "Ошибка при создании функции. Имя функции не может быть пустым, содержать символы или "
     "начинаться с цифры!",
     "Cannot create the function: its name must not be empty, contain special characters or start "
     "with a digit."},
    {"BlocksLibrary",
     "Ошибка при создании функции. Имя параметра не может быть пустым, содержать символы или "
     "начинаться с цифры!",
     "Cannot create the function: a parameter name must not be empty, contain special characters "
     "or start with a digit."},
    {"BlocksLibrary",
     "Ошибка при создании функции. Функция с такой сигнатурой (именем и параметрами) уже есть!",
     "Cannot create the function: a function with this name and these parameters already exists."},
    {"BlocksLibrary", "Движение", "Motion"},
    {"BlocksLibrary", "Датчики", "Sensors"},
    {"BlocksLibrary", "Условия", "Conditions"},
    {"BlocksLibrary", "Управление", "Controls"},
    {"BlocksLibrary", "Математика", "Math"},
    {"BlocksLibrary", "Мои блоки", "My blocks"},
    {"BlocksLibrary", "void: Старт      ", "void: Start      "},
    {"BlocksLibrary", "void:Автовзлет", "void:Takeoff"},
    {"BlocksLibrary", "void:Автопосадка", "void:Land"},
    {"BlocksLibrary", "void:Вперед на %int см", "void:Forward %int cm"},
    {"BlocksLibrary", "void:Назад на %int см", "void:Back %int cm"},
    {"BlocksLibrary", "void:Вправо на %int см", "void:Right %int cm"},
    {"BlocksLibrary", "void:Влево на %int см", "void:Left %int cm"},
    {"BlocksLibrary", "void:Установить высоту %int см", "void:Set elevation %int cm"},
    {"BlocksLibrary", "void:Увеличить высоту на %int см", "void:Increase elevation by %int cm"},
    {"BlocksLibrary", "void:Уменьшить высоту на %int см", "void:Reduce elevation by %int cm"},
    {"BlocksLibrary", "void:Тангаж на %int град.", "void:Set pitch %int deg."},
    {"BlocksLibrary", "void:Крен на %int град.", "void:Set roll %int deg."},
    {"BlocksLibrary", "void:Скорость по курсу %int град/сек", "void:Set yaw rate %int deg/s"},
    {"BlocksLibrary", "void:Поворот по курсу на %int град.", "void:Turn yaw %int deg."},
    {"BlocksLibrary", "void:Установить курс на %int град.", "void:Set yaw %int deg."},
    {"BlocksLibrary",
     "void:Установить позицию X:%int Y:%int см",
     "void:Set position X:%int Y:%int cm"},
    {"BlocksLibrary",
     "void:Установить позицию X:%int Y:%int см без ожидания",
     "void:Set position X:%int Y:%int cm non-blocking"},
    {"BlocksLibrary", "void:Переместиться на dX:%int dY:%int см", "void:Shift dX:%int dY:%int cm"},
    {"BlocksLibrary", "int:Высота", "int:Elevation"},
    {"BlocksLibrary", "int:Крен", "int:Roll"},
    {"BlocksLibrary", "int:Тангаж", "int:Pitch"},
    {"BlocksLibrary", "int:Курс", "int:Yaw"},
    {"BlocksLibrary", "int:Расстояние до препятствия", "int:Distance to obstacle (cm)"},
    {"BlocksLibrary", "int:Джойстик газ", "int:Joystick throttle"},
    {"BlocksLibrary", "int:Джойстик крен", "int:Joystick roll"},
    {"BlocksLibrary", "int:Джойстик тангаж", "int:Joystick pitch"},
    {"BlocksLibrary", "int:Джойстик курс", "int:Joystick yaw"},
    {"BlocksLibrary", "float:Позиция X", "float:Position X"},
    {"BlocksLibrary", "float:Позиция Y", "float:Position Y"},
    {"BlocksLibrary", "float:Позиция Z", "float:Position Z"},
    {"BlocksLibrary", "float:Скорость X", "float:Speed X"},
    {"BlocksLibrary", "float:Скорость Y", "float:Speed Y"},
    {"BlocksLibrary", "float:Скорость Z", "float:Speed Z"},
    {"BlocksLibrary", "float:Акселерометр X", "float:Accelerometer X"},
    {"BlocksLibrary", "float:Акселерометр Y", "float:Accelerometer Y"},
    {"BlocksLibrary", "float:Акселерометр Z", "float:Accelerometer Z"},
    {"BlocksLibrary", "float:Гиросенсор X", "float:Gyroscope X"},
    {"BlocksLibrary", "float:Гиросенсор Y", "float:Gyroscope Y"},
    {"BlocksLibrary", "float:Гиросенсор Z", "float:Gyroscope Z"},
    {"BlocksLibrary", "float:Напряжение батареи", "float:Battery voltage"},
    {"BlocksLibrary", "bool:Была команда включить двигатели", "bool:Motors-on command received"},
    {"BlocksLibrary", "void:Пока верно %bool выполнять:", "void:While %bool do:"},
    {"BlocksLibrary", "void:Повторить %int раз", "void:Repeat %int times"},
    {"BlocksLibrary", "bool:%bool и %bool", "bool:%bool and %bool"},
    {"BlocksLibrary", "bool:%bool или %bool", "bool:%bool or %bool"},
    {"BlocksLibrary", "bool: истина ", "bool: true "},
    {"BlocksLibrary", "bool: ложь ", "bool: false "},
    {"BlocksLibrary", "void: прервать цикл ", "void: break out of the loop "},
    {"BlocksLibrary", "void: остановить все ", "void: stop everything "},
    {"BlocksLibrary", "a: вернуть %a", "a: return %a"},
    {"BlocksLibrary", "void:Подождать %n секунд", "void: Delay %n seconds"},
    {"BlocksLibrary", "void:Подождать %n микросекунд", "void: Delay %n microseconds"},
    {"BlocksLibrary", "void:Напечатать %a", "void: Print %a"},
    {"BlocksLibrary", "void:Запустить двигатели", "void:Start the motors"},
    {"BlocksLibrary", "void:Остановить двигатели", "void:Stop the motors"},
    {"BlocksLibrary", "void:Открыть захват", "void:Open claw"},
    {"BlocksLibrary", "void:Закрыть захват", "void:Close claw"},
    {"BlocksLibrary", "void:Процент открытия захвата %int", "void:Open claw to %int percent"},
    {"BlocksLibrary",
     "void:Передний светодиод R:%int G:%int B:%int",
     "void:Front LED R:%int G:%int B:%int"},
    {"BlocksLibrary",
     "void:Задний светодиод R:%int G:%int B:%int",
     "void:Back LED R:%int G:%int B:%int"},
    {"BlocksLibrary", "void:Перезагрузить", "void:Reboot"},
    {"BlocksLibrary",
     "void:Установить режим переопределения команд",
     "void:Set manual override mode"},
    {"BlocksLibrary", "void:Установить режим смешения команд", "void:Set manual mixed mode"},
    {"BlocksLibrary", "n:модуль %n", "n:absolute value %n"},
    {"BlocksLibrary", "n:кв. корень %n", "n:square root %n"},
    {"BlocksLibrary", "n:%n в степени %n", "n:%n to the power %n"},
    {"BlocksLibrary", "n:синус %n", "n:sine %n"},
    {"BlocksLibrary", "n:косинус %n", "n:cosine %n"},
    {"BlocksLibrary", "n:тангенс %n", "n:tangent %n"},
    {"BlocksLibrary", "n:арксинус %n", "n:arcsin %n"},
    {"BlocksLibrary", "n:арккосинус %n", "n:arccos %n"},
    {"BlocksLibrary", "n:арктангенс %n %n", "n:arctan %n %n"},
    {"BlocksLibrary", "float:Пи", "float:Pi"},
    {"ProgramCompiler",
     "Программа не скомпилировалась: в ней есть ошибки. Блоки с ошибками отмечены, а что в "
     "них не так, написано в панели запуска.",
     "The program did not compile: it has mistakes. The blocks with mistakes are marked, and "
     "the run panel says what is wrong with them."},
    {"ProgramUploader",
     "Программатор не может найти файл прошивки",
     "The programmer can't find the firmware file"},
    {"ProgramUploader",
     "Не удается подключиться к плате",
     "It is not possible to connect to the board"},
    {"ProgramUploader",
     "Произошла ошибка при загрузке вашей программы в плату",
     "An error occurred when uploading your program to the board"},
    {"ProgramUploader",
     "Программатор не отвечает. Проверьте правильность выбранной платы или порта",
     "The programmer does not respond. Check that the selected board or port is correct"},
    {"ProgramUploader",
     "Произошла ошибка при загрузке прошивки. Убедитесь что программа VantorGroundStation запущена "
     "и попробуйте снова.",
     "An error occurred while loading the firmware. Make sure the VantorGroundStation program is "
     "running and try again."},
    {"ProgramUploader",
     "Произошла ошибка при загрузке прошивки. Убедитесь что компьютер подключен к Wi-Fi сети "
     "Vantor и отображается в VantorGroundStation.",
     "An error occurred while loading the firmware. Make sure the computer connect to the Vantor "
     "Wi-Fi network and display in the VantorGroundStation."},
    {"ProgramUploader",
     "Произошла ошибка при загрузке прошивки. Vantor отключился от VantorGroundStation во время "
     "прошивки. Подключите его снова или перезагрузите питание Vantor.",
     "An error occurred while loading the firmware. Vantor has disconnected from "
     "VantorGroundStation during firmware. Reconnect it or restart Vantor power."},
    {"ProgramUploader",
     "Произошла ошибка при загрузке прошивки. Попробуйте еще раз.",
     "An error occurred while loading the firmware. Try again."},
    {"QMessageBox", "Сохранить проект", "Save project"},
    {"QMessageBox", "Открыть проект", "Open project"},
    {"QMessageBox", "Файл не выбран!", "No file was selected."},
    {"QMessageBox", "Да", "Yes"},
    {"QMessageBox", "Нет", "No"},
    {"QMessageBox", "Отмена", "Cancel"},
    {"QMessageBox", "Не удается открыть файл лога: ", "Cannot open the log file: "},
    {"QMessageBox", "Требуется число", "Number required"},
    {"QMessageBox",
     "В данный слот необходимо ввести числовое значение",
     "This slot takes a number."},
    {"QMessageBox", "Ошибка в программе:\n\n", "Error in the program:\n\n"},
    {"QComboBox", "Целое число", "Integer"},
    {"QComboBox", "Дробное число", "Decimal number"},
    {"QComboBox", "Строка", "String"},
    {"QComboBox", "Символ", "Character"},
    {"QComboBox", "Логическое значение", "Boolean"},
    {"QComboBox", "Ничего", "Nothing"},
    {"QComboBox", "Целое ", "Integer "},
    {"QComboBox", "Дробное", "Decimal"},
    {"QComboBox", "Логическое", "Boolean"},
    {"QLabel", "Имя функции:", "Function name:"},
    {"QLabel", "Возвращаемое значение:", "Return value:"},
    {"QLineEdit", "введите имя", "Enter name"},
    {"QLineEdit", "имя параметра", "Parameter name"},
    {"QPushButton", "Создать функцию", "Create function"},
    {"QPushButton", "+  Добавить параметр", "+  Add parameter"},
    {"QPushButton", "Цвет", "Colour"},
    {"SaveLoadPanel", "Сохранить", "Save"},
    {"SaveLoadPanel", "Открыть", "Open"},
    {"SaveLoadPanel", "Сохранить как", "Save as"},
    {"SaveLoadPanel", "Сохранить как...", "Save as..."},
    {"SaveLoadPanel", "Выберите файл...", "Choose file..."},
    {"SaveLoadPanel", "Сохранить\nкартинку", "Save\npicture"},
    {"SaveLoadPanel", "Сохранить картинку", "Save picture"},
    {"SaveLoadPanel", "Фон холста", "Canvas background"},
    {"SaveLoadPanel", "На холсте нет блоков.", "There are no blocks on the canvas."},
    {"SaveLoadPanel",
     "Не удалось записать картинку в файл\n%1",
     "Could not write the picture to the file\n%1"},
    {"BlocksLibrary", "Поиск блока", "Find a block"},
    {"SaveLoadPanel", "Компиляция \n программы", "Compile \n program"},
    {"SaveLoadPanel", "Загрузить \n программу", "Flash \n program"},
    {"SaveLoadPanel", "Ошибки в программе:\n", "Errors in the program:\n"},
    {"RunPanel", "Подождите", "Please wait"},
    {"RunPanel",
     "Программа ещё компилируется. Новый запуск возможен после окончания компиляции.",
     "The program is still being compiled. A new run can start once the compilation is over."},
    {"RunPanel",
     "Программа ещё загружается. Новый запуск возможен после окончания загрузки.",
     "The program is still being flashed. A new run can start once the flashing is over."},
    {"SafeFile", "папки %1 нет", "the folder %1 does not exist"},
    {"SafeFile", "%1 — это файл, а не папка", "%1 is a file, not a folder"},
    {"SafeFile", "по этому пути лежит папка", "there is a folder at this path"},
    {"SafeFile",
     "в папку %1 нельзя записывать: она только для чтения или у вас нет на неё прав",
     "the folder %1 cannot be written to: it is read-only or you have no permission for it"},
    {"SafeFile", "ошибка системы: %1", "system error: %1"},
    {"SafeFile", "на диске не осталось места", "there is no space left on the disk"},
    {"SafeFile",
     "файл больше, чем система разрешает записать",
     "the file is larger than the system allows to write"},
    {"SafeFile", "диск только для чтения", "the disk is read-only"},
    {"SafeFile",
     "диск не принял данные (ошибка ввода-вывода)",
     "the disk did not take the data (input/output error)"},
    {"SafeFile", "Файл %1 не записан: %2.", "The file %1 was not written: %2."},
    {"SafeFile",
     "это ссылка на файл в другой папке, а по таким ссылкам студия не пишет",
     "it is a link to a file in another folder, and the studio does not write through such links"},
    {"PreferencesManager",
     "Настройки этого сеанса не сохранены, прежний файл настроек не изменён.",
     "The settings of this session were not saved; the previous settings file is unchanged."},
    {"CodeSaver",
     "Проект не сохранён, файл на диске остался прежним.",
     "The project was not saved; the file on the disk is as it was."},
    {"CodeSaver", "Блоки не скопированы.", "The blocks were not copied."},
    {"CodeSaver",
     "Поэтому программа не собрана и не загружена.",
     "So the program was neither compiled nor uploaded."},
    {"Autosaver",
     "В папку %1 нельзя записывать: её нет, она только для чтения или у вас нет на неё прав.",
     "The folder %1 cannot be written to: it is missing, read-only, or you have no permission for "
     "it."},
    {"Autosaver", "Автосохранение не работает", "Autosave is not working"},
    {"Autosaver",
     "Копия несохранённой работы не обновляется, пока это не исправлено. Сохраняйте проект сами "
     "(Ctrl+S).",
     "The copy of unsaved work is not updated until this is put right. Save the project yourself "
     "(Ctrl+S)."},
    {"Autosaver", "Есть ещё несохранённая работа", "More unsaved work is waiting"},
    {"Autosaver",
     "Осталось копий несохранённой работы: %1. Их предложит следующая запущенная студия.",
     "Copies of unsaved work left: %1. The next studio started will offer them."},
    {"Autosaver", "Копия %1 из %2.", "Copy %1 of %2."},
    // A project file another program wrote meanwhile: before a save, and
    // offered for opening again.
    {"SaveLoadPanel", "Файл проекта изменён", "The project file has changed"},
    {"SaveLoadPanel",
     "После того как студия открыла или сохранила файл %1, его записала другая программа (может "
     "быть, другая студия с тем же проектом).",
     "Another program (perhaps another studio with the same project) has written the file %1 "
     "since this studio opened or saved it."},
    {"SaveLoadPanel",
     "«Перезаписать»: в файле будет программа с этого холста, а то, что записала другая "
     "программа, пропадёт. «Сохранить под новым именем»: останется и то и другое. «Отмена»: "
     "ничего не записывается.",
     "“Overwrite”: the file will hold the program on this canvas, and what the other program "
     "wrote is lost. “Save under a new name”: both are kept. “Cancel”: nothing is written."},
    {"SaveLoadPanel", "Перезаписать", "Overwrite"},
    {"SaveLoadPanel", "Сохранить под новым именем", "Save under a new name"},
    {"SaveLoadPanel",
     "Файл %1 записала другая программа (может быть, другая студия с тем же проектом).\nОткрыть "
     "его заново?",
     "Another program (perhaps another studio with the same project) has written the file "
     "%1.\nOpen it again?"},
    {"SaveLoadPanel",
     "На холсте нет несохранённых изменений, так что ничего не пропадёт. Если отказаться, при "
     "сохранении студия спросит, перезаписывать ли файл.",
     "The canvas holds no unsaved changes, so nothing is lost. If you decline, the studio will "
     "ask before a save overwrites the file."},
    // The catalogue's if blocks read "then", and the non-blocking shift is in
    // centimetres like its blocking twin.
    {"BlocksLibrary", "void:Если %bool то:", "void:If %bool then:"},
    {"BlocksLibrary",
     "void:Переместиться на dX:%int dY:%int см без ожидания",
     "void:Shift dX:%int dY:%int cm non-blocking"},
    {"FlightPreview",
     "Программа заканчивается, а дрон ещё в воздухе: добавьте посадку в конце.",
     "The program ends with the drone still in the air: add a landing at the end."},
    {"FlightPreview",
     "«%1» до взлёта: дрон ещё на земле и эту команду не выполнит.",
     "“%1” before take-off: the drone is still on the ground and will not carry it out."},
    {"FlightPreview",
     "«%1» после посадки: дрон уже на земле и эту команду не выполнит.",
     "“%1” after landing: the drone is already on the ground and will not carry it out."},
    {"FlightPreview",
     "«%1» → %2 м, потолок %3 м: дрон поднимается выше потолка.",
     "“%1” → %2 m, ceiling %3 m: the drone climbs above the ceiling."},
    {"FlightPreview",
     "«%1» с высоты %2 м: дрон опускается ниже земли и остановится на ней.",
     "“%1” from %2 m: the drone goes below the ground and will stop on it."},
    {"FlightPreview",
     "«%1» → X %2 м, Y %3 м, ограждение %4 × %4 м вокруг старта: дрон вылетает за ограждение.",
     "“%1” → X %2 m, Y %3 m, fence %4 × %4 m around the start: the drone leaves the fence."},
    {"FlightPreview",
     "«%1» на высоте %2 м: двигатели выключаются в воздухе, и дрон упадёт.",
     "“%1” at %2 m: the motors switch off in the air and the drone falls."},
    {"FlightPreview",
     "«%1» на высоте %2 м: дрон перезагружается в воздухе, двигатели остановятся, и он упадёт.",
     "“%1” at %2 m: the drone restarts in the air, its motors stop and it falls."},
    {"FlightPreview",
     "«%1» → 0 м: дрон касается земли с работающими двигателями. Чтобы сесть, нужна посадка.",
     "“%1” → 0 m: the drone touches the ground with its motors running. Use a landing to come "
     "down."},
    {"FlightPreview",
     "«%1»: дрон движется по земле с работающими двигателями. Сначала поднимите его.",
     "“%1”: the drone moves along the ground with its motors running. Raise it first."},
    {"FlightPreview",
     "«%1» через %2 с после посадки: перед новым взлётом дрону нужно постоять на земле %3 с.",
     "“%1” %2 s after landing: the drone must stand on the ground for %3 s before it takes off "
     "again."},
    {"FlightPreview",
     "Не скомпилируется: в блоке «%1» пустая ячейка. Впишите в неё значение или вставьте блок.",
     "Will not compile: the block “%1” has an empty slot. Type a value into it or put a block "
     "there."},
    {"FlightPreview",
     "Не скомпилируется: в блоке «%1» переменная «%2», а внутри функции «%3» переменных не видно. "
     "Передайте значение через параметр.",
     "Will not compile: the block “%1” uses the variable “%2”, but variables cannot be seen inside "
     "the function “%3”. Pass the value in through a parameter."},
    {"FlightPreview",
     "Не скомпилируется: в блоке «%1» параметр «%2», а он есть только внутри своей функции.",
     "Will not compile: the block “%1” uses the parameter “%2”, which exists only inside its own "
     "function."},
    {"FlightPreview",
     "Не скомпилируется: в блоке «%1» имя параметра «%2» вписано буквами и читается как текст. "
     "Вставьте в ячейку блок параметра.",
     "Will not compile: in the block “%1” the parameter name “%2” is typed in and read as text. "
     "Put the parameter's block into the slot instead."},
    {"FlightPreview",
     "Не скомпилируется: «%1» стоит не внутри цикла «Пока верно», а прервать можно только цикл.",
     "Will not compile: “%1” is not inside a “while” loop, and only a loop can be broken out of."},
    {"FlightPreview", "строка %1", "line %1"},
    {"RunPanel",
     "Программа не скомпилируется, сборка не начата.",
     "The program will not compile; no build was started."},
    {"RunPanel", "Строка %1:", "Line %1:"},
    {"FlightPreview",
     "Программа не закончилась за %1 с полёта: предпросмотр остановился здесь.",
     "The program did not end within %1 s of flight: the preview stopped here."},
    {"FlightPreview",
     "Программа не заканчивается: из цикла «%1» нет выхода, его условие всегда верно, а "
     "прервать его нечему.",
     "The program never ends: the loop “%1” has no way out, its condition is always true and "
     "nothing breaks it."},
    {"FlightPreview",
     "Программа не заканчивается: в цикле «%1» не меняется ничего из того, что проверяет его "
     "условие, и выйти из него нечем.",
     "The program never ends: nothing the condition of the loop “%1” checks changes inside it, "
     "and nothing else leaves it."},
    {"FlightPreview",
     "Функция «%1» вызывает сама себя без конца: предпросмотр остановился здесь.",
     "The function “%1” calls itself without end: the preview stopped here."},
    {"FlightPreview",
     "Слишком много работы для предпросмотра: он остановился на блоке «%1». Полёт показан до "
     "этого места.",
     "Too much work to preview: it stopped at the block “%1”. The flight is shown up to there."},
    {"FlightPreview",
     "Предпросмотр не может показать «%1»: дальше полёт показан так, будто здесь 0.",
     "The preview cannot show “%1”: the flight after it is shown as if it gave 0."},
    {"FlightPreview",
     "«%1»: переменная «%2» читается, но ей ещё ничего не присвоено.",
     "“%1”: the variable “%2” is read before anything was assigned to it."},
    {"FlightView", "Вид сверху, сетка %1 м", "Top view, %1 m grid"},
    {"FlightView", "Высота за время полёта: %1 с", "Altitude during the flight: %1 s"},
    {"FlightView", "потолок %1 м", "ceiling %1 m"},
    {"FlightView", "старт", "start"},
    {"FlightView", "ограждение %1 × %1 м", "fence %1 × %1 m"},
    {"FlightView", "↑ вперёд, → вправо", "↑ forward, → right"},
    {"FlightView", "м", "m"},
    {"FlightView", "с", "s"},
    {"FlightPreviewPanel", "Проверки перед полётом:", "Pre-flight checks:"},
    {"FlightPreviewPanel", "Проблем не найдено.", "No problems found."},
    {"FlightPreviewPanel", "%1 с", "%1 s"},
    {"FlightPreviewPanel", "Пауза", "Pause"},
    {"FlightPreviewPanel", "Пуск", "Play"},
    {"FlightPreviewPanel", "Предпросмотр полёта", "Flight preview"},
};

// One entry of a .ts file as text. It owns its strings, so a Message stays valid after the XML
// reader that filled it has moved on or been destroyed.
struct Message
{
    // The .ts format names a context once, above its messages, so the reader copies that name into
    // each message that follows.
    QString context;
    QString source;
    // The element's text alone. Attributes on the element, such as a mark that the translation is
    // unfinished, are not looked at and leave no trace here.
    QString translation;
};

// Walks the XML once, front to back, and carries what it has seen in two locals: the current
// context and the message being filled. This works because a .ts file puts the context's name
// before its messages, and a message's source before its translation. The result keeps the order
// of the file, duplicates included.
QList<Message> readTranslationSource(const QString &path)
{
    QList<Message> messages;
    QFile file(path);
    // A file that cannot be opened gives an empty list and no error of its own. The callers must
    // notice it: one checks for an empty list, the other compares the entries with a list that is
    // not empty.
    if (!file.open(QIODevice::ReadOnly))
        return messages;
    QXmlStreamReader xml(&file);
    QString context;
    // This one object is refilled for each entry. append() stores a copy, so later overwriting
    // does not disturb the messages already in the list.
    Message message;
    // atEnd() also becomes true after a parse error, so the loop ends on malformed XML as well,
    // and the messages gathered up to that point are returned.
    while (!xml.atEnd()) {
        xml.readNext();
        // End tags, whitespace between elements and comments also arrive as tokens; only opening
        // tags are of interest. An opening tag whose name matches none of the branches below, such
        // as the one for a message or a location, falls through without effect.
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("name")) {
            // readElementText() consumes the text and stops at the matching end tag, so the next
            // readNext() carries on after the element. The name stays in force until the next one
            // replaces it.
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("source")) {
            // The context is copied here, when the source is met, which pairs the source with the
            // context it stands in.
            message.context = context;
            message.source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            message.translation = xml.readElementText();
            // The translation completes the entry, so this is the point to store it. Appending at
            // the source element instead would store each source with the translation of the entry
            // before it.
            messages.append(message);
        }
    }
    return messages;
}

// Fills the given translator and returns false when no readable file is found or its content is
// not a translation. The translator is not installed in the application, so the tests ask it
// directly and see its own answer, without the fallback to the source text that tr() gives.
bool loadTranslation(QTranslator &translator, const char *name)
{
    // The three null strings leave the directory, the delimiters and the suffix to Qt's defaults.
    // The default suffix is .qm, so callers pass the bare name: "KivoraStudio_en" is looked for as
    // ":Translations/KivoraStudio_en.qm".
    return translator.load(
        QStringLiteral(":Translations/") + QLatin1String(name), QString(), QString(), QString());
}

// "void:Вперед на %int см" -> "void" and the slot types "int".
QString signatureShape(const QString &signature)
{
    // Matches a percent sign followed by letters or underscores, so %int, %bool, %n and %a count
    // as slots and the numbered %1 does not. The match takes as many letters as it can: in "%int
    // см" the space ends it, while a Latin unit written straight after the slot would become part
    // of it. Being static, the pattern is built once.
    static const QRegularExpression placeholder(QStringLiteral("%[A-Za-z_]+"));
    // Takes what stands before the first colon. Later colons do not matter: "void:Set position
    // X:%int Y:%int cm" gives "void". A text without a colon is taken whole, so a translation that
    // lost its colon gets a different head from its source.
    QStringList parts{signature.section(QLatin1Char(':'), 0, 0)};
    auto it = placeholder.globalMatch(signature);
    // globalMatch() finds the slots from left to right, and that order is kept. Swapping two slots
    // of different types therefore changes the shape, while swapping two of the same type cannot
    // be seen in it.
    while (it.hasNext())
        parts << it.next().captured();
    // captured() keeps the percent sign, so "void:Вперед на %int см" comes out as "void %int", and
    // "bool:%bool и %bool" as "bool %bool %bool". A signature without slots is reduced to its
    // result type alone.
    return parts.join(QLatin1Char(' '));
}

} // namespace

class tst_Translations : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test knows this name and runs the slot once, before the test functions. Renamed, it would
    // become an ordinary test and lose that promise.
    void initTestCase();
    // Qt Test finds the data for a test by its name plus "_data". The two slots must be renamed
    // together, or the test runs without rows and its QFETCH calls have nothing to fetch.
    void englishTranslatesEveryText_data();
    void englishTranslatesEveryText();
    void englishSignaturesKeepTypeAndSlots();
    void englishPluralFollowsTheCount();
    void russianFileHoldsOnlyIdentityEntries();
    void earlierEnglishSignaturesKeepTheirCode_data();
    void earlierEnglishSignaturesKeepTheirCode();

private:
    // The last test has a local variable of the same name, which is why it reaches this member
    // through this->.
    QTranslator english;
    QTranslator russian;
};

// A failed QVERIFY here makes Qt Test skip the test functions, so none of them runs against an
// empty translator and reports a long row of misleading mismatches.
void tst_Translations::initTestCase()
{
    // The loads below read from a resource path, and such a path resolves only once its data is
    // registered with Qt, so this call has to stay ahead of them.
    initKivoraResources();
    QVERIFY(loadTranslation(english, "KivoraStudio_en"));
    QVERIFY(loadTranslation(russian, "KivoraStudio_ru"));
}

// Turns the table into rows, so the test function runs once for each pair. One wrong text then
// fails under its own name and the remaining rows are still checked.
void tst_Translations::englishTranslatesEveryText_data()
{
    // The column names and types must agree with the QFETCH calls in the test, and the values
    // streamed into a row must follow the order of the columns: context, source, expected.
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("expected");
    int row = 0;
    for (const TextPair &pair : englishTexts) {
        // Decoded first, so that left(40) below counts characters and not bytes. Cut as bytes, a
        // Cyrillic text could break in the middle of a letter, which takes two bytes in UTF-8.
        const QString source = QString::fromUtf8(pair.source);
        // The running number, counted from 1, keeps the names apart where 40 characters do not.
        // Four ProgramUploader texts share the opening "Произошла ошибка при загрузке прошивки. ",
        // which is exactly 40 characters long, so without the number their rows would have the
        // same name.
        QTest::addRow("%d %s: %s", ++row, pair.context, qPrintable(source.left(40)))
            << QString::fromLatin1(pair.context) << source << QString::fromUtf8(pair.english);
    }
}

// Asks the translator with the bytes of the key, just as they stand in the table. This also makes
// the rows whose English equals the source meaningful, such as the two alphabets under pCommon:
// they pass only if the file really has an entry for them.
void tst_Translations::englishTranslatesEveryText()
{
    QFETCH(QString, context);
    QFETCH(QString, source);
    QFETCH(QString, expected);
    // translate() takes raw pointers. These two arrays own the bytes behind them and stay alive
    // through the call.
    const QByteArray contextBytes = context.toLatin1();
    const QByteArray sourceBytes = source.toUtf8();
    // A key that is not in the file gives a null string, not the source text. No expected text is
    // empty, so a missing entry fails here just as a wrong one does.
    QCOMPARE(english.translate(contextBytes.constData(), sourceBytes.constData()), expected);
}

// Works from the .ts file and not from the table above, so a signature can be checked even when
// nobody has given it a row there. The wording is left to the table test; here only the shapes of
// source and translation are compared.
void tst_Translations::englishSignaturesKeepTypeAndSlots()
{
    // Slots are read from the translated signature, so a translation must keep
    // the result type and the placeholders in their order.
    static const QRegularExpression signature(QStringLiteral("^[A-Za-z_]+:"));
    // KIVORA_SOURCE_DIR has to be a string literal, since it is joined with the rest of the path
    // at compile time. The test therefore needs the source tree to be present where it runs.
    const QList<Message> messages =
        readTranslationSource(QStringLiteral(KIVORA_SOURCE_DIR "/translations/KivoraStudio_en.ts"));
    // An empty list would let the loop below finish without comparing anything. Checking here also
    // tells an unreadable file apart from one with too few signatures.
    QVERIFY(!messages.isEmpty());
    int checked = 0;
    for (const Message &message : messages) {
        // A signature opens with Latin letters or underscores followed directly by a colon, as in
        // "void:", "n:" or "a:". A label such as "Имя функции:" also ends in a colon, but its
        // letters are Cyrillic and it holds a space, so it is passed over.
        if (!signature.match(message.source).hasMatch())
            continue;
        ++checked;
        // Spacing and wording are free: "void:Подождать %n секунд" and "void: Delay %n seconds"
        // both give "void %n". Dropping one colour from the LED block would give "void %int %int"
        // against "void %int %int %int" and fail, with both texts in the message.
        QVERIFY2(signatureShape(message.source) == signatureShape(message.translation),
                 qPrintable(message.source + QStringLiteral(" -> ") + message.translation));
    }
    // Guards against passing on next to nothing, for instance if the pattern stopped matching. At
    // least 51 signatures must have been compared; the bound is a floor, so adding blocks does not
    // call for changing it.
    QVERIFY(checked > 50);
}

// Needs a plural entry in the English file, with two forms under one source. The number passed as
// the last argument picks the form.
void tst_Translations::englishPluralFollowsTheCount()
{
    // The Russian text names the count after a colon, which reads right for
    // any number; English needs its singular.
    const char *question = "Предпросмотр полёта нашёл проблем: %n. Всё равно лететь?";
    // The null pointer fills the place of the disambiguation text, which has to be given to reach
    // the count after it. %n is still in the expected text because QTranslator only chooses the
    // form; putting the number in is the work of QCoreApplication::translate() and tr().
    QCOMPARE(english.translate("FlightPreviewPanel", question, nullptr, 1),
             QStringLiteral("The flight preview found %n problem. Fly anyway?"));
    // English uses its singular for 1 alone, so 3 stands for the other counts. Together the two
    // calls show that both forms are present and not swapped.
    QCOMPARE(english.translate("FlightPreviewPanel", question, nullptr, 3),
             QStringLiteral("The flight preview found %n problems. Fly anyway?"));
}

// Checks the Russian file from two sides: the .ts must hold exactly the listed entries, each
// translated as itself, and the compiled file must answer for an entry that is listed and stay
// silent for texts that are not.
void tst_Translations::russianFileHoldsOnlyIdentityEntries()
{
    const QList<Message> messages =
        readTranslationSource(QStringLiteral(KIVORA_SOURCE_DIR "/translations/KivoraStudio_ru.ts"));
    QStringList entries;
    for (const Message &message : messages) {
        // The first entry whose translation differs from its source ends the test here, before the
        // lists are compared, so the failure shows the two texts concerned.
        QCOMPARE(message.translation, message.source);
        // The context is part of the compared string, so an entry moved to another context is
        // noticed even though its text is the same.
        entries << message.context + QLatin1Char('/') + message.source;
    }
    // Both lists are sorted because their comparison goes position by position. The order of
    // contexts and messages in the file is thus free, while a missing, extra or repeated entry
    // still makes the lists differ.
    entries.sort();
    // Adding an entry to the Russian file means adding it here too, in the form context, slash,
    // source. An unreadable file cannot slip through, as an empty list is not equal to this one.
    QStringList expected{
        QStringLiteral("MainWindow/Сохранить изменения?"),
        QStringLiteral("MainWindow/Хотите выйти из программы?"),
        QStringLiteral("pCommon/АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЫЭЮЯ"),
        QStringLiteral("pCommon/абвгдеёжзийклмнопрстуфхцчшщыэюя"),
    };
    expected.sort();
    QCOMPARE(entries, expected);

    // The compiled file answers those and nothing else.
    QCOMPARE(russian.translate("MainWindow", "Сохранить изменения?"),
             QStringLiteral("Сохранить изменения?"));
    // A null answer is the wanted one. In the running program Qt then goes on to other installed
    // translators and, if none of them answers, shows the source text, which is already Russian.
    // The signature checked next is a text of the block library, so both plain labels and block
    // texts are covered.
    QCOMPARE(russian.translate("SaveLoadPanel", "Сохранить"), QString());
    QCOMPARE(russian.translate("BlocksLibrary", "void:Вперед на %int см"), QString());
}

// Each row pairs the Russian source, which identifies the block, with an English wording it once
// had. The wordings are kept as they were, oddities included, since they must equal what a saved
// project holds: "void: break the cycle " keeps its trailing space and "n: sin %n" the space after
// its colon.
void tst_Translations::earlierEnglishSignaturesKeepTheirCode_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("earlierEnglish");
    // English block texts put right since: a project saved in English before
    // holds the old words, and must still open with the catalogue's code.
    const struct
    {
        // The Russian signature serves as the fixed point of the row: its code is what both
        // English wordings are measured against. It must also be a source under BlocksLibrary, as
        // the test looks up the present English text with it.
        const char *source;
        const char *earlierEnglish;
    } rows[] = {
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
    // The old wording names the row, so the wordings must differ from one another for a failure to
    // be traced to its row. When an English block text is changed again, the wording it replaces
    // belongs in this table as a further row.
    for (const auto &row : rows)
        QTest::newRow(row.earlierEnglish)
            << QString::fromUtf8(row.source) << QString::fromUtf8(row.earlierEnglish);
}

// Looks up the block's code three times, by the Russian source, by the old English and by the
// present English, and requires the same result. The present English comes from the loaded
// translation and is not written here, so the test follows later changes of wording by itself.
void tst_Translations::earlierEnglishSignaturesKeepTheirCode()
{
    QFETCH(QString, source);
    QFETCH(QString, earlierEnglish);
    const QString code = BlockCatalogue::codeCallOf(source);
    // Without this, a row whose texts the catalogue did not recognise could pass, since two empty
    // results would compare equal.
    QVERIFY(!code.isEmpty());
    // This is the promise to old projects: the signature stored in them still leads to the code
    // that the block has now.
    QCOMPARE(BlockCatalogue::codeCallOf(earlierEnglish), code);
    // The new English text reads as the same block too.
    const QString english = this->english.translate("BlocksLibrary", source.toUtf8().constData());
    // Keeps the table honest: if the present text equalled the old one, the row would test nothing
    // about earlier wordings. The comparison heeds case, so "float:Pi" counts as different from
    // "float:PI".
    QVERIFY(english != earlierEnglish);
    // Checks the present wording as well, so that a new translation cannot keep the old projects
    // working while breaking blocks saved from now on.
    QCOMPARE(BlockCatalogue::codeCallOf(english), code);
}

// Supplies a main() with a QCoreApplication and no GUI, which suffices because the tests handle
// text and files alone, so they run without a display. The include after it brings in the moc
// output, which a class with Q_OBJECT defined in a .cpp file needs in that same file.
QTEST_GUILESS_MAIN(tst_Translations)
#include "tst_translations.moc"
