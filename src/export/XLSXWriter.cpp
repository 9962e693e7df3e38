/*
 * Builds an XLSX workbook as a ZIP archive: five fixed XML parts are built as strings, and the
 * sheet is streamed row by row into a ZipFile::Writer. Row and cell markup is written straight
 * into a QByteArray as UTF-8. reserveAtEnd() opens spare room at the end, the writer fills it
 * through a raw pointer, and shrink() trims it to what was written. The public columnLetters,
 * cellXML, rowXML and appendRow run on the same internals, so their markup matches a new sheet's.
 * The parts refer to one another by fixed names and ids, so a renamed part must be renamed in
 * every one of them.
 */
#include "export/XLSXWriter.h"

#include "export/ExportText.h"
#include "export/ZipWriter.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace XLSX {
namespace {

// Every part begins with this declaration; the parts are encoded as UTF-8, matching it.
const QString declaration =
    QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n");
const QString mainNamespace =
    QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
const QString relationshipsNamespace =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
const QString packageRelationshipsNamespace =
    QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships");
const QString contentTypesNamespace =
    QStringLiteral("http://schemas.openxmlformats.org/package/2006/content-types");

// One width for each of the eleven columns; sheetStart() gives column i the width at index i - 1,
// and K, the eleventh letter, closes the dimension range.
constexpr std::array<int, 11> columnWidths {40, 24, 32, 28, 22, 8, 8, 16, 36, 24, 48};

// Rows gather in a buffer of about this size before they go to the stream.
constexpr qsizetype sheetChunk = 256 * 1024;

// One TextCell per export column title, in title order; writeSheet() writes it as row 1 with style
// 1.
Row headerCells()
{
    Row row;
    for (const QString &title : exportColumnTitles())
        row.append(TextCell {title});
    return row;
}

// Makes room for `extra` more bytes, growing geometrically, and returns
// where they go; shrink() then sets the size to what was written.
char *reserveAtEnd(QByteArray &out, qsizetype extra)
{
    // The bytes from the old size to the new end are unwritten until the caller fills them;
    // resize() makes them part of the array so the returned pointer may write there.
    const qsizetype size = out.size();
    ZipFile::makeRoom(out, extra);
    out.resize(size + extra);
    return out.data() + size;
}

void shrink(QByteArray &out, const char *end)
{
    // end must point into out's current buffer; any append to out between reserveAtEnd() and this
    // call could move the buffer and leave end dangling.
    out.resize(end - out.constData());
}

void appendNumber(QByteArray &out, std::int64_t value)
{
    // Twenty-four bytes hold any int64 in decimal, sign included, so to_chars always succeeds and
    // its ptr marks the end of the digits.
    char *at = reserveAtEnd(out, 24);
    shrink(out, std::to_chars(at, at + 24, value).ptr);
}

// Writes bijective base-26 letters from the last one back; index 27 gives k = 28, letter (27 % 26)
// = B, then k = 27 / 26 = 1, letter A, so "AB". A negative index writes "A", and sixteen slots
// exceed the fourteen letters the largest index needs.
void appendLetters(QByteArray &out, std::int64_t index)
{
    char letters[16];
    char *begin = std::end(letters);
    for (std::uint64_t k = std::uint64_t(std::max<std::int64_t>(index, 0)) + 1; k > 0;
         k = (k - 1) / 26)
        *--begin = char('A' + (k - 1) % 26);
    out.append(begin, std::end(letters) - begin);
}

// Writes one UTF-16 unit (or pair) of cell text; returns how many units it
// used. Characters XML cannot hold are dropped, as escapeXML() drops them.
qsizetype putEscaped(char *&w, const char16_t *p, qsizetype left)
{
    // The unit's range picks the branch. ASCII is escaped or copied, and control characters other
    // than tab, LF and CR are dropped. Below 0x800 two bytes are written, so U+00E9 becomes C3 A9.
    // A valid surrogate pair becomes four bytes. A lone surrogate, U+FFFE and U+FFFF are dropped.
    // Either way the caller advances by the count returned.
    const char16_t u = *p;
    if (u < 0x80) {
        switch (u) {
        case u'&':
            w = std::copy_n("&amp;", 5, w);
            break;
        case u'<':
            w = std::copy_n("&lt;", 4, w);
            break;
        case u'>':
            w = std::copy_n("&gt;", 4, w);
            break;
        case u'"':
            w = std::copy_n("&quot;", 6, w);
            break;
        default:
            if (u >= 0x20 || u == u'\t' || u == u'\n' || u == u'\r')
                *w++ = char(u);
        }
        return 1;
    }
    if (u < 0x800) {
        *w++ = char(0xC0 | (u >> 6));
        *w++ = char(0x80 | (u & 0x3F));
        return 1;
    }
    if (QChar::isHighSurrogate(u)) {
        // A high surrogate at the end of the text, or one not followed by a low surrogate, is
        // skipped alone so that the next unit is still read.
        if (left < 2 || !QChar::isLowSurrogate(p[1]))
            return 1;
        const char32_t c = QChar::surrogateToUcs4(u, p[1]);
        *w++ = char(0xF0 | (c >> 18));
        *w++ = char(0x80 | ((c >> 12) & 0x3F));
        *w++ = char(0x80 | ((c >> 6) & 0x3F));
        *w++ = char(0x80 | (c & 0x3F));
        return 2;
    }
    if (!QChar::isLowSurrogate(u) && u != 0xFFFE && u != 0xFFFF) {
        *w++ = char(0xE0 | (u >> 12));
        *w++ = char(0x80 | ((u >> 6) & 0x3F));
        *w++ = char(0x80 | (u & 0x3F));
    }
    return 1;
}

void appendEscaped(QByteArray &out, QStringView text)
{
    // No unit takes more than six bytes ("&quot;").
    char *w = reserveAtEnd(out, text.size() * 6);
    // QStringView's UTF-16 data is read as char16_t so the units compare against u'' literals.
    const auto *p = reinterpret_cast<const char16_t *>(text.utf16());
    for (qsizetype i = 0; i < text.size();)
        i += putEscaped(w, p + i, text.size() - i);
    shrink(out, w);
}

// A NumberCell goes in a v element with no type. Any other cell is read as a TextCell and written
// as an inline string, so the sheet needs no shared-strings part. xml:space="preserve" keeps
// leading and trailing spaces.
void appendCell(QByteArray &out, const Cell &cell, QByteArrayView reference,
                std::optional<int> style)
{
    out.append("<c r=\"");
    out.append(reference);
    out.append('"');
    if (style) {
        out.append(" s=\"");
        appendNumber(out, *style);
        out.append('"');
    }
    if (const auto *number = std::get_if<NumberCell>(&cell)) {
        out.append("><v>");
        appendNumber(out, number->value);
        out.append("</v></c>");
        return;
    }
    out.append(" t=\"inlineStr\"><is><t xml:space=\"preserve\">");
    appendEscaped(out, std::get<TextCell>(cell).text);
    out.append("</t></is></c>");
}

// The reference joins the column letters and the row digits: column 2 with row "5" gives "C5".
void appendCell(QByteArray &out, const Cell &cell, std::int64_t column, QByteArrayView row,
                std::optional<int> style)
{
    QByteArray reference;
    appendLetters(reference, column);
    reference.append(row);
    appendCell(out, cell, reference, style);
}

// Formatted once per row and reused in every cell reference of that row.
QByteArray rowNumber(std::int64_t row)
{
    QByteArray number;
    appendNumber(number, row);
    return number;
}

// A row whose cells stand in column order from A.
void appendRow(QByteArray &out, const Row &cells, std::int64_t row, std::optional<int> style)
{
    const QByteArray number = rowNumber(row);
    out.append("<row r=\"");
    out.append(number);
    out.append("\">");
    for (qsizetype column = 0; column < cells.size(); ++column) {
        // An empty slot writes nothing, but the index still advances, so later cells keep their
        // letters.
        if (cells[column])
            appendCell(out, *cells[column], column, number, style);
    }
    out.append("</row>");
}

// The dimension counts the header row, so three books give A1:K4. The pane freezes row 1, with
// scrolling starting at A2.
QByteArray sheetStart(qsizetype bookCount)
{
    QString columns;
    for (int i = 1; i <= 11; ++i) {
        columns += QStringLiteral("<col min=\"%1\" max=\"%1\" width=\"%2\" customWidth=\"1\"/>")
                       .arg(QString::number(i), QString::number(columnWidths[i - 1]));
    }
    return (declaration + QStringLiteral("<worksheet xmlns=\"") + mainNamespace
            + QStringLiteral("\"><dimension ref=\"A1:K") + QString::number(bookCount + 1)
            + QStringLiteral("\"/><sheetViews><sheetView workbookViewId=\"0\"><pane ySplit=\"1\" "
                             "topLeftCell=\"A2\" activePane=\"bottomLeft\" state=\"frozen\"/>"
                             "</sheetView></sheetViews><cols>")
            + columns + QStringLiteral("</cols><sheetData>"))
        .toUtf8();
}

// The sheet's bytes in pieces of about sheetChunk, never whole.
void writeSheet(const QList<BookMetadata> &books, const ZipFile::Writer::Sink &sink)
{
    // Twice the flush size is reserved so that the row which crosses the threshold seldom forces a
    // reallocation.
    QByteArray chunk = sheetStart(books.size());
    chunk.reserve(sheetChunk * 2);
    // Row 1 is the header with style 1, the bold cell format in stylesPart(); books follow from
    // row 2 with no style.
    appendRow(chunk, headerCells(), 1, 1);
    for (qsizetype k = 0; k < books.size(); ++k) {
        appendRow(chunk, cells(books[k]), k + 2, std::nullopt);
        // A chunk is handed on once it reaches sheetChunk, so at most one chunk of rows is held at
        // a time.
        if (chunk.size() >= sheetChunk) {
            sink(chunk);
            chunk.resize(0);
        }
    }
    // The closing tags always go out in a final sink call, even when the last chunk was just
    // flushed and this one holds nothing else.
    chunk.append("</sheetData></worksheet>");
    sink(chunk);
}

// The override part names must match the names exportBooks() adds; the rels and xml defaults cover
// the remaining parts.
QString contentTypesPart()
{
    return declaration + QStringLiteral("<Types xmlns=\"") + contentTypesNamespace
        + QStringLiteral(
               "\"><Default Extension=\"rels\" "
               "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
               "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
               "<Override PartName=\"/xl/workbook.xml\" "
               "ContentType=\"application/"
               "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
               "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
               "ContentType=\"application/"
               "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
               "<Override PartName=\"/xl/styles.xml\" "
               "ContentType=\"application/"
               "vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/></Types>");
}

// The package's only relationship points at xl/workbook.xml, which is where a reader starts.
QString packageRelationshipsPart()
{
    return declaration + QStringLiteral("<Relationships xmlns=\"") + packageRelationshipsNamespace
        + QStringLiteral("\"><Relationship Id=\"rId1\" Type=\"") + relationshipsNamespace
        + QStringLiteral("/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
}

// The sheet's r:id rId1 must match the rId1 in workbookRelationshipsPart() that targets
// worksheets/sheet1.xml.
QString workbookPart()
{
    return declaration + QStringLiteral("<workbook xmlns=\"") + mainNamespace
        + QStringLiteral("\" xmlns:r=\"") + relationshipsNamespace
        + QStringLiteral("\"><sheets><sheet name=\"Books\" sheetId=\"1\" r:id=\"rId1\"/>"
                         "</sheets></workbook>");
}

QString workbookRelationshipsPart()
{
    return declaration + QStringLiteral("<Relationships xmlns=\"") + packageRelationshipsNamespace
        + QStringLiteral("\"><Relationship Id=\"rId1\" Type=\"") + relationshipsNamespace
        + QStringLiteral("/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
                         "<Relationship Id=\"rId2\" Type=\"")
        + relationshipsNamespace
        + QStringLiteral("/styles\" Target=\"styles.xml\"/></Relationships>");
}

// cellXfs index 0 is the default format and index 1 uses font 1, the bold font; the style numbers
// passed to appendCell() index this list.
QString stylesPart()
{
    return declaration + QStringLiteral("<styleSheet xmlns=\"") + mainNamespace
        + QStringLiteral(
               "\"><fonts count=\"2\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font>"
               "<font><b/><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
               "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
               "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
               "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border>"
               "</borders><cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" "
               "fillId=\"0\" borderId=\"0\"/></cellStyleXfs><cellXfs count=\"2\">"
               "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
               "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
               "applyFont=\"1\"/></cellXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" "
               "xfId=\"0\" builtinId=\"0\"/></cellStyles></styleSheet>");
}

} // namespace

QString columnLetters(std::int64_t index)
{
    QByteArray letters;
    appendLetters(letters, index);
    return QString::fromLatin1(letters);
}

QString escapeXML(const QString &text)
{
    // Cell text follows the same rules as every other XML export.
    return ExportService::xmlEscaped(text);
}

// The reference is converted to UTF-8 for the byte writer, and the result is decoded back to a
// QString.
QString cellXML(const Cell &cell, const QString &reference, std::optional<int> style)
{
    QByteArray xml;
    appendCell(xml, cell, reference.toUtf8(), style);
    return QString::fromUtf8(xml);
}

void appendRow(QByteArray &out, QList<std::pair<std::int64_t, std::optional<Cell>>> cells,
               std::int64_t row, std::optional<int> style)
{
    // The list is taken by value, so sorting leaves the caller's list alone. A stable sort lets
    // cells come in any order, and two cells for one column are both written, in the order given.
    std::stable_sort(cells.begin(), cells.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    const QByteArray number = rowNumber(row);
    out.append("<row r=\"");
    out.append(number);
    out.append("\">");
    for (const auto &[column, cell] : cells) {
        if (cell)
            appendCell(out, *cell, column, number, style);
    }
    out.append("</row>");
}

QString rowXML(QList<std::pair<std::int64_t, std::optional<Cell>>> cells, std::int64_t row,
               std::optional<int> style)
{
    QByteArray xml;
    appendRow(xml, std::move(cells), row, style);
    return QString::fromUtf8(xml);
}

// Stamps every member with the current local time.
QByteArray exportBooks(const QList<BookMetadata> &books)
{
    return exportBooks(books, ZipFile::dosDateTime());
}

QByteArray exportBooks(const QList<BookMetadata> &books, ZipFile::DOSDateTime stamp)
{
    // All five fixed parts are built up front; the sheet, the only part that grows with the book
    // count, is streamed last.
    const std::pair<QString, QString> parts[] = {
        {QStringLiteral("[Content_Types].xml"), contentTypesPart()},
        {QStringLiteral("_rels/.rels"), packageRelationshipsPart()},
        {QStringLiteral("xl/workbook.xml"), workbookPart()},
        {QStringLiteral("xl/_rels/workbook.xml.rels"), workbookRelationshipsPart()},
        {QStringLiteral("xl/styles.xml"), stylesPart()},
    };
    ZipFile::Writer writer;
    for (const auto &[name, text] : parts) {
        const QByteArray bytes = text.toUtf8();
        // bytes is captured by reference; this holds because Writer::add() runs the producer,
        // possibly twice, before it returns.
        writer.add(name, stamp, [&bytes](const ZipFile::Writer::Sink &sink) { sink(bytes); });
    }
    writer.add(QStringLiteral("xl/worksheets/sheet1.xml"), stamp,
               [&books](const ZipFile::Writer::Sink &sink) { writeSheet(books, sink); });
    return writer.finish();
}

} // namespace XLSX
