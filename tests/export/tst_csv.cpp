/*
 * Checks CSVFile on escaping single fields, exporting a new file, detecting the separator, parsing
 * rows and appending books to the bytes of an existing file. Appending reads the existing header
 * to decide separator, column order and line break, and reads the ISBN column to find books
 * already present, then adds only the unknown ones. append returns either an AppendResult holding
 * the new bytes and the added and skipped counts, or a Failure whose kind says why nothing was
 * written. The last test compares the byte-level UTF-8 check with the strict decoder over the
 * edges of the encoding.
 */
#include "export/CSVFile.h"

#include "SheetTestSupport.h"
#include "export/UTF8Text.h"

#include <QTest>

using SheetTest::book;

namespace {

// The UTF-8 byte order mark that a new export begins with.
const QByteArray bom("\xEF\xBB\xBF");
// Column order of a fresh export; appended rows follow whatever header the existing file has
// instead.
const QByteArray
    header("Title,Subtitle,Authors,Publisher,Place of Publication,Year,Pages,ISBN,URL,Tags,Note");

BookMetadata fullBook()
{
    // The title "Smith, J." forces quoting and the note looks like a formula, so it must come out
    // with a leading apostrophe.
    BookMetadata b = book("Smith, J.", "978-3-16-148410-0");
    b.authors = {{"Jo", "Smith"}};
    b.publicationYear = 2001;
    b.note = "=SUM(A1)";
    return b;
}

// Unwraps the variant returned by CSVFile::append; a failure aborts the whole run with its
// description, so callers pass only files that append accepts.
AppendResult appended(const QList<BookMetadata> &books, const QByteArray &file)
{
    auto result = CSVFile::append(books, file);
    if (auto *failure = std::get_if<CSVFile::Failure>(&result))
        qFatal("append failed: %s", qPrintable(failure->description()));
    return std::get<AppendResult>(result);
}

} // namespace

class TestCSV : public QObject
{
    Q_OBJECT

private slots:
    void escape_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<bool>("guard");
        QTest::addColumn<QString>("written");
        // With guard set, a field starting with =, -, @, +, tab or CR gets a leading apostrophe;
        // titles are written unguarded. Guarding comes first and quoting second, so the apostrophe
        // lands inside the quotes, and a field is quoted when it holds the chosen separator, a
        // quote, CR or LF.
        QTest::newRow("separator quotes") << "Smith, J."
                                          << "," << true << "\"Smith, J.\"";
        QTest::newRow("quote doubled") << "a\"b"
                                       << "," << true << "\"a\"\"b\"";
        QTest::newRow("spaces stay bare") << "   "
                                          << "," << true << "   ";
        QTest::newRow("formula") << "=SUM(A1)"
                                 << "," << true << "'=SUM(A1)";
        QTest::newRow("guard then quote") << "-5, or so"
                                          << "," << true << "\"'-5, or so\"";
        QTest::newRow("no guard for titles") << "=x"
                                             << "," << false << "=x";
        QTest::newRow("guard @ and +") << "@a+"
                                       << "," << true << "'@a+";
        QTest::newRow("leading tab guarded, unquoted") << "\tx"
                                                       << "," << true << "'\tx";
        QTest::newRow("tab as separator quotes") << "a\tb"
                                                 << "\t" << true << "\"a\tb\"";
        QTest::newRow("leading CR guarded and quoted") << "\rx"
                                                       << "," << true << "\"'\rx\"";
        QTest::newRow("CR LF quoted") << "a\r\nb"
                                      << ";" << false << "\"a\r\nb\"";
        QTest::newRow("comma bare under semicolons") << "a,b"
                                                     << ";" << true << "a,b";
        QTest::newRow("empty stays empty") << ""
                                           << "," << true << "";
    }

    void escape()
    {
        QFETCH(QString, field);
        QFETCH(QString, separator);
        QFETCH(bool, guard);
        QFETCH(QString, written);
        // QTest columns hold the separator as a QString, so its first character is the separator
        // passed in.
        QCOMPARE(CSVFile::escape(field, separator[0], guard), written);
    }

    void newFile()
    {
        // An empty export is BOM, header and CR LF. The author becomes "Smith, Jo" and is quoted
        // for its comma, the note is guarded, and a book with empty title and ISBN still writes a
        // row of ten commas.
        QCOMPARE(CSVFile::exportBooks({}), bom + header + "\r\n");
        BookMetadata b = fullBook();
        b.title = "Über";
        QCOMPARE(CSVFile::exportBooks({b, book("", "")}),
                 bom + header + "\r\n"
                     + QString("Über,,\"Smith, Jo\",,,2001,,978-3-16-148410-0,,,'=SUM(A1)").toUtf8()
                     + "\r\n,,,,,,,,,,\r\n");
    }

    void separator_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("separator");
        // Only separators on the first line count: those inside quotes are ignored, a quoted line
        // break does not end the line, a lone CR does, and with nothing to count the answer is
        // comma.
        QTest::newRow("first line only") << "Title;ISBN;Note\r\na,b,c,d,e,f"
                                         << ";";
        QTest::newRow("single title") << "Title"
                                      << ",";
        QTest::newRow("empty") << ""
                               << ",";
        QTest::newRow("all inside quotes") << "\"a;b;c\"\nx;y"
                                           << ",";
        QTest::newRow("quoted line break") << "\"a\nb\"\tc\td"
                                           << "\t";
        QTest::newRow("lone CR ends line") << "a\rb;c;d"
                                           << ",";
    }

    void separator()
    {
        QFETCH(QString, text);
        QFETCH(QString, separator);
        QCOMPARE(CSVFile::detectSeparator(text), separator[0]);
    }

    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<CSVFile::Rows>("rows");
        // A quote starts quoting anywhere in a field, and the quoted pieces are joined, so a"b"c
        // reads as abc. Empty lines, even one written as "", give no row, while a line holding
        // only a separator gives two empty fields. Outside quotes CR, LF and CR LF each end a row,
        // and a quote left open at the end takes the rest of the text into its field.
        QTest::newRow("quoted separator") << "a,\"b,c\",d"
                                          << "," << CSVFile::Rows {{"a", "b,c", "d"}};
        QTest::newRow("doubled quote") << "\"x\"\"y\""
                                       << "," << CSVFile::Rows {{"x\"y"}};
        QTest::newRow("blank line dropped") << "1,2\r\n\r\n3"
                                            << "," << CSVFile::Rows {{"1", "2"}, {"3"}};
        QTest::newRow("quote mid-field") << "a\"b\"c"
                                         << "," << CSVFile::Rows {{"abc"}};
        QTest::newRow("quoted empty line dropped") << "\"\"\nx\n"
                                                   << "," << CSVFile::Rows {{"x"}};
        QTest::newRow("separator only") << ";\n"
                                        << ";" << CSVFile::Rows {{"", ""}};
        QTest::newRow("lone CR and LF") << "a\rb\nc"
                                        << "," << CSVFile::Rows {{"a"}, {"b"}, {"c"}};
        QTest::newRow("quoted line break") << "\"a\r\nb\",c"
                                           << "," << CSVFile::Rows {{"a\r\nb", "c"}};
        QTest::newRow("open quote at end") << "a,\"b,c\nd"
                                           << "," << CSVFile::Rows {{"a", "b,c\nd"}};
        QTest::newRow("trailing separator") << "a,"
                                            << "," << CSVFile::Rows {{"a", ""}};
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QString, separator);
        QFETCH(CSVFile::Rows, rows);
        QCOMPARE(CSVFile::parse(text, separator[0]), rows);
    }

    // Bytes of the existing file -> bytes after adding one book with ISBN
    // 9783161484100 and title "T".
    void append_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("expected");
        // The new book's row in the default column order.
        const QByteArray line = "T,,,,,,,9783161484100,,,";
        // With no existing line breaks to copy, the appended header and row end with LF, unlike
        // exportBooks, which writes CR LF.
        QTest::newRow("0 bytes") << QByteArray() << bom + header + "\n" + line + "\n";
        QTest::newRow("BOM only") << bom << bom + header + "\n" + line + "\n";
        // A file of only whitespace counts as empty: it is kept, and the header is written after
        // it with no BOM added.
        QTest::newRow("blank file")
            << QByteArray(" \n") << QByteArray(" \n") + header + "\n" + line + "\n";
        // A missing final break is added before the new row, in the file's own style.
        QTest::newRow("LF, no final break")
            << QByteArray("Title,ISBN\nA,1") << QByteArray("Title,ISBN\nA,1\nT,9783161484100\n");
        QTest::newRow("CR LF kept") << QByteArray("Title,ISBN\r\nA,1\r\n")
                                    << QByteArray("Title,ISBN\r\nA,1\r\nT,9783161484100\r\n");
        QTest::newRow("CR LF, no final break")
            << QByteArray("Title,ISBN\r\nA,1")
            << QByteArray("Title,ISBN\r\nA,1\r\nT,9783161484100\r\n");
        // A lone CR is kept in the existing text, but the new row ends with LF.
        QTest::newRow("lone CR at end")
            << QByteArray("Title,ISBN\rA,1\r") << QByteArray("Title,ISBN\rA,1\rT,9783161484100\n");
        QTest::newRow("BOM kept, not doubled") << bom + "Title\n" << bom + "Title\nT\n";
        // Header names match ignoring case and surrounding spaces, the separator is taken from the
        // header, and the row follows the file's column order.
        QTest::newRow("header matched loosely")
            << QByteArray("isbn ; Title\n") << QByteArray("isbn ; Title\n9783161484100;T\n");
        // A file whose only known column is Note is still accepted; the new row is empty because
        // the book has no note.
        QTest::newRow("note only") << QByteArray("Note\n") << QByteArray("Note\n\n");
        // Columns the writer doesn't know stay empty in the new row.
        QTest::newRow("foreign columns stay empty")
            << QByteArray("Id\tISBN\tTitle\tShelf\n")
            << QByteArray("Id\tISBN\tTitle\tShelf\n\t9783161484100\tT\t\n");
        // Values for columns the header lacks are dropped.
        QTest::newRow("short header cuts values")
            << QByteArray("Title\n") << QByteArray("Title\nT\n");
        // Header names are trimmed of non-breaking spaces as well.
        QTest::newRow("non-breaking space trimmed")
            << QString("\u00A0Title\u00A0,Pages\n").toUtf8()
            << QString("\u00A0Title\u00A0,Pages\nT,\n").toUtf8();
    }

    void append()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, expected);
        const AppendResult result = appended({book("T", "9783161484100")}, file);
        QCOMPARE(result.data, expected);
        QCOMPARE(result.added, 1);
        QCOMPARE(result.skipped, 0);
    }

    void skipsKnownISBNs()
    {
        // The quoted "A" row holds the hyphenated form of the first book's ISBN, so that book is
        // skipped; row B has no ISBN field. The =B title is guarded and joined with the file's
        // semicolon and CR LF.
        const QByteArray file = bom + "Title;ISBN\r\n\"A\";978-3-16-148410-0\r\nB\r\n";
        const QList<BookMetadata> books {book("A", "9783161484100"), book("=B", "316148410X"),
                                         book("C", "316148410X")};
        AppendResult result = appended(books, file);
        QCOMPARE(result.added, 2);
        QCOMPARE(result.skipped, 1);
        // Keys are not extended while adding: both books with the same key go in.
        QCOMPARE(result.data, file + "'=B;316148410X\r\nC;316148410X\r\n");

        // Adding only books already present returns the file byte for byte.
        result = appended({books[0]}, file);
        QCOMPARE(result.data, file);
        QCOMPARE(result.added, 0);
        QCOMPARE(result.skipped, 1);
        // The ten-digit form does not stand for the thirteen-digit one.
        QCOMPARE(appended({book("A", "3-16-148410-X")}, file).added, 1);
    }

    void roundTrip()
    {
        // The subtitle holds CR LF and quotes, so it must survive quoting and parsing unchanged;
        // the same book appended again is skipped by its ISBN, and the new row keeps the exported
        // column order and CR LF.
        BookMetadata b = fullBook();
        b.subtitle = "line\r\nbreak \"quoted\"";
        const QByteArray file = CSVFile::exportBooks({b});
        const AppendResult result = appended({b, book("New", "1")}, file);
        QCOMPARE(result.skipped, 1);
        QCOMPARE(result.data, file + "New,,,,,,,1,,,\r\n");
        // Parsing leaves the guard apostrophe on the note.
        const CSVFile::Rows rows = CSVFile::parse(QString::fromUtf8(result.data), u',');
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[1][1], *b.subtitle);
        QCOMPARE(rows[1][10], "'=SUM(A1)");
    }

    void failures_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("kind");
        const int notText = int(CSVFile::Failure::Kind::notText);
        const int noColumns = int(CSVFile::Failure::Kind::noColumns);
        // UTF-16LE text: the FF FE mark, then each ASCII byte followed by a zero byte.
        QByteArray utf16("\xFF\xFE");
        for (const char c : QByteArray("Title,ISBN\r\n"))
            utf16 += QByteArray(1, c) + '\0';
        QTest::newRow("UTF-16 with BOM") << utf16 << notText;
        // The check is strict: a Latin-1 byte, an overlong encoding, an encoded surrogate and a
        // truncated sequence are all refused.
        QTest::newRow("Latin-1") << QByteArray("Title\nCaf\xE9\n") << notText;
        QTest::newRow("overlong") << QByteArray("Title\n\xC0\xAF") << notText;
        QTest::newRow("surrogate") << QByteArray("Title\n\xED\xA0\x80") << notText;
        QTest::newRow("cut sequence") << QByteArray("Title\n\xE2\x82") << notText;
        // A header with none of the known names is refused, and so is a file where Title appears
        // only below the first row.
        QTest::newRow("foreign header") << QByteArray("Name,Email\nA,b@c\n") << noColumns;
        QTest::newRow("title in second row only") << QByteArray("x\nTitle\n") << noColumns;
        // New rows would land inside the open field, invisible to every reader.
        const int cutOff = int(CSVFile::Failure::Kind::cutOff);
        QTest::newRow("ends inside a quoted field")
            << QByteArray("Title,ISBN\r\nA,\"978-3-16\r\n") << cutOff;
        // A file cut off inside the header line is caught too.
        QTest::newRow("header ends inside a quoted field") << QByteArray("Title,\"ISBN") << cutOff;
    }

    void failures()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, kind);
        const auto result = CSVFile::append({book("T", "1")}, file);
        QVERIFY(std::holds_alternative<CSVFile::Failure>(result));
        QCOMPARE(int(std::get<CSVFile::Failure>(result).kind()), kind);
    }

    void failureTexts()
    {
        QCOMPARE(CSVFile::Failure::notText().description(),
                 "That file can't be read as UTF-8 text, so Varnelo can't add to it.");
        QCOMPARE(CSVFile::Failure::noColumns().description(),
                 QString::fromUtf8("The file doesn't have Varnelo's columns (Title, Authors, "
                                   "ISBN\u2026). Choose a file exported from Varnelo, or an "
                                   "empty file."));
        QCOMPARE(CSVFile::Failure::cutOff().description(),
                 "The file ends inside a quoted field, as if it had been cut off. Varnelo doesn't "
                 "add to a damaged file; repair it or choose another file.");
    }

    // Keys come from the ISBN column of every row after the header, as the
    // fields read: quotes dropped, x read as X, a blank line no row.
    void keysOfTheISBNColumn_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("isbn");
        QTest::addColumn<bool>("known");
        QTest::newRow("quoted, doubled quotes")
            << QByteArray("Title,ISBN\n\"A\",\"\"\"978-3-16-148410-0\"\"\"\n") << "9783161484100"
            << true;
        QTest::newRow("lower-case x")
            << QByteArray("ISBN;Title\r\n3-16-148410-x;A\r\n") << "316148410X" << true;
        // Only the column named ISBN is read, so the same digits under Title are not a key.
        QTest::newRow("ISBN in another column")
            << QByteArray("Title,ISBN\n9783161484100,1\n") << "9783161484100" << false;
        // An empty ISBN field is itself a key, so a book with an empty ISBN is skipped, while a
        // row too short to reach the column gives no key.
        QTest::newRow("empty ISBN field") << QByteArray("Title,ISBN\nA,\n") << "" << true;
        QTest::newRow("row without the column") << QByteArray("Title,ISBN\nA\n") << "" << false;
        QTest::newRow("quoted empty line is no row") << QByteArray("ISBN\n\"\"\n") << "" << false;
        // The quoted line break inside the ISBN is left out before comparing.
        QTest::newRow("quoted line break")
            << QByteArray("ISBN,Title\n\"97831614\r\n84100\",A\n") << "9783161484100" << true;
        // The BOM is stripped before the header is matched, and a missing final break does not
        // lose the last row.
        QTest::newRow("after a byte order mark")
            << QByteArray("\xEF\xBB\xBFISBN\n9783161484100") << "9783161484100" << true;
    }
    void keysOfTheISBNColumn()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, isbn);
        QFETCH(bool, known);
        const AppendResult result = appended({book("T", isbn)}, file);
        QCOMPARE(result.skipped, known ? 1 : 0);
    }

    // The byte check agrees with the decoder on every lead byte followed by
    // bytes at the edges of the continuation range.
    void utf8CheckAgreesWithTheDecoder()
    {
        // Second bytes sit on both sides of each range boundary, including 0x8F/0x90 and 0x9F/0xA0
        // where some lead bytes narrow the allowed range; later bytes only need the 0x80..0xBF
        // edges.
        const uchar seconds[] = {0x00, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xFF};
        const uchar others[] = {0x7F, 0x80, 0xBF, 0xC0};
        for (int lead = 0; lead < 256; ++lead) {
            for (const uchar a : seconds) {
                for (const uchar b : others) {
                    for (const uchar c : others) {
                        const char bytes[] = {char(lead), char(a), char(b), char(c)};
                        // Every length from one to four bytes is tried, so truncated sequences are
                        // compared too.
                        for (qsizetype n = 1; n <= 4; ++n) {
                            const QByteArray text("x" + QByteArray(bytes, n));
                            // isStrictUTF8 answers yes or no, while strictUTF8 returns an optional
                            // decoded text; both must agree on every input, and the hex dump names
                            // the bytes of any row that fails.
                            QVERIFY2(isStrictUTF8(text) == strictUTF8(text).has_value(),
                                     text.toHex().constData());
                        }
                    }
                }
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestCSV)
#include "tst_csv.moc"
