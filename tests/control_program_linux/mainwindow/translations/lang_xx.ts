<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="xx">
<context>
    <name>ControlForm</name>
    <message>
        <source> Exit</source>
        <translation> Quit</translation>
    </message>
</context>
</TS>
