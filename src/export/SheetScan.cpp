/*
 * Scans one worksheet's XML for the appender. It first checks the bytes as strict UTF-8, then
 * reads them with either PlainSheetReader or the XML parser (PartReader). Both readers drive the
 * same callbacks (elementStarts, characters, elementEnds), which track rows and cells and collect
 * the first row's header texts and the keys of the ISBN column. The key column is only known once
 * the first row ends, so scan() may read the sheet a second time with that column fixed from the
 * start. reset() clears all per-read state before each read, except the cache of shared-string
 * header forms, which depends only on the shared strings.
 */
#include "export/SheetScan.h"

#include "export/SpreadsheetRows.h"
#include "export/UTF8Text.h"
#include "export/XLSXAppender.h"
#include "export/XMLPartReader.h"
#include "model/Blanks.h"

#include <cstring>

namespace XLSX {
namespace {

// The byte offset in UTF-8 text just past `characters` UTF-16 units, a
// leading byte order mark (which the parser does not count) skipped. In a
// part declared in a one-byte encoding every byte is one character.
qsizetype byteOffset(const QByteArray &text, qint64 characters, bool singleByte)
{
    const auto *p = reinterpret_cast<const unsigned char *>(text.constData());
    const qsizetype n = text.size();
    // The parser does not count a byte order mark, so its 3 bytes are added to every offset.
    qsizetype i = text.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    // With a one-byte encoding, characters are bytes: 10 characters after a BOM end at byte 13,
    // capped at the size of the text.
    if (singleByte)
        return std::min<qint64>(n, i + characters);
    // Only lead bytes (ASCII, or 0xC0 and up) count. A four-byte lead (0xF0 and up) counts 2
    // units, since its character is a surrogate pair in UTF-16. Example: "é>" (C3 A9 3E) with 2
    // characters: C3 counts 1, A9 is passed over, 3E makes 2, and the result is byte 3.
    for (qint64 units = 0; units < characters && i < n; ++i) {
        if (p[i] < 0x80 || p[i] >= 0xC0)
            units += p[i] >= 0xF0 ? 2 : 1;
    }
    return i;
}

} // namespace

std::optional<std::int64_t> decimal(QStringView text)
{
    qsizetype i = 0;
    bool negative = false;
    if (!text.isEmpty() && (text[0] == u'+' || text[0] == u'-')) {
        negative = text[0] == u'-';
        ++i;
    }
    // An empty text or a lone sign has no digits and gives nullopt.
    if (i == text.size())
        return std::nullopt;
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c < u'0' || c > u'9')
            return std::nullopt;
        // Each digit is added with the number's sign, so a negative number is built by
        // subtraction. That lets -9223372036854775808 through although its magnitude does not fit;
        // any step that overflows gives nullopt.
        const int digit = c.unicode() - u'0';
        if (__builtin_mul_overflow(value, 10, &value)
            || __builtin_add_overflow(value, negative ? -digit : digit, &value))
            return std::nullopt;
    }
    return value;
}

bool isValidUTF8(const QByteArray &bytes, bool *plainCharacters)
{
    constexpr std::uint64_t highBits = 0x8080808080808080ULL;
    constexpr std::uint64_t spaces = 0x2020202020202020ULL;
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    bool plain = true;
    for (qsizetype i = 0; i < n;) {
        // Eight ASCII bytes at or above U+0020 at a time: the bulk of a sheet.
        std::uint64_t word = 0;
        // The first test finds a byte with its high bit set. The second leaves a high bit set
        // where a byte below 0x20 is met when 0x20 is taken from each byte. A word failing either
        // test just goes byte by byte below, so results never rest on the fast path.
        while (n - i >= 8 && (std::memcpy(&word, p + i, 8), (word & highBits) == 0)
               && ((word - spaces) & ~word & highBits) == 0)
            i += 8;
        if (i == n)
            break;
        const unsigned char lead = p[i];
        if (lead < 0x80) {
            // Tab, line feed and carriage return are the only controls XML allows; any other
            // control clears plain but does not make the text invalid.
            plain = plain && (lead >= 0x20 || lead == '\t' || lead == '\n' || lead == '\r');
            ++i;
            continue;
        }
        // A length of 0 rejects the sequence here and the whole text. A lead of EF starts a
        // three-byte sequence, so the two bytes read for the U+FFFE and U+FFFF test exist.
        const int length = utf8SequenceLength(p + i, n - i);
        if (length == 0)
            return false;
        // U+FFFE and U+FFFF are no XML characters.
        plain = plain && !(lead == 0xEF && p[i + 1] == 0xBF && p[i + 2] >= 0xBE);
        i += length;
    }
    // plainCharacters is set only when the whole text is valid; on false it keeps its old value.
    if (plainCharacters)
        *plainCharacters = plain;
    return true;
}

QString headerForm(const QString &text)
{
    return trimmedBlanks(text).toLower();
}

SheetScan::SheetScan(const QStringList &shared)
    : m_shared(shared)
{ }

bool SheetScan::scan(const QByteArray &sheet, Reading reading)
{
    m_reading = reading;
    m_secondPass = false;
    // m_plainCharacters later decides whether the byte reader may be tried at all.
    if (!isValidUTF8(sheet, &m_plainCharacters))
        return false;
    if (!read(sheet))
        return false;
    // The ISBN column is known when the first row ends. Cells before that
    // row, or a later row numbered like it that changes the header, call
    // for a second pass that knows the column from the start.
    const std::optional<std::int64_t> column = isbnColumn();
    // Example: the first row heads column 2 "ISBN", so column 2 is keyed. A later row numbered 1
    // again heads column 2 "Title" and column 4 "ISBN". isbnColumn() now gives 4, so the sheet is
    // read again, keying column 4.
    if (m_cellBeforeKeyColumn || column != m_keyColumn) {
        // reset() on the second pass takes the column from m_secondPassColumn and marks it known,
        // so endRow leaves it alone.
        m_secondPass = true;
        m_secondPassColumn = column;
        return read(sheet);
    }
    return true;
}

std::optional<std::int64_t> SheetScan::isbnColumn() const
{
    // m_header is ordered by column, so with two ISBN headings the leftmost wins.
    for (const auto &[column, text] : m_header) {
        if (text == u"isbn")
            return column;
    }
    return std::nullopt;
}

bool SheetScan::read(const QByteArray &sheet)
{
    if (m_reading == Reading::plainFirst) {
        reset();
        // reset() runs before each attempt, because a plain read that gives up part way leaves
        // rows, keys and header half filled.
        m_readPlainly = readPlainSheet(sheet);
        if (m_readPlainly)
            return true;
    }
    reset();
    return readSheet(sheet);
}

void SheetScan::reset()
{
    m_header.clear();
    m_keys.clear();
    m_keyedShared.clear();
    // On a second pass the key column is fixed from the start, so no cell is deferred.
    m_keyColumn = m_secondPass ? m_secondPassColumn : std::nullopt;
    m_keyColumnKnown = m_secondPass;
    m_cellBeforeKeyColumn = false;
    m_lastRow = m_lastColumn = m_rowNumber = 0;
    m_firstRow.reset();
    m_sheetDataEnd.reset();
    m_inCell = m_inValue = m_inInline = false;
}

bool SheetScan::readSheet(const QByteArray &sheet)
{
    std::optional<qint64> sheetDataCharacters;
    bool singleByteEncoding = false;
    PartReader reader(sheet);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartDocument: {
            const QStringView encoding = reader.documentEncoding();
            // With no encoding declared the bytes count as UTF-8; any other declared name is
            // treated as a one-byte encoding by byteOffset.
            singleByteEncoding =
                !encoding.isEmpty() && encoding.compare(u"UTF-8", Qt::CaseInsensitive) != 0;
            break;
        }
        case QXmlStreamReader::StartElement: {
            const QStringView name = reader.name();
            // Only row and c need their r and t attributes, and only a row can fail, when its
            // numbering overflows.
            if (name == u"row" || name == u"c") {
                const QXmlStreamAttributes attributes = reader.attributes();
                if (!elementStarts(name, attributes.value(QStringLiteral("r")),
                                   attributes.value(QStringLiteral("t"))))
                    return false;
            } else {
                elementStarts(name, {}, {});
            }
            break;
        }
        case QXmlStreamReader::Characters:
            characters(reader.text());
            break;
        case QXmlStreamReader::EndElement:
            elementEnds(reader.name());
            // Only the first unprefixed sheetData end is kept. characterOffset is then just past
            // its end in UTF-16 units, which byteOffset turns into bytes.
            if (!sheetDataCharacters && reader.qualifiedName() == u"sheetData")
                sheetDataCharacters = reader.characterOffset();
            break;
        default:
            break;
        }
    }
    // A parse error anywhere fails the scan, even after rows were read.
    if (reader.hasError())
        return false;
    if (sheetDataCharacters)
        m_sheetDataEnd = byteOffset(sheet, *sheetDataCharacters, singleByteEncoding);
    return true;
}

bool SheetScan::elementStarts(QStringView localName, QStringView r, QStringView t)
{
    if (localName == u"row")
        return startRow(r);
    if (localName == u"c")
        startCell(r, t);
    else if (localName == u"v")
        m_inValue = m_inCell && m_wanted;
    else if (localName == u"t")
        m_inInline = m_inCell && m_wanted;
    return true;
}

void SheetScan::elementEnds(QStringView localName)
{
    if (localName == u"v")
        m_inValue = false;
    else if (localName == u"t")
        m_inInline = false;
    else if (localName == u"c")
        endCell();
    else if (localName == u"row")
        endRow();
}

void SheetScan::characters(QStringView text)
{
    // Text may arrive in several pieces, so it is appended.
    if (m_inValue)
        m_value += text;
    else if (m_inInline)
        m_inline += text;
}

bool SheetScan::startRow(QStringView r)
{
    // A row without a usable r is numbered one past the previous one: rows 1 and 2, then an
    // unnumbered row, give 3.
    if (const auto number = decimal(r)) {
        m_rowNumber = *number;
    } else if (__builtin_add_overflow(m_rowNumber, 1, &m_rowNumber)) {
        return false;
    }
    m_lastRow = std::max(m_lastRow, m_rowNumber);
    // The first row seen is the header row. A later row with the same number counts as the header
    // again.
    if (!m_firstRow)
        m_firstRow = m_rowNumber;
    return true;
}

void SheetScan::endRow()
{
    // The key column is fixed once, when the first header row ends, unless the second pass already
    // fixed it.
    if (!m_keyColumnKnown && inHeaderRow()) {
        m_keyColumn = isbnColumn();
        m_keyColumnKnown = true;
    }
}

bool SheetScan::inHeaderRow() const
{
    return m_firstRow && *m_firstRow == m_rowNumber;
}

void SheetScan::startCell(QStringView r, QStringView type)
{
    m_inCell = true;
    m_column = columnIndex(r);
    m_lastColumn = std::max(m_lastColumn, m_column);
    m_type = type == u"s" ? Type::shared : type == u"inlineStr" ? Type::inlineText : Type::value;
    m_value.clear();
    m_inline.clear();
    // Header cells are always read. Other cells before the key column is known are skipped and
    // flag a second pass. After that, only the key column's cells are read.
    if (inHeaderRow()) {
        m_wanted = true;
    } else if (!m_keyColumnKnown) {
        m_wanted = false;
        m_cellBeforeKeyColumn = true;
    } else {
        m_wanted = m_keyColumn == m_column;
    }
}

void SheetScan::endCell()
{
    m_inCell = false;
    if (!m_wanted)
        return;
    // A second header cell in the same column replaces the earlier text.
    if (inHeaderRow())
        m_header[m_column] = headerText();
    else
        addKey();
}

std::optional<qsizetype> SheetScan::sharedIndex() const
{
    // A shared cell's value is an index; non-numeric, negative or out-of-range text gives nullopt.
    const auto index = decimal(trimmedBlanks(m_value));
    if (index && *index >= 0 && *index < m_shared.size())
        return qsizetype(*index);
    return std::nullopt;
}

QString SheetScan::headerText()
{
    if (m_type != Type::shared)
        return headerForm(m_type == Type::inlineText ? m_inline : m_value);
    const std::optional<qsizetype> index = sharedIndex();
    // An unusable index still records the column, with an empty heading.
    if (!index)
        return QString();
    // Each shared string's header form is computed once and kept across passes and scans.
    auto form = m_sharedHeaderForms.constFind(*index);
    if (form == m_sharedHeaderForms.cend())
        form = m_sharedHeaderForms.insert(*index, headerForm(m_shared[*index]));
    return *form;
}

void SheetScan::addKey()
{
    if (m_type != Type::shared) {
        const QString &text = m_type == Type::inlineText ? m_inline : m_value;
        // An empty cell text gives no key.
        if (!text.isEmpty())
            m_keys.insert(isbnKey(text));
        return;
    }
    const std::optional<qsizetype> index = sharedIndex();
    // m_keyedShared keys each shared string at most once per read, however many cells use it.
    if (!index || m_keyedShared.contains(*index))
        return;
    m_keyedShared.insert(*index);
    if (!m_shared[*index].isEmpty())
        m_keys.insert(isbnKey(m_shared[*index]));
}

} // namespace XLSX
