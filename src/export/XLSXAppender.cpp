/*
 * Adds books as rows at the end of the first worksheet of an existing xlsx archive. append reads
 * the zip, follows workbook.xml and its relationships to the first sheet's path, inflates that
 * sheet and the shared strings under one InflateBudget, and scans the sheet. placement maps each
 * export column onto the sheet's header and gathers the ISBN keys already present, so those books
 * are skipped. newRows builds the row XML, sheetEdits pairs its insertion point with a rewritten
 * dimension element, and writeEdited splices both into the sheet while the zip writer copies every
 * other member. Unreadable input yields notWorkbook; a sheet with neither a Title nor an ISBN
 * header yields noColumns.
 */
#include "export/XLSXAppender.h"

#include "export/SheetScan.h"
#include "export/XLSXWriter.h"
#include "export/XMLPartReader.h"
#include "export/ZipWriter.h"

#include <QCoreApplication>
#include <QSet>

#include <algorithm>
#include <limits>

namespace XLSX {
namespace {

// The first member with this name, or nullptr.
const ZipFile::Entry *entryNamed(const QList<ZipFile::Entry> &entries, const QString &name)
{
    for (const ZipFile::Entry &entry : entries) {
        // A linear search, so with duplicate names the earlier member wins.
        if (entry.name == name)
            return &entry;
    }
    return nullptr;
}

std::optional<QByteArray> contentsOf(const QList<ZipFile::Entry> &entries, const QString &name,
                                     ZipFile::InflateBudget &budget)
{
    const ZipFile::Entry *entry = entryNamed(entries, name);
    // A missing member and one the budget refuses both give nullopt; only budget.overrun() tells
    // them apart.
    return entry ? budget.contents(*entry) : std::nullopt;
}

std::optional<QString> firstSheetPath(const QList<ZipFile::Entry> &entries,
                                      ZipFile::InflateBudget &budget)
{
    const auto workbook = contentsOf(entries, QStringLiteral("xl/workbook.xml"), budget);
    if (!workbook)
        return std::nullopt;
    const std::optional<QString> id = firstSheetRelationID(*workbook);
    if (!id)
        return std::nullopt;
    const auto relationships =
        contentsOf(entries, QStringLiteral("xl/_rels/workbook.xml.rels"), budget);
    if (!relationships)
        return std::nullopt;
    const QHash<QString, QString> targets = relationshipTargets(*relationships);
    const auto target = targets.constFind(*id);
    if (target == targets.cend())
        return std::nullopt;
    // "./" and "../" are deliberately not resolved: the path is used as given.
    return target->startsWith(u'/') ? target->mid(1) : QStringLiteral("xl/") + *target;
}

// Where each export column goes in the sheet (-1: the sheet lacks it).
struct Placement
{
    // One entry per export title, in title order, holding a zero-based sheet column or -1.
    QList<std::int64_t> columns;
    // ISBN keys already in the sheet; filled only when the sheet has an ISBN column, otherwise
    // empty so no book is skipped.
    QSet<QString> knownKeys;
    bool writeHeader = false;
};

std::optional<Placement> placement(const SheetScan &scan)
{
    Placement result;
    // A sheet with no rows gets all eleven columns in title order, starting at the first column,
    // under a new header row.
    if (scan.lastRow() == 0) {
        for (std::int64_t i = 0; i < 11; ++i)
            result.columns.append(i);
        result.writeHeader = true;
        return result;
    }
    for (const QString &title : exportColumnTitles()) {
        // A header cell must equal the lowercased title exactly, for example "place of
        // publication"; no trimming happens here.
        const QString wanted = title.toLower();
        std::int64_t found = -1;
        for (const auto &[column, text] : scan.header()) {
            if (text == wanted) {
                found = column;
                break;
            }
        }
        result.columns.append(found);
    }
    // Indexes 0 and 7 are Title and ISBN in exportColumnTitles.
    const std::int64_t titleColumn = result.columns[0];
    const std::int64_t isbnColumn = result.columns[7];
    // Without either column the rows could not be identified at all, so the sheet is refused as
    // lacking the expected columns.
    if (titleColumn < 0 && isbnColumn < 0)
        return std::nullopt;
    if (isbnColumn >= 0)
        result.knownKeys = scan.isbnKeys();
    return result;
}

// The first match of <dimension[^>]*/>, as (start, length). Every candidate
// before a '>' that lacks its '/' fails at that same '>', so the search goes
// on after it: a comment full of "<dimension" must not cost quadratic time.
std::optional<std::pair<qsizetype, qsizetype>> dimensionElement(const QByteArray &sheet)
{
    static const QByteArray opening("<dimension");
    for (qsizetype start = sheet.indexOf(opening); start >= 0;) {
        const qsizetype close = sheet.indexOf('>', start + opening.size());
        if (close < 0)
            return std::nullopt;
        // The slash must sit right before '>' and after the element name: `<dimension
        // ref="A1:K5"/>` matches, while `<dimension ref="A1">` fails at its '>' and the search
        // resumes after it.
        if (close - 1 >= start + opening.size() && sheet[close - 1] == '/')
            return std::pair {start, close + 1 - start};
        start = sheet.indexOf(opening, close + 1);
    }
    return std::nullopt;
}

// One change to the sheet's bytes: `length` bytes at `at` become `bytes`.
struct Edit
{
    qsizetype at = 0;
    qsizetype length = 0;
    QByteArray bytes;
};

// Where the rows go: before the end tag of the sheetData element the parser
// saw end (not a "</sheetData>" in a comment before it), or into an empty
// "<sheetData/>", which gets an end tag.
std::optional<Edit> rowsInsertion(const QByteArray &sheet, qsizetype end, const QByteArray &rows)
{
    // end is the offset just past the closing '>' of sheetData, so at least two bytes must precede
    // it.
    if (end < 2 || end > sheet.size() || sheet[end - 1] != '>')
        return std::nullopt;
    // For "<sheetData/>" the two bytes "/>" are replaced, giving "<sheetData>" followed by the
    // rows and "</sheetData>".
    if (sheet[end - 2] == '/')
        return Edit {end - 2, 2, ">" + rows + "</sheetData>"};
    const qsizetype tag = sheet.lastIndexOf('<', end - 1);
    if (tag < 0 || !QByteArrayView(sheet).sliced(tag).startsWith("</sheetData"))
        return std::nullopt;
    // A zero length inserts the rows just before the end tag's '<' without removing anything.
    return Edit {tag, 0, rows};
}

// The sheet with the edits made, handed to the sink in pieces; everything
// else, a byte order mark included, stays as it was.
void writeEdited(const QByteArray &sheet, const QList<Edit> &edits,
                 const ZipFile::Writer::Sink &sink)
{
    // The edits must be sorted by position and must not overlap; sheetEdits returns them that way.
    // Each step copies the untouched bytes up to the next edit.
    qsizetype from = 0;
    for (const Edit &edit : edits) {
        sink(QByteArrayView(sheet).sliced(from, edit.at - from));
        sink(edit.bytes);
        from = edit.at + edit.length;
    }
    sink(QByteArrayView(sheet).sliced(from));
}

// The rows for the books (after a header row for an empty sheet), numbered on
// from n; n ends at the last row written.
QByteArray newRows(const Placement &place, const QList<const BookMetadata *> &books,
                   std::int64_t &n)
{
    QByteArray rows;
    if (place.writeHeader) {
        QList<std::pair<std::int64_t, std::optional<Cell>>> header;
        for (qsizetype i = 0; i < exportColumnTitles().size(); ++i)
            header.append({i, TextCell {exportColumnTitles()[i]}});
        // Numbering is pre-increment, so an empty sheet (n = 0) gets its header on row 1.
        appendRow(rows, header, ++n, std::nullopt);
    }
    for (const BookMetadata *book : books) {
        const Row cells = XLSX::cells(*book);
        QList<std::pair<std::int64_t, std::optional<Cell>>> pairs;
        for (qsizetype i = 0; i < cells.size(); ++i) {
            // Columns the sheet lacks are dropped, so a sheet without a Note column gets no note.
            if (place.columns[i] >= 0)
                pairs.append({place.columns[i], cells[i]});
        }
        // With a last row of 5 and two books, the rows are 6 and 7, and n ends at 7 for the
        // dimension.
        appendRow(rows, pairs, ++n, std::nullopt);
    }
    return rows;
}

// The rows' insertion and the rewritten dimension, in the order they occur;
// nullopt when the sheet has no place for rows.
std::optional<QList<Edit>> sheetEdits(const QByteArray &sheet, const SheetScan &scan,
                                      const QByteArray &rows, std::int64_t lastColumn,
                                      std::int64_t lastRow)
{
    const std::optional<Edit> insertion =
        scan.sheetDataEnd() ? rowsInsertion(sheet, *scan.sheetDataEnd(), rows) : std::nullopt;
    if (!insertion)
        return std::nullopt;
    QList<Edit> edits {*insertion};
    if (const auto dimension = dimensionElement(sheet)) {
        // The whole element is replaced, with any other attributes it had, by a range that starts
        // at A1 and reaches the last column and the new last row.
        const QString ref = QStringLiteral("<dimension ref=\"A1:") + columnLetters(lastColumn)
            + QString::number(lastRow) + QStringLiteral("\"/>");
        const Edit edit {dimension->first, dimension->second, ref.toUtf8()};
        // A dimension before the insertion goes first and one after it goes last; an overlapping
        // match would splice wrong bytes, so the sheet is refused.
        if (edit.at + edit.length <= insertion->at)
            edits.prepend(edit);
        else if (edit.at >= insertion->at + insertion->length)
            edits.append(edit);
        else
            return std::nullopt;
    }
    return edits;
}

} // namespace

QString Failure::description() const
{
    switch (m_kind) {
    case Kind::notWorkbook:
        return QCoreApplication::translate(
            "XLSX",
            "That isn't an Excel workbook (.xlsx) that Varnelo can read. Older .xls files "
            "and password-protected files can't be used.");
    case Kind::noColumns:
        return QCoreApplication::translate(
            "XLSX",
            "The first sheet doesn't have Varnelo's columns (Title, Authors, ISBN\u2026). "
            "Choose a file exported from Varnelo, or an empty workbook.");
    }
    // Reached only for a Kind value outside the enumerators, giving an empty text.
    return {};
}

std::optional<QString> firstSheetRelationID(const QByteArray &workbookXML)
{
    PartReader reader(workbookXML);
    while (!reader.atEnd()) {
        // The first sheet element with an attribute whose qualified name ends in ":id" wins; a
        // sheet element without one is passed over and the next one is tried.
        if (reader.readNext() != QXmlStreamReader::StartElement || reader.name() != u"sheet")
            continue;
        for (const QXmlStreamAttribute &attribute : reader.attributes()) {
            if (attribute.qualifiedName().endsWith(u":id"))
                return attribute.value().toString();
        }
    }
    return std::nullopt;
}

QHash<QString, QString> relationshipTargets(const QByteArray &relationshipsXML)
{
    QHash<QString, QString> targets;
    PartReader reader(relationshipsXML);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes attributes = reader.attributes();
        // Any element with both attributes counts, and a later duplicate Id replaces the earlier
        // target.
        if (attributes.hasAttribute(QStringLiteral("Id"))
            && attributes.hasAttribute(QStringLiteral("Target")))
            targets.insert(attributes.value(QStringLiteral("Id")).toString(),
                           attributes.value(QStringLiteral("Target")).toString());
    }
    return targets;
}

QStringList sharedStrings(const QByteArray &sharedStringsXML)
{
    QStringList strings;
    QString current;
    // phonetic counts the open rPh elements so that phonetic reading text is left out; the text of
    // several t runs in one si is concatenated.
    bool inText = false;
    int phonetic = 0;
    PartReader reader(sharedStringsXML);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            const QStringView name = reader.name();
            if (name == u"si")
                current.clear();
            else if (name == u"rPh")
                ++phonetic;
            else if (name == u"t")
                inText = true;
            break;
        }
        case QXmlStreamReader::EndElement: {
            const QStringView name = reader.name();
            // Every si is appended, even when empty, so list indexes match the shared-string
            // numbers that cells refer to.
            if (name == u"si")
                strings.append(current);
            else if (name == u"rPh")
                --phonetic;
            else if (name == u"t")
                inText = false;
            break;
        }
        case QXmlStreamReader::Characters:
            if (inText && phonetic == 0)
                current += reader.text();
            break;
        default:
            break;
        }
    }
    return strings;
}

std::int64_t columnIndex(QStringView reference)
{
    // Saturates instead of overflowing on an absurdly long run of letters.
    constexpr std::int64_t ceiling = std::numeric_limits<std::int64_t>::max() / 32;
    std::int64_t v = 0;
    for (const QChar c : reference) {
        if (c < u'A' || c > u'Z')
            break;
        v = v > ceiling ? v : v * 26 + (c.unicode() - u'A' + 1);
    }
    // v is 1-based (A = 1, Z = 26, AA = 27): "AB12" gives 1, then 1 * 26 + 2 = 28, so column 27.
    // Both "A" and a reference without capitals give 0.
    return v <= 1 ? 0 : v - 1;
}

std::variant<AppendResult, Failure> append(const QList<BookMetadata> &books,
                                           const QByteArray &workbook)
{
    const std::optional<QList<ZipFile::Entry>> entries = ZipFile::read(workbook);
    if (!entries)
        return Failure::notWorkbook();
    // Everything one append inflates shares one budget.
    ZipFile::InflateBudget budget;
    const std::optional<QString> path = firstSheetPath(*entries, budget);
    const ZipFile::Entry *sheetEntry = path ? entryNamed(*entries, *path) : nullptr;
    if (!sheetEntry)
        return Failure::notWorkbook();
    const std::optional<QByteArray> sheet = budget.contents(*sheetEntry);
    if (!sheet)
        return Failure::notWorkbook();

    QStringList shared;
    const auto strings = contentsOf(*entries, QStringLiteral("xl/sharedStrings.xml"), budget);
    // A missing sharedStrings part is allowed, since the sheet may hold only numbers or inline
    // text, but one the budget refused fails the append.
    if (budget.overrun())
        return Failure::notWorkbook();
    if (strings)
        shared = sharedStrings(*strings);
    SheetScan scan(shared);
    if (!scan.scan(*sheet))
        return Failure::notWorkbook();
    const std::optional<Placement> place = placement(scan);
    if (!place)
        return Failure::noColumns();

    AppendResult result;
    QList<const BookMetadata *> toAdd;
    for (const BookMetadata &book : books) {
        // Books are checked only against keys already in the sheet, so two new books with the same
        // ISBN are both added.
        if (place->knownKeys.contains(isbnKey(book.isbn)))
            ++result.skipped;
        else
            toAdd.append(&book);
    }
    // With nothing to write and an existing header, the input bytes come back unchanged with added
    // = 0.
    if (!place->writeHeader && toAdd.isEmpty()) {
        result.data = workbook;
        return result;
    }

    // Rows numbered up to the end of 64 bits leave no number for a new row.
    const auto rowCount = std::int64_t(toAdd.size() + (place->writeHeader ? 1 : 0));
    // The check runs before any row is numbered: a last row near the 64-bit maximum plus the new
    // rows would wrap.
    if (std::int64_t last = 0; __builtin_add_overflow(scan.lastRow(), rowCount, &last))
        return Failure::notWorkbook();
    std::int64_t n = scan.lastRow();
    const QByteArray rows = newRows(*place, toAdd, n);
    std::int64_t lastColumn = scan.lastColumn();
    // Columns marked -1 never raise the maximum, so the dimension covers the sheet's extent and
    // every placed column.
    for (const std::int64_t column : place->columns)
        lastColumn = std::max(lastColumn, column);
    const std::optional<QList<Edit>> edits = sheetEdits(*sheet, scan, rows, lastColumn, n);
    if (!edits)
        return Failure::notWorkbook();

    // Only the sheet is written anew; every other member keeps its bytes.
    ZipFile::Writer writer;
    for (const ZipFile::Entry &entry : *entries) {
        // The comparison is by address, so only the exact sheet member is rewritten; another
        // member with the same name is copied.
        if (&entry != sheetEntry) {
            writer.add(entry);
            continue;
        }
        // The rewritten sheet keeps its name and its original time and date.
        writer.add(entry.name, {entry.time, entry.date},
                   [&](const ZipFile::Writer::Sink &sink) { writeEdited(*sheet, *edits, sink); });
    }
    result.data = writer.finish();
    // Skipped books were counted earlier, so added + skipped equals the number of books handed in.
    result.added = toAdd.size();
    return result;
}

} // namespace XLSX
