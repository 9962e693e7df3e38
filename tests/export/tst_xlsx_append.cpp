/*
 * Checks XLSX::append, which adds books as rows to the first sheet of an existing workbook and
 * skips any book whose ISBN the sheet already holds. It also checks the readers append depends on.
 * Helpers build small workbooks from Parts through ZipFile with the sheet as the last entry.
 * appended() turns a Failure into a fatal error, so most tests read the AppendResult directly.
 * Results are compared as bytes: the sheet must equal its old bytes plus new rows and a new
 * dimension, and verifyOthersUntouched requires every other entry to be unchanged. Some tests also
 * open the result with openpyxl, LibreOffice or unzip, and skip that part when the tool is
 * missing.
 */
#include "export/SheetScan.h"
#include "export/XLSXAppender.h"
#include "export/XLSXWriter.h"
#include "export/ZipFile.h"

#include "SheetTestSupport.h"

#include <QTest>

using SheetTest::book;

namespace {

// Every entry that workbookOf writes gets this time and date. keepsSheetTimeStamp can therefore
// see that the rewritten sheet keeps the stamp it came with.
constexpr ZipFile::DOSDateTime oldStamp {0x1234, 0x4321};
// The default Parts store the sheet here. The default relationship target "worksheets/sheet1.xml"
// resolves to this path because targets are taken relative to "xl/".
const QByteArray sheetPath = "xl/worksheets/sheet1.xml";

// Declares one sheet whose r:id is rId1, the same Id that relsXML gives its one relationship.
// Append follows the chain from workbook to relationship to target to find the sheet.
QByteArray defaultWorkbookXML()
{
    return "<workbook "
           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
           "<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
}

// A single relationship with Id rId1. The failure rows replace the Id with rId2 to break the link
// from the workbook.
QByteArray relsXML(const QByteArray &target)
{
    return "<Relationships><Relationship Id=\"rId1\" Target=\"" + target + "\"/></Relationships>";
}

// The parts of a minimal workbook. A null workbook, rels or shared leaves that entry out of the
// archive. The sheet entry is always written, even when it is empty.
struct Parts
{
    QByteArray sheet;
    QByteArray shared;
    QByteArray workbook = defaultWorkbookXML();
    QByteArray rels = relsXML("worksheets/sheet1.xml");
    QString path = sheetPath;
};

// Entries are written in a fixed order with the sheet last. keepsSheetTimeStamp and the size-cap
// failure row depend on this when they use entries.last().
QByteArray workbookOf(const Parts &parts)
{
    QList<ZipFile::Entry> entries;
    if (!parts.workbook.isNull())
        entries.append(ZipFile::Entry("xl/workbook.xml", parts.workbook, oldStamp));
    if (!parts.rels.isNull())
        entries.append(ZipFile::Entry("xl/_rels/workbook.xml.rels", parts.rels, oldStamp));
    if (!parts.shared.isNull())
        entries.append(ZipFile::Entry("xl/sharedStrings.xml", parts.shared, oldStamp));
    entries.append(ZipFile::Entry(parts.path, parts.sheet, oldStamp));
    return ZipFile::write(entries);
}

// Tests build both the input sheet and the expected output with this helper. A mismatch can then
// only come from the dimension or the rows.
QByteArray sheetXML(const QByteArray &dimension, const QByteArray &rows)
{
    return "<worksheet>" + dimension + "<sheetData>" + rows + "</sheetData></worksheet>";
}

// This is the exact markup append writes for a text cell, including xml:space="preserve". The
// tests compare bytes, so any change to how append writes cells shows up here.
QByteArray inlineCell(const QByteArray &reference, const QByteArray &text)
{
    return "<c r=\"" + reference + "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">" + text
        + "</t></is></c>";
}

// Returns an empty array when the archive can't be read or has no entry by that name. It returns
// "(unreadable)" when the entry's contents can't be had, so a comparison fails visibly instead of
// crashing.
QByteArray contentsOf(const QByteArray &workbook, const QString &name)
{
    for (const ZipFile::Entry &entry : ZipFile::read(workbook).value_or(QList<ZipFile::Entry> {})) {
        if (entry.name == name)
            return entry.contents().value_or("(unreadable)");
    }
    return {};
}

// Aborts the whole run with qFatal on a Failure. Only tests that expect success use this helper;
// the failure tests call XLSX::append themselves.
AppendResult appended(const QList<BookMetadata> &books, const QByteArray &workbook)
{
    auto result = XLSX::append(books, workbook);
    if (auto *failure = std::get_if<XLSX::Failure>(&result))
        qFatal("append failed: %s", qPrintable(failure->description()));
    return std::get<AppendResult>(result);
}

// Every entry but the one named `changed` must come out exactly as it went in.
void verifyOthersUntouched(const QByteArray &before, const QByteArray &after,
                           const QString &changed)
{
    const auto a = ZipFile::read(before).value();
    const auto b = ZipFile::read(after).value();
    // The entry count and order must match. Entry i of the result is compared with entry i of the
    // input, so the sheet must be rewritten in place and not moved.
    QCOMPARE(b.size(), a.size());
    for (qsizetype i = 0; i < a.size(); ++i) {
        QCOMPARE(b[i].name, a[i].name);
        // Name, time and date are checked for every entry, the rewritten one included, so a new
        // sheet must keep its old stamp.
        QCOMPARE(b[i].time, a[i].time);
        QCOMPARE(b[i].date, a[i].date);
        // The changed entry's stored bytes, method, CRC, size and flags may all differ, so those
        // checks stop here for it.
        if (a[i].name == changed)
            continue;
        QCOMPARE(b[i].stored, a[i].stored);
        QCOMPARE(b[i].method, a[i].method);
        QCOMPARE(b[i].crc, a[i].crc);
        QCOMPARE(b[i].uncompressedSize, a[i].uncompressedSize);
        QCOMPARE(b[i].flags, a[i].flags);
    }
}

BookMetadata yearBook(const QString &title, const QString &isbn, int year)
{
    BookMetadata b = book(title, isbn);
    b.publicationYear = year;
    return b;
}

} // namespace

class TestXLSXAppend : public QObject
{
    Q_OBJECT

private slots:
    // The first book added repeats A's ISBN with hyphens and is skipped, which shows that ISBNs
    // are compared without hyphens. D and E are added, so added is 2 and skipped is 1.
    void appendsToOwnWorkbook()
    {
        const QByteArray before = XLSX::exportBooks(
            {book("A", "9783161484100"), book("B", "9780306406157"), book("C", "")});
        const AppendResult result = appended(
            {book("A again", "978-3-16-148410-0"), yearBook("D", "1", 2001), book("E", "2")},
            before);
        QCOMPARE(result.added, 2);
        QCOMPARE(result.skipped, 1);
        verifyOthersUntouched(before, result.data, sheetPath);

        // The expected sheet is the old sheet with only two edits. The dimension grows from A1:K4
        // to A1:K6 for two new rows, and the rows go just before "</sheetData>". A new row holds
        // cells only for fields that have values: the title in A, the year as a number in F and
        // the ISBN as text in H.
        QByteArray expected = contentsOf(before, sheetPath);
        expected.replace("<dimension ref=\"A1:K4\"/>", "<dimension ref=\"A1:K6\"/>");
        expected.replace("</sheetData>",
                         "<row r=\"5\">" + inlineCell("A5", "D") + "<c r=\"F5\"><v>2001</v></c>"
                             + inlineCell("H5", "1") + "</row><row r=\"6\">" + inlineCell("A6", "E")
                             + inlineCell("H6", "2") + "</row></sheetData>");
        QCOMPARE(contentsOf(result.data, sheetPath), expected);

        // The byte checks above have already passed when this skip happens. Only the openpyxl
        // reading is left out.
        if (!SheetTest::hasOpenpyxl())
            QSKIP("python3-openpyxl is not installed");
        QTemporaryDir dir;
        const QString path = dir.filePath("books.xlsx");
        QVERIFY(SheetTest::writeFile(path, result.data));
        // Prints the freeze pane, column C's width, and whether A1 and A6 are bold. It then prints
        // every row from row 5 on.
        const auto dump = SheetTest::python(R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
print(ws.freeze_panes, ws.column_dimensions["C"].width, ws["A1"].font.b, ws["A6"].font.b)
for row in ws.iter_rows(min_row=5, values_only=True):
    print(repr(row))
)",
                                            {path});
        QVERIFY2(dump.exitCode == 0, dump.err);
        // "A2 32.0 True" shows that the frozen header, the column width and the bold header of the
        // exported sheet survive. "False" for A6 shows that appended cells carry no style. Each
        // row tuple spans the 11 columns A to K.
        QCOMPARE(QString::fromUtf8(dump.out),
                 "A2 32.0 True False\n"
                 "('D', None, None, None, None, 2001, None, '1', None, None, None)\n"
                 "('E', None, None, None, None, None, None, '2', None, None, None)\n");
        // "unzip -t" only tests the archive. A nonzero exit means a broken entry or CRC.
        if (SheetTest::hasUnzip()) {
            const auto test = SheetTest::run("unzip", {"-t", path});
            QVERIFY2(test.exitCode == 0, test.out);
        }
    }

    // LibreOffice turns the result into CSV. The title with "&", double quotes and a non-ASCII
    // letter must come back intact, with quotes doubled inside the CSV field. The ISBN is quoted
    // in the CSV, which shows it stayed text. Three lines are expected: the header, A and the new
    // book; the hyphenated copy of A is skipped.
    void appendedReadByLibreOffice()
    {
        if (SheetTest::libreOffice().isEmpty())
            QSKIP(SheetTest::noLibreOffice);
        const QByteArray before = XLSX::exportBooks({book("A", "9783161484100")});
        BookMetadata added = yearBook(QString::fromUtf8("Neu & \"frisch\" ü"), "1", 2001);
        const AppendResult result = appended({book("A", "978-3-16-148410-0"), added}, before);
        QCOMPARE(result.added, 1);
        QTemporaryDir dir;
        const QString path = dir.filePath("books.xlsx");
        QVERIFY(SheetTest::writeFile(path, result.data));
        const auto csv = SheetTest::libreOfficeCSV(path);
        QVERIFY2(csv.exitCode == 0, csv.err);
        const QStringList lines = QString::fromUtf8(csv.out).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[1], "\"A\",,,,,,,\"9783161484100\",,,");
        QCOMPARE(lines[2], QString::fromUtf8("\"Neu & \"\"frisch\"\" ü\",,,,,2001,,\"1\",,,"));
    }

    // A workbook made by another program: shared strings, several sheets,
    // styles, a number-typed ISBN. Everything but the first sheet must stay
    // byte for byte.
    void appendsToOpenpyxlWorkbook()
    {
        if (!SheetTest::hasOpenpyxl())
            QSKIP("python3-openpyxl is not installed");
        QTemporaryDir dir;
        const QString path = dir.filePath("theirs.xlsx");
        // The sheet's own columns are Shelf, ISBN, a padded "  title " and Year. One ISBN is
        // stored as a number, and another as text with hyphens and a lowercase check character.
        const auto made = SheetTest::python(R"(
import sys, openpyxl
from openpyxl.styles import Font
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Library"
ws.append(["Shelf", "ISBN", "  title ", "Year"])
ws.append(["S1", 9783161484100, "Wegmarken", 1987])
ws.append(["S2", "0-8044-2957-x", "Zweites", None])
ws["A1"].font = Font(italic=True)
other = wb.create_sheet("Other")
other.append(["keep", "me"])
wb.save(sys.argv[1])
)",
                                            {path});
        QVERIFY2(made.exitCode == 0, made.err);
        const QByteArray before = SheetTest::readFile(path);

        // The note has no column in this sheet, so it must not appear anywhere in the new row.
        BookMetadata added = yearBook("Neu & <frisch>", "9780306406157", 2020);
        added.note = "not in sheet";
        // "978-3-16-148410-0" matches the number cell, and "080442957X" matches "0-8044-2957-x"
        // despite its hyphens and letter case. Only the third book is added.
        const AppendResult result = appended(
            {book("dup by number", "978-3-16-148410-0"), book("dup by text", "080442957X"), added},
            before);
        QCOMPARE(result.added, 1);
        QCOMPARE(result.skipped, 2);
        verifyOthersUntouched(before, result.data, sheetPath);
        // The new row follows the sheet's own header: the ISBN goes in B, the title in C, escaped
        // as XML, and the year in D. Shelf, column A, stays empty.
        QVERIFY(contentsOf(result.data, sheetPath)
                    .contains("<row r=\"4\">" + inlineCell("B4", "9780306406157")
                              + inlineCell("C4", "Neu &amp; &lt;frisch&gt;")
                              + "<c r=\"D4\"><v>2020</v></c></row>"));

        QVERIFY(SheetTest::writeFile(path, result.data));
        const auto dump = SheetTest::python(R"(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
print(wb.sheetnames, wb.worksheets[0]["A1"].font.i, wb.worksheets[0].dimensions)
for ws in wb.worksheets:
    for row in ws.iter_rows(values_only=True):
        print(repr(row))
)",
                                            {path});
        QVERIFY2(dump.exitCode == 0, dump.err);
        // The sheet names, the italic A1, the other sheet's row and the dimension A1:D4 all
        // survive. Reading the workbook back also shows the escaped title becoming "Neu &
        // <frisch>" again.
        QCOMPARE(QString::fromUtf8(dump.out),
                 "['Library', 'Other'] True A1:D4\n"
                 "('Shelf', 'ISBN', '  title ', 'Year')\n"
                 "('S1', 9783161484100, 'Wegmarken', 1987)\n"
                 "('S2', '0-8044-2957-x', 'Zweites', None)\n"
                 "(None, '9780306406157', 'Neu & <frisch>', 2020)\n"
                 "('keep', 'me')\n");
    }

    // A first sheet's rows, the shared strings, and the new rows and
    // dimension expected after adding the books "T" (ISBN 9783161484100)
    // and "U" (ISBN 1, year 1999).
    void sheets_data()
    {
        QTest::addColumn<QByteArray>("rows");
        QTest::addColumn<QByteArray>("shared");
        QTest::addColumn<int>("skipped");
        QTest::addColumn<QByteArray>("newRows");
        QTest::addColumn<QByteArray>("dimension");

        const QByteArray bothShared = "<sst><si><t>Title</t></si><si><t>ISBN</t></si></sst>";
        // The header cells point into the shared strings by index. " 1\t" is still read as index
        // 1. With no data rows nothing is skipped, and U's year is not written because the sheet
        // has no Year column.
        QTest::newRow("shared-string header")
            << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v> "
                          "1\t</v></c></row>")
            << bothShared << 0
            << "<row r=\"2\">" + inlineCell("A2", "T") + inlineCell("B2", "9783161484100")
                + "</row><row r=\"3\">" + inlineCell("A3", "U") + inlineCell("B3", "1") + "</row>"
            << QByteArray("A1:B3");
        // The header "  isbn \t" is found after trimming and ignoring case. The number
        // 9783161484100 in A2 matches T, so T is skipped and U becomes row 3 with its ISBN as the
        // only cell.
        QTest::newRow("padded header, number ISBN skipped")
            << QByteArray("<row r=\"1\">") + inlineCell("A1", "  isbn \t")
                + "</row><row r=\"2\"><c r=\"A2\"><v>9783161484100</v></c></row>"
            << QByteArray() << 1 << "<row r=\"3\">" + inlineCell("A3", "1") + "</row>"
            << QByteArray("A1:A3");
        // The ISBN-like text sits in the Title column. With no ISBN column there is nothing to
        // compare against, so both books are added.
        QTest::newRow("title only skips nothing")
            << QByteArray("<row r=\"1\">") + inlineCell("A1", "Title") + "</row><row r=\"2\">"
                + inlineCell("A2", "9783161484100") + "</row>"
            << QByteArray() << 0
            << "<row r=\"3\">" + inlineCell("A3", "T") + "</row><row r=\"4\">"
                + inlineCell("A4", "U") + "</row>"
            << QByteArray("A1:A4");
        // The header may sit in row 2. B7's "str" value "1" matches U, so only T is added, in row
        // 8. The new dimension reaches column M because of the "x" in M2, and it always starts at
        // A1.
        QTest::newRow("rows to 7, cells to M")
            << QByteArray("<row r=\"2\">") + inlineCell("B2", "ISBN") + inlineCell("M2", "x")
                + "</row><row r=\"7\"><c r=\"B7\" t=\"str\"><v>1</v></c></row>"
            << QByteArray() << 1 << "<row r=\"8\">" + inlineCell("B8", "9783161484100") + "</row>"
            << QByteArray("A1:M8");
        // Rows without r count on from the row before, so the empty "<row/>" is row 3 and T goes
        // in row 4. A cell without r is placed in column A, which makes its "1" a duplicate of U.
        QTest::newRow("no references: column A, rows count on")
            << QByteArray("<row>") + inlineCell("", "ISBN").replace(" r=\"\"", "")
                + "</row><row><c t=\"inlineStr\"><is><t>1</t></is></c></row><row/>"
            << QByteArray() << 1 << "<row r=\"4\">" + inlineCell("A4", "9783161484100") + "</row>"
            << QByteArray("A1:A4");
        // The shared string joins its runs into "ISBN" and leaves out the rPh text, so column C is
        // the ISBN column. C2 refers to index 7, which has no string; it matches nothing and does
        // not make append fail.
        QTest::newRow("phonetic reading left out")
            << QByteArray("<row r=\"1\"><c r=\"C1\" t=\"s\"><v>0</v></c></row><row r=\"2\"><c "
                          "r=\"C2\" t=\"s\"><v>7</v></c></row>")
            << QByteArray("<sst><si><r><t>IS</t></r><r><t>BN</t></r><rPh><t>X</t></rPh></si></sst>")
            << 0
            << "<row r=\"3\">" + inlineCell("C3", "9783161484100") + "</row><row r=\"4\">"
                + inlineCell("C4", "1") + "</row>"
            << QByteArray("A1:C4");
        // The header "Year" is joined from two runs, and its cell comes before A1 in the row. U's
        // year 1999 goes into B3 as a number cell, while T has no year and gets no B cell.
        QTest::newRow("rich inline header") << QByteArray(
            "<row r=\"1\"><c r=\"B1\" t=\"inlineStr\"><is><r><t>Ye</t></r><r><t>ar</t></r></is></c>"
            "<c r=\"A1\" t=\"inlineStr\"><is><t>Title</t></is></c></row>")
                                            << QByteArray() << 0
                                            << "<row r=\"2\">" + inlineCell("A2", "T")
                + "</row><row r=\"3\">" + inlineCell("A3", "U")
                + "<c r=\"B3\"><v>1999</v></c></row>"
                                            << QByteArray("A1:B3");
    }

    void sheets()
    {
        QFETCH(QByteArray, rows);
        QFETCH(QByteArray, shared);
        QFETCH(int, skipped);
        QFETCH(QByteArray, newRows);
        QFETCH(QByteArray, dimension);
        Parts parts;
        // Every row starts from the dimension "A1", so the expected dimension shows the full range
        // append computed from the rows and the new rows.
        parts.sheet = sheetXML("<dimension ref=\"A1\"/>", rows);
        parts.shared = shared;
        const QByteArray before = workbookOf(parts);
        const AppendResult result =
            appended({book("T", "9783161484100"), yearBook("U", "1", 1999)}, before);
        QCOMPARE(result.skipped, skipped);
        // Every book that is not skipped is added, so added and skipped always sum to the two
        // books given.
        QCOMPARE(result.added, 2 - skipped);
        QCOMPARE(contentsOf(result.data, sheetPath),
                 sheetXML("<dimension ref=\"" + dimension + "\"/>", rows + newRows));
        verifyOthersUntouched(before, result.data, sheetPath);
    }

    void emptySheet_data()
    {
        QTest::addColumn<QByteArray>("sheet");
        QTest::addColumn<QByteArray>("expectedStart");
        QTest::addColumn<QByteArray>("expectedEnd");
        // With no rows at all, append writes its own header in row 1 and the book in row 2. The
        // dimension becomes A1:K2, and the self-closing "<sheetData/>" is opened up to hold the
        // rows.
        QTest::newRow("empty sheet data")
            << QByteArray("<worksheet><dimension ref=\"A1\"/><sheetData/></worksheet>")
            << QByteArray("<worksheet><dimension ref=\"A1:K2\"/><sheetData><row r=\"1\">")
            << QByteArray("</row></sheetData></worksheet>");
        // The BOM, the declaration and the "x:" prefix on the root stay as they were. The sheet
        // has no dimension element, and none is added.
        QTest::newRow("BOM and prefix kept, no dimension")
            << QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<x:worksheet "
                          "xmlns:x=\"m\">\n<sheetData></sheetData></x:worksheet>")
            << QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<x:worksheet "
                          "xmlns:x=\"m\">\n<sheetData><row r=\"1\">")
            << QByteArray("</row></sheetData></x:worksheet>");
    }

    void emptySheet()
    {
        QFETCH(QByteArray, sheet);
        QFETCH(QByteArray, expectedStart);
        QFETCH(QByteArray, expectedEnd);
        Parts parts;
        parts.sheet = sheet;
        const AppendResult result = appended({book("T", "1")}, workbookOf(parts));
        QCOMPARE(result.added, 1);
        const QByteArray after = contentsOf(result.data, sheetPath);
        QVERIFY2(after.startsWith(expectedStart), after);
        QVERIFY2(after.endsWith(expectedEnd), after);
        // An added header is not bold; the book follows in row 2.
        QVERIFY(after.contains(inlineCell("A1", "Title") + inlineCell("B1", "Subtitle")));
        // The new row has only the title in A and the ISBN "1" in H, the columns of the header
        // append wrote.
        QVERIFY(after.contains("<row r=\"2\">" + inlineCell("A2", "T") + inlineCell("H2", "1")
                               + "</row>"));

        // An empty book list still writes the header into an empty sheet, ending with "Note" in
        // K1.
        const AppendResult none = appended({}, workbookOf(parts));
        QCOMPARE(none.added, 0);
        QVERIFY(contentsOf(none.data, sheetPath)
                    .contains(inlineCell("K1", "Note") + "</row></sheetData>"));
    }

    // A sheet of several megabytes is parsed in slices: characters split
    // between two slices and ISBNs near the end must still be read.
    void largeSheet()
    {
        // There are 40,000 rows of text cells holding multi-byte UTF-8, each with its row number
        // as a number cell in the ISBN column.
        QByteArray rows =
            "<row r=\"1\">" + inlineCell("A1", "Title") + inlineCell("B1", "ISBN") + "</row>";
        for (int r = 2; r <= 40000; ++r) {
            const QByteArray n = QByteArray::number(r);
            rows += "<row r=\"" + n + "\">"
                + inlineCell("A" + n, "\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E" + n) + "<c r=\"B" + n
                + "\"><v>" + n + "</v></c></row>";
        }
        Parts parts;
        parts.sheet = sheetXML("<dimension ref=\"A1:B40000\"/>", rows);
        // Checks that the sheet is really over 3 MiB (3 << 20 bytes), so it has to span several
        // slices.
        QVERIFY(parts.sheet.size() > 3 << 20);
        // "39999" is the ISBN in the second-to-last row, so "old" is skipped. "new" becomes row
        // 40001 with cells only in A and B, the sheet's two columns.
        const AppendResult result =
            appended({book("old", "39999"), book("new", "40001")}, workbookOf(parts));
        QCOMPARE(result.skipped, 1);
        QCOMPARE(contentsOf(result.data, sheetPath),
                 sheetXML("<dimension ref=\"A1:B40001\"/>",
                          rows + "<row r=\"40001\">" + inlineCell("A40001", "new")
                              + inlineCell("B40001", "40001") + "</row>"));
    }

    // Only a "<dimension .../>" counts; a million candidates in a comment
    // before it are passed over in one sweep, not one sweep each.
    void dimensionAfterManyCandidates()
    {
        const QByteArray titleRow = "<row r=\"1\">" + inlineCell("A1", "Title") + "</row>";
        const QByteArray comment = "<!--" + QByteArray("<dimension").repeated(1'000'000) + "-->";
        Parts parts;
        // mid(11) drops the leading "<worksheet>", which is 11 characters. The comment therefore
        // sits between the root start tag and the real dimension, and only that element is
        // rewritten to A1:A2.
        parts.sheet =
            "<worksheet>" + comment + sheetXML("<dimension ref=\"A1\"/>", titleRow).mid(11);
        const AppendResult result = appended({book("T", "1")}, workbookOf(parts));
        QCOMPARE(contentsOf(result.data, sheetPath),
                 "<worksheet>" + comment
                     + sheetXML("<dimension ref=\"A1:A2\"/>",
                                titleRow + "<row r=\"2\">" + inlineCell("A2", "T") + "</row>")
                           .mid(11));
    }

    // Rows go at the end of the sheetData element the XML parser sees, not
    // after a "</sheetData>" in a comment or instruction before it.
    void realSheetDataEnd_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("comment") << QByteArray("<!-- </sheetData> -->") << QByteArray();
        QTest::newRow("instruction") << QByteArray("<?note </sheetData>?>") << QByteArray();
        QTest::newRow("comment inside") << QByteArray() << QByteArray("<!--</sheetData>-->");
    }

    void realSheetDataEnd()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        const QByteArray titleRow = "<row r=\"1\">" + inlineCell("A1", "Title") + "</row>";
        // The end tag is written "</sheetData >" with a space, and nothing in the comments has
        // that space. lastIndexOf therefore finds only the real end tag, and the expected row goes
        // in just before it: after a comment inside sheetData, and after two rows, so as row 3.
        const QByteArray sheet = "\xEF\xBB\xBF<worksheet>\r\n" + before + "<sheetData>" + titleRow
            + "<row r=\"2\">" + inlineCell("A2", "\xC3\xA9\xF0\x9D\x84\x9E") + "</row>" + after
            + "</sheetData ></worksheet>";
        Parts parts;
        parts.sheet = sheet;
        const AppendResult result = appended({book("T", "1")}, workbookOf(parts));
        QByteArray expected = sheet;
        expected.insert(expected.lastIndexOf("</sheetData >"),
                        "<row r=\"3\">" + inlineCell("A3", "T") + "</row>");
        QCOMPARE(contentsOf(result.data, sheetPath), expected);
    }

    // A 17 KB workbook whose one shared string of 10 MB fills a thousand
    // cells in the ISBN column and elsewhere: the string is looked at once,
    // not once per cell.
    void hugeSharedStringUsedOften()
    {
        // 14 bytes repeated 750,000 times gives 10.5 MB. It compresses so well that the workbook
        // stays under 40,000 bytes.
        const QByteArray huge = QByteArray("9783161484100 ").repeated(750'000);
        QByteArray rows = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" "
                          "t=\"s\"><v>1</v></c></row>";
        for (int r = 2; r <= 1000; ++r) {
            const QByteArray n = QByteArray::number(r);
            rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"s\"><v>2</v></c><c r=\"B" + n
                + "\" t=\"s\"><v>2</v></c></row>";
        }
        Parts parts;
        parts.sheet = sheetXML("<dimension ref=\"A1\"/>", rows);
        parts.shared =
            "<sst><si><t>Title</t></si><si><t>ISBN</t></si><si><t>" + huge + "</t></si></sst>";
        const QByteArray workbook = workbookOf(parts);
        QVERIFY(workbook.size() < 40'000);
        // U's ISBN is the key derived from the huge string itself, so it matches the ISBN cells
        // that use shared string 2, and U is skipped.
        const AppendResult result =
            appended({book("T", "1"), book("U", isbnKey(QString::fromLatin1(huge)))}, workbook);
        QCOMPARE(result.added, 1);
        QCOMPARE(result.skipped, 1);
    }

    // Each member may inflate to just under 300 MB, and all the members one
    // append reads together no further: a sheet and shared strings of 150 MB
    // each are refused before either is parsed.
    void oneInflateBudgetPerAppend()
    {
        // Each part alone stays under the per-member cap. Their sum of 300 MB does not, so the
        // append fails with notWorkbook.
        const QByteArray filler(150'000'000, ' ');
        Parts parts;
        parts.sheet = sheetXML("", "<row r=\"1\">" + inlineCell("A1", "Title") + "</row>") + filler;
        parts.shared = "<sst>" + filler + "</sst>";
        const auto result = XLSX::append({book("T", "1")}, workbookOf(parts));
        QVERIFY(std::holds_alternative<XLSX::Failure>(result));
        QCOMPARE(std::get<XLSX::Failure>(result), XLSX::Failure::notWorkbook());
    }

    void nothingToAddKeepsBytes()
    {
        const QByteArray before = XLSX::exportBooks({book("A", "9783161484100")});
        const AppendResult result = appended({book("A", "9783161484100")}, before);
        // When every book is skipped, the returned data is the input byte for byte, with no
        // rewritten archive.
        QCOMPARE(result.data, before);
        QCOMPARE(result.skipped, 1);
    }

    void sheetPaths_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QString>("path");
        // A relative target is joined to "xl/", a leading "/" is dropped, and ".." stays as
        // written in the entry name.
        QTest::newRow("relative") << QByteArray("worksheets/sheet2.xml")
                                  << "xl/worksheets/sheet2.xml";
        QTest::newRow("absolute") << QByteArray("/xl/worksheets/sheet2.xml")
                                  << "xl/worksheets/sheet2.xml";
        QTest::newRow("dots not resolved") << QByteArray("../s.xml") << "xl/../s.xml";
    }

    void sheetPaths()
    {
        QFETCH(QByteArray, target);
        QFETCH(QString, path);
        Parts parts;
        parts.sheet = sheetXML("", "<row r=\"1\">" + inlineCell("A1", "Title") + "</row>");
        parts.rels = relsXML(target);
        parts.path = path;
        const AppendResult result = appended({book("T", "1")}, workbookOf(parts));
        QCOMPARE(result.added, 1);
        QVERIFY(contentsOf(result.data, path).contains(inlineCell("A2", "T")));
    }

    void keepsSheetTimeStamp()
    {
        Parts parts;
        parts.sheet = sheetXML("", "<row r=\"1\">" + inlineCell("A1", "Title") + "</row>");
        const AppendResult result = appended({book("T", "1")}, workbookOf(parts));
        const auto entries = ZipFile::read(result.data).value();
        QCOMPARE(entries.last().time, oldStamp.time);
        QCOMPARE(entries.last().date, oldStamp.date);
        // After the rewrite, the sheet entry's flags are expected to be exactly 0x0800.
        QCOMPARE(entries.last().flags, 0x0800);
    }

    void readers()
    {
        // The first sheet element is taken even when prefixed. Only a prefixed attribute whose
        // local name is id counts; the plain id="no" is passed over. Reading stops there, so the
        // later sheet and the broken markup don't matter.
        QCOMPARE(
            XLSX::firstSheetRelationID("<w><x:sheets><x:sheet name=\"a\" id=\"no\" q:id=\"rId7\"/>"
                                       "<sheet r:id=\"rId1\"/></x:sheets><broken"),
            "rId7");
        QVERIFY(!XLSX::firstSheetRelationID("<w><sheet name=\"a\"/></w>"));
        // Only elements with both Id and Target count, whatever the element's name. The later
        // element with Id "a" replaces the earlier one, so one entry with "2" remains.
        const auto targets =
            XLSX::relationshipTargets("<R><Relationship Id=\"a\" Target=\"1\"/><Other Id=\"a\" "
                                      "Target=\"2\"/><X Id=\"b\"/><unclosed>");
        QCOMPARE(targets.size(), 1);
        QCOMPARE(targets.value("a"), "2");
        // Entities are decoded and runs are joined, with the rPh reading left out. An empty si
        // still takes its slot as "", which keeps the later indices right.
        QCOMPARE(XLSX::sharedStrings(
                     "<sst><si><t>a&amp;b</t></si><si><r><t>c</t></r><rPh><t>ふ</t></rPh>"
                     "<r><t xml:space=\"preserve\"> d</t></r></si><si/></sst>"),
                 QStringList({"a&b", "c d", ""}));
    }

    void columnIndex_data()
    {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<qint64>("index");
        // Letters count in bijective base 26 from A = 0. For example, AB is 1 × 26 + 2 − 1 = 27,
        // and XFD is 24 × 676 + 6 × 26 + 4 − 1 = 16383.
        QTest::newRow("A1") << "A1" << qint64(0);
        QTest::newRow("AB12") << "AB12" << qint64(27);
        QTest::newRow("XFD1") << "XFD1" << qint64(16383);
        QTest::newRow("empty") << "" << qint64(0);
        // Reading stops at the first character that is not an uppercase letter. "b2" therefore
        // counts as having no letters and gives 0, as the empty string does, and "B$2C" gives 1.
        QTest::newRow("lowercase") << "b2" << qint64(0);
        QTest::newRow("stops at first other") << "B$2C" << qint64(1);
        QTest::newRow("absurdly long saturates") << QString(40, 'Z') << qint64(0x7FFFFFFFFFFFFFFF);
    }

    void columnIndex()
    {
        QFETCH(QString, reference);
        QFETCH(qint64, index);
        // Only the 40-letter row takes this branch, where the result just has to be very large,
        // above a sixty-fourth of the qint64 maximum, not exactly saturated.
        if (reference.size() > 20)
            QVERIFY(XLSX::columnIndex(reference) > index / 64);
        else
            QCOMPARE(XLSX::columnIndex(reference), index);
    }

    void failures_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("kind");
        const int notWorkbook = int(XLSX::Failure::Kind::notWorkbook);
        const int noColumns = int(XLSX::Failure::Kind::noColumns);
        const QByteArray titleRow = "<row r=\"1\">" + inlineCell("A1", "Title") + "</row>";
        Parts parts;
        parts.sheet = sheetXML("", titleRow);

        // Every row here gets notWorkbook except the last named one, which gets noColumns. The
        // failure test compares only the kind.
        QTest::newRow("CSV named xlsx") << QByteArray("Title,ISBN\r\nA,1\r\n") << notWorkbook;
        QTest::newRow("legacy xls")
            << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1") + QByteArray(4000, '\0')
            << notWorkbook;
        // Removing the last 30 bytes cuts off the end of the archive.
        QTest::newRow("truncated") << workbookOf(parts).chopped(30) << notWorkbook;
        Parts p = parts;
        p.workbook = QByteArray();
        QTest::newRow("no workbook part") << workbookOf(p) << notWorkbook;
        p = parts;
        p.workbook = "<workbook><sheets><sheet name=\"S\" id=\"rId1\"/></sheets></workbook>";
        QTest::newRow("sheet without relationship id") << workbookOf(p) << notWorkbook;
        p = parts;
        p.rels = QByteArray();
        QTest::newRow("no relationships") << workbookOf(p) << notWorkbook;
        p = parts;
        p.rels = relsXML("x").replace("rId1", "rId2");
        QTest::newRow("id not in relationships") << workbookOf(p) << notWorkbook;
        p = parts;
        p.path = "xl/worksheets/other.xml";
        QTest::newRow("sheet part missing") << workbookOf(p) << notWorkbook;
        p = parts;
        p.sheet = "<worksheet><sheetData>" + titleRow + "</worksheet>";
        QTest::newRow("sheet not well-formed") << workbookOf(p) << notWorkbook;
        p = parts;
        p.sheet = "<worksheet><sheetData>" + titleRow + "</sheetData><c>\xFF</c></worksheet>";
        QTest::newRow("sheet not UTF-8") << workbookOf(p) << notWorkbook;
        for (const QByteArray &bad : {QByteArray("\xC0\xAF"), QByteArray("\xED\xA0\x80"),
                                      QByteArray("\xF4\x90\x80\x80"), QByteArray("\xE2\x82")}) {
            p = parts;
            // Declared Latin-1, so only the UTF-8 check can refuse it.
            p.sheet = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + sheetXML("", titleRow)
                + "<!--" + bad + "-->";
            QTest::newRow(("sheet with " + bad.toHex()).constData())
                << workbookOf(p) << notWorkbook;
        }
        p = parts;
        p.sheet =
            "<x:worksheet xmlns:x=\"m\"><x:sheetData>" + titleRow + "</x:sheetData></x:worksheet>";
        QTest::newRow("prefixed sheet data") << workbookOf(p) << notWorkbook;
        p = parts;
        // The only row already has the largest qint64 number, so no number is left for an appended
        // row.
        p.sheet =
            sheetXML("", "<row r=\"9223372036854775807\">" + inlineCell("A1", "Title") + "</row>");
        QTest::newRow("no row number left") << workbookOf(p) << notWorkbook;
        p = parts;
        p.sheet = sheetXML("",
                           "<row r=\"1\">" + inlineCell("A1", "Authors") + inlineCell("B1", "Note")
                               + "</row>");
        // A header with neither a Title nor an ISBN column is the one case that gives noColumns.
        QTest::newRow("no title or ISBN column") << workbookOf(p) << noColumns;

        // Only the sheet entry's recorded method and uncompressed size are changed, so append must
        // refuse it from the declared size of 300,000,000 bytes.
        QList<ZipFile::Entry> entries = ZipFile::read(workbookOf(parts)).value();
        entries.last().method = 8;
        entries.last().uncompressedSize = 300'000'000;
        QTest::newRow("sheet size beyond cap") << ZipFile::write(entries) << notWorkbook;
    }

    void failures()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, kind);
        // Every failure row is tried with the same single book.
        const auto result = XLSX::append({book("T", "1")}, file);
        QVERIFY(std::holds_alternative<XLSX::Failure>(result));
        QCOMPARE(int(std::get<XLSX::Failure>(result).kind()), kind);
    }

    // Ordinary sheets are read straight from their bytes, anything else by
    // the XML parser; the two readings must agree on every sheet.
    void plainReadingAgreesWithParser_data()
    {
        QTest::addColumn<QByteArray>("sheet");
        QTest::addColumn<bool>("plain");
        const QByteArray header = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" "
                                  "t=\"inlineStr\"><is><t>ISBN</t></is></c></row>";
        // The header's A1 refers to shared string 0, which plainReadingAgreesWithParser supplies
        // as "Title". B1 is an inline "ISBN", so every sheet has both columns.
        const auto sheet = [&](const QByteArray &rows, const QByteArray &prolog = {}) {
            return prolog + "<worksheet xmlns=\"m\"><dimension ref=\"A1\"/><sheetData>" + header
                + rows + "</sheetData></worksheet>";
        };
        const auto row = [](const QByteArray &cells) { return "<row r=\"2\">" + cells + "</row>"; };
        const QByteArray isbn = "<c r=\"B2\" t=\"inlineStr\"><is><t>978-0-306-40615-7</t></is></c>";
        // Rows marked true must be handled by the fast byte reading. Rows marked false must fall
        // back to the parser, whether or not the parser accepts the sheet.
        QTest::newRow("ordinary") << sheet(row(isbn)) << true;
        QTest::newRow("declaration, BOM, comments")
            << sheet(row(isbn),
                     "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\" "
                     "standalone='yes'?>\r\n<!-- a - b -->")
                + "\n<!---->"
            << true;
        // Character references, "&amp;" and a line break inside the value must give the same ISBN
        // key in both readings.
        QTest::newRow("references and line ends in keys")
            << sheet(row("<c r=\"B2\"><v>&#x39;7&#56;0306&amp;40615\r\n7</v></c>")) << true;
        QTest::newRow("shared, number and string cells")
            << sheet(row("<c r='B2' t='s'><v> 0 </v></c>")
                     + "<row><c r=\"B9\" t=\"str\"><v>12</v>"
                       "</c><c r=\"ZZ9\"><v>3</v></c></row>")
            << true;
        QTest::newRow("prefixes") << QByteArray("<x:worksheet xmlns:x=\"m\"><x:sheetData>") + header
                + row(isbn) + "</x:sheetData></x:worksheet>"
                                  << true;
        QTest::newRow("empty sheetData")
            << QByteArray("<worksheet><sheetData /></worksheet>") << true;
        // A row at the qint64 limit followed by a row without a number would need a row number
        // past that limit. The byte reading hands this case to the parser.
        QTest::newRow("row numbers to the limit")
            << sheet("<row r=\"9223372036854775807\"/><row/>") << false;
        QTest::newRow("tab in a reference") << sheet(row("<c r=\"B2\t\"><v>1</v></c>")) << false;
        QTest::newRow("entity in a type")
            << sheet(row("<c r=\"B2\" t=\"&#115;\"><v>0</v></c>")) << false;
        QTest::newRow("CDATA") << sheet(row("<c r=\"B2\"><v><![CDATA[1]]></v></c>")) << false;
        QTest::newRow("DTD entity") << sheet(row("<c r=\"B2\"><v>&e;</v></c>"),
                                             "<!DOCTYPE worksheet [<!ENTITY e \"978\">]>")
                                    << false;
        QTest::newRow("instruction") << sheet(row("<?pi x?>" + isbn)) << false;
        QTest::newRow("Latin-1 declared")
            << sheet(row(isbn), "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>") << false;
        QTest::newRow("name beyond ASCII") << sheet(row("<\xC3\xA9/>" + isbn)) << false;
        QTest::newRow("mismatched end")
            << sheet(row(isbn)).replace("</sheetData>", "</sheetdata>") << false;
        QTest::newRow("duplicate attribute")
            << sheet(row("<c r=\"B2\" r=\"B2\"><v>1</v></c>")) << false;
        QTest::newRow("unknown entity") << sheet(row("<c r=\"B2\"><v>&nbsp;</v></c>")) << false;
        QTest::newRow("control character") << sheet(row("<c r=\"B2\"><v>1\x01</v></c>")) << false;
        QTest::newRow("U+FFFF in text")
            << sheet(row("<c r=\"B2\"><v>1\xEF\xBF\xBF</v></c>")) << false;
        QTest::newRow("]]> in text") << sheet(row("<c r=\"B2\"><v>]]></v></c>")) << false;
        QTest::newRow("double hyphen in comment") << sheet(row("<!-- a -- b -->")) << false;
        QTest::newRow("text after the root") << sheet(row(isbn)) + "x" << false;
        QTest::newRow("cut short") << sheet(row(isbn)).chopped(3) << false;
        QTest::newRow("less-than in attribute") << sheet(row("<c r=\"<\"/>")) << false;
        QTest::newRow("missing space between attributes")
            << sheet(row("<c r=\"B2\"t=\"s\"><v>0</v></c>")) << false;
    }

    // Both scans get the same shared strings. All six results must match between the default
    // reading and the forced parser reading, and readPlainly must report which path the default
    // took.
    void plainReadingAgreesWithParser()
    {
        QFETCH(QByteArray, sheet);
        QFETCH(bool, plain);
        const QStringList shared {"Title"};
        XLSX::SheetScan fast(shared);
        XLSX::SheetScan parser(shared);
        const bool fastRead = fast.scan(sheet);
        QCOMPARE(fastRead, parser.scan(sheet, XLSX::SheetScan::Reading::parserOnly));
        QCOMPARE(fast.readPlainly(), plain);
        QCOMPARE(fast.header(), parser.header());
        QCOMPARE(fast.isbnKeys(), parser.isbnKeys());
        QCOMPARE(fast.lastRow(), parser.lastRow());
        QCOMPARE(fast.lastColumn(), parser.lastColumn());
        QCOMPARE(fast.sheetDataEnd(), parser.sheetDataEnd());
        // A sheet the fast reading handles on its own must also scan successfully.
        if (plain)
            QVERIFY(fastRead);
    }

    void failureTexts()
    {
        // These are the texts a user sees. They are compared word for word, including the Unicode
        // ellipsis in the second.
        QCOMPARE(XLSX::Failure::notWorkbook().description(),
                 "That isn't an Excel workbook (.xlsx) that Varnelo can read. Older .xls files and "
                 "password-protected files can't be used.");
        QCOMPARE(
            XLSX::Failure::noColumns().description(),
            QString::fromUtf8("The first sheet doesn't have Varnelo's columns (Title, Authors, "
                              "ISBN\u2026). Choose a file exported from Varnelo, or an empty "
                              "workbook."));
    }
};

QTEST_GUILESS_MAIN(TestXLSXAppend)
#include "tst_xlsx_append.moc"
