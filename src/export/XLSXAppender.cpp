#include "export/XLSXAppender.h"

#include "export/XLSXWriter.h"
#include "export/ZipFile.h"
#include "model/Blanks.h"

#include <QCoreApplication>
#include <QSet>
#include <QXmlStreamReader>

#include <limits>
#include <map>

namespace XLSX {
namespace {

// Element names are matched by the part after the last colon.
QStringView localName(QStringView qualifiedName)
{
    const qsizetype colon = qualifiedName.lastIndexOf(u':');
    return colon < 0 ? qualifiedName : qualifiedName.mid(colon + 1);
}

// One part's XML, handed to the parser in slices so that it never holds a
// decoded copy of a whole large sheet. Namespace processing stays off:
// prefixes arrive as written, and an undeclared prefix does not fail the part.
class PartReader
{
public:
    explicit PartReader(const QByteArray &bytes)
        : m_bytes(bytes)
    {
        m_xml.setNamespaceProcessing(false);
        feed();
    }

    QXmlStreamReader::TokenType readNext()
    {
        for (;;) {
            const QXmlStreamReader::TokenType token = m_xml.readNext();
            if (token != QXmlStreamReader::Invalid
                || m_xml.error() != QXmlStreamReader::PrematureEndOfDocumentError
                || m_fed == m_bytes.size())
                return token;
            feed();
        }
    }

    bool atEnd() const { return m_xml.atEnd(); }
    bool hasError() const { return m_xml.hasError(); }
    QStringView name() const { return localName(m_xml.qualifiedName()); }
    QXmlStreamAttributes attributes() const { return m_xml.attributes(); }
    QStringView text() const { return m_xml.text(); }

private:
    void feed()
    {
        constexpr qsizetype slice = 1 << 20;
        const qsizetype length = std::min(slice, m_bytes.size() - m_fed);
        m_xml.addData(m_bytes.mid(m_fed, length));
        m_fed += length;
    }

    const QByteArray &m_bytes;
    qsizetype m_fed = 0;
    QXmlStreamReader m_xml;
};

// An optional sign and ASCII digits only; nullopt for anything else or a
// value beyond 64 bits.
std::optional<std::int64_t> decimal(QStringView text)
{
    qsizetype i = 0;
    bool negative = false;
    if (!text.isEmpty() && (text[0] == u'+' || text[0] == u'-')) {
        negative = text[0] == u'-';
        ++i;
    }
    if (i == text.size())
        return std::nullopt;
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c.unicode() - u'0';
        if (__builtin_mul_overflow(value, 10, &value)
            || __builtin_add_overflow(value, negative ? -digit : digit, &value))
            return std::nullopt;
    }
    return value;
}

// Strict UTF-8 (no overlong forms, surrogates or values above U+10FFFF),
// checked without building a second, twice as large copy of the sheet.
bool isValidUTF8(const QByteArray &bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned char lead = p[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        int length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        if (n - i < length || p[i + 1] < low || p[i + 1] > high)
            return false;
        for (int k = 2; k < length; ++k) {
            if (p[i + k] < 0x80 || p[i + k] > 0xBF)
                return false;
        }
        i += length;
    }
    return true;
}

// What one pass over the first sheet learns.
struct SheetScan
{
    QStringList shared;
    std::map<std::int64_t, QString> header;
    std::map<std::int64_t, QSet<QString>> isbns;
    std::int64_t lastRow = 0;
    std::int64_t lastColumn = 0;
    std::int64_t rowNumber = 0;
    std::optional<std::int64_t> firstRow;
    QString reference;
    QString type;
    QString value;
    QString inline_;
    bool inValue = false;
    bool inInline = false;
    bool inCell = false;

    // False when the sheet does not parse, or numbers its rows beyond 64 bits.
    bool scan(const QByteArray &sheet);

private:
    bool startRow(const QXmlStreamAttributes &attributes);
    void startCell(const QXmlStreamAttributes &attributes);
    void endCell();
    QString cellText() const;
};

bool SheetScan::scan(const QByteArray &sheet)
{
    PartReader reader(sheet);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            const QStringView name = reader.name();
            if (name == u"row") {
                if (!startRow(reader.attributes()))
                    return false;
            } else if (name == u"c") {
                startCell(reader.attributes());
            } else if (name == u"v") {
                inValue = inCell;
            } else if (name == u"t") {
                inInline = inCell;
            }
            break;
        }
        case QXmlStreamReader::Characters:
            if (inValue)
                value += reader.text();
            else if (inInline)
                inline_ += reader.text();
            break;
        case QXmlStreamReader::EndElement: {
            const QStringView name = reader.name();
            if (name == u"v")
                inValue = false;
            else if (name == u"t")
                inInline = false;
            else if (name == u"c")
                endCell();
            break;
        }
        default:
            break;
        }
    }
    return !reader.hasError();
}

bool SheetScan::startRow(const QXmlStreamAttributes &attributes)
{
    if (const auto number = decimal(attributes.value(QStringLiteral("r")))) {
        rowNumber = *number;
    } else if (__builtin_add_overflow(rowNumber, 1, &rowNumber)) {
        return false;
    }
    lastRow = std::max(lastRow, rowNumber);
    if (!firstRow)
        firstRow = rowNumber;
    return true;
}

void SheetScan::startCell(const QXmlStreamAttributes &attributes)
{
    inCell = true;
    reference = attributes.value(QStringLiteral("r")).toString();
    type = attributes.value(QStringLiteral("t")).toString();
    value.clear();
    inline_.clear();
}

QString SheetScan::cellText() const
{
    if (type == u"s") {
        const auto index = decimal(trimmedBlanks(value));
        return index && *index >= 0 && *index < shared.size() ? shared[qsizetype(*index)]
                                                              : QString();
    }
    return type == u"inlineStr" ? inline_ : value;
}

void SheetScan::endCell()
{
    inCell = false;
    const QString text = cellText();
    const std::int64_t column = columnIndex(reference);
    lastColumn = std::max(lastColumn, column);
    if (firstRow && *firstRow == rowNumber)
        header[column] = text;
    else if (!text.isEmpty())
        isbns[column].insert(isbnKey(text));
}

// The first member with this name, or nullptr.
const ZipFile::Entry *entryNamed(const QList<ZipFile::Entry> &entries, const QString &name,
                                 qsizetype *position = nullptr)
{
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries[i].name == name) {
            if (position)
                *position = i;
            return &entries[i];
        }
    }
    return nullptr;
}

std::optional<QByteArray> contentsOf(const QList<ZipFile::Entry> &entries, const QString &name)
{
    const ZipFile::Entry *entry = entryNamed(entries, name);
    return entry ? entry->contents() : std::nullopt;
}

std::optional<QString> firstSheetPath(const QList<ZipFile::Entry> &entries)
{
    const auto workbook = contentsOf(entries, QStringLiteral("xl/workbook.xml"));
    if (!workbook)
        return std::nullopt;
    const std::optional<QString> id = firstSheetRelationID(*workbook);
    if (!id)
        return std::nullopt;
    const auto relationships = contentsOf(entries, QStringLiteral("xl/_rels/workbook.xml.rels"));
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
    QList<std::int64_t> columns;
    QSet<QString> knownKeys;
    bool writeHeader = false;
};

std::optional<Placement> placement(const SheetScan &scan)
{
    Placement result;
    if (scan.lastRow == 0) {
        for (std::int64_t i = 0; i < 11; ++i)
            result.columns.append(i);
        result.writeHeader = true;
        return result;
    }
    for (const QString &title : exportColumnTitles()) {
        const QString wanted = title.toLower();
        std::int64_t found = -1;
        for (const auto &[column, text] : scan.header) {
            if (trimmedBlanks(text).toLower() == wanted) {
                found = column;
                break;
            }
        }
        result.columns.append(found);
    }
    const std::int64_t titleColumn = result.columns[0];
    const std::int64_t isbnColumn = result.columns[7];
    if (titleColumn < 0 && isbnColumn < 0)
        return std::nullopt;
    if (isbnColumn >= 0) {
        const auto keys = scan.isbns.find(isbnColumn);
        if (keys != scan.isbns.end())
            result.knownKeys = keys->second;
    }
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
        if (close - 1 >= start + opening.size() && sheet[close - 1] == '/')
            return std::pair {start, close + 1 - start};
        start = sheet.indexOf(opening, close + 1);
    }
    return std::nullopt;
}

// The sheet with the rows inserted and its dimension rewritten, edited as
// bytes so that everything else, a byte order mark included, stays as it was.
std::optional<QByteArray> editedSheet(QByteArray sheet, const QString &rows,
                                      std::int64_t lastColumn, std::int64_t lastRow)
{
    const QByteArray inserted = rows.toUtf8();
    const qsizetype end = sheet.indexOf("</sheetData>");
    if (end >= 0) {
        sheet.insert(end, inserted);
    } else {
        const QByteArray empty("<sheetData/>");
        const qsizetype at = sheet.indexOf(empty);
        if (at < 0)
            return std::nullopt;
        sheet.replace(at, empty.size(), "<sheetData>" + inserted + "</sheetData>");
    }
    if (const auto dimension = dimensionElement(sheet)) {
        const QString ref = QStringLiteral("<dimension ref=\"A1:") + columnLetters(lastColumn)
            + QString::number(lastRow) + QStringLiteral("\"/>");
        sheet.replace(dimension->first, dimension->second, ref.toUtf8());
    }
    return sheet;
}

// The rows for the books (after a header row for an empty sheet), numbered on
// from n; n ends at the last row written.
QString newRowsXML(const Placement &place, const QList<const BookMetadata *> &books,
                   std::int64_t &n)
{
    QString rows;
    if (place.writeHeader) {
        QList<std::pair<std::int64_t, std::optional<Cell>>> header;
        for (qsizetype i = 0; i < exportColumnTitles().size(); ++i)
            header.append({i, TextCell {exportColumnTitles()[i]}});
        rows += rowXML(header, ++n, std::nullopt);
    }
    for (const BookMetadata *book : books) {
        const Row cells = XLSX::cells(*book);
        QList<std::pair<std::int64_t, std::optional<Cell>>> pairs;
        for (qsizetype i = 0; i < cells.size(); ++i) {
            if (place.columns[i] >= 0)
                pairs.append({place.columns[i], cells[i]});
        }
        rows += rowXML(pairs, ++n, std::nullopt);
    }
    return rows;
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
    return {};
}

std::optional<QString> firstSheetRelationID(const QByteArray &workbookXML)
{
    PartReader reader(workbookXML);
    while (!reader.atEnd()) {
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

std::int64_t columnIndex(const QString &reference)
{
    // Saturates instead of overflowing on an absurdly long run of letters.
    constexpr std::int64_t ceiling = std::numeric_limits<std::int64_t>::max() / 32;
    std::int64_t v = 0;
    for (const QChar c : reference) {
        if (c < u'A' || c > u'Z')
            break;
        v = v > ceiling ? v : v * 26 + (c.unicode() - u'A' + 1);
    }
    return v <= 1 ? 0 : v - 1;
}

std::variant<AppendResult, Failure> append(const QList<BookMetadata> &books,
                                           const QByteArray &workbook)
{
    std::optional<QList<ZipFile::Entry>> entries = ZipFile::read(workbook);
    if (!entries)
        return Failure::notWorkbook();
    const std::optional<QString> path = firstSheetPath(*entries);
    qsizetype position = -1;
    const ZipFile::Entry *sheetEntry = path ? entryNamed(*entries, *path, &position) : nullptr;
    if (!sheetEntry)
        return Failure::notWorkbook();
    std::optional<QByteArray> sheet = sheetEntry->contents();
    if (!sheet || !isValidUTF8(*sheet))
        return Failure::notWorkbook();

    SheetScan scan;
    if (const auto strings = contentsOf(*entries, QStringLiteral("xl/sharedStrings.xml")))
        scan.shared = sharedStrings(*strings);
    if (!scan.scan(*sheet))
        return Failure::notWorkbook();
    const std::optional<Placement> place = placement(scan);
    if (!place)
        return Failure::noColumns();

    AppendResult result;
    QList<const BookMetadata *> toAdd;
    for (const BookMetadata &book : books) {
        if (place->knownKeys.contains(isbnKey(book.isbn)))
            ++result.skipped;
        else
            toAdd.append(&book);
    }
    if (!place->writeHeader && toAdd.isEmpty()) {
        result.data = workbook;
        return result;
    }

    // Rows numbered up to the end of 64 bits leave no number for a new row.
    const auto newRows = std::int64_t(toAdd.size() + (place->writeHeader ? 1 : 0));
    if (std::int64_t last = 0; __builtin_add_overflow(scan.lastRow, newRows, &last))
        return Failure::notWorkbook();
    std::int64_t n = scan.lastRow;
    const QString rows = newRowsXML(*place, toAdd, n);
    std::int64_t lastColumn = scan.lastColumn;
    for (const std::int64_t column : place->columns)
        lastColumn = std::max(lastColumn, column);

    const std::optional<QByteArray> edited = editedSheet(std::move(*sheet), rows, lastColumn, n);
    if (!edited)
        return Failure::notWorkbook();
    ZipFile::Entry replacement(*path, *edited);
    replacement.time = sheetEntry->time;
    replacement.date = sheetEntry->date;
    (*entries)[position] = std::move(replacement);
    result.data = ZipFile::write(*entries);
    result.added = toAdd.size();
    return result;
}

} // namespace XLSX
