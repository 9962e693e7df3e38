/*
 * Tests the tagged text exporters in ExportService: ris, refer, refworks and wos. The first group
 * compares each format's whole output for fixed sample books. The second looks for single lines
 * that must or must not appear. The last checks that values are written as they are. The anonymous
 * write helper maps a format string to its writer, so the data-driven tests can share one body.
 */
#include "BibliographicSamples.h"

#include "export/TaggedFormats.h"

#include <QTest>

using namespace Samples;

namespace {

// Any format string other than "ris", "refer" and "refworks" falls through to webOfScience, which
// is how the "wos" rows reach that writer.
QString write(const QString &format, const QList<BookMetadata> &books)
{
    if (format == u"ris")
        return ExportService::ris(books);
    if (format == u"refer")
        return ExportService::refer(books);
    if (format == u"refworks")
        return ExportService::refworks(books);
    return ExportService::webOfScience(books);
}

// Starts from the saltRoads sample and changes only the note, so the test sees that one field's
// effect.
BookMetadata withNote(const QString &note)
{
    BookMetadata book = saltRoads();
    book.note = note;
    return book;
}

} // namespace

class TestTagged : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row pins an exact output, so any change to tag order, line endings or record separators
    // fails here. For example, ris with two books ends each record with "ER  - \r\n" and puts one
    // extra "\r\n" between records, but none after the last.
    void wholeFiles_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QList<BookMetadata>>("books");
        QTest::addColumn<QString>("expected");

        QTest::newRow("ris one book")
            << u"ris"_qs << QList {saltRoads()}
            << u"TY  - BOOK\r\nTI  - Salt Roads\r\nAU  - Moreno, Ada\r\nPY  - 1999\r\n"
               "SN  - 9781234567897\r\nER  - \r\n"_qs;
        QTest::newRow("ris two books, one empty line between")
            << u"ris"_qs << QList {minimal(), minimal(u"Sea"_qs)}
            << u"TY  - BOOK\r\nTI  - Salt\r\nSN  - 9781234567897\r\nER  - \r\n\r\n"
               "TY  - BOOK\r\nTI  - Sea\r\nSN  - 9781234567897\r\nER  - \r\n"_qs;

        // The first dozen() book fills every field, so these rows fix the order of tags. Repeated
        // authors and keywords each get their own tag line.
        BookMetadata full = dozen().first();
        QTest::newRow("ris every field in order")
            << u"ris"_qs << QList {full}
            << u"TY  - BOOK\r\nTI  - The Salt Roads: A Novel\r\nAU  - Moreno, Ada\r\n"
               "AU  - Lind, Bo\r\nPB  - Atelier Nord\r\nCY  - Lyon\r\nPY  - 1999\r\n"
               "SN  - 9781234567897\r\nSP  - 320\r\nUR  - "
               "https://example.org/books/salt?a=1&b=2\r\n"
               "N1  - First edition.\r\nKW  - History\r\nKW  - Maps\r\nER  - \r\n"_qs;
        QTest::newRow("refer every field in order")
            << u"refer"_qs << QList {full}
            << u"%0 Book\n%T The Salt Roads: A Novel\n%A Moreno, Ada\n%A Lind, Bo\n"
               "%I Atelier Nord\n%C Lyon\n%D 1999\n%@ 9781234567897\n%P 320\n"
               "%U https://example.org/books/salt?a=1&b=2\n%Z First edition.\n%K History\n"
               "%K Maps\n"_qs;
        // Fields that minimal() leaves unset produce no line at all, so the second record holds
        // only RT, SR, ID, T1 and SN. The ID numbers count from 1 through the list.
        QTest::newRow("refworks numbers records from 1")
            << u"refworks"_qs << QList {full, minimal()}
            << u"RT Book, Whole\nSR Print(0)\nID 1\nT1 The Salt Roads: A Novel\nA1 Moreno, Ada\n"
               "A1 Lind, Bo\nPB Atelier Nord\nPP Lyon\nYR 1999\nSN 9781234567897\nSP 320\n"
               "UL https://example.org/books/salt?a=1&b=2\nNO First edition.\nK1 History\n"
               "K1 Maps\n\nRT Book, Whole\nSR Print(0)\nID 2\nT1 Salt\nSN 9781234567897\n"_qs;

        // A third author shows that wos writes AU once and puts each further author on a line
        // indented by three spaces. The expected text also shows that url, note and keywords are
        // not written in this format.
        BookMetadata three = full;
        three.authors << person(u"Cy"_qs, u"Park"_qs);
        QTest::newRow("web of science: header, continued authors, no url/note/tags")
            << u"wos"_qs << QList {three, minimal()}
            << u"FN Clarivate Analytics Web of Science\nVR 1.0\nPT B\nAU Moreno, Ada\n"
               "   Lind, Bo\n   Park, Cy\nTI The Salt Roads: A Novel\nPU Atelier Nord\nPI Lyon\n"
               "PY 1999\nPG 320\nBN 9781234567897\nER\n\nPT B\nTI Salt\nBN 9781234567897\nER\n"
               "\nEF\n"_qs;

        // An empty list still gives output: a single line ending for ris, refer and refworks, and
        // for wos the header, two empty lines and the EF footer.
        QTest::newRow("ris empty list") << u"ris"_qs << QList<BookMetadata>() << u"\r\n"_qs;
        QTest::newRow("refer empty list") << u"refer"_qs << QList<BookMetadata>() << u"\n"_qs;
        QTest::newRow("refworks empty list") << u"refworks"_qs << QList<BookMetadata>() << u"\n"_qs;
        QTest::newRow("wos empty list")
            << u"wos"_qs << QList<BookMetadata>()
            << u"FN Clarivate Analytics Web of Science\nVR 1.0\n\n\nEF\n"_qs;
    }
    void wholeFiles()
    {
        QFETCH(QString, format);
        QFETCH(QList<BookMetadata>, books);
        QFETCH(QString, expected);
        QCOMPARE(write(format, books), expected);
    }

    // Lines a book must or must not produce, by format. A leading "!" means
    // the line must be absent.
    void lines_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<BookMetadata>("book");
        QTest::addColumn<QStringList>("lines");

        // A corporate author is written as its one name, with no comma form, in every format.
        BookMetadata corporateAuthor = saltRoads();
        corporateAuthor.authors = {corporate(u"Moreno"_qs)};
        QTest::newRow("ris corporate")
            << u"ris"_qs << corporateAuthor << QStringList {u"AU  - Moreno"_qs};
        QTest::newRow("refer corporate")
            << u"refer"_qs << corporateAuthor << QStringList {u"%A Moreno"_qs};
        QTest::newRow("refworks corporate")
            << u"refworks"_qs << corporateAuthor << QStringList {u"A1 Moreno"_qs};
        QTest::newRow("wos corporate")
            << u"wos"_qs << corporateAuthor << QStringList {u"AU Moreno"_qs};

        // A missing family name still gives the "family, given" form, leaving a leading ", ".
        BookMetadata noFamily = saltRoads();
        noFamily.authors = {person(u"Ada"_qs, QString())};
        QTest::newRow("ris empty family name")
            << u"ris"_qs << noFamily << QStringList {u"AU  - , Ada"_qs};

        // Fields that are set but empty are still written as a tag with an empty value, and the
        // tag's trailing space stays. Unset fields, as in the minimal() rows below, are left out
        // entirely.
        const BookMetadata empty = emptyFields();
        QTest::newRow("ris present but empty")
            << u"ris"_qs << empty << QStringList {u"TI  - Blank Pages"_qs,
                                                  u"PB  - "_qs,
                                                  u"CY  - "_qs,
                                                  u"SP  - "_qs,
                                                  u"UR  - "_qs,
                                                  u"N1  - "_qs};
        QTest::newRow("refer present but empty")
            << u"refer"_qs << empty
            << QStringList {
                   u"%T Blank Pages"_qs, u"%I "_qs, u"%C "_qs, u"%P "_qs, u"%U "_qs, u"%Z "_qs};
        QTest::newRow("refworks present but empty")
            << u"refworks"_qs << empty
            << QStringList {u"PB "_qs, u"PP "_qs, u"SP "_qs, u"UL "_qs, u"NO "_qs};
        QTest::newRow("wos present but empty")
            << u"wos"_qs << empty << QStringList {u"PU "_qs, u"PI "_qs, u"PG "_qs};

        const BookMetadata bare = minimal();
        QTest::newRow("ris absent fields, no authors")
            << u"ris"_qs << bare
            << QStringList {u"!PB  - "_qs, u"!CY  - "_qs, u"!PY  - "_qs, u"!SP  - "_qs,
                            u"!UR  - "_qs, u"!N1  - "_qs, u"!AU  - "_qs, u"!KW  - "_qs};
        QTest::newRow("refer absent fields")
            << u"refer"_qs << bare << QStringList {u"!%I "_qs, u"!%A "_qs, u"!%D "_qs, u"!%K "_qs};
    }
    // A leading "!" in an expected entry turns the check into "no written line equals the rest".
    void lines()
    {
        QFETCH(QString, format);
        QFETCH(BookMetadata, book);
        QFETCH(QStringList, lines);
        // ris ends lines with "\r\n", so splitting on "\n" would leave a "\r" on every line and no
        // exact match could succeed. Splitting leaves one empty last element after the final
        // separator, which no check depends on.
        const QString separator = format == u"ris" ? u"\r\n"_qs : u"\n"_qs;
        const QStringList written = write(format, {book}).split(separator);
        for (const QString &line : lines) {
            if (line.startsWith(u'!'))
                QVERIFY2(!written.contains(line.mid(1)), qPrintable(line));
            else
                QVERIFY2(written.contains(line), qPrintable(line));
        }
    }

    // A note holding a newline, "&" and angle brackets is written without escaping. In the ris
    // output its inner "\n" is not turned into "\r\n". risRecord includes the "\r\n" after the
    // note line, while referRecord ends on the note with no line ending.
    void valuesAreWrittenAsTheyStand()
    {
        const BookMetadata book = withNote(u"line one\nline two & <three>"_qs);
        QVERIFY(ExportService::risRecord(book).contains(
            u"\r\nN1  - line one\nline two & <three>\r\n"_qs));
        QVERIFY(ExportService::referRecord(book).endsWith(u"\n%Z line one\nline two & <three>"_qs));
    }
};

QTEST_GUILESS_MAIN(TestTagged)
#include "tst_tagged.moc"
