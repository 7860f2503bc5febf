<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>MainWindow</name>
    <message>
        <source>Сохранить изменения?</source>
        <translation>Сохранить изменения?</translation>
    </message>
    <message>
        <source>Хотите выйти из программы?</source>
        <translation>Хотите выйти из программы?</translation>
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
</TS>
