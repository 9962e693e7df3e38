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
    <name>AboutView</name>
    <message>
        <source>Varnelo</source>
        <translation>Varnelo</translation>
    </message>
    <message>
        <source>Varnelo lets you quickly add books to Zotero and other reference management software by scanning bar codes.</source>
        <translation>Varnelo lets you quickly add books to Zotero and other reference management software by scanning bar codes.</translation>
    </message>
    <message>
        <source>Made by the Varnelo developers.
Thanks to everyone who reports an issue or suggests an improvement.</source>
        <translation>Made by the Varnelo developers.
Thanks to everyone who reports an issue or suggests an improvement.</translation>
    </message>
    <message>
        <source>Book data from:
Open Library (Internet Archive): worldwide
National Diet Library (NDL Search): Japan
Deutsche Nationalbibliothek: Germany
Bibliothèque nationale de France (Licence Ouverte): France
Biblioteca Nacional de España: Spain</source>
        <translation>Book data from:
Open Library (Internet Archive): worldwide
National Diet Library (NDL Search): Japan
Deutsche Nationalbibliothek: Germany
Bibliothèque nationale de France (Licence Ouverte): France
Biblioteca Nacional de España: Spain</translation>
    </message>
    <message>
        <source>Varnelo is free software under the GNU General Public License, version 3 or later.</source>
        <translation>Varnelo is free software under the GNU General Public License, version 3 or later.</translation>
    </message>
    <message>
        <source>Version %1 (%2)</source>
        <translation>Version %1 (%2)</translation>
    </message>
    <message>
        <source>Rank: %1</source>
        <translation>Rank: %1</translation>
    </message>
</context>
<context>
    <name>ContactEmailForm</name>
    <message>
        <source>Before you start</source>
        <translation>Before you start</translation>
    </message>
    <message>
        <source>Your email address</source>
        <translation>Your email address</translation>
    </message>
    <message>
        <source>Varnelo looks up books on Open Library, a free service run by the Internet Archive. Open Library asks every app to include an email address, so that it can tell who is using its service and reach them if something goes wrong.</source>
        <translation>Varnelo looks up books on Open Library, a free service run by the Internet Archive. Open Library asks every app to include an email address, so that it can tell who is using its service and reach them if something goes wrong.</translation>
    </message>
    <message>
        <source>Your address is sent to Open Library with each book lookup. It is stored only on this device and is not sent anywhere else.</source>
        <translation>Your address is sent to Open Library with each book lookup. It is stored only on this device and is not sent anywhere else.</translation>
    </message>
    <message>
        <source>Welcome to Varnelo</source>
        <translation>Welcome to Varnelo</translation>
    </message>
    <message>
        <source>Varnelo lets you quickly add books to Zotero and other reference management software by scanning bar codes.</source>
        <translation>Varnelo lets you quickly add books to Zotero and other reference management software by scanning bar codes.</translation>
    </message>
    <message>
        <source>Email address</source>
        <translation>Email address</translation>
    </message>
    <message>
        <source>Submit</source>
        <translation>Submit</translation>
    </message>
    <message>
        <source>Enter an email address like name@example.com.</source>
        <translation>Enter an email address like name@example.com.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>FirstUseSheet</name>
    <message>
        <source>Welcome to Varnelo</source>
        <translation>Welcome to Varnelo</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Quit</translation>
    </message>
</context>
<context>
    <name>HelpView</name>
    <message>
        <source>Varnelo Help</source>
        <translation>Varnelo Help</translation>
    </message>
    <message>
        <source>Scan books</source>
        <translation>Scan books</translation>
    </message>
    <message>
        <source>Hold the barcode on a book&apos;s back cover up to the camera. Varnelo reads the ISBN, looks the book up and adds it to the list. You can also type or paste an ISBN under the camera and click Add.</source>
        <translation>Hold the barcode on a book&apos;s back cover up to the camera. Varnelo reads the ISBN, looks the book up and adds it to the list. You can also type or paste an ISBN under the camera and click Add.</translation>
    </message>
    <message>
        <source>Check the list</source>
        <translation>Check the list</translation>
    </message>
    <message>
        <source>Click Next to review the books. If a book wasn&apos;t found, or a detail is missing, double-click it to enter the details by hand. A book that wasn&apos;t found isn&apos;t exported until you do.</source>
        <translation>Click Next to review the books. If a book wasn&apos;t found, or a detail is missing, double-click it to enter the details by hand. A book that wasn&apos;t found isn&apos;t exported until you do.</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>Choose Export, then a format such as RIS or BibTeX; More… has the rest. Import the file into Zotero or another reference manager. Exported books can be scanned again later.</source>
        <translation>Choose Export, then a format such as RIS or BibTeX; More… has the rest. Import the file into Zotero or another reference manager. Exported books can be scanned again later.</translation>
    </message>
    <message>
        <source>Your email address</source>
        <translation>Your email address</translation>
    </message>
    <message>
        <source>Varnelo asks for your email address once, because Open Library asks every app to send one. Change it in Settings (Ctrl+,).</source>
        <translation>Varnelo asks for your email address once, because Open Library asks every app to send one. Change it in Settings (Ctrl+,).</translation>
    </message>
    <message>
        <source>Books it can&apos;t find</source>
        <translation>Books it can&apos;t find</translation>
    </message>
    <message>
        <source>Varnelo looks books up at Open Library and the national libraries of Japan, Germany, France and Spain, which cover English, Japanese, German, French and Spanish books best. For other languages, enter the details by hand.</source>
        <translation>Varnelo looks books up at Open Library and the national libraries of Japan, Germany, France and Spain, which cover English, Japanese, German, French and Spanish books best. For other languages, enter the details by hand.</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Varnelo</source>
        <translation>Varnelo</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>&amp;New Window</source>
        <translation>&amp;New Window</translation>
    </message>
    <message>
        <source>&amp;Settings…</source>
        <translation>&amp;Settings…</translation>
    </message>
    <message>
        <source>&amp;Close Window</source>
        <translation>&amp;Close Window</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Quit</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Edit</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>&amp;Delete</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>Varnelo &amp;Help</source>
        <translation>Varnelo &amp;Help</translation>
    </message>
    <message>
        <source>&amp;Privacy Policy</source>
        <translation>&amp;Privacy Policy</translation>
    </message>
    <message>
        <source>&amp;Report an Issue…</source>
        <translation>&amp;Report an Issue…</translation>
    </message>
    <message>
        <source>&amp;About Varnelo</source>
        <translation>&amp;About Varnelo</translation>
    </message>
</context>
<context>
    <name>PayPalTipSection</name>
    <message>
        <source>Support Varnelo</source>
        <translation>Support Varnelo</translation>
    </message>
    <message>
        <source>Varnelo is free and open source, and every feature works without a tip. If you find it useful, you can send a tip of about %1 (one coffee!) with PayPal to support its development.</source>
        <translation>Varnelo is free and open source, and every feature works without a tip. If you find it useful, you can send a tip of about %1 (one coffee!) with PayPal to support its development.</translation>
    </message>
    <message>
        <source>Open PayPal copies the address first: sign in, choose Send, and paste it as the recipient.</source>
        <translation>Open PayPal copies the address first: sign in, choose Send, and paste it as the recipient.</translation>
    </message>
    <message>
        <source>Copy address</source>
        <translation>Copy address</translation>
    </message>
    <message>
        <source>Open PayPal</source>
        <translation>Open PayPal</translation>
    </message>
    <message>
        <source>Copied</source>
        <translation>Copied</translation>
    </message>
</context>
<context>
    <name>VarneloApp</name>
    <message>
        <source>Varnelo Help</source>
        <translation>Varnelo Help</translation>
    </message>
    <message>
        <source>About Varnelo</source>
        <translation>About Varnelo</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Settings</translation>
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
