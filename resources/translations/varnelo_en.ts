<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>Varnelo</name>
    <message>
        <source>The scanning screen comes later.</source>
        <translation>The scanning screen comes later.</translation>
    </message>
</context>
</TS>
