#include "export/XLSXWriter.h"

#include "export/ExportText.h"
#include "export/ZipFile.h"

#include <algorithm>
#include <array>

namespace XLSX {
namespace {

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

constexpr std::array<int, 11> columnWidths {40, 24, 32, 28, 22, 8, 8, 16, 36, 24, 48};

QList<std::pair<std::int64_t, std::optional<Cell>>> inColumns(const Row &row)
{
    QList<std::pair<std::int64_t, std::optional<Cell>>> pairs;
    for (qsizetype i = 0; i < row.size(); ++i)
        pairs.append({i, row[i]});
    return pairs;
}

Row headerCells()
{
    Row row;
    for (const QString &title : exportColumnTitles())
        row.append(TextCell {title});
    return row;
}

QString sheetPart(const QList<BookMetadata> &books)
{
    QString columns;
    for (int i = 1; i <= 11; ++i) {
        columns += QStringLiteral("<col min=\"%1\" max=\"%1\" width=\"%2\" customWidth=\"1\"/>")
                       .arg(QString::number(i), QString::number(columnWidths[i - 1]));
    }
    QString rows = rowXML(inColumns(headerCells()), 1, 1);
    for (qsizetype k = 0; k < books.size(); ++k)
        rows += rowXML(inColumns(cells(books[k])), k + 2, std::nullopt);
    return declaration + QStringLiteral("<worksheet xmlns=\"") + mainNamespace
        + QStringLiteral("\"><dimension ref=\"A1:K") + QString::number(books.size() + 1)
        + QStringLiteral("\"/><sheetViews><sheetView workbookViewId=\"0\"><pane ySplit=\"1\" "
                         "topLeftCell=\"A2\" activePane=\"bottomLeft\" state=\"frozen\"/>"
                         "</sheetView></sheetViews><cols>")
        + columns + QStringLiteral("</cols><sheetData>") + rows
        + QStringLiteral("</sheetData></worksheet>");
}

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

QString packageRelationshipsPart()
{
    return declaration + QStringLiteral("<Relationships xmlns=\"") + packageRelationshipsNamespace
        + QStringLiteral("\"><Relationship Id=\"rId1\" Type=\"") + relationshipsNamespace
        + QStringLiteral("/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
}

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
    QString letters;
    for (std::uint64_t k = std::uint64_t(std::max<std::int64_t>(index, 0)) + 1; k > 0;
         k = (k - 1) / 26)
        letters.prepend(QChar(u'A' + char16_t((k - 1) % 26)));
    return letters;
}

QString escapeXML(const QString &text)
{
    // Cell text follows the same rules as every other XML export.
    return ExportService::xmlEscaped(text);
}

QString cellXML(const Cell &cell, const QString &reference, std::optional<int> style)
{
    const QString styleAttribute =
        style ? QStringLiteral(" s=\"%1\"").arg(QString::number(*style)) : QString();
    if (const auto *number = std::get_if<NumberCell>(&cell)) {
        return QStringLiteral("<c r=\"") + reference + QStringLiteral("\"") + styleAttribute
            + QStringLiteral("><v>") + QString::number(number->value) + QStringLiteral("</v></c>");
    }
    return QStringLiteral("<c r=\"") + reference + QStringLiteral("\"") + styleAttribute
        + QStringLiteral(" t=\"inlineStr\"><is><t xml:space=\"preserve\">")
        + escapeXML(std::get<TextCell>(cell).text) + QStringLiteral("</t></is></c>");
}

QString rowXML(QList<std::pair<std::int64_t, std::optional<Cell>>> cells, std::int64_t row,
               std::optional<int> style)
{
    std::stable_sort(cells.begin(), cells.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    const QString number = QString::number(row);
    QString xml = QStringLiteral("<row r=\"") + number + QStringLiteral("\">");
    for (const auto &[column, cell] : cells) {
        if (cell)
            xml += cellXML(*cell, columnLetters(column) + number, style);
    }
    return xml + QStringLiteral("</row>");
}

QByteArray exportBooks(const QList<BookMetadata> &books)
{
    const std::pair<QString, QString> parts[] = {
        {QStringLiteral("[Content_Types].xml"), contentTypesPart()},
        {QStringLiteral("_rels/.rels"), packageRelationshipsPart()},
        {QStringLiteral("xl/workbook.xml"), workbookPart()},
        {QStringLiteral("xl/_rels/workbook.xml.rels"), workbookRelationshipsPart()},
        {QStringLiteral("xl/styles.xml"), stylesPart()},
        {QStringLiteral("xl/worksheets/sheet1.xml"), sheetPart(books)},
    };
    QList<ZipFile::Entry> entries;
    for (const auto &[name, text] : parts)
        entries.append(ZipFile::Entry(name, text.toUtf8()));
    return ZipFile::write(entries);
}

} // namespace XLSX
