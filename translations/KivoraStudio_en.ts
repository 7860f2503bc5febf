<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>FlightPreview</name>
    <message>
        <source>строка %1</source>
        <translation>line %1</translation>
    </message>
    <message>
        <source>«%1» до взлёта: дрон ещё на земле и эту команду не выполнит.</source>
        <translation>“%1” before take-off: the drone is still on the ground and will not carry it out.</translation>
    </message>
    <message>
        <source>«%1» после посадки: дрон уже на земле и эту команду не выполнит.</source>
        <translation>“%1” after landing: the drone is already on the ground and will not carry it out.</translation>
    </message>
    <message>
        <source>«%1» → %2 м, потолок %3 м: дрон поднимается выше потолка.</source>
        <translation>“%1” → %2 m, ceiling %3 m: the drone climbs above the ceiling.</translation>
    </message>
    <message>
        <source>«%1» с высоты %2 м: дрон опускается ниже земли и остановится на ней.</source>
        <translation>“%1” from %2 m: the drone goes below the ground and will stop on it.</translation>
    </message>
    <message>
        <source>«%1» → X %2 м, Y %3 м, ограждение %4 × %4 м вокруг старта: дрон вылетает за ограждение.</source>
        <translation>“%1” → X %2 m, Y %3 m, fence %4 × %4 m around the start: the drone leaves the fence.</translation>
    </message>
    <message>
        <source>«%1» на высоте %2 м: двигатели выключаются в воздухе, и дрон упадёт.</source>
        <translation>“%1” at %2 m: the motors switch off in the air and the drone falls.</translation>
    </message>
    <message>
        <source>«%1» на высоте %2 м: дрон перезагружается в воздухе, двигатели остановятся, и он упадёт.</source>
        <translation>“%1” at %2 m: the drone restarts in the air, its motors stop and it falls.</translation>
    </message>
    <message>
        <source>«%1» → 0 м: дрон касается земли с работающими двигателями. Чтобы сесть, нужна посадка.</source>
        <translation>“%1” → 0 m: the drone touches the ground with its motors running. Use a landing to come down.</translation>
    </message>
    <message>
        <source>«%1»: дрон движется по земле с работающими двигателями. Сначала поднимите его.</source>
        <translation>“%1”: the drone moves along the ground with its motors running. Raise it first.</translation>
    </message>
    <message>
        <source>«%1» через %2 с после посадки: перед новым взлётом дрону нужно постоять на земле %3 с.</source>
        <translation>“%1” %2 s after landing: the drone must stand on the ground for %3 s before it takes off again.</translation>
    </message>
    <message>
        <source>Не скомпилируется: в блоке «%1» пустая ячейка. Впишите в неё значение или вставьте блок.</source>
        <translation>Will not compile: the block “%1” has an empty slot. Type a value into it or put a block there.</translation>
    </message>
    <message>
        <source>Не скомпилируется: в блоке «%1» переменная «%2», а внутри функции «%3» переменных не видно. Передайте значение через параметр.</source>
        <translation>Will not compile: the block “%1” uses the variable “%2”, but variables cannot be seen inside the function “%3”. Pass the value in through a parameter.</translation>
    </message>
    <message>
        <source>Не скомпилируется: в блоке «%1» параметр «%2», а он есть только внутри своей функции.</source>
        <translation>Will not compile: the block “%1” uses the parameter “%2”, which exists only inside its own function.</translation>
    </message>
    <message>
        <source>Не скомпилируется: в блоке «%1» имя параметра «%2» вписано буквами и читается как текст. Вставьте в ячейку блок параметра.</source>
        <translation>Will not compile: in the block “%1” the parameter name “%2” is typed in and read as text. Put the parameter's block into the slot instead.</translation>
    </message>
    <message>
        <source>Не скомпилируется: «%1» стоит не внутри цикла «Пока верно», а прервать можно только цикл.</source>
        <translation>Will not compile: “%1” is not inside a “while” loop, and only a loop can be broken out of.</translation>
    </message>
    <message>
        <source>Программа заканчивается, а дрон ещё в воздухе: добавьте посадку в конце.</source>
        <translation>The program ends with the drone still in the air: add a landing at the end.</translation>
    </message>
    <message>
        <source>Программа не закончилась за %1 с полёта: предпросмотр остановился здесь.</source>
        <translation>The program did not end within %1 s of flight: the preview stopped here.</translation>
    </message>
    <message>
        <source>Программа не заканчивается: из цикла «%1» нет выхода, его условие всегда верно, а прервать его нечему.</source>
        <translation>The program never ends: the loop “%1” has no way out, its condition is always true and nothing breaks it.</translation>
    </message>
    <message>
        <source>Программа не заканчивается: в цикле «%1» не меняется ничего из того, что проверяет его условие, и выйти из него нечем.</source>
        <translation>The program never ends: nothing the condition of the loop “%1” checks changes inside it, and nothing else leaves it.</translation>
    </message>
    <message>
        <source>Функция «%1» вызывает сама себя без конца: предпросмотр остановился здесь.</source>
        <translation>The function “%1” calls itself without end: the preview stopped here.</translation>
    </message>
    <message>
        <source>Слишком много работы для предпросмотра: он остановился на блоке «%1». Полёт показан до этого места.</source>
        <translation>Too much work to preview: it stopped at the block “%1”. The flight is shown up to there.</translation>
    </message>
    <message>
        <source>Предпросмотр не может показать «%1»: дальше полёт показан так, будто здесь 0.</source>
        <translation>The preview cannot show “%1”: the flight after it is shown as if it gave 0.</translation>
    </message>
    <message>
        <source>Вызовы и ячейки вложены друг в друга слишком глубоко: предпросмотр остановился здесь.</source>
        <translation>Calls and slots are nested too deeply inside each other: the preview stopped here.</translation>
    </message>
    <message>
        <source>Деление на ноль: собранная программа здесь остановится.</source>
        <translation>Division by zero: the compiled program stops here.</translation>
    </message>
    <message>
        <source>Не число: в этом блоке получается не число или бесконечность.</source>
        <translation>Not a number: this block gets a value that is not a number, or infinity.</translation>
    </message>
    <message>
        <source>«%1»: переменная «%2» читается, но ей ещё ничего не присвоено.</source>
        <translation>“%1”: the variable “%2” is read before anything was assigned to it.</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>KivoraStudio</source>
        <translation>KivoraStudio</translation>
    </message>
    <message>
        <source>Хотите выйти из программы?</source>
        <translation>Do you want to quit the studio?</translation>
    </message>
    <message>
        <source>Сохранить изменения?</source>
        <translation>Save changes?</translation>
    </message>
</context>
<context>
    <name>QCoreApplication</name>
    <message>
        <source>void:</source>
        <translation>void:</translation>
    </message>
    <message>
        <source>void:иначе:</source>
        <translation>void:else:</translation>
    </message>
    <message>
        <source>Некорректное имя идентификатора. Имя не должно: 
1) содержать символы (кроме нижнего подчеркивания: _) 
2) начинаться с цифры 
</source>
        <translation>Invalid name. A name must not: 
1) contain special characters (except the underscore: _) 
2) start with a digit 
</translation>
    </message>
</context>
<context>
    <name>pCommon</name>
    <message>
        <source>АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЫЭЮЯ</source>
        <translation>АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЫЭЮЯ</translation>
    </message>
    <message>
        <source>абвгдеёжзийклмнопрстуфхцчшщыэюя</source>
        <translation>абвгдеёжзийклмнопрстуфхцчшщыэюя</translation>
    </message>
</context>
<context>
    <name>SafeFile</name>
    <message>
        <source>папки %1 нет</source>
        <translation>the folder %1 does not exist</translation>
    </message>
    <message>
        <source>%1 — это файл, а не папка</source>
        <translation>%1 is a file, not a folder</translation>
    </message>
    <message>
        <source>по этому пути лежит папка</source>
        <translation>there is a folder at this path</translation>
    </message>
    <message>
        <source>в папку %1 нельзя записывать: она только для чтения или у вас нет на неё прав</source>
        <translation>the folder %1 cannot be written to: it is read-only or you have no permission for it</translation>
    </message>
    <message>
        <source>ошибка системы: %1</source>
        <translation>system error: %1</translation>
    </message>
    <message>
        <source>на диске не осталось места</source>
        <translation>there is no space left on the disk</translation>
    </message>
    <message>
        <source>файл больше, чем система разрешает записать</source>
        <translation>the file is larger than the system allows to write</translation>
    </message>
    <message>
        <source>диск только для чтения</source>
        <translation>the disk is read-only</translation>
    </message>
    <message>
        <source>диск не принял данные (ошибка ввода-вывода)</source>
        <translation>the disk did not take the data (input/output error)</translation>
    </message>
    <message>
        <source>Файл %1 не записан: %2.</source>
        <translation>The file %1 was not written: %2.</translation>
    </message>
    <message>
        <source>это ссылка на файл в другой папке, а по таким ссылкам студия не пишет</source>
        <translation>it is a link to a file in another folder, and the studio does not write through such links</translation>
    </message>
</context>
<context>
    <name>PreferencesManager</name>
    <message>
        <source>Настройки этого сеанса не сохранены, прежний файл настроек не изменён.</source>
        <translation>The settings of this session were not saved; the previous settings file is unchanged.</translation>
    </message>
</context>
<context>
    <name>BlocksLibrary</name>
    <message>
        <source>Ошибка при создании переменной. Такое имя уже есть!</source>
        <translation>Cannot create the variable: a variable with this name already exists.</translation>
    </message>
    <message>
        <source>Некорректное имя переменной. Имя не должно: 
1) быть пустым 
2) содержать символы (кроме нижнего подчеркивания: _) 
3) начинаться с цифры 
</source>
        <translation>Invalid variable name. A name must not: 
1) be empty 
2) contain special characters (except the underscore: _) 
3) start with a digit 
</translation>
    </message>
    <message>
        <source>Ошибка при создании функции. Имена параметров не должны совпадать!</source>
        <translation>Cannot create the function: two parameters have the same name.</translation>
    </message>
    <message>
        <source>Ошибка при создании функции. Имя функции не может быть пустым, содержать символы или начинаться с цифры!</source>
        <translation>Cannot create the function: its name must not be empty, contain special characters or start with a digit.</translation>
    </message>
    <message>
        <source>Ошибка при создании функции. Имя параметра не может быть пустым, содержать символы или начинаться с цифры!</source>
        <translation>Cannot create the function: a parameter name must not be empty, contain special characters or start with a digit.</translation>
    </message>
    <message>
        <source>Ошибка при создании функции. Функция с такой сигнатурой (именем и параметрами) уже есть!</source>
        <translation>Cannot create the function: a function with this name and these parameters already exists.</translation>
    </message>
    <message>
        <source>Движение</source>
        <translation>Motion</translation>
    </message>
    <message>
        <source>Датчики</source>
        <translation>Sensors</translation>
    </message>
    <message>
        <source>Условия</source>
        <translation>Conditions</translation>
    </message>
    <message>
        <source>Управление</source>
        <translation>Controls</translation>
    </message>
    <message>
        <source>Математика</source>
        <translation>Math</translation>
    </message>
    <message>
        <source>Мои блоки</source>
        <translation>My blocks</translation>
    </message>
    <message>
        <source>void: Старт      </source>
        <translation>void: Start      </translation>
    </message>
    <message>
        <source>void:Автовзлет</source>
        <translation>void:Takeoff</translation>
    </message>
    <message>
        <source>void:Автопосадка</source>
        <translation>void:Land</translation>
    </message>
    <message>
        <source>void:Вперед на %int см</source>
        <translation>void:Forward %int cm</translation>
    </message>
    <message>
        <source>void:Назад на %int см</source>
        <translation>void:Back %int cm</translation>
    </message>
    <message>
        <source>void:Вправо на %int см</source>
        <translation>void:Right %int cm</translation>
    </message>
    <message>
        <source>void:Влево на %int см</source>
        <translation>void:Left %int cm</translation>
    </message>
    <message>
        <source>void:Установить высоту %int см</source>
        <translation>void:Set elevation %int cm</translation>
    </message>
    <message>
        <source>void:Увеличить высоту на %int см</source>
        <translation>void:Increase elevation by %int cm</translation>
    </message>
    <message>
        <source>void:Уменьшить высоту на %int см</source>
        <translation>void:Reduce elevation by %int cm</translation>
    </message>
    <message>
        <source>void:Тангаж на %int град.</source>
        <translation>void:Set pitch %int deg.</translation>
    </message>
    <message>
        <source>void:Крен на %int град.</source>
        <translation>void:Set roll %int deg.</translation>
    </message>
    <message>
        <source>void:Скорость по курсу %int град/сек</source>
        <translation>void:Set yaw rate %int deg/s</translation>
    </message>
    <message>
        <source>void:Поворот по курсу на %int град.</source>
        <translation>void:Turn yaw %int deg.</translation>
    </message>
    <message>
        <source>void:Установить курс на %int град.</source>
        <translation>void:Set yaw %int deg.</translation>
    </message>
    <message>
        <source>void:Установить позицию X:%int Y:%int см</source>
        <translation>void:Set position X:%int Y:%int cm</translation>
    </message>
    <message>
        <source>void:Установить позицию X:%int Y:%int см без ожидания</source>
        <translation>void:Set position X:%int Y:%int cm non-blocking</translation>
    </message>
    <message>
        <source>void:Переместиться на dX:%int dY:%int см</source>
        <translation>void:Shift dX:%int dY:%int cm</translation>
    </message>
    <message>
        <source>void:Переместиться на dX:%int dY:%int см без ожидания</source>
        <translation>void:Shift dX:%int dY:%int cm non-blocking</translation>
    </message>
    <message>
        <source>int:Высота</source>
        <translation>int:Elevation</translation>
    </message>
    <message>
        <source>int:Крен</source>
        <translation>int:Roll</translation>
    </message>
    <message>
        <source>int:Тангаж</source>
        <translation>int:Pitch</translation>
    </message>
    <message>
        <source>int:Курс</source>
        <translation>int:Yaw</translation>
    </message>
    <message>
        <source>int:Расстояние до препятствия</source>
        <translation>int:Distance to obstacle (cm)</translation>
    </message>
    <message>
        <source>int:Джойстик газ</source>
        <translation>int:Joystick throttle</translation>
    </message>
    <message>
        <source>int:Джойстик крен</source>
        <translation>int:Joystick roll</translation>
    </message>
    <message>
        <source>int:Джойстик тангаж</source>
        <translation>int:Joystick pitch</translation>
    </message>
    <message>
        <source>int:Джойстик курс</source>
        <translation>int:Joystick yaw</translation>
    </message>
    <message>
        <source>float:Позиция X</source>
        <translation>float:Position X</translation>
    </message>
    <message>
        <source>float:Позиция Y</source>
        <translation>float:Position Y</translation>
    </message>
    <message>
        <source>float:Позиция Z</source>
        <translation>float:Position Z</translation>
    </message>
    <message>
        <source>float:Скорость X</source>
        <translation>float:Speed X</translation>
    </message>
    <message>
        <source>float:Скорость Y</source>
        <translation>float:Speed Y</translation>
    </message>
    <message>
        <source>float:Скорость Z</source>
        <translation>float:Speed Z</translation>
    </message>
    <message>
        <source>float:Акселерометр X</source>
        <translation>float:Accelerometer X</translation>
    </message>
    <message>
        <source>float:Акселерометр Y</source>
        <translation>float:Accelerometer Y</translation>
    </message>
    <message>
        <source>float:Акселерометр Z</source>
        <translation>float:Accelerometer Z</translation>
    </message>
    <message>
        <source>float:Гиросенсор X</source>
        <translation>float:Gyroscope X</translation>
    </message>
    <message>
        <source>float:Гиросенсор Y</source>
        <translation>float:Gyroscope Y</translation>
    </message>
    <message>
        <source>float:Гиросенсор Z</source>
        <translation>float:Gyroscope Z</translation>
    </message>
    <message>
        <source>float:Напряжение батареи</source>
        <translation>float:Battery voltage</translation>
    </message>
    <message>
        <source>bool:Была команда включить двигатели</source>
        <translation>bool:Motors-on command received</translation>
    </message>
    <message>
        <source>void:Если %bool то:</source>
        <translation>void:If %bool then:</translation>
    </message>
    <message>
        <source>void:Пока верно %bool выполнять:</source>
        <translation>void:While %bool do:</translation>
    </message>
    <message>
        <source>void:Повторить %int раз</source>
        <translation>void:Repeat %int times</translation>
    </message>
    <message>
        <source>bool:%bool и %bool</source>
        <translation>bool:%bool and %bool</translation>
    </message>
    <message>
        <source>bool:%bool или %bool</source>
        <translation>bool:%bool or %bool</translation>
    </message>
    <message>
        <source>bool: истина </source>
        <translation>bool: true </translation>
    </message>
    <message>
        <source>bool: ложь </source>
        <translation>bool: false </translation>
    </message>
    <message>
        <source>void: прервать цикл </source>
        <translation>void: break out of the loop </translation>
    </message>
    <message>
        <source>void: остановить все </source>
        <translation>void: stop everything </translation>
    </message>
    <message>
        <source>a: вернуть %a</source>
        <translation>a: return %a</translation>
    </message>
    <message>
        <source>void:Подождать %n секунд</source>
        <translation>void: Delay %n seconds</translation>
    </message>
    <message>
        <source>void:Подождать %n микросекунд</source>
        <translation>void: Delay %n microseconds</translation>
    </message>
    <message>
        <source>void:Напечатать %a</source>
        <translation>void: Print %a</translation>
    </message>
    <message>
        <source>void:Запустить двигатели</source>
        <translation>void:Start the motors</translation>
    </message>
    <message>
        <source>void:Остановить двигатели</source>
        <translation>void:Stop the motors</translation>
    </message>
    <message>
        <source>void:Открыть захват</source>
        <translation>void:Open claw</translation>
    </message>
    <message>
        <source>void:Закрыть захват</source>
        <translation>void:Close claw</translation>
    </message>
    <message>
        <source>void:Процент открытия захвата %int</source>
        <translation>void:Open claw to %int percent</translation>
    </message>
    <message>
        <source>void:Передний светодиод R:%int G:%int B:%int</source>
        <translation>void:Front LED R:%int G:%int B:%int</translation>
    </message>
    <message>
        <source>void:Задний светодиод R:%int G:%int B:%int</source>
        <translation>void:Back LED R:%int G:%int B:%int</translation>
    </message>
    <message>
        <source>void:Перезагрузить</source>
        <translation>void:Reboot</translation>
    </message>
    <message>
        <source>void:Установить режим переопределения команд</source>
        <translation>void:Set manual override mode</translation>
    </message>
    <message>
        <source>void:Установить режим смешения команд</source>
        <translation>void:Set manual mixed mode</translation>
    </message>
    <message>
        <source>n:модуль %n</source>
        <translation>n:absolute value %n</translation>
    </message>
    <message>
        <source>n:кв. корень %n</source>
        <translation>n:square root %n</translation>
    </message>
    <message>
        <source>n:%n в степени %n</source>
        <translation>n:%n to the power %n</translation>
    </message>
    <message>
        <source>n:синус %n</source>
        <translation>n:sine %n</translation>
    </message>
    <message>
        <source>n:косинус %n</source>
        <translation>n:cosine %n</translation>
    </message>
    <message>
        <source>n:тангенс %n</source>
        <translation>n:tangent %n</translation>
    </message>
    <message>
        <source>n:арксинус %n</source>
        <translation>n:arcsin %n</translation>
    </message>
    <message>
        <source>n:арккосинус %n</source>
        <translation>n:arccos %n</translation>
    </message>
    <message>
        <source>n:арктангенс %n %n</source>
        <translation>n:arctan %n %n</translation>
    </message>
    <message>
        <source>float:Пи</source>
        <translation>float:Pi</translation>
    </message>
    <message>
        <source>Поиск блока</source>
        <translation>Find a block</translation>
    </message>
    <message>
        <source>Ничего не найдено</source>
        <translation>Nothing found</translation>
    </message>
    <message>
        <source>Переменная «%1»: поставьте её в слот, чтобы взять значение, или в «присвоить», чтобы его изменить.</source>
        <translation>Variable “%1”: put it in a slot to use its value, or in “set” to change it.</translation>
    </message>
    <message>
        <source>Подключённое устройство «%1».</source>
        <translation>Connected device “%1”.</translation>
    </message>
    <message>
        <source>Функция «%1»: перетащите на поле. Первый блок станет её определением, следующие будут её вызывать.</source>
        <translation>Function “%1”: drag it onto the canvas. The first one becomes its definition, the others call it.</translation>
    </message>
    <message>
        <source>↑ Перетащите блок на поле: так появится определение функции, в нём собирают её тело.</source>
        <translation>↑ Drag the block onto the canvas: that makes the function's definition, where you build its body.</translation>
    </message>
</context>
<context>
    <name>ProgramCompiler</name>
    <message>
        <source>Программа не скомпилировалась: в ней есть ошибки. Блоки с ошибками отмечены, а что в них не так, написано в панели запуска.</source>
        <translation>The program did not compile: it has mistakes. The blocks with mistakes are marked, and the run panel says what is wrong with them.</translation>
    </message>
    <message>
        <source>Не найден сценарий сборки %1</source>
        <translation>The build script %1 was not found</translation>
    </message>
    <message>
        <source>Не удается запустить интерпретатор Python 3 (%1). Проверьте, что Python 3 установлен.</source>
        <translation>Cannot start the Python 3 interpreter (%1). Check that Python 3 is installed.</translation>
    </message>
    <message>
        <source>Сценарий сборки неожиданно остановился. Попробуйте еще раз.</source>
        <translation>The build script stopped unexpectedly. Try again.</translation>
    </message>
    <message>
        <source>Компиляция длилась слишком долго и была остановлена. Попробуйте еще раз.</source>
        <translation>The build took too long and was stopped. Try again.</translation>
    </message>
</context>
<context>
    <name>ProgramUploader</name>
    <message>
        <source>Программатор не может найти файл прошивки</source>
        <translation>The programmer can't find the firmware file</translation>
    </message>
    <message>
        <source>Не удается подключиться к плате</source>
        <translation>It is not possible to connect to the board</translation>
    </message>
    <message>
        <source>Произошла ошибка при загрузке вашей программы в плату</source>
        <translation>An error occurred when uploading your program to the board</translation>
    </message>
    <message>
        <source>Программатор не отвечает. Проверьте правильность выбранной платы или порта</source>
        <translation>The programmer does not respond. Check that the selected board or port is correct</translation>
    </message>
    <message>
        <source>Произошла ошибка при загрузке прошивки. Убедитесь что программа VantorGroundStation запущена и попробуйте снова.</source>
        <translation>An error occurred while loading the firmware. Make sure the VantorGroundStation program is running and try again.</translation>
    </message>
    <message>
        <source>Произошла ошибка при загрузке прошивки. Убедитесь что компьютер подключен к Wi-Fi сети Vantor и отображается в VantorGroundStation.</source>
        <translation>An error occurred while loading the firmware. Make sure the computer connect to the Vantor Wi-Fi network and display in the VantorGroundStation.</translation>
    </message>
    <message>
        <source>Произошла ошибка при загрузке прошивки. Vantor отключился от VantorGroundStation во время прошивки. Подключите его снова или перезагрузите питание Vantor.</source>
        <translation>An error occurred while loading the firmware. Vantor has disconnected from VantorGroundStation during firmware. Reconnect it or restart Vantor power.</translation>
    </message>
    <message>
        <source>Произошла ошибка при загрузке прошивки. Попробуйте еще раз.</source>
        <translation>An error occurred while loading the firmware. Try again.</translation>
    </message>
    <message>
        <source>Не найден сценарий сборки %1</source>
        <translation>The build script %1 was not found</translation>
    </message>
    <message>
        <source>Не удается запустить интерпретатор Python 3 (%1). Проверьте, что Python 3 установлен.</source>
        <translation>Cannot start the Python 3 interpreter (%1). Check that Python 3 is installed.</translation>
    </message>
    <message>
        <source>Сценарий сборки неожиданно остановился. Попробуйте еще раз.</source>
        <translation>The build script stopped unexpectedly. Try again.</translation>
    </message>
    <message>
        <source>Загрузка длилась слишком долго и была остановлена. Проверьте, что программа VantorGroundStation запущена и Vantor подключен к ней, и попробуйте еще раз.</source>
        <translation>The upload took too long and was stopped. Check that the VantorGroundStation program is running and Vantor is connected to it, and try again.</translation>
    </message>
    <message>
        <source>Программа не скомпилировалась, поэтому в Vantor ничего не загружено. Исправьте отмеченные блоки: что в них не так, написано в панели запуска.</source>
        <translation>The program did not compile, so nothing was uploaded to Vantor. Mend the marked blocks: the run panel says what is wrong with them.</translation>
    </message>
    <message>
        <source>Компиляция длилась слишком долго и была остановлена, поэтому в Vantor ничего не загружено. Попробуйте еще раз.</source>
        <translation>The build took too long and was stopped, so nothing was uploaded to Vantor. Try again.</translation>
    </message>
</context>
<context>
    <name>QMessageBox</name>
    <message>
        <source>Сохранить проект</source>
        <translation>Save project</translation>
    </message>
    <message>
        <source>Открыть проект</source>
        <translation>Open project</translation>
    </message>
    <message>
        <source>Файл не выбран!</source>
        <translation>No file was selected.</translation>
    </message>
    <message>
        <source>Да</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>Нет</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Не удается открыть файл лога: </source>
        <translation>Cannot open the log file: </translation>
    </message>
    <message>
        <source>Требуется число</source>
        <translation>Number required</translation>
    </message>
    <message>
        <source>В данный слот необходимо ввести числовое значение</source>
        <translation>This slot takes a number.</translation>
    </message>
    <message>
        <source>Ошибка в программе:

</source>
        <translation>Error in the program:

</translation>
    </message>
</context>
<context>
    <name>QComboBox</name>
    <message>
        <source>Целое число</source>
        <translation>Integer</translation>
    </message>
    <message>
        <source>Дробное число</source>
        <translation>Decimal number</translation>
    </message>
    <message>
        <source>Строка</source>
        <translation>String</translation>
    </message>
    <message>
        <source>Символ</source>
        <translation>Character</translation>
    </message>
    <message>
        <source>Логическое значение</source>
        <translation>Boolean</translation>
    </message>
    <message>
        <source>Ничего</source>
        <translation>Nothing</translation>
    </message>
    <message>
        <source>Целое </source>
        <translation>Integer </translation>
    </message>
    <message>
        <source>Дробное</source>
        <translation>Decimal</translation>
    </message>
    <message>
        <source>Логическое</source>
        <translation>Boolean</translation>
    </message>
</context>
<context>
    <name>QLabel</name>
    <message>
        <source>Имя функции:</source>
        <translation>Function name:</translation>
    </message>
    <message>
        <source>Возвращаемое значение:</source>
        <translation>Return value:</translation>
    </message>
</context>
<context>
    <name>QLineEdit</name>
    <message>
        <source>введите имя</source>
        <translation>Enter name</translation>
    </message>
    <message>
        <source>имя параметра</source>
        <translation>Parameter name</translation>
    </message>
    <message>
        <source>имя функции</source>
        <translation>Function name</translation>
    </message>
</context>
<context>
    <name>QPushButton</name>
    <message>
        <source>Создать функцию</source>
        <translation>Create function</translation>
    </message>
    <message>
        <source>+  Добавить параметр</source>
        <translation>+  Add parameter</translation>
    </message>
    <message>
        <source>Цвет</source>
        <translation>Colour</translation>
    </message>
</context>
<context>
    <name>SaveLoadPanel</name>
    <message>
        <source>Проекты Kivora Studio</source>
        <translation>Kivora Studio Projects</translation>
    </message>
    <message>
        <source>Сохранить</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Открыть</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>Сохранить как</source>
        <translation>Save as</translation>
    </message>
    <message>
        <source>Сохранить как...</source>
        <translation>Save as...</translation>
    </message>
    <message>
        <source>Выберите файл...</source>
        <translation>Choose file...</translation>
    </message>
    <message>
        <source>Компиляция 
 программы</source>
        <translation>Compile 
 program</translation>
    </message>
    <message>
        <source>Загрузить 
 программу</source>
        <translation>Flash 
 program</translation>
    </message>
    <message>
        <source>Ошибки в программе:
</source>
        <translation>Errors in the program:
</translation>
    </message>
    <message>
        <source>Сохранить
картинку</source>
        <translation>Save
picture</translation>
    </message>
    <message>
        <source>Фон холста</source>
        <translation>Canvas background</translation>
    </message>
    <message>
        <source>Сохранить картинку</source>
        <translation>Save picture</translation>
    </message>
    <message>
        <source>На холсте нет блоков.</source>
        <translation>There are no blocks on the canvas.</translation>
    </message>
    <message>
        <source>Не удалось записать картинку в файл
%1</source>
        <translation>Could not write the picture to the file
%1</translation>
    </message>
    <message>
        <source>Файл проекта изменён</source>
        <translation>The project file has changed</translation>
    </message>
    <message>
        <source>После того как студия открыла или сохранила файл %1, его записала другая программа (может быть, другая студия с тем же проектом).</source>
        <translation>Another program (perhaps another studio with the same project) has written the file %1 since this studio opened or saved it.</translation>
    </message>
    <message>
        <source>«Перезаписать»: в файле будет программа с этого холста, а то, что записала другая программа, пропадёт. «Сохранить под новым именем»: останется и то и другое. «Отмена»: ничего не записывается.</source>
        <translation>“Overwrite”: the file will hold the program on this canvas, and what the other program wrote is lost. “Save under a new name”: both are kept. “Cancel”: nothing is written.</translation>
    </message>
    <message>
        <source>Перезаписать</source>
        <translation>Overwrite</translation>
    </message>
    <message>
        <source>Сохранить под новым именем</source>
        <translation>Save under a new name</translation>
    </message>
    <message>
        <source>Файл %1 записала другая программа (может быть, другая студия с тем же проектом).
Открыть его заново?</source>
        <translation>Another program (perhaps another studio with the same project) has written the file %1.
Open it again?</translation>
    </message>
    <message>
        <source>На холсте нет несохранённых изменений, так что ничего не пропадёт. Если отказаться, при сохранении студия спросит, перезаписывать ли файл.</source>
        <translation>The canvas holds no unsaved changes, so nothing is lost. If you decline, the studio will ask before a save overwrites the file.</translation>
    </message>
</context>
<context>
    <name>CodeSaver</name>
    <message>
        <source>Проект не сохранён, файл на диске остался прежним.</source>
        <translation>The project was not saved; the file on the disk is as it was.</translation>
    </message>
    <message>
        <source>Блоки не скопированы.</source>
        <translation>The blocks were not copied.</translation>
    </message>
    <message>
        <source>Поэтому программа не собрана и не загружена.</source>
        <translation>So the program was neither compiled nor uploaded.</translation>
    </message>
    <message>
        <source>Ошибка открытия проекта</source>
        <translation>Project open error</translation>
    </message>
    <message>
        <source>Файл не удалось прочитать, или это не файл проекта. Текущая программа не изменена.</source>
        <translation>The file cannot be read or is not a project file. The current program is unchanged.</translation>
    </message>
    <message>
        <source>— блоки сверх %1 не прочитаны;</source>
        <translation>— blocks beyond %1 were not read;</translation>
    </message>
    <message>
        <source>— блоки, вложенные глубже %1 уровней, не прочитаны;</source>
        <translation>— blocks nested deeper than %1 levels were not read;</translation>
    </message>
    <message>
        <source>— слишком длинные тексты обрезаны;</source>
        <translation>— texts that were too long were shortened;</translation>
    </message>
    <message>
        <source>Проект открыт не полностью</source>
        <translation>The project was opened in part</translation>
    </message>
    <message>
        <source>Часть программы из файла %1 не прочитана:</source>
        <translation>Part of the program in the file %1 was not read:</translation>
    </message>
    <message>
        <source>Чтобы не записать её поверх файла, сохранение спросит новое имя файла.</source>
        <translation>So that it is not written over the file, saving will ask for a new file name.</translation>
    </message>
    <message>
        <source>— переменные сверх %1 не прочитаны;</source>
        <translation>— variables beyond %1 were not read;</translation>
    </message>
    <message>
        <source> и ещё %1</source>
        <translation> and %1 more</translation>
    </message>
    <message>
        <source>— код блоков взят из каталога студии, а не из файла;</source>
        <translation>— the code of blocks was taken from the studio&apos;s catalogue, not from the file;</translation>
    </message>
    <message>
        <source>— недопустимый текст в полях блоков убран;</source>
        <translation>— invalid text in the fields of blocks was removed;</translation>
    </message>
    <message>
        <source>— недопустимые имена блоков не попадут в скетч;</source>
        <translation>— invalid names of blocks are kept out of the sketch;</translation>
    </message>
    <message>
        <source>— функции с недопустимым именем не добавлены;</source>
        <translation>— functions with an invalid name were not added;</translation>
    </message>
    <message>
        <source>— переменные не добавлены (имя занято или недопустимо): %1;</source>
        <translation>— variables not added (name taken or invalid): %1;</translation>
    </message>
    <message>
        <source>Проект открыт с исправлениями</source>
        <translation>The project was opened with corrections</translation>
    </message>
    <message>
        <source>Файл %1 содержит то, чего студия не записывает. При чтении:</source>
        <translation>The file %1 holds what the studio does not write. On reading:</translation>
    </message>
</context>
<context>
    <name>CodeField</name>
    <message>
        <source>Удаление</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>«%1» используется в блоках программы: %2.
Удалить «%1» вместе с этими блоками?</source>
        <translation>“%1” is used by blocks of the program: %2.
Remove “%1” together with these blocks?</translation>
    </message>
    <message>
        <source>Вставка</source>
        <translation>Paste</translation>
    </message>
    <message>
        <source>Старт и определения функций уже есть в программе: их блоки вставлены без заголовка.</source>
        <translation>Start and these function definitions are already in the program: their blocks were pasted without the head.</translation>
    </message>
</context>
<context>
    <name>Autosaver</name>
    <message>
        <source>В папку %1 нельзя записывать: её нет, она только для чтения или у вас нет на неё прав.</source>
        <translation>The folder %1 cannot be written to: it is missing, read-only, or you have no permission for it.</translation>
    </message>
    <message>
        <source>Автосохранение не работает</source>
        <translation>Autosave is not working</translation>
    </message>
    <message>
        <source>Копия несохранённой работы не обновляется, пока это не исправлено. Сохраняйте проект сами (Ctrl+S).</source>
        <translation>The copy of unsaved work is not updated until this is put right. Save the project yourself (Ctrl+S).</translation>
    </message>
    <message>
        <source>Студия была закрыта, не сохранив новую программу.
Восстановить копию, сохранённую %1?</source>
        <translation>The studio was closed without saving the new program.
Restore the copy saved at %1?</translation>
    </message>
    <message>
        <source>Студия была закрыта, не сохранив изменения проекта %1.
Восстановить копию, сохранённую %2?</source>
        <translation>The studio was closed without saving the changes to the project %1.
Restore the copy saved at %2?</translation>
    </message>
    <message>
        <source>Восстановить несохранённую работу?</source>
        <translation>Restore unsaved work?</translation>
    </message>
    <message>
        <source>Если отказаться, копию можно открыть как файл %1 до следующего сохранения или выхода из программы.</source>
        <translation>If you decline, the copy can still be opened as the file %1 until the next save or until the studio is closed.</translation>
    </message>
    <message>
        <source>Есть ещё несохранённая работа</source>
        <translation>More unsaved work is waiting</translation>
    </message>
    <message>
        <source>Осталось копий несохранённой работы: %1. Их предложит следующая запущенная студия.</source>
        <translation>Copies of unsaved work left: %1. The next studio started will offer them.</translation>
    </message>
    <message>
        <source>Копия %1 из %2.</source>
        <translation>Copy %1 of %2.</translation>
    </message>
</context>
<context>
    <name>RunPanel</name>
    <message>
        <source>Программа не скомпилируется, сборка не начата.</source>
        <translation>The program will not compile; no build was started.</translation>
    </message>
    <message>
        <source>Строка %1:</source>
        <translation>Line %1:</translation>
    </message>
    <message>
        <source>Подождите</source>
        <translation>Please wait</translation>
    </message>
    <message>
        <source>Программа ещё компилируется. Новый запуск возможен после окончания компиляции.</source>
        <translation>The program is still being compiled. A new run can start once the compilation is over.</translation>
    </message>
    <message>
        <source>Программа ещё загружается. Новый запуск возможен после окончания загрузки.</source>
        <translation>The program is still being flashed. A new run can start once the flashing is over.</translation>
    </message>
    <message>
        <source>Отменить</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Отменено</source>
        <translation>Cancelled</translation>
    </message>
    <message>
        <source>По Wi-Fi</source>
        <translation>Wireless</translation>
    </message>
    <message>
        <source>Программа загружена в %1</source>
        <translation>Program uploaded to %1</translation>
    </message>
    <message>
        <source>Блок «%1»:</source>
        <translation>Block “%1”:</translation>
    </message>
    <message>
        <source>Ошибка в библиотеке Vantor, а не в блоках. Подробности — под кнопкой «Подробнее».</source>
        <translation>The error is in the Vantor library, not in the blocks. See “Details” for more.</translation>
    </message>
</context>
<context>
    <name>FlightAssumptions</name>
    <message>
        <source>см</source>
        <translation>cm</translation>
    </message>
    <message>
        <source>°</source>
        <translation>°</translation>
    </message>
    <message>
        <source>м</source>
        <translation>m</translation>
    </message>
    <message>
        <source>м/с</source>
        <translation>m/s</translation>
    </message>
    <message>
        <source>м/с²</source>
        <translation>m/s²</translation>
    </message>
    <message>
        <source>°/с</source>
        <translation>°/s</translation>
    </message>
    <message>
        <source>В</source>
        <translation>V</translation>
    </message>
    <message>
        <source>да</source>
        <translation>yes</translation>
    </message>
    <message>
        <source>нет</source>
        <translation>no</translation>
    </message>
    <message>
        <source>как в полёте</source>
        <translation>as flown</translation>
    </message>
    <message>
        <source>от 200 до 21 см, меняется при полёте вдоль X</source>
        <translation>from 200 to 21 cm, changing as it flies along X</translation>
    </message>
    <message>
        <source>4,2 В, падает на 0,001 В в секунду</source>
        <translation>4.2 V, falling by 0.001 V a second</translation>
    </message>
    <message>
        <source>да при первом чтении, потом нет</source>
        <translation>yes at the first read, then no</translation>
    </message>
</context>
<context>
    <name>SensorAssumptionsView</name>
    <message>
        <source>Датчики в этом полёте:</source>
        <translation>Sensors in this flight:</translation>
    </message>
    <message>
        <source>Значение датчика</source>
        <translation>Sensor value</translation>
    </message>
    <message>
        <source>с </source>
        <translation>from </translation>
    </message>
    <message>
        <source> с</source>
        <translation> s</translation>
    </message>
    <message>
        <source>С какой секунды полёта</source>
        <translation>From which second of the flight</translation>
    </message>
    <message>
        <source>Задать</source>
        <translation>Set</translation>
    </message>
    <message>
        <source>Убрать</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>Программа не читает датчики.</source>
        <translation>The program reads no sensors.</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>    с %1 с: %2</source>
        <translation>    from %1 s: %2</translation>
    </message>
</context>
<context>
    <name>FlightView</name>
    <message>
        <source>Вид сверху, сетка %1 м</source>
        <translation>Top view, %1 m grid</translation>
    </message>
    <message>
        <source>Высота за время полёта: %1 с</source>
        <translation>Altitude during the flight: %1 s</translation>
    </message>
    <message>
        <source>потолок %1 м</source>
        <translation>ceiling %1 m</translation>
    </message>
    <message>
        <source>старт</source>
        <translation>start</translation>
    </message>
    <message>
        <source>ограждение %1 × %1 м</source>
        <translation>fence %1 × %1 m</translation>
    </message>
    <message>
        <source>↑ вперёд, → вправо</source>
        <translation>↑ forward, → right</translation>
    </message>
    <message>
        <source>м</source>
        <translation>m</translation>
    </message>
    <message>
        <source>с</source>
        <translation>s</translation>
    </message>
</context>
<context>
    <name>FlightPreviewPanel</name>
    <message>
        <source>Предпросмотр не показывает движение от наклона, крена и скорости поворота: настоящий коптер от них сдвинется.</source>
        <translation>The preview does not show the motion that pitch, roll and turn rate cause: the real aircraft will move.</translation>
    </message>
    <message>
        <source>Проверки перед полётом:</source>
        <translation>Pre-flight checks:</translation>
    </message>
    <message>
        <source>Проблем не найдено.</source>
        <translation>No problems found.</translation>
    </message>
    <message>
        <source>%1 с</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>Пауза</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Пуск</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>Полёт пересчитывается…</source>
        <translation>Working the flight out again…</translation>
    </message>
    <message>
        <source>Предпросмотр полёта</source>
        <translation>Flight preview</translation>
    </message>
    <message numerus="yes">
        <source>Предпросмотр полёта нашёл проблем: %n. Всё равно лететь?</source>
        <translation>
            <numerusform>The flight preview found %n problem. Fly anyway?</numerusform>
            <numerusform>The flight preview found %n problems. Fly anyway?</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>BlockHelp</name>
    <message>
        <source>Коптер запускает двигатели и взлетает на небольшую высоту.</source>
        <translation>The copter starts its motors and takes off to a low height.</translation>
    </message>
    <message>
        <source>Коптер снижается, садится и выключает двигатели.</source>
        <translation>The copter descends, lands and stops its motors.</translation>
    </message>
    <message>
        <source>Летит вперёд, куда смотрит нос, на заданное число сантиметров.</source>
        <translation>Flies forward, where the nose points, by the given number of centimetres.</translation>
    </message>
    <message>
        <source>Летит назад, не разворачиваясь, на заданное число сантиметров.</source>
        <translation>Flies backwards, without turning, by the given number of centimetres.</translation>
    </message>
    <message>
        <source>Летит боком вправо, не разворачиваясь, на заданное число сантиметров.</source>
        <translation>Flies sideways to the right, without turning, by the given number of centimetres.</translation>
    </message>
    <message>
        <source>Летит боком влево, не разворачиваясь, на заданное число сантиметров.</source>
        <translation>Flies sideways to the left, without turning, by the given number of centimetres.</translation>
    </message>
    <message>
        <source>Поднимается или снижается до заданной высоты над полом, в сантиметрах.</source>
        <translation>Climbs or descends to the given height above the floor, in centimetres.</translation>
    </message>
    <message>
        <source>Поднимается выше на заданное число сантиметров.</source>
        <translation>Climbs by the given number of centimetres.</translation>
    </message>
    <message>
        <source>Снижается на заданное число сантиметров.</source>
        <translation>Descends by the given number of centimetres.</translation>
    </message>
    <message>
        <source>Наклоняет коптер вперёд или назад (тангаж) на заданный угол в градусах.</source>
        <translation>Tilts the copter forwards or backwards (pitch) by the given angle in degrees.</translation>
    </message>
    <message>
        <source>Наклоняет коптер вбок (крен) на заданный угол в градусах.</source>
        <translation>Tilts the copter sideways (roll) by the given angle in degrees.</translation>
    </message>
    <message>
        <source>void:Вращение %int град/с (+ вправо)</source>
        <translation>void:Set yaw rate %int deg/s (+ right)</translation>
    </message>
    <message>
        <source>Вращает коптер на месте с заданной скоростью в градусах в секунду: плюс — вправо, минус — влево.</source>
        <translation>Spins the copter in place at the given speed in degrees per second: plus turns right, minus left.</translation>
    </message>
    <message>
        <source>void:Поворот на %int град. (+ вправо)</source>
        <translation>void:Turn yaw %int deg. (+ right)</translation>
    </message>
    <message>
        <source>Поворачивает коптер на месте на заданный угол: плюс — вправо (по часовой стрелке), минус — влево.</source>
        <translation>Turns the copter in place by the given angle: plus turns right (clockwise), minus left.</translation>
    </message>
    <message>
        <source>void:Курс на %int град. (+ вправо)</source>
        <translation>void:Set yaw %int deg. (+ right)</translation>
    </message>
    <message>
        <source>void:В точку X:%int Y:%int см</source>
        <translation>void:Set position X:%int Y:%int cm</translation>
    </message>
    <message>
        <source>void:В точку X:%int Y:%int см, не ждать</source>
        <translation>void:Go to X:%int Y:%int cm, no wait</translation>
    </message>
    <message>
        <source>void:Сдвиг dX:%int dY:%int см</source>
        <translation>void:Shift dX:%int dY:%int cm</translation>
    </message>
    <message>
        <source>void:Сдвиг dX:%int dY:%int см, не ждать</source>
        <translation>void:Shift dX:%int dY:%int cm, no wait</translation>
    </message>
    <message>
        <source>Разворачивает коптер на заданный курс в градусах: 0 — курс на старте, плюс — вправо от него (по часовой стрелке).</source>
        <translation>Turns the copter to the given heading in degrees: 0 is the heading at the start, plus is to the right of it (clockwise).</translation>
    </message>
    <message>
        <source>Летит в точку X, Y (в сантиметрах от места старта) и ждёт, пока долетит.</source>
        <translation>Flies to the point X, Y (in centimetres from the starting place) and waits until it gets there.</translation>
    </message>
    <message>
        <source>Направляет коптер в точку X, Y и сразу переходит к следующему блоку, пока он летит.</source>
        <translation>Sends the copter to the point X, Y and goes on to the next block at once, while it flies.</translation>
    </message>
    <message>
        <source>Смещается на dX и dY сантиметров от того места, где коптер сейчас, и ждёт, пока долетит.</source>
        <translation>Moves by dX and dY centimetres from where the copter is now and waits until it gets there.</translation>
    </message>
    <message>
        <source>Направляет коптер на dX и dY сантиметров в сторону и сразу переходит к следующему блоку.</source>
        <translation>Sends the copter dX and dY centimetres aside and goes on to the next block at once.</translation>
    </message>
    <message>
        <source>Высота коптера над полом, в сантиметрах.</source>
        <translation>The copter's height above the floor, in centimetres.</translation>
    </message>
    <message>
        <source>Крен коптера сейчас — наклон вбок, в градусах.</source>
        <translation>The copter's roll now: its sideways tilt, in degrees.</translation>
    </message>
    <message>
        <source>Тангаж коптера сейчас — наклон вперёд или назад, в градусах.</source>
        <translation>The copter's pitch now: its forward or backward tilt, in degrees.</translation>
    </message>
    <message>
        <source>Курс коптера сейчас — куда повёрнут нос, в градусах.</source>
        <translation>The copter's heading now: where its nose points, in degrees.</translation>
    </message>
    <message>
        <source>Расстояние до ближайшего препятствия перед датчиком, в сантиметрах.</source>
        <translation>Distance to the nearest obstacle in front of the sensor, in centimetres.</translation>
    </message>
    <message>
        <source>Положение ручки газа на пульте.</source>
        <translation>Position of the throttle stick on the remote control.</translation>
    </message>
    <message>
        <source>Положение ручки крена на пульте.</source>
        <translation>Position of the roll stick on the remote control.</translation>
    </message>
    <message>
        <source>Положение ручки тангажа на пульте.</source>
        <translation>Position of the pitch stick on the remote control.</translation>
    </message>
    <message>
        <source>Положение ручки курса на пульте.</source>
        <translation>Position of the yaw stick on the remote control.</translation>
    </message>
    <message>
        <source>Где коптер по оси X, в метрах от места старта.</source>
        <translation>Where the copter is along X, in metres from the starting place.</translation>
    </message>
    <message>
        <source>Где коптер по оси Y, в метрах от места старта.</source>
        <translation>Where the copter is along Y, in metres from the starting place.</translation>
    </message>
    <message>
        <source>Где коптер по оси Z (по высоте), в метрах.</source>
        <translation>Where the copter is along Z (its height), in metres.</translation>
    </message>
    <message>
        <source>Скорость коптера вдоль оси X, в метрах в секунду.</source>
        <translation>The copter's speed along X, in metres per second.</translation>
    </message>
    <message>
        <source>Скорость коптера вдоль оси Y, в метрах в секунду.</source>
        <translation>The copter's speed along Y, in metres per second.</translation>
    </message>
    <message>
        <source>Скорость коптера вдоль оси Z (вверх), в метрах в секунду.</source>
        <translation>The copter's speed along Z (upwards), in metres per second.</translation>
    </message>
    <message>
        <source>Ускорение вдоль оси X, как его измеряет акселерометр.</source>
        <translation>Acceleration along X, as the accelerometer measures it.</translation>
    </message>
    <message>
        <source>Ускорение вдоль оси Y, как его измеряет акселерометр.</source>
        <translation>Acceleration along Y, as the accelerometer measures it.</translation>
    </message>
    <message>
        <source>Ускорение вдоль оси Z, как его измеряет акселерометр.</source>
        <translation>Acceleration along Z, as the accelerometer measures it.</translation>
    </message>
    <message>
        <source>Скорость вращения вокруг оси X, как её измеряет гироскоп.</source>
        <translation>Rotation speed around X, as the gyroscope measures it.</translation>
    </message>
    <message>
        <source>Скорость вращения вокруг оси Y, как её измеряет гироскоп.</source>
        <translation>Rotation speed around Y, as the gyroscope measures it.</translation>
    </message>
    <message>
        <source>Скорость вращения вокруг оси Z, как её измеряет гироскоп.</source>
        <translation>Rotation speed around Z, as the gyroscope measures it.</translation>
    </message>
    <message>
        <source>Напряжение батареи в вольтах: чем оно ниже, тем скорее пора садиться.</source>
        <translation>Battery voltage in volts: the lower it is, the sooner it is time to land.</translation>
    </message>
    <message>
        <source>Верно, если с пульта пришла команда включить двигатели.</source>
        <translation>True when the remote control has sent the command to start the motors.</translation>
    </message>
    <message>
        <source>Программа начинается здесь: блоки под «Старт» выполняются по порядку.</source>
        <translation>The program starts here: the blocks under Start run in order.</translation>
    </message>
    <message>
        <source>Выполняет блоки внутри, только если условие верно.</source>
        <translation>Runs the blocks inside only when the condition is true.</translation>
    </message>
    <message>
        <source>Если условие верно, выполняет блоки до «иначе», а если нет — блоки после него.</source>
        <translation>Runs the blocks before "else" when the condition is true, and the blocks after it when not.</translation>
    </message>
    <message>
        <source>Повторяет блоки внутри снова и снова, пока условие верно.</source>
        <translation>Repeats the blocks inside again and again while the condition is true.</translation>
    </message>
    <message>
        <source>Выполняет блоки внутри заданное число раз.</source>
        <translation>Runs the blocks inside the given number of times.</translation>
    </message>
    <message>
        <source>Верно, когда верны оба условия.</source>
        <translation>True when both conditions are true.</translation>
    </message>
    <message>
        <source>Верно, когда верно хотя бы одно из условий.</source>
        <translation>True when at least one of the conditions is true.</translation>
    </message>
    <message>
        <source>Верно, когда левое значение меньше правого.</source>
        <translation>True when the left value is less than the right one.</translation>
    </message>
    <message>
        <source>Верно, когда левое значение меньше правого или равно ему.</source>
        <translation>True when the left value is less than the right one or equal to it.</translation>
    </message>
    <message>
        <source>Верно, когда левое значение больше правого.</source>
        <translation>True when the left value is greater than the right one.</translation>
    </message>
    <message>
        <source>Верно, когда левое значение больше правого или равно ему.</source>
        <translation>True when the left value is greater than the right one or equal to it.</translation>
    </message>
    <message>
        <source>bool:  %a = %a ?  </source>
        <translation>bool:  %a = %a ?  </translation>
    </message>
    <message>
        <source>Проверяет, равны ли два значения. Переменную не меняет: для этого есть «присвоить».</source>
        <translation>Checks whether two values are equal. It changes no variable: "set" does that.</translation>
    </message>
    <message>
        <source>Всегда верно.</source>
        <translation>Always true.</translation>
    </message>
    <message>
        <source>Всегда неверно.</source>
        <translation>Always false.</translation>
    </message>
    <message>
        <source>Выходит из цикла, в котором стоит: дальше выполняются блоки после цикла.</source>
        <translation>Leaves the loop it stands in: the blocks after the loop run next.</translation>
    </message>
    <message>
        <source>Останавливает программу или функцию, в которой стоит.</source>
        <translation>Stops the program or the function it stands in.</translation>
    </message>
    <message>
        <source>Завершает функцию и отдаёт значение туда, откуда её вызвали.</source>
        <translation>Ends the function and gives the value back to where it was called.</translation>
    </message>
    <message>
        <source>Ждёт заданное число секунд, потом выполняет следующий блок.</source>
        <translation>Waits the given number of seconds, then runs the next block.</translation>
    </message>
    <message>
        <source>Ждёт заданное число микросекунд (миллионных долей секунды).</source>
        <translation>Waits the given number of microseconds (millionths of a second).</translation>
    </message>
    <message>
        <source>Отправляет значение в журнал полёта на компьютере.</source>
        <translation>Sends the value to the flight log on the computer.</translation>
    </message>
    <message>
        <source>Включает двигатели на земле, не взлетая.</source>
        <translation>Starts the motors on the ground without taking off.</translation>
    </message>
    <message>
        <source>Выключает двигатели.</source>
        <translation>Stops the motors.</translation>
    </message>
    <message>
        <source>Открывает захват, отпуская груз.</source>
        <translation>Opens the claw and lets go of the load.</translation>
    </message>
    <message>
        <source>Закрывает захват, чтобы держать груз.</source>
        <translation>Closes the claw to hold a load.</translation>
    </message>
    <message>
        <source>Открывает захват частично: 0 — закрыт, 100 — открыт полностью.</source>
        <translation>Opens the claw partly: 0 is closed, 100 fully open.</translation>
    </message>
    <message>
        <source>Зажигает передний светодиод цветом из красной, зелёной и синей долей, каждая от 0 до 255.</source>
        <translation>Lights the front LED in a colour mixed of red, green and blue, each from 0 to 255.</translation>
    </message>
    <message>
        <source>Зажигает задний светодиод цветом из красной, зелёной и синей долей, каждая от 0 до 255.</source>
        <translation>Lights the back LED in a colour mixed of red, green and blue, each from 0 to 255.</translation>
    </message>
    <message>
        <source>Перезапускает полётный контроллер; программа на этом останавливается.</source>
        <translation>Restarts the flight controller; the program stops there.</translation>
    </message>
    <message>
        <source>Команды программы полностью заменяют команды пульта.</source>
        <translation>The program's commands fully replace the remote control's.</translation>
    </message>
    <message>
        <source>Команды программы складываются с командами пульта.</source>
        <translation>The program's commands are mixed with the remote control's.</translation>
    </message>
    <message>
        <source>Сумма двух чисел.</source>
        <translation>The sum of two numbers.</translation>
    </message>
    <message>
        <source>Разность двух чисел.</source>
        <translation>The difference of two numbers.</translation>
    </message>
    <message>
        <source>Произведение двух чисел.</source>
        <translation>The product of two numbers.</translation>
    </message>
    <message>
        <source>Частное: первое число, делённое на второе.</source>
        <translation>The quotient: the first number divided by the second.</translation>
    </message>
    <message>
        <source>Число с противоположным знаком.</source>
        <translation>The number with its sign reversed.</translation>
    </message>
    <message>
        <source>a:присвоить %a значение %a</source>
        <translation>a:set %a to %a</translation>
    </message>
    <message>
        <source>Записывает в переменную новое значение, например: присвоить счётчик значение счётчик + 1.</source>
        <translation>Stores a new value in the variable, for example: set counter to counter + 1.</translation>
    </message>
    <message>
        <source>Модуль числа: то же число без знака минус.</source>
        <translation>The absolute value: the number without its minus sign.</translation>
    </message>
    <message>
        <source>Квадратный корень из числа.</source>
        <translation>The square root of the number.</translation>
    </message>
    <message>
        <source>Первое число в степени второго.</source>
        <translation>The first number raised to the power of the second.</translation>
    </message>
    <message>
        <source>Синус угла, заданного в радианах.</source>
        <translation>The sine of an angle in radians.</translation>
    </message>
    <message>
        <source>Косинус угла, заданного в радианах.</source>
        <translation>The cosine of an angle in radians.</translation>
    </message>
    <message>
        <source>Тангенс угла, заданного в радианах.</source>
        <translation>The tangent of an angle in radians.</translation>
    </message>
    <message>
        <source>Угол в радианах, синус которого равен числу.</source>
        <translation>The angle in radians whose sine is the number.</translation>
    </message>
    <message>
        <source>Угол в радианах, косинус которого равен числу.</source>
        <translation>The angle in radians whose cosine is the number.</translation>
    </message>
    <message>
        <source>Угол в радианах по двум сторонам: арктангенс первого числа, делённого на второе.</source>
        <translation>The angle in radians from two sides: the arctangent of the first number divided by the second.</translation>
    </message>
    <message>
        <source>Число пи, 3,14159…</source>
        <translation>The number pi, 3.14159…</translation>
    </message>
</context>
<context>
    <name>CompilerMessages</name>
    <message>
        <source>В блоке не хватает значения: впишите число или вставьте блок в пустую ячейку.</source>
        <translation>A value is missing in the block: type a number or put a block into the empty slot.</translation>
    </message>
    <message>
        <source>Значение не того вида: в ячейке %1, а здесь годится только %2.</source>
        <translation>A value of the wrong kind: the slot holds %1, but only %2 will do here.</translation>
    </message>
    <message>
        <source>Этот блок ничего не возвращает, поэтому его нельзя ставить в ячейку как значение.</source>
        <translation>This block gives back nothing, so it cannot stand in a slot as a value.</translation>
    </message>
    <message>
        <source>Имя «%1» здесь неизвестно: нет переменной или функции с таким именем, или её не видно в этом месте. Проверьте, как написано имя.</source>
        <translation>The name “%1” is unknown here: there is no variable or function of that name, or it cannot be seen from here. Check how the name is spelt.</translation>
    </message>
    <message>
        <source>Функции «%1» даны не все значения: заполните все ячейки блока.</source>
        <translation>The function “%1” is not given all its values: fill every slot of the block.</translation>
    </message>
    <message>
        <source>Функции «%1» дано больше значений, чем у неё параметров.</source>
        <translation>The function “%1” is given more values than it has parameters.</translation>
    </message>
    <message>
        <source>Блоку не подходят значения в ячейках: какого-то не хватает или оно не того вида (например, текст вместо числа).</source>
        <translation>The values in the block's slots do not fit it: one is missing or of the wrong kind (text instead of a number, say).</translation>
    </message>
    <message>
        <source>Функция должна вернуть значение: впишите его в ячейку блока «вернуть».</source>
        <translation>The function must give back a value: put it into the slot of the “return” block.</translation>
    </message>
    <message>
        <source>Эта функция ничего не возвращает: уберите значение из блока «вернуть».</source>
        <translation>This function gives back nothing: take the value out of the “return” block.</translation>
    </message>
    <message>
        <source>Остаток от деления («%») находят только у целых чисел.</source>
        <translation>The remainder (“%”) is found only for whole numbers.</translation>
    </message>
    <message>
        <source>Действие «%3» не подходит к этим значениям: %1 и %2.</source>
        <translation>The operation “%3” does not work on these values: %1 and %2.</translation>
    </message>
    <message>
        <source>Действие «%1» не подходит к этим значениям: %2 и %3.</source>
        <translation>The operation “%1” does not work on these values: %2 and %3.</translation>
    </message>
    <message>
        <source>Слева от «=» должна стоять переменная: значение можно дать только ей.</source>
        <translation>A variable must stand left of “=”: only a variable can be given a value.</translation>
    </message>
    <message>
        <source>Прервать можно только цикл: поставьте этот блок внутрь цикла.</source>
        <translation>Only a loop can be broken off: put this block inside a loop.</translation>
    </message>
    <message>
        <source>Имя «%1» дано двум разным вещам: переименуйте одну из них.</source>
        <translation>The name “%1” is given to two different things: rename one of them.</translation>
    </message>
    <message>
        <source>«%1» — не функция: её нельзя выполнить как блок.</source>
        <translation>“%1” is not a function: it cannot be run as a block.</translation>
    </message>
    <message>
        <source>Не найден файл «%1», без которого программу не собрать. Похоже, студия установлена не полностью.</source>
        <translation>The file “%1”, without which the program cannot be built, is missing. The studio seems not to be fully installed.</translation>
    </message>
    <message>
        <source>Блок записан не полностью: проверьте, что все его ячейки заполнены.</source>
        <translation>The block is not complete: check that all its slots are filled.</translation>
    </message>
    <message>
        <source>Компилятор нашёл здесь ошибку. Что он написал, видно под кнопкой «Подробнее».</source>
        <translation>The compiler found a mistake here. What it said is under the “Details” button.</translation>
    </message>
    <message>
        <source>число</source>
        <translation>a number</translation>
    </message>
    <message>
        <source>текст</source>
        <translation>text</translation>
    </message>
    <message>
        <source>условие</source>
        <translation>a condition</translation>
    </message>
    <message>
        <source>буква</source>
        <translation>a character</translation>
    </message>
    <message>
        <source>ничего</source>
        <translation>nothing</translation>
    </message>
</context>
<context>
    <name>ErrorListView</name>
    <message>
        <source>Подробнее</source>
        <translation>Details</translation>
    </message>
    <message>
        <source>Скрыть</source>
        <translation>Hide</translation>
    </message>
</context>
</TS>
