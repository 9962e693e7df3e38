/*
 * Checks how a book becomes one spreadsheet row, as typed optional cells from XLSX::cells and as
 * strings from XLSX::rowStrings, plus the column titles and isbnKey. Both forms are compared
 * column by column in singleField. An absent value gives no cell and an empty string, a year gives
 * a NumberCell, and everything else a TextCell.
 */
#include "export/SpreadsheetRows.h"

#include <QTest>

using XLSX::NumberCell;
using XLSX::TextCell;

class TestSpreadsheetRows : public QObject
{
    Q_OBJECT

private slots:
    void columnTable()
    {
        QCOMPARE(exportColumnTitles(),
                 QStringList({"Title", "Subtitle", "Authors", "Publisher", "Place of Publication",
                              "Year", "Pages", "ISBN", "URL", "Tags", "Note"}));
    }

    void fullBook()
    {
        BookMetadata book;
        book.title = "Wegmarken";
        // Authors print as "Surname, Given" joined by "; "; an empty given name drops the comma,
        // so {"", "Anonymus"} gives "Anonymus". Tags are joined by ", ".
        book.authors = {{"Ilse", "Brandt"}, {"", "Anonymus"}};
        book.publicationYear = 1987;
        book.isbn = "9783161484100";
        book.tags = {"Philosophy", "Metaphysics"};
        QCOMPARE(XLSX::rowStrings(book),
                 QStringList({"Wegmarken", "", "Brandt, Ilse; Anonymus", "", "", "1987", "",
                              "9783161484100", "", "Philosophy, Metaphysics", ""}));
        const XLSX::Row cells = XLSX::cells(book);
        QCOMPARE(cells.size(), 11);
        // Subtitle, publisher and note were never set, so their columns have no cell at all.
        QVERIFY(!cells[1] && !cells[3] && !cells[10]);
        QCOMPARE(*cells[5], XLSX::Cell(NumberCell {1987}));
        QCOMPARE(*cells[0], XLSX::Cell(TextCell {"Wegmarken"}));
    }

    // Which cell one field gives: "-" absent, "n:" a number, otherwise text.
    void singleField_data()
    {
        QTest::addColumn<BookMetadata>("book");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("expected");

        // b is built up row by row and reset with b = {}. One empty author or tag counts as
        // absent, but two still join to their bare separator. A single space is present text.
        BookMetadata b;
        QTest::newRow("empty title") << b << 0 << "-";
        b.subtitle = "";
        QTest::newRow("present empty subtitle") << b << 1 << "-";
        b.subtitle = " ";
        QTest::newRow("one space counts") << b << 1 << " ";
        b = {};
        b.authors = {{"", ""}};
        QTest::newRow("one empty author") << b << 2 << "-";
        b.authors = {{"", ""}, {"", ""}};
        QTest::newRow("two empty authors") << b << 2 << "; ";
        b.authors = {{"Ann", ""}};
        QTest::newRow("given name only") << b << 2 << ", Ann";
        b = {};
        b.tags = {""};
        QTest::newRow("one empty tag") << b << 9 << "-";
        b.tags = {"", ""};
        QTest::newRow("two empty tags") << b << 9 << ", ";
        b = {};
        // Zero and negative years are still written as number cells.
        b.publicationYear = 0;
        QTest::newRow("year 0") << b << 5 << "n:0";
        b.publicationYear = -300;
        QTest::newRow("negative year") << b << 5 << "n:-300";
        b = {};
        // The last two rows share this book: pages with letters stay text, and an empty note
        // counts as absent.
        b.numberOfPages = "xii, 320";
        b.note = "";
        QTest::newRow("pages as text") << b << 6 << "xii, 320";
        QTest::newRow("present empty note") << b << 10 << "-";
    }

    void singleField()
    {
        QFETCH(BookMetadata, book);
        QFETCH(int, column);
        QFETCH(QString, expected);
        const std::optional<XLSX::Cell> cell = XLSX::cells(book)[column];
        const QString text = XLSX::rowStrings(book)[column];
        if (expected == "-") {
            QVERIFY(!cell);
            QCOMPARE(text, QString());
        } else if (expected.startsWith("n:")) {
            QCOMPARE(*cell, XLSX::Cell(NumberCell {expected.mid(2).toLongLong()}));
            QCOMPARE(text, expected.mid(2));
        } else {
            QCOMPARE(*cell, XLSX::Cell(TextCell {expected}));
            QCOMPARE(text, expected);
        }
    }

    void key_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        // In these rows isbnKey keeps ASCII digits and x as uppercase X, drops everything else,
        // and leaves ten-digit forms at ten; non-ASCII digits such as ８ and ١ are dropped, so
        // "97８١" gives "97".
        QTest::newRow("hyphens") << "978-3-16-148410-0"
                                 << "9783161484100";
        QTest::newRow("lowercase x") << "0-8044-2957-x"
                                     << "080442957X";
        QTest::newRow("prefix and spaces") << "ISBN 3 16 148410 X"
                                           << "316148410X";
        QTest::newRow("no digits") << "n/a"
                                   << "";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("non-ASCII digits dropped") << QString::fromUtf8("97８١") << "97";
        QTest::newRow("ten-digit form kept") << "3-16-148410-X"
                                             << "316148410X";
    }

    void key()
    {
        QFETCH(QString, text);
        QFETCH(QString, key);
        QCOMPARE(isbnKey(text), key);
    }
};

QTEST_GUILESS_MAIN(TestSpreadsheetRows)
#include "tst_spreadsheetrows.moc"
