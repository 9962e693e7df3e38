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
    <name>Ranks</name>
    <message>
        <source>First Page</source>
        <translation>First Page</translation>
    </message>
    <message>
        <source>Your first book is in! Every library starts with one.</source>
        <translation>Your first book is in! Every library starts with one.</translation>
    </message>
    <message>
        <source>Bookworm</source>
        <translation>Bookworm</translation>
    </message>
    <message>
        <source>Ten books catalogued. You&apos;re getting the hang of this!</source>
        <translation>Ten books catalogued. You&apos;re getting the hang of this!</translation>
    </message>
    <message>
        <source>Shelf Starter</source>
        <translation>Shelf Starter</translation>
    </message>
    <message>
        <source>Twenty-five books! That&apos;s a whole shelf taking shape.</source>
        <translation>Twenty-five books! That&apos;s a whole shelf taking shape.</translation>
    </message>
    <message>
        <source>Page Turner</source>
        <translation>Page Turner</translation>
    </message>
    <message>
        <source>Fifty books scanned. Your collection is growing fast!</source>
        <translation>Fifty books scanned. Your collection is growing fast!</translation>
    </message>
    <message>
        <source>Centurion</source>
        <translation>Centurion</translation>
    </message>
    <message>
        <source>One hundred books! A real library deserves a real celebration.</source>
        <translation>One hundred books! A real library deserves a real celebration.</translation>
    </message>
    <message>
        <source>Stack Master</source>
        <translation>Stack Master</translation>
    </message>
    <message>
        <source>Two hundred and fifty books. The stacks bow before you!</source>
        <translation>Two hundred and fifty books. The stacks bow before you!</translation>
    </message>
    <message>
        <source>Archivist</source>
        <translation>Archivist</translation>
    </message>
    <message>
        <source>Five hundred books recorded. Future readers thank you!</source>
        <translation>Five hundred books recorded. Future readers thank you!</translation>
    </message>
    <message>
        <source>Librarian</source>
        <translation>Librarian</translation>
    </message>
    <message>
        <source>A thousand books! You could open your own reading room.</source>
        <translation>A thousand books! You could open your own reading room.</translation>
    </message>
    <message>
        <source>Curator</source>
        <translation>Curator</translation>
    </message>
    <message>
        <source>Two thousand five hundred books. What a collection!</source>
        <translation>Two thousand five hundred books. What a collection!</translation>
    </message>
    <message>
        <source>Grand Bibliophile</source>
        <translation>Grand Bibliophile</translation>
    </message>
    <message>
        <source>Five thousand books! You are a legend of the shelves.</source>
        <translation>Five thousand books! You are a legend of the shelves.</translation>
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
<context>
    <name>ReviewView</name>
    <message numerus="yes">
        <source>%n books</source>
        <translation>
            <numerusform>%n book</numerusform>
            <numerusform>%n books</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1, %n selected</source>
        <translation>
            <numerusform>%1, %n selected</numerusform>
            <numerusform>%1, %n selected</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Remove the %n exported books from the list?</source>
        <translation>
            <numerusform>Remove the %n exported book from the list?</numerusform>
            <numerusform>Remove the %n exported books from the list?</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ScanningScreen</name>
    <message numerus="yes">
        <source>%n scanned</source>
        <translation>
            <numerusform>%n scanned</numerusform>
            <numerusform>%n scanned</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>AchievementCard</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>New rank!</source>
        <translation>New rank!</translation>
    </message>
    <message numerus="yes">
        <source>%n books scanned</source>
        <translation>
            <numerusform>%n book scanned</numerusform>
            <numerusform>%n books scanned</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>AchievementPopup</name>
    <message>
        <source>New rank: %1. %2</source>
        <translation>New rank: %1. %2</translation>
    </message>
</context>
</TS>
