/*
 * Checks the BibTeX and BibLaTeX writers of ExportService on single entries, on citation keys and
 * on whole files of several entries. Each entry call takes a UsedCitationKeys set. keyOf tests a
 * key against a fresh set, while keysOf pulls every key back out of a file's text so suffixes can
 * be checked across one export. The data tables pair a sample book with the exact entry text
 * expected, covering field order, fields present but empty, braces swapped for parentheses and
 * dropped control characters. Two further tests check that key suffixes grow only in letters and
 * skip a suffix another book's base key already holds.
 */
#include "BibliographicSamples.h"

#include "export/BibTeX.h"

#include <QRegularExpression>
#include <QTest>

using namespace Samples;

namespace {

// Same sample as saltRoads() but with a leading stop word and a subtitle, so tests see the key
// skip "The" and ignore the subtitle, while BibTeX joins title and subtitle with ": " and BibLaTeX
// writes them as separate fields.
BookMetadata saltRoadsNovel()
{
    BookMetadata book = saltRoads();
    book.title = u"The Salt Roads"_qs;
    book.subtitle = u"A Novel"_qs;
    return book;
}

QString keyOf(const BookMetadata &book)
{
    // A fresh set on each call, so the result is always the bare base key with no suffix.
    ExportService::UsedCitationKeys used;
    return ExportService::citationKey(book, used);
}

QStringList keysOf(const QString &file)
{
    QStringList keys;
    // Matches only an entry's opening line, "@book{" then the key up to the comma that ends the
    // line; MultilineOption makes ^ and $ anchor at each line rather than at the ends of the whole
    // text.
    const QRegularExpression entryStart(u"^@book\\{([^,]*),$"_qs,
                                        QRegularExpression::MultilineOption);
    for (auto match = entryStart.globalMatch(file); match.hasNext();)
        keys << match.next().captured(1);
    return keys;
}

} // namespace

class TestBibTeX : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void entries_data()
    {
        QTest::addColumn<bool>("biblatex");
        QTest::addColumn<BookMetadata>("book");
        QTest::addColumn<QString>("expected");

        // BibTeX has no subtitle field, so the subtitle is folded into title; BibLaTeX keeps it
        // apart and writes date where BibTeX writes year.
        QTest::newRow("bibtex")
            << false << saltRoadsNovel()
            << u"@book{moreno1999salt,\n  title = {The Salt Roads: A Novel},\n"
               "  author = {Moreno, Ada},\n  year = {1999},\n  isbn = {9781234567897}\n}"_qs;
        QTest::newRow("biblatex")
            << true << saltRoadsNovel()
            << u"@book{moreno1999salt,\n  title = {The Salt Roads},\n  subtitle = {A Novel},\n"
               "  author = {Moreno, Ada},\n  date = {1999},\n  isbn = {9781234567897}\n}"_qs;

        const BookMetadata full = dozen().first();
        // The BibTeX writer leaves out pagetotal and keywords even when the book has them, while
        // the BibLaTeX row below writes both and calls the place location instead of address.
        QTest::newRow("bibtex every field: no pages, no keywords")
            << false << full
            << u"@book{moreno1999salt,\n  title = {The Salt Roads: A Novel},\n"
               "  author = {Moreno, Ada and Lind, Bo},\n  publisher = {Atelier Nord},\n"
               "  address = {Lyon},\n  year = {1999},\n  isbn = {9781234567897},\n"
               "  url = {https://example.org/books/salt?a=1&b=2},\n  note = {First edition.}\n}"_qs;
        QTest::newRow("biblatex every field")
            << true << full
            << u"@book{moreno1999salt,\n  title = {The Salt Roads},\n  subtitle = {A Novel},\n"
               "  author = {Moreno, Ada and Lind, Bo},\n  publisher = {Atelier Nord},\n"
               "  location = {Lyon},\n  date = {1999},\n  pagetotal = {320},\n"
               "  isbn = {9781234567897},\n  url = {https://example.org/books/salt?a=1&b=2},\n"
               "  note = {First edition.},\n  keywords = {History, Maps}\n}"_qs;
        // Optional fields that are set but empty still produce an empty field, while an empty
        // subtitle counts as absent in both writers; with no author the key starts with unknown.
        QTest::newRow("bibtex present but empty, empty subtitle ignored")
            << false << emptyFields()
            << u"@book{unknownblank,\n  title = {Blank Pages},\n  publisher = {},\n"
               "  address = {},\n  isbn = {9780306406157},\n  url = {},\n  note = {}\n}"_qs;
        QTest::newRow("biblatex present but empty, empty subtitle ignored")
            << true << emptyFields()
            << u"@book{unknownblank,\n  title = {Blank Pages},\n  publisher = {},\n"
               "  location = {},\n  pagetotal = {},\n  isbn = {9780306406157},\n  url = {},\n"
               "  note = {}\n}"_qs;

        // Every { and } in title, names and note becomes ( or ), and other TeX specials such as %,
        // &, \, $, ~, # and ^ pass through untouched; only the corporate name is wrapped in extra
        // braces, and the person is written family, given.
        BookMetadata escaping = minimal(u"Sets {A}"_qs);
        escaping.authors = {corporate(u"{UN}"_qs), person(u"A}a"_qs, u"Mo{reno"_qs)};
        escaping.note = u"50% off & more \\emph{$x_1$} ~#^"_qs;
        QTest::newRow("braces become parentheses, nothing else escaped")
            << false << escaping
            << u"@book{unsets,\n  title = {Sets (A)},\n  author = {{(UN)} and Mo(reno, A)a},\n"
               "  isbn = {9781234567897},\n  note = {50% off & more \\emph($x_1$) ~#^}\n}"_qs;

        // Tab, LF and CR stay in the title, while BEL, ESC, U+0001, the noncharacters U+FFFE and
        // U+FFFF and the unpaired low surrogate added below are all removed; the expected key
        // keeps the letters of the whole title run together.
        BookMetadata controls = minimal(u"Tab\there\nand\r\u0007bell\u001b\uFFFEend"_qs);
        controls.title += QChar(0xDC00);
        controls.authors = {person(u"A\u0001da"_qs, u"More\uFFFFno"_qs)};
        QTest::newRow("controls and noncharacters dropped")
            << true << controls
            << u"@book{morenotabhereandbellend,\n  title = {Tab\there\nand\rbellend},\n  author = "
               u"{Moreno, Ada},\n"
               "  isbn = {9781234567897}\n}"_qs;
    }
    void entries()
    {
        QFETCH(bool, biblatex);
        QFETCH(BookMetadata, book);
        QFETCH(QString, expected);
        ExportService::UsedCitationKeys used;
        // A fresh key set per row, so every expected entry carries its unsuffixed key.
        QCOMPARE(biblatex ? ExportService::biblatexEntry(book, used)
                          : ExportService::bibtexEntry(book, used),
                 expected);
    }

    void keys_data()
    {
        QTest::addColumn<BookMetadata>("book");
        QTest::addColumn<QString>("key");

        QTest::newRow("author year title") << saltRoadsNovel() << u"moreno1999salt"_qs;
        // With no author the key starts with unknown, a missing year adds nothing, and the stop
        // word Of is skipped so the next word gives mice.
        QTest::newRow("no author, no year, stop word")
            << minimal(u"Of Mice"_qs) << u"unknownmice"_qs;
        QTest::newRow("only a stop word") << minimal(u"A"_qs) << u"unknown"_qs;
        // Digits count as a title word.
        QTest::newRow("number as title word") << minimal(u"1984 and more"_qs) << u"unknown1984"_qs;
        // Words made only of punctuation are skipped along with the stop word The, and ¿Qué? loses
        // its marks and accent to give que.
        QTest::newRow("punctuation-only words skipped")
            << minimal(u"  -- The  ¿Qué?  "_qs) << u"unknownque"_qs;
        // Even when the title is only a stop word, the subtitle is not used as a fallback.
        QTest::newRow("subtitle never used") << [] {
            BookMetadata book = minimal(u"The"_qs);
            book.subtitle = u"Salt"_qs;
            return book;
        }() << u"unknown"_qs;

        // Names and a title with no Latin letters contribute nothing, so only the year is left:
        // unknown1905.
        BookMetadata japanese = minimal(u"吾輩は猫である"_qs);
        japanese.authors = {person(u"漱石"_qs, u"夏目"_qs)};
        japanese.publicationYear = 1905;
        QTest::newRow("non-Latin script") << japanese << u"unknown1905"_qs;

        // ü folds to u, while ß is dropped rather than expanded, which gives strae.
        BookMetadata umlaut = minimal(u"Straße"_qs);
        umlaut.authors = {person(u"Jürgen"_qs, u"Müller"_qs)};
        QTest::newRow("folded diacritics") << umlaut << u"mullerstrae"_qs;

        // A decomposed E plus combining acute reduces to e, and the apostrophe in O'Brien is
        // removed.
        BookMetadata decomposed = minimal(u"E\u0301tude"_qs);
        decomposed.authors = {corporate(u"O'Brien"_qs)};
        QTest::newRow("combining mark, apostrophe") << decomposed << u"obrienetude"_qs;

        // The first author's family name has no letters, so the author part falls back to unknown;
        // the second author is not consulted even though Lind would give letters.
        BookMetadata secondAuthor = minimal(u"X"_qs);
        secondAuthor.authors = {person(u"A"_qs, u"..."_qs), person(u"B"_qs, u"Lind"_qs)};
        QTest::newRow("first author only") << secondAuthor << u"unknownx"_qs;
    }
    void keys()
    {
        QFETCH(BookMetadata, book);
        QFETCH(QString, key);
        QCOMPARE(keyOf(book), key);
    }

    void keySuffixesStayLetters()
    {
        // 80 copies share one base key, enough to pass z twice: copy 0 is bare, copies 1 to 25 get
        // b to z, 26 to 51 get za to zz, and 52 starts zza.
        const QList<BookMetadata> books(80, saltRoadsNovel());
        const QStringList keys = keysOf(ExportService::bibtex(books));
        QCOMPARE(keys.size(), 80);
        QCOMPARE(
            keys.mid(0, 3),
            (QStringList {u"moreno1999salt"_qs, u"moreno1999saltb"_qs, u"moreno1999saltc"_qs}));
        QCOMPARE(keys[25], u"moreno1999saltz"_qs);
        QCOMPARE(keys[26], u"moreno1999saltza"_qs);
        QCOMPARE(keys[51], u"moreno1999saltzz"_qs);
        QCOMPARE(keys[52], u"moreno1999saltzza"_qs);
        // Every key must be distinct and made only of lower-case letters and digits.
        QCOMPARE(QSet<QString>(keys.begin(), keys.end()).size(), keys.size());
        for (const QString &key : keys)
            QVERIFY2(QRegularExpression(u"^[a-z0-9]+$"_qs).match(key).hasMatch(), qPrintable(key));
    }

    void keySkipsSuffixTakenByAnotherBase()
    {
        // The base key of Saltb is moreno1999saltb, the same text the second Salt Roads copy would
        // get as its suffixed key; the expected list shows Saltb keeps it and the later copies
        // take c and d, skipping b.
        BookMetadata saltb = saltRoadsNovel();
        saltb.title = u"Saltb"_qs;
        const QStringList keys = keysOf(
            ExportService::biblatex({saltRoadsNovel(), saltb, saltRoadsNovel(), saltRoadsNovel()}));
        QCOMPARE(keys,
                 (QStringList {u"moreno1999salt"_qs, u"moreno1999saltb"_qs, u"moreno1999saltc"_qs,
                               u"moreno1999saltd"_qs}));
    }

    void wholeFile()
    {
        // minimal() with no argument gives the title Salt; entries are separated by a blank line
        // and the file ends with one newline, so an empty list gives just that newline.
        const QList<BookMetadata> books {minimal(), minimal()};
        const QString expected =
            u"@book{unknownsalt,\n  title = {Salt},\n  isbn = {9781234567897}\n}"
            "\n\n@book{unknownsaltb,\n  title = {Salt},\n"
            "  isbn = {9781234567897}\n}\n"_qs;
        QCOMPARE(ExportService::bibtex(books), expected);
        QCOMPARE(ExportService::bibtex(books), expected); // keys start over in every file
        QCOMPARE(ExportService::bibtex({}), u"\n"_qs);
    }
};

QTEST_GUILESS_MAIN(TestBibTeX)
#include "tst_bibtex.moc"
