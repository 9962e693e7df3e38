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
<context>
    <name>ExportService</name>
    <message numerus="yes">
        <source>%n books</source>
        <translation>
            <numerusform>%n book</numerusform>
            <numerusform>%n books</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Exported %n books.</source>
        <translation>
            <numerusform>Exported %n book.</numerusform>
            <numerusform>Exported %n books.</numerusform>
        </translation>
    </message>
</context>
</TS>
