<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>MainWindow</name>
    <message>
        <source>KivoraStudio</source>
        <translation>KivoraStudio</translation>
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
        <translation>void:other:</translation>
    </message>
</context>
</TS>
