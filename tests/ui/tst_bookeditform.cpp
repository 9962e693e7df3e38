/*
 * Tests the book edit form and the sheet that opens it over a scan session: what Save hands on,
 * how author rows are shown and read back, key handling, Tab order, long pastes and the sheet's
 * life. Helpers in the anonymous namespace build scanned books with a fixed ISBN, type into fields
 * by their titles, and run a fresh form to save to find the authors it hands on. `controls` lists
 * the form's stops in their expected order, and `focusedStop` names whatever holds the focus
 * against that list. Data-driven slots pair each `_data` table with a body that reads its columns
 * through `QFETCH`.
 */
#include "FakeLookupService.h"
#include "FocusKeys.h"
#include "RecordingAnnouncer.h"

#include "model/ScanSession.h"
#include "ui/BookEditForm.h"
#include "ui/ClearableTextField.h"
#include "ui/EditSheet.h"

#include <QAccessible>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using Edits = QList<std::pair<QString, QString>>;

// These registrations let the QTest data columns below hold scanned books, records, author names
// and lists of them.
Q_DECLARE_METATYPE(ScannedBook)
Q_DECLARE_METATYPE(BookMetadata)
Q_DECLARE_METATYPE(AuthorName)
Q_DECLARE_METATYPE(QList<AuthorName>)

namespace {

// Every book in these tests carries this ISBN, and `controls` finds the form's ISBN label by
// matching its text against it.
const QString scannedISBN = u"9783161484100"_s;

// Each call makes a fresh id and a failed lookup, so the form opens with empty fields.
ScannedBook failedBook()
{
    return {QUuid::createUuid(), scannedISBN, ScannedBook::Failed {u"No match found"_s}};
}

// A found book carries the record, so the form opens filled from it.
ScannedBook foundBook(BookMetadata record)
{
    return {QUuid::createUuid(), scannedISBN, ScannedBook::Found {std::move(record)}};
}

// The record also carries the scanned ISBN, so it compares equal to what Save hands on, which
// always has the scanned ISBN.
BookMetadata titled(const QString &title)
{
    BookMetadata record;
    record.title = title;
    record.isbn = scannedISBN;
    return record;
}

BookMetadata withAuthors(const QString &title, QList<AuthorName> authors)
{
    BookMetadata record = titled(title);
    record.authors = std::move(authors);
    return record;
}

// Field titles as the form names them; author rows are numbered from 1.
const QString title = u"Title"_s;
const QString author1 = u"Author 1 (Family, Given)"_s;
const QString author2 = u"Author 2 (Family, Given)"_s;
// The order here is the order `missingRows` reports for an empty failed book; `allButTitle` is the
// same after a title is typed.
const QStringList allMissing {title, author1, u"Publisher"_s, u"Place of Publication"_s, u"Year"_s};
const QStringList allButTitle {author1, u"Publisher"_s, u"Place of Publication"_s, u"Year"_s};

// Types into the form's fields by title, adding author rows as needed.
void type(BookEditForm &form, const Edits &edits)
{
    // An unknown title adds one author row before the check, so edits must name author rows in
    // order: "Author 3" works on a two-row form, "Author 4" would not.
    for (const auto &[fieldTitle, text] : edits) {
        if (!form.field(fieldTitle))
            form.addAuthor();
        // A failed check returns from this helper only, with the failure recorded.
        QVERIFY2(form.field(fieldTitle), qPrintable(fieldTitle));
        form.field(fieldTitle)->setText(text);
    }
}

// The names exactly as they stand (record equality is canonical).
QStringList exactly(const QList<AuthorName> &authors)
{
    // Brackets show blanks at the ends and which part is which, e.g. family " Alpha\t" and given "
    // Beta" become "family [ Alpha\t] given [ Beta]".
    QStringList names;
    for (const AuthorName &author : authors)
        names.append(u"family [%1] given [%2]"_s.arg(author.familyName, author.givenName));
    return names;
}

// The authors that Save hands on after the edits.
QList<AuthorName> savedAuthors(const ScannedBook &book, const Edits &edits)
{
    // A fresh form for each call, so edits from one call never reach another; `authors` is filled
    // only if the callback has run by the time `save()` returns.
    QList<AuthorName> authors;
    BookEditForm form(book, [&](const BookMetadata &record) { authors = record.authors; });
    type(form, edits);
    form.save();
    return authors;
}

// The form's controls, by name, in the order they stand: the fields (author
// rows included), "Add Author", the ISBN (a selectable text), Cancel and Save.
QList<std::pair<QString, QWidget *>> controls(const BookEditForm &form)
{
    // The list's order is compared with the real Tab order, so it must follow the layout; a field
    // the form lacks is listed with a null widget for the caller to catch.
    QList<std::pair<QString, QWidget *>> controls;
    const auto addField = [&](const QString &fieldTitle) {
        controls.append({fieldTitle, form.field(fieldTitle)});
    };
    addField(title);
    addField(u"Subtitle"_s);
    // Author rows are counted upward from 1 until `field` returns null.
    for (qsizetype row = 1; form.field(u"Author %1 (Family, Given)"_s.arg(row)); ++row)
        addField(u"Author %1 (Family, Given)"_s.arg(row));
    controls.append({u"Add Author"_s, form.addAuthorButton()});
    // The ISBN has no field of its own, so its label is found by its text.
    for (QLabel *label : form.findChildren<QLabel *>()) {
        if (label->text() == scannedISBN)
            controls.append({u"ISBN"_s, label});
    }
    for (const QString &fieldTitle : {u"Publisher"_s, u"Place of Publication"_s, u"Year"_s,
                                      u"Pages"_s, u"URL"_s, u"Tags (comma separated)"_s, u"Note"_s})
        addField(fieldTitle);
    controls.append({u"Cancel"_s, form.cancelButton()});
    controls.append({u"Save"_s, form.saveButton()});
    return controls;
}

// The focused widget as a reader of a failure needs it: the control's name,
// or what the stray stop is and what a screen reader would call it.
QString focusedStop(const QList<std::pair<QString, QWidget *>> &controls)
{
    // A listed control gives its name; otherwise the class and accessible name show what the stray
    // stop is, e.g. a frame reported as a class name with an empty name.
    QWidget *focus = QApplication::focusWidget();
    for (const auto &[name, control] : controls) {
        if (control == focus)
            return name;
    }
    if (!focus)
        return u"(no focus)"_s;
    const QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(focus);
    return u"%1 named \"%2\""_s.arg(QString::fromLatin1(focus->metaObject()->className()),
                                    accessible ? accessible->text(QAccessible::Name) : QString());
}

// Keyboard tests need an active window, or key presses and focus changes do not land.
void activate(QWidget &window)
{
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
}

} // namespace

class TestBookEditForm : public QObject
{
    Q_OBJECT

private slots:
    // Each row: the book the form opens on, the edits typed, the rows `missingRows` reports after
    // them, and the record Save must hand on.
    void fillsAndSaves_data()
    {
        QTest::addColumn<ScannedBook>("book");
        QTest::addColumn<Edits>("edits");
        QTest::addColumn<QStringList>("missing");
        QTest::addColumn<BookMetadata>("saved");

        QTest::newRow("failed book, title typed")
            << failedBook() << Edits {{title, u"Typed"_s}} << allButTitle << titled(u"Typed"_s);

        // `AuthorName` takes the given name first: {"Beta", "Alpha"} is given Beta, family Alpha,
        // and the second author has a family name only.
        const BookMetadata twoAuthors =
            withAuthors(u"T"_s, {{u"Beta"_s, u"Alpha"_s}, {QString(), u"ter Delta"_s}});
        QTest::newRow("family-only author keeps its lone comma")
            << foundBook(twoAuthors) << Edits {}
            << QStringList {u"Publisher"_s, u"Place of Publication"_s, u"Year"_s} << twoAuthors;

        // Row one splits at ";" into Alpha/Beta and Gamma/Epsilon; row two's pieces are empty,
        // blank or ", Beta" with an empty family, so it adds nobody.
        QTest::newRow("semicolons split authors; empty pieces dropped")
            << failedBook()
            << Edits {{title, u"T"_s},
                      {author1, u"Alpha, Beta; Gamma, Epsilon"_s},
                      {author2, u";; , Beta ;  "_s}}
            << QStringList {u"Publisher"_s, u"Place of Publication"_s, u"Year"_s}
            << withAuthors(u"T"_s, {{u"Beta"_s, u"Alpha"_s}, {u"Epsilon"_s, u"Gamma"_s}});

        // Each value is white space only, including line and paragraph separators, a no-break
        // space and NEL; the saved record holds only the title as typed.
        BookMetadata lineBreakTitle = titled(u"\n"_s);
        QTest::newRow("white-space-only fields are absent")
            << failedBook()
            << Edits {{title, u"\n"_s},          {u"Subtitle"_s, u" \n"_s},
                      {u"Publisher"_s, u"\t"_s}, {u"Place of Publication"_s, u"\u2028 "_s},
                      {u"Pages"_s, u"\r\n"_s},   {u"URL"_s, u"\u00a0"_s},
                      {u"Note"_s, u"\u0085"_s},  {author1, u"  \t"_s}}
            << QStringList {author1, u"Year"_s} << lineBreakTitle;

        // Values are trimmed at both ends but kept inside, so "xii, 300" stays whole; tags split
        // at commas with empty pieces dropped, giving history and art.
        BookMetadata trimmed = titled(u"A title"_s);
        trimmed.subtitle = u"Sub"_s;
        trimmed.publisher = u"Pub"_s;
        trimmed.place = u"Place"_s;
        trimmed.numberOfPages = u"xii, 300"_s;
        trimmed.url = u"not a url"_s;
        trimmed.note = u"Note"_s;
        trimmed.publicationYear = 1999;
        trimmed.tags = {u"history"_s, u"art"_s};
        QTest::newRow("trimmed values; year with a leading blank; tags split at commas")
            << failedBook() << Edits {{title, u" A title\t"_s},
                                      {u"Subtitle"_s, u"Sub\n"_s},
                                      {u"Publisher"_s, u" Pub"_s},
                                      {u"Place of Publication"_s, u"Place "_s},
                                      {u"Year"_s, u" 1999"_s},
                                      {u"Pages"_s, u" xii, 300 "_s},
                                      {u"URL"_s, u" not a url"_s},
                                      {u"Tags (comma separated)"_s, u"history,  art,, "_s},
                                      {u"Note"_s, u"Note\n"_s}}
            << QStringList {author1, u"Year"_s} << trimmed;

        // A sign is allowed either way, trailing letters or a lone sign give no year, the largest
        // int64 parses and one more overflows to no year.
        const QList<std::pair<QString, std::optional<std::int64_t>>> years {
            {u"1999a"_s, std::nullopt},
            {u"-44"_s, -44},
            {u"+1999"_s, 1999},
            {u"-"_s, std::nullopt},
            {u"9223372036854775807"_s, std::numeric_limits<std::int64_t>::max()},
            {u"9223372036854775808"_s, std::nullopt},
            {u"١٩٩٩"_s, std::nullopt}, // Arabic-Indic digits are not ASCII digits
        };
        for (const auto &[text, year] : years) {
            BookMetadata record = titled(u"T"_s);
            record.publicationYear = year;
            // A parsed year takes Year off the missing list; without one Year stays there, as in
            // `allButTitle`.
            QTest::addRow("year \"%s\"", qPrintable(text))
                << failedBook() << Edits {{title, u"T"_s}, {u"Year"_s, text}}
                << (year ? QStringList {author1, u"Publisher"_s, u"Place of Publication"_s}
                         : allButTitle)
                << record;
        }

        // The record's own ISBN differs, and the saved one has the scanned ISBN instead.
        BookMetadata otherISBN = titled(u"T"_s);
        otherISBN.isbn = u"3-16-148410-0"_s;
        QTest::newRow("the scanned ISBN replaces the record's")
            << foundBook(otherISBN) << Edits {} << allButTitle << titled(u"T"_s);
    }

    // Save must call back exactly once and accept the dialog; the ISBN is compared on its own so a
    // wrong ISBN shows plainly.
    void fillsAndSaves()
    {
        QFETCH(ScannedBook, book);
        QFETCH(Edits, edits);
        QFETCH(QStringList, missing);
        QFETCH(BookMetadata, saved);

        QList<BookMetadata> records;
        BookEditForm form(book, [&](const BookMetadata &record) { records.append(record); });
        type(form, edits);
        QCOMPARE(form.missingRows(), missing);
        QVERIFY(form.saveButton()->isEnabled());
        form.saveButton()->click();
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.first(), saved);
        QCOMPARE(records.first().isbn, scannedISBN);
        QCOMPARE(form.result(), QDialog::Accepted);
    }

    // Every shape of author comes back exactly as it was: saved untouched,
    // and read back from its row when the author rows were edited (a row
    // added).
    void authorShapesRoundTrip_data()
    {
        // Each row: a stored name and the text its row shows. Parts with a comma, a semicolon, a
        // leading quotation mark or blanks at the ends are quoted, with inner quotation marks
        // doubled; an empty family shows as "" and a family alone ends in a comma.
        QTest::addColumn<AuthorName>("author");
        QTest::addColumn<QString>("row");
        const auto shape = [](const char *name, const QString &family, const QString &given,
                              const QString &row) {
            QTest::newRow(name) << AuthorName {given, family} << row;
        };
        shape("both names", u"Alpha"_s, u"Beta"_s, u"Alpha, Beta"_s);
        shape("family of several words", u"ter Delta"_s, {}, u"ter Delta,"_s);
        shape("given name only", {}, u"Beta"_s, u"\"\", Beta"_s);
        shape("family with a comma", u"Acme, Inc."_s, {}, u"\"Acme, Inc.\","_s);
        shape("family with a comma, and given", u"Acme, Inc."_s, u"Sales"_s,
              u"\"Acme, Inc.\", Sales"_s);
        shape("family with a semicolon", u"Smith; Jones"_s, {}, u"\"Smith; Jones\","_s);
        shape("given with a semicolon", u"Smith"_s, u"A; B"_s, u"Smith, \"A; B\""_s);
        // No quotes needed: everything after the first comma is read as the given name.
        shape("given with a comma", u"Smith"_s, u"John, Jr."_s, u"Smith, John, Jr."_s);
        shape("quotation marks", u"\"Weird\" Al"_s, u"O\"Neil"_s,
              u"\"\"\"Weird\"\" Al\", O\"Neil"_s);
        shape("blanks at the ends", u" Alpha\t"_s, u" Beta"_s, u"\" Alpha\t\", \" Beta\""_s);
        shape("blanks only", u"  "_s, {}, u"\"  \","_s);
        shape("both empty", {}, {}, u"\"\","_s);
        shape("decomposed accent", u"Cle\u0301ment"_s, u"E\u0301mile"_s,
              u"Cle\u0301ment, E\u0301mile"_s);
    }

    // The second author, given Beta and family Alpha, is plain, so a failure points at the shape
    // under test.
    void authorShapesRoundTrip()
    {
        QFETCH(AuthorName, author);
        QFETCH(QString, row);
        const AuthorName other {u"Beta"_s, u"Alpha"_s};
        const ScannedBook book = foundBook(withAuthors(u"T"_s, {author, other}));
        BookEditForm form(book, {});
        QCOMPARE(form.field(author1)->text(), row);
        QCOMPARE(form.field(author2)->text(), u"Alpha, Beta"_s);

        // With only the title changed the authors pass through untouched, blanks and all.
        QCOMPARE(exactly(savedAuthors(book, {{title, u"Changed"_s}})), exactly({author, other}));
        const AuthorName added {u"Eta"_s, u"Zeta"_s};
        // Adding a row makes the form read every row back from its text, so each shown text must
        // parse to the very name it came from; the new row "Zeta, Eta" is family Zeta, given Eta.
        QCOMPARE(exactly(savedAuthors(book, {{u"Author 3 (Family, Given)"_s, u"Zeta, Eta"_s}})),
                 exactly({author, other, added}));
        // A row added and left blank is no edit.
        QCOMPARE(exactly(savedAuthors(book, {{u"Author 3 (Family, Given)"_s, u" "_s}})),
                 exactly({author, other}));
    }

    // Typed rows: "Family, Given", or "Given Family" without a comma; ";"
    // splits; a family name whose plain reading is empty drops the piece; a
    // whole name in quotation marks stands as it is.
    void typedAuthorRows_data()
    {
        // Each row: one typed author row and the names it must yield.
        QTest::addColumn<QString>("row");
        QTest::addColumn<QList<AuthorName>>("authors");
        const AuthorName beta {u"Beta"_s, u"Alpha"_s};
        QTest::newRow("family, given") << u" Alpha ,  Beta "_s << QList {beta};
        // Without a comma the last word is the family name and the words before it the given name.
        QTest::newRow("given family")
            << u"Jean Paul Sartre"_s << QList<AuthorName> {{u"Jean Paul"_s, u"Sartre"_s}};
        QTest::newRow("single name") << u"Homer"_s << QList<AuthorName> {{{}, u"Homer"_s}};
        QTest::newRow("lone trailing comma")
            << u"ter Delta,"_s << QList<AuthorName> {{{}, u"ter Delta"_s}};
        QTest::newRow("after the first comma, all given")
            << u"Acme, Inc.,"_s << QList<AuthorName> {{u"Inc.,"_s, u"Acme"_s}};
        QTest::newRow("semicolons") << u"Alpha, Beta;; Gamma Epsilon ;"_s
                                    << QList<AuthorName> {beta, {u"Gamma"_s, u"Epsilon"_s}};
        QTest::newRow("empty family dropped") << u", Beta; ,"_s << QList<AuthorName> {};
        QTest::newRow("blanks") << u" \t "_s << QList<AuthorName> {};
        QTest::newRow("quoted family")
            << u"\"Acme, Inc.\" , Sales; \"Smith; Jones\""_s
            << QList<AuthorName> {{u"Sales"_s, u"Acme, Inc."_s}, {{}, u"Smith; Jones"_s}};
        QTest::newRow("quoted empty family")
            << u"\"\", Beta"_s << QList<AuthorName> {{u"Beta"_s, {}}};
        // No name at all would be an empty creator in every export.
        QTest::newRow("quoted empty name") << u"\"\""_s << QList<AuthorName> {};
        QTest::newRow("quoted empty family, no given") << u"\"\","_s << QList<AuthorName> {};
        QTest::newRow("quoted blank names")
            << u"\" \", \"\t\"; \"\", \"\"; Alpha, Beta"_s << QList {beta};
        QTest::newRow("quoted given")
            << u"Alpha, \"Beta; Gamma\" ; Delta,"_s
            << QList<AuthorName> {{u"Beta; Gamma"_s, u"Alpha"_s}, {{}, u"Delta"_s}};
        QTest::newRow("quotation mark inside a plain name")
            << u"O\"Brien, Pat"_s << QList<AuthorName> {{u"Pat"_s, u"O\"Brien"_s}};
        QTest::newRow("quotes around part of a name")
            << u"\"Doc\" Smith, John"_s << QList<AuthorName> {{u"John"_s, u"\"Doc\" Smith"_s}};
        // An unopened quote is an ordinary character: family "\"Acme", given "Inc.", then Lee
        // alone.
        QTest::newRow("unclosed quotation mark")
            << u"\"Acme, Inc.; Lee,"_s
            << QList<AuthorName> {{u"Inc."_s, u"\"Acme"_s}, {{}, u"Lee"_s}};
    }

    // Row 1 held the old author; typing replaces it, so the old name never appears in the expected
    // list.
    void typedAuthorRows()
    {
        QFETCH(QString, row);
        QFETCH(QList<AuthorName>, authors);
        const ScannedBook book = foundBook(withAuthors(u"T"_s, {{u"Old"_s, u"Name"_s}}));
        QCOMPARE(exactly(savedAuthors(book, {{author1, row}})), exactly(authors));
    }

    // A failed book opens with every field empty and one author row; Save stays off until the
    // title has more than blanks.
    void failedBookOpensEmptyAndCannotSaveWithoutTitle()
    {
        int saves = 0;
        BookEditForm form(failedBook(), [&](const BookMetadata &) { ++saves; });
        for (auto *field : form.findChildren<ClearableTextField *>())
            QVERIFY2(field->text().isEmpty(), qPrintable(field->placeholderText()));
        QVERIFY(form.field(author1));
        QVERIFY(!form.field(author2));
        QCOMPARE(form.missingRows(), allMissing);
        QVERIFY(!form.saveButton()->isEnabled());
        QVERIFY(form.minimumWidth() >= 480 && form.minimumHeight() >= 460);

        form.field(title)->setText(u" \t"_s);
        QVERIFY(!form.saveButton()->isEnabled());
        // With Save off, Return in a field saves nothing.
        QTest::keyClick(form.field(title), Qt::Key_Return);
        QCOMPARE(saves, 0);

        form.field(title)->setText(u"A"_s);
        QVERIFY(form.saveButton()->isEnabled());
        // Return in any field presses the default button, here from Note, far from the title.
        QTest::keyClick(form.field(u"Note"_s), Qt::Key_Return); // the default action
        QCOMPARE(saves, 1);
    }

    // Escape leaves the form open with what was typed; only Cancel closes it, and neither saves.
    void cancelAndEscapeNeverSave()
    {
        int saves = 0;
        BookEditForm form(foundBook(titled(u"T"_s)), [&](const BookMetadata &) { ++saves; });
        form.show();
        form.field(title)->setText(u"Changed"_s);
        QTest::keyClick(&form, Qt::Key_Escape);
        QVERIFY(form.isVisible()); // Escape keeps what was typed
        form.cancelButton()->click();
        QVERIFY(!form.isVisible());
        QCOMPARE(saves, 0);
        QCOMPARE(form.result(), QDialog::Rejected);
    }

    // Return presses the focused button; Save, the default, answers it in a
    // field and on the ISBN (a text that leaves Return alone).
    void returnPressesTheFocusedControl_data()
    {
        // Each row: the control to focus, the key pressed there, saves expected, author rows
        // after, and whether the form stays open.
        QTest::addColumn<QString>("control");
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<int>("saves");
        QTest::addColumn<int>("authorRows");
        QTest::addColumn<bool>("open");
        const Qt::KeyboardModifiers none = Qt::NoModifier;
        const Qt::KeyboardModifiers keypad = Qt::KeypadModifier;
        QTest::newRow("field") << u"Publisher"_s << Qt::Key_Return << none << 1 << 1 << false;
        QTest::newRow("ISBN") << u"ISBN"_s << Qt::Key_Return << none << 1 << 1 << false;
        QTest::newRow("Save") << u"Save"_s << Qt::Key_Enter << keypad << 1 << 1 << false;
        QTest::newRow("Cancel") << u"Cancel"_s << Qt::Key_Return << none << 0 << 1 << false;
        QTest::newRow("Cancel, keypad")
            << u"Cancel"_s << Qt::Key_Enter << keypad << 0 << 1 << false;
        // Add Author keeps the form open and adds a second row, which takes the focus once the
        // event loop runs.
        QTest::newRow("Add Author") << u"Add Author"_s << Qt::Key_Return << none << 0 << 2 << true;
        QTest::newRow("Add Author, Space")
            << u"Add Author"_s << Qt::Key_Space << none << 0 << 2 << true;
    }

    void returnPressesTheFocusedControl()
    {
        QFETCH(QString, control);
        QFETCH(Qt::Key, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(int, saves);
        QFETCH(int, authorRows);
        QFETCH(bool, open);
        int saved = 0;
        BookEditForm form(foundBook(titled(u"T"_s)), [&](const BookMetadata &) { ++saved; });
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QWidget *target = nullptr;
        for (const auto &[name, widget] : controls(form)) {
            if (name == control)
                target = widget;
        }
        QVERIFY(target);

        // `reach` moves the focus to the control with keys, and fails if it cannot.
        QVERIFY(FocusKeys::reach(target));
        FocusKeys::press(key, modifiers);

        QCOMPARE(saved, saves);
        QCOMPARE(form.isVisible(), open);
        // The dialog is accepted only when Save ran.
        QCOMPARE(form.result(), saves ? QDialog::Accepted : QDialog::Rejected);
        QCOMPARE(form.fields().authors.size(), authorRows);
        if (authorRows == 2)
            QTRY_COMPARE(QApplication::focusWidget(), form.field(author2));
    }

    // Tab and Shift+Tab go round the controls in order and stop nowhere else
    // (a scroll area or a frame would be a stop a screen reader reads as
    // nothing); every stop has a name. An author row added later joins them.
    void everyTabStopIsANamedControl_data()
    {
        QTest::addColumn<int>("addedRows");
        QTest::newRow("as opened") << 0;
        QTest::newRow("an author row added") << 1;
    }

    // As opened there are 14 stops: Title, Subtitle, one author row, Add Author, the ISBN, seven
    // more fields, Cancel and Save; each added row adds one.
    void everyTabStopIsANamedControl()
    {
        QFETCH(int, addedRows);
        BookEditForm form(foundBook(withAuthors(u"T"_s, {{u"Beta"_s, u"Alpha"_s}})), {});
        activate(form);
        for (int row = 0; row < addedRows; ++row)
            form.addAuthorButton()->click();
        // A row added shows once the event loop runs, and takes the focus then.
        QTRY_VERIFY(form.field(u"Author %1 (Family, Given)"_s.arg(1 + addedRows))->isVisible());
        const QList<std::pair<QString, QWidget *>> chain = controls(form);
        QCOMPARE(chain.size(), 14 + addedRows);
        QStringList order;
        for (const auto &[name, control] : chain) {
            // A null widget means `controls` named a field the form lacks.
            QVERIFY2(control, qPrintable(name));
            // The ISBN, a text to select, takes the focus from a click only.
            if (name != u"ISBN")
                order.append(name);
            const QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(control);
            QVERIFY2(accessible && !accessible->text(QAccessible::Name).isEmpty(),
                     qPrintable(name));
        }
        // Starting on Title, one Tab per stop must visit each once and land back on Title: with 13
        // stops the first press reaches Subtitle and the 13th Title.
        QVERIFY(FocusKeys::clickTo(form.field(title)));

        QStringList forward;
        for (qsizetype press = 0; press < order.size(); ++press) {
            FocusKeys::press(Qt::Key_Tab);
            forward.append(focusedStop(chain));
        }
        QCOMPARE(forward, order.mid(1) + order.mid(0, 1));

        QStringList backward;
        for (qsizetype press = 0; press < order.size(); ++press) {
            FocusKeys::press(Qt::Key_Backtab, Qt::ShiftModifier);
            backward.append(focusedStop(chain));
        }
        // Shift+Tab from Title goes first to Save and ends on Title, which is the order reversed.
        QStringList reversed(order.crbegin(), order.crend());
        QCOMPARE(backward, reversed);
    }

    // A one-line field cuts a paste at 32,767 characters unless told not to:
    // every field keeps the whole text, a row added later too, and typing
    // at its end goes on adding.
    void longPastesAreKeptWhole_data()
    {
        // Each length is above 32,767, so a default cut would show.
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("length");
        QTest::newRow("Note") << u"Note"_s << 40'000;
        QTest::newRow("Title") << title << 33'000;
        QTest::newRow("an added author row") << author2 << 33'000;
    }

    void longPastesAreKeptWhole()
    {
        QFETCH(QString, field);
        QFETCH(int, length);
        QList<BookMetadata> records;
        BookEditForm form(foundBook(withAuthors(u"T"_s, {{u"Beta"_s, u"Alpha"_s}})),
                          [&](const BookMetadata &record) { records.append(record); });
        activate(form);
        if (form.field(field))
            QVERIFY(FocusKeys::clickTo(form.field(field)));
        else
            form.addAuthorButton()->click(); // the new row takes the focus
        QTRY_COMPARE(QApplication::focusWidget(), form.field(field));
        // Select all first, so the paste replaces the field's text, which for Title is "T".
        FocusKeys::press(Qt::Key_A, Qt::ControlModifier);

        // The text ends in 'z', so a text cut short fails the comparison even where only its end
        // differs.
        const QString pasted = QString(length - 1, u'a') + u'z';
        QGuiApplication::clipboard()->setText(pasted);
        FocusKeys::press(Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(form.field(field)->text().size(), length);
        // Typing at the end after the paste checks that the field still takes more text.
        FocusKeys::press(Qt::Key_End);
        QTest::keyClicks(QApplication::focusWidget(), u"!?"_s);
        const QString whole = pasted + u"!?"_s;
        QCOMPARE(form.field(field)->text().size(), length + 2);
        QVERIFY(form.field(field)->text() == whole);

        form.saveButton()->click();
        QCOMPARE(records.size(), 1);
        BookMetadata expected = withAuthors(u"T"_s, {{u"Beta"_s, u"Alpha"_s}});
        // A typed row with no comma and no blank is a single name, read as a family name with no
        // given name.
        if (field == title)
            expected.title = whole;
        else if (field == u"Note")
            expected.note = whole;
        else
            expected.authors.append({{}, whole});
        QVERIFY(records.first() == expected);
    }

    // The lookup is held so the sheet opens before it answers; its answer must not overwrite the
    // form, and Save then replaces the looked-up record.
    void sheetKeepsItsFieldsWhenTheLookupFinishesAndSaveReplacesIt()
    {
        FakeLookupService service;
        service.holdAnswers = true;
        service.answers.insert(scannedISBN, std::optional<BookMetadata>(titled(u"Looked up"_s)));
        RecordingAnnouncer announcer;
        ScanSession session(std::nullopt, nullptr, service, announcer);
        QWidget window;
        window.show();
        session.add(scannedISBN);
        const QUuid id = session.books().first().id;

        openEditSheet(session, id, &window);
        auto *form = window.findChild<BookEditForm *>();
        QVERIFY(form);
        QVERIFY(form->isVisible());
        QCOMPARE(form->windowModality(), Qt::WindowModal);

        // Waits until the service holds the one request; a failure lists the ISBNs it was asked.
        QTRY_VERIFY2(service.heldCount() == 1, qPrintable(service.asked.join(u",")));
        QVERIFY(service.release());
        QTRY_VERIFY(session.books().first().metadata());
        // The book now has looked-up metadata, yet the field keeps what the form opened with.
        QCOMPARE(form->field(title)->text(), QString());

        form->field(title)->setText(u"Typed"_s);
        form->saveButton()->click();
        QCOMPARE(*session.books().first().metadata(), titled(u"Typed"_s));
        // Save closes the sheet and the form is deleted, so it is waited for.
        QTRY_VERIFY(!window.findChild<BookEditForm *>()); // closed and deleted
    }

    // An unknown id opens no sheet; removing another book leaves the sheet open, and removing its
    // own book closes and deletes it.
    void sheetClosesWhenItsBookLeavesTheList()
    {
        FakeLookupService service;
        RecordingAnnouncer announcer;
        ScanSession session(std::nullopt, nullptr, service, announcer);
        QWidget window;
        window.show();
        session.add(scannedISBN);
        session.add(u"9780306406157"_s);
        const QUuid id = session.books().first().id;

        openEditSheet(session, QUuid::createUuid(), &window);
        QVERIFY(!window.findChild<BookEditForm *>());

        openEditSheet(session, id, &window);
        QPointer<BookEditForm> form = window.findChild<BookEditForm *>();
        QVERIFY(form);
        session.remove({session.books().last().id});
        QVERIFY(form && form->isVisible());
        // `QPointer` turns null once the form is deleted, which happens after the event loop runs,
        // hence the wait.
        session.remove({id});
        QTRY_VERIFY(!form);
    }
};

QTEST_MAIN(TestBookEditForm)
#include "tst_bookeditform.moc"
