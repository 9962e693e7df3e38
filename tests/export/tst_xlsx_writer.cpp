/*
 * Checks the spreadsheet export, from column naming and text escaping through single cell and row
 * markup to the exact parts of the ZIP package, and then that real readers accept the result. The
 * helpers unpack the archive with ZipFile::read and pull one part out by name, so a test can
 * compare a part's XML byte for byte. Some tests run openpyxl, unzip or LibreOffice through
 * SheetTest and skip themselves when those tools are absent.
 */
#include "export/XLSXWriter.h"
#include "export/ZipFile.h"

#include "SheetTestSupport.h"

#include <QTest>

using SheetTest::book;
using XLSX::NumberCell;
using XLSX::TextCell;

namespace {

// Every part of the package starts with this declaration, standalone attribute included, and the
// part comparisons below put it in front of their expected text.
const QByteArray declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// Returns the archive's entries, or an empty list when ZipFile::read gives no value, so a broken
// archive shows up as failed comparisons and not as a crash.
QList<ZipFile::Entry> unpacked(const QByteArray &workbook)
{
    const auto entries = ZipFile::read(workbook);
    return entries ? *entries : QList<ZipFile::Entry> {};
}

// Finds the entry with this exact path and returns its unpacked contents. An absent part and one
// whose contents can't be read both give an empty array.
QByteArray part(const QByteArray &workbook, const QString &name)
{
    for (const ZipFile::Entry &entry : unpacked(workbook)) {
        if (entry.name == name)
            return entry.contents().value_or(QByteArray());
    }
    return {};
}

} // namespace

class TestXLSXWriter : public QObject
{
    Q_OBJECT

private slots:
    // Column names follow bijective base 26, so Z is followed by AA, not BA. For 27 the sum is
    // 1×26 + 1, which gives first letter A and second letter B, so AB. 701 = 26×26 + 25 is the
    // last two-letter name ZZ, 702 starts the three-letter names, and 16383 is the highest index
    // tested, XFD.
    void columnLetters_data()
    {
        QTest::addColumn<qint64>("index");
        QTest::addColumn<QString>("letters");
        QTest::newRow("0") << qint64(0) << "A";
        QTest::newRow("25") << qint64(25) << "Z";
        QTest::newRow("26") << qint64(26) << "AA";
        QTest::newRow("27") << qint64(27) << "AB";
        QTest::newRow("701") << qint64(701) << "ZZ";
        QTest::newRow("702") << qint64(702) << "AAA";
        QTest::newRow("16383") << qint64(16383) << "XFD";
    }

    void columnLetters()
    {
        QFETCH(qint64, index);
        QFETCH(QString, letters);
        QCOMPARE(XLSX::columnLetters(index), letters);
    }

    // These rows pin the rules. &, < and > and the double quote become entities while the
    // apostrophe stays. Tab, LF and CR pass through, while other control characters and
    // U+FFFE/U+FFFF are removed. A surrogate pair survives whole, but a lone surrogate is dropped.
    void escapeXML_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("escaped");
        QTest::newRow("markup") << "Fish & Chips <2>"
                                << "Fish &amp; Chips &lt;2&gt;";
        QTest::newRow("quotes") << "\"it's\""
                                << "&quot;it's&quot;";
        QTest::newRow("kept controls") << "a\tb\nc\rd"
                                       << "a\tb\nc\rd";
        QTest::newRow("dropped controls") << QString("x\u000C\u0001y\uFFFF\uFFFEz") << "xyz";
        QTest::newRow("astral kept") << QString::fromUtf8("𝄞 ") << QString::fromUtf8("𝄞 ");
        QTest::newRow("lone surrogate dropped") << QString(QChar(0xD834)) + "a"
                                                << "a";
    }

    void escapeXML()
    {
        QFETCH(QString, text);
        QFETCH(QString, escaped);
        QCOMPARE(XLSX::escapeXML(text), escaped);
    }

    // Cell text is written straight as UTF-8; it must say what the escaped
    // text says.
    void cellText_data() { escapeXML_data(); }

    // Reuses every escaping row, because the inline string body must equal escapeXML's output.
    // xml:space="preserve" keeps leading and trailing spaces when the cell is read back.
    void cellText()
    {
        QFETCH(QString, text);
        QFETCH(QString, escaped);
        QCOMPARE(XLSX::cellXML(TextCell {text}, "A1", std::nullopt),
                 "<c r=\"A1\" t=\"inlineStr\"><is><t xml:space=\"preserve\">" + escaped
                     + "</t></is></c>");
    }

    // The sheet is deflated as it is written, in many pieces; the archive must
    // be byte for byte the one that whole members deflated in one call give,
    // and every member carries the time stamp handed in.
    void streamedLikeWholeMembers()
    {
        // Three thousand rows make the sheet big enough to be deflated in many pieces. Titles
        // carry markup plus two-byte and four-byte UTF-8 characters, and subtitles carry a lone
        // surrogate and a control character, so the escaped text and its UTF-8 length differ from
        // the input.
        QList<BookMetadata> books;
        for (int i = 0; i < 3000; ++i) {
            BookMetadata b = book(QString::fromUtf8("Tïtle & <%1> 𝄞").arg(i),
                                  QString::number(9780000000000LL + i));
            b.subtitle = QString(QChar(0xD800)) + "lone" + QChar(0x0001);
            // Years cycle through 1900 to 2019, and the second tag varies with i (919 for i = 1,
            // 838 for i = 2), so consecutive rows differ.
            b.publicationYear = 1900 + i % 120;
            b.tags = {"a", QString::number(i * 7919 % 1000)};
            books.append(b);
        }
        const ZipFile::DOSDateTime stamp {0x6A5F, 0x5B8E};
        // The stamp is passed in explicitly, so every entry's time and date can be checked against
        // it exactly.
        const QByteArray workbook = XLSX::exportBooks(books, stamp);
        QList<ZipFile::Entry> whole;
        for (const ZipFile::Entry &entry : unpacked(workbook)) {
            QCOMPARE(entry.time, stamp.time);
            QCOMPARE(entry.date, stamp.date);
            // Rebuilds each member from its unpacked bytes with the same stamp, giving the
            // whole-member reference that ZipFile::write packs for the final byte comparison.
            whole.append(ZipFile::Entry(entry.name, entry.contents().value(), stamp));
        }
        // There are six parts, and the last one is the sheet. Its unpacked size must exceed 1 <<
        // 20 = 1048576 bytes, so the sheet really is written in pieces.
        QCOMPARE(whole.size(), 6);
        QVERIFY(whole.last().uncompressedSize > 1 << 20);
        QCOMPARE(workbook, ZipFile::write(whole));
    }

    void rows()
    {
        // A number cell has no t attribute and keeps its value in v. Passing a style index adds s
        // before t.
        QCOMPARE(XLSX::cellXML(NumberCell {1984}, "F2", std::nullopt),
                 "<c r=\"F2\"><v>1984</v></c>");
        QCOMPARE(
            XLSX::cellXML(TextCell {" a "}, "C7", 3),
            "<c r=\"C7\" s=\"3\" t=\"inlineStr\"><is><t xml:space=\"preserve\"> a </t></is></c>");
        // Cells arrive as pairs of column index and optional cell, out of order. Index 5 (F) and
        // index 7 (H) come out in column order, and the index-0 entry without a cell writes
        // nothing, not even an empty A12.
        QCOMPARE(XLSX::rowXML({{7, TextCell {"h"}}, {0, std::nullopt}, {5, NumberCell {-1}}}, 12,
                              std::nullopt),
                 "<row r=\"12\"><c r=\"F12\"><v>-1</v></c><c r=\"H12\" t=\"inlineStr\"><is><t "
                 "xml:space=\"preserve\">h</t></is></c></row>");
        // A row whose only entry is empty still yields its row element with no cells inside, and
        // the third argument of 1 adds nothing to the row element.
        QCOMPARE(XLSX::rowXML({{0, std::nullopt}}, 3, 1), "<row r=\"3\"></row>");
    }

    void emptyWorkbook()
    {
        // With no books the package still has all six parts, and the sheet holds only the header
        // row.
        const QByteArray workbook = XLSX::exportBooks({});
        const QList<ZipFile::Entry> entries = unpacked(workbook);
        QStringList names;
        for (const ZipFile::Entry &entry : entries) {
            names.append(entry.name);
            QCOMPARE(entry.flags, 0x0800);
            const QByteArray contents = entry.contents().value();
            // The method is chosen per entry. It is 8 (deflated) only when ZipFile::deflate
            // succeeds and its output is strictly smaller than the contents, and 0 (stored)
            // otherwise, so a part that doesn't shrink is stored.
            const auto compressed = ZipFile::deflate(contents);
            QCOMPARE(entry.method, compressed && compressed->size() < contents.size() ? 8 : 0);
        }
        // The parts must appear in this order, with the sheet last.
        QCOMPARE(names,
                 QStringList({"[Content_Types].xml", "_rels/.rels", "xl/workbook.xml",
                              "xl/_rels/workbook.xml.rels", "xl/styles.xml",
                              "xl/worksheets/sheet1.xml"}));

        // Builds the expected header row, where columns A to K each get an inline string cell with
        // style index 1. styles.xml below maps that index to the bold font.
        QByteArray header = "<row r=\"1\">";
        for (const auto &[cell, title] : {std::pair {"A", "Title"},
                                          {"B", "Subtitle"},
                                          {"C", "Authors"},
                                          {"D", "Publisher"},
                                          {"E", "Place of Publication"},
                                          {"F", "Year"},
                                          {"G", "Pages"},
                                          {"H", "ISBN"},
                                          {"I", "URL"},
                                          {"J", "Tags"},
                                          {"K", "Note"}})
            header += QByteArray("<c r=\"") + cell
                + "1\" s=\"1\" t=\"inlineStr\"><is><t xml:space=\"preserve\">" + title
                + "</t></is></c>";
        header += "</row>";
        // For an empty book list the dimension covers only A1:K1. The pane freezes row 1 with A2
        // as the top-left scrolling cell. Every column gets a fixed custom width, for example 40
        // for Title in column 1 and 48 for Note in column 11.
        QCOMPARE(
            part(workbook, "xl/worksheets/sheet1.xml"),
            declaration
                + "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                  "<dimension ref=\"A1:K1\"/><sheetViews><sheetView workbookViewId=\"0\"><pane "
                  "ySplit=\"1\" topLeftCell=\"A2\" activePane=\"bottomLeft\" state=\"frozen\"/>"
                  "</sheetView></sheetViews><cols>"
                  "<col min=\"1\" max=\"1\" width=\"40\" customWidth=\"1\"/>"
                  "<col min=\"2\" max=\"2\" width=\"24\" customWidth=\"1\"/>"
                  "<col min=\"3\" max=\"3\" width=\"32\" customWidth=\"1\"/>"
                  "<col min=\"4\" max=\"4\" width=\"28\" customWidth=\"1\"/>"
                  "<col min=\"5\" max=\"5\" width=\"22\" customWidth=\"1\"/>"
                  "<col min=\"6\" max=\"6\" width=\"8\" customWidth=\"1\"/>"
                  "<col min=\"7\" max=\"7\" width=\"8\" customWidth=\"1\"/>"
                  "<col min=\"8\" max=\"8\" width=\"16\" customWidth=\"1\"/>"
                  "<col min=\"9\" max=\"9\" width=\"36\" customWidth=\"1\"/>"
                  "<col min=\"10\" max=\"10\" width=\"24\" customWidth=\"1\"/>"
                  "<col min=\"11\" max=\"11\" width=\"48\" customWidth=\"1\"/>"
                  "</cols><sheetData>"
                + header + "</sheetData></worksheet>");
        // The single sheet is named Books, and its r:id rId1 must match the relationship in
        // xl/_rels/workbook.xml.rels.
        QCOMPARE(
            part(workbook, "xl/workbook.xml"),
            declaration
                + "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                  "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                  "<sheets><sheet name=\"Books\" sheetId=\"1\" "
                  "r:id=\"rId1\"/></sheets></workbook>");
        QCOMPARE(part(workbook, "_rels/.rels"),
                 declaration
                     + "<Relationships "
                       "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                       "<Relationship Id=\"rId1\" "
                       "Type=\"http://schemas.openxmlformats.org/officeDocument/"
                       "2006/relationships/officeDocument\" "
                       "Target=\"xl/workbook.xml\"/></Relationships>");
        // rId1 points at the sheet and rId2 at the styles part. Both targets are relative to the
        // xl folder.
        QCOMPARE(part(workbook, "xl/_rels/workbook.xml.rels"),
                 declaration
                     + "<Relationships "
                       "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                       "<Relationship Id=\"rId1\" "
                       "Type=\"http://schemas.openxmlformats.org/officeDocument/"
                       "2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
                       "<Relationship Id=\"rId2\" "
                       "Type=\"http://schemas.openxmlformats.org/officeDocument/"
                       "2006/relationships/styles\" Target=\"styles.xml\"/></Relationships>");
        // Defaults cover the rels and xml extensions, and overrides give the three spreadsheet
        // parts their specific content types by absolute path.
        QCOMPARE(
            part(workbook, "[Content_Types].xml"),
            declaration
                + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                  "<Default Extension=\"rels\" "
                  "ContentType=\"application/vnd.openxmlformats-package."
                  "relationships+xml\"/><Default Extension=\"xml\" "
                  "ContentType=\"application/xml\"/>"
                  "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd."
                  "openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
                  "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/vnd."
                  "openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
                  "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/vnd."
                  "openxmlformats-officedocument.spreadsheetml.styles+xml\"/></Types>");
        // cellXfs entry 1 uses font 1, the bold one, and that entry is the s="1" on the header
        // cells. Entry 0 is the plain style that body cells use by leaving s out.
        QCOMPARE(
            part(workbook, "xl/styles.xml"),
            declaration
                + "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                  "<fonts count=\"2\"><font><sz val=\"11\"/><name "
                  "val=\"Calibri\"/></font><font><b/>"
                  "<sz val=\"11\"/><name val=\"Calibri\"/></font></fonts><fills count=\"2\"><fill>"
                  "<patternFill patternType=\"none\"/></fill><fill><patternFill patternType="
                  "\"gray125\"/></fill></fills><borders count=\"1\"><border><left/><right/><top/>"
                  "<bottom/><diagonal/></border></borders><cellStyleXfs count=\"1\"><xf numFmtId="
                  "\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs><cellXfs count="
                  "\"2\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
                  "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
                  "applyFont="
                  "\"1\"/></cellXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" "
                  "builtinId=\"0\"/></cellStyles></styleSheet>");
    }

    void bookRows()
    {
        // Data rows start at 2 after the header, so two books give the dimension A1:K3.
        BookMetadata second = book("Fish & Chips <2>", "9780306406157");
        second.publicationYear = 1984;
        const QByteArray sheet = part(XLSX::exportBooks({book("Only", "9783161484100"), second}),
                                      "xl/worksheets/sheet1.xml");
        QVERIFY(sheet.contains("<dimension ref=\"A1:K3\"/>"));
        // Fields left empty produce no cells, so the first book's row holds only Title (A) and
        // ISBN (H), with the ISBN written as text.
        QVERIFY(sheet.contains("<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t "
                               "xml:space=\"preserve\">Only</t></is></c>"
                               "<c r=\"H2\" t=\"inlineStr\"><is><t "
                               "xml:space=\"preserve\">9783161484100</t></is></c></row>"));
        // Year is written as a plain number cell, not as an inline string.
        QVERIFY(sheet.contains("<c r=\"F3\"><v>1984</v></c>"));
        QVERIFY(sheet.contains("Fish &amp; Chips &lt;2&gt;"));
    }

    void realReaders()
    {
        if (!SheetTest::hasOpenpyxl())
            QSKIP("python3-openpyxl is not installed");
        // openpyxl must read back leading and trailing spaces, a non-breaking space, an astral
        // character, a negative year, and a note that starts with = and holds a form feed and CR
        // LF.
        BookMetadata b = book("  Fish & Chips <2> ", "978-3-16-148410-0");
        b.subtitle = QString::fromUtf8("Grüße \u00A0 𝄞");
        b.authors = {{"Ilse", "Brandt"}};
        b.publicationYear = -300;
        b.note = QString("=1+1\u000C\r\nsecond line");
        QTemporaryDir dir;
        const QString path = dir.filePath("books.xlsx");
        QVERIFY(SheetTest::writeFile(path, XLSX::exportBooks({b, book("Second", "1")})));

        // Prints the sheet names, the frozen pane, two column widths, header versus body bold, and
        // the used range, then each row as a Python tuple in which absent cells show as None.
        const auto dump = SheetTest::python(R"(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
print(wb.sheetnames, ws.freeze_panes, ws.column_dimensions["A"].width, ws.column_dimensions["K"].width,
      ws["A1"].font.b, ws["A2"].font.b, ws.dimensions)
for row in ws.iter_rows(values_only=True):
    print(repr(row))
)",
                                            {path});
        QVERIFY2(dump.exitCode == 0, dump.err);
        const QStringList lines = QString::fromUtf8(dump.out).split('\n', Qt::SkipEmptyParts);
        // Expects one summary line, then the header and the two book rows.
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines[0], "['Books'] A2 40.0 48.0 True False A1:K3");
        QCOMPARE(lines[1],
                 "('Title', 'Subtitle', 'Authors', 'Publisher', 'Place of Publication', "
                 "'Year', 'Pages', 'ISBN', 'URL', 'Tags', 'Note')");
        // XML readers turn a written CR LF into LF (XML end-of-line handling).
        QCOMPARE(lines[2],
                 QString::fromUtf8("('  Fish & Chips <2> ', 'Grüße \\xa0 𝄞', 'Brandt, Ilse', None, "
                                   "None, -300, None, '978-3-16-148410-0', None, None, "
                                   "'=1+1\\nsecond line')"));
        // The second book has only a title and an ISBN, and the ISBN "1" stays text instead of
        // becoming a number.
        QCOMPARE(lines[3], "('Second', None, None, None, None, None, None, '1', None, None, None)");

        // When unzip is available, unzip -t tests every member of the archive as a further check.
        if (SheetTest::hasUnzip()) {
            const auto test = SheetTest::run("unzip", {"-t", path});
            QVERIFY2(test.exitCode == 0, test.out);
        }
    }

    void convertsWithLibreOffice()
    {
        if (SheetTest::libreOffice().isEmpty())
            QSKIP(SheetTest::noLibreOffice);
        // The comma and double quotes in the title test CSV quoting, where the field is wrapped in
        // quotes and each inner quote is doubled.
        BookMetadata b = book("A, \"quoted\"", "978-3-16-148410-0");
        b.subtitle = QString::fromUtf8("Grüße 𝄞");
        b.publicationYear = 1984;
        QTemporaryDir dir;
        const QString path = dir.filePath("books.xlsx");
        QVERIFY(SheetTest::writeFile(path, XLSX::exportBooks({b, book("Second", "1")})));
        const auto result = SheetTest::libreOfficeCSV(path);
        QVERIFY2(result.exitCode == 0, result.err);
        // Text cells come out quoted, numbers bare.
        QCOMPARE(QString::fromUtf8(result.out),
                 QString::fromUtf8(
                     "\"Title\",\"Subtitle\",\"Authors\",\"Publisher\",\"Place of Publication\","
                     "\"Year\",\"Pages\",\"ISBN\",\"URL\",\"Tags\",\"Note\"\n"
                     "\"A, \"\"quoted\"\"\",\"Grüße 𝄞\",,,,1984,,\"978-3-16-148410-0\",,,\n"
                     "\"Second\",,,,,,,\"1\",,,\n"));
    }
};

QTEST_GUILESS_MAIN(TestXLSXWriter)
#include "tst_xlsx_writer.moc"
