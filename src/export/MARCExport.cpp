/*
 * Builds MARC 21 records from book metadata and writes them in two ways. marcFields fixes the list
 * and order of fields. isoRecord encodes each field to UTF-8, cuts over-long fields, drops
 * low-priority fields until the record fits, then writes leader, directory and data. xmlRecord
 * writes the same fields as MARCXML with escaped values. marc and marcxml concatenate one record
 * per book.
 */
#include "export/MARCExport.h"

#include "export/ExportText.h"

#include <unicode/uchar.h>

#include <algorithm>

using namespace ExportService;

namespace {

constexpr char subfieldDelimiter = 0x1F;
constexpr char fieldTerminator = 0x1E;
constexpr char recordTerminator = 0x1D;
constexpr qsizetype leaderLength = 24;
constexpr qsizetype directoryEntryLength = 12;
constexpr qsizetype maxFieldLength = 9999;
constexpr qsizetype maxRecordLength = 99999;

const QChar blank = u' ';

bool isAllNumeric(const QString &text)
{
    // Checked per code point with ICU's numeric type, so digits of any script count. An empty
    // string passes as all numeric.
    const QList<uint> codePoints = text.toUcs4();
    return std::all_of(codePoints.begin(), codePoints.end(), [](uint c) {
        return u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
    });
}

MARCDataField dataField(const QString &tag, QChar ind1, QChar ind2, QList<MARCSubfield> subfields)
{
    return {tag, ind1, ind2, std::move(subfields)};
}

MARCDataField authorField(const AuthorName &author, bool first)
{
    // The first author goes to 100 (personal) or 110 (corporate), later ones to 700 or 710.
    // Corporate names use first indicator 2 and the family name alone; personal names use
    // indicator 1 and "Family, Given".
    if (ExportText::isCorporate(author))
        return dataField(QLatin1String(first ? "110" : "710"), u'2', blank,
                         {{u'a', author.familyName}});
    return dataField(QLatin1String(first ? "100" : "700"), u'1', blank,
                     {{u'a', ExportText::authorText(author)}});
}

MARCDataField titleField(const BookMetadata &book)
{
    // First indicator 1 when an author field precedes the title, 0 when there is none. An empty
    // subtitle is treated as absent.
    const QChar ind1 = book.authors.isEmpty() ? u'0' : u'1';
    if (book.subtitle && !book.subtitle->isEmpty())
        return dataField(QStringLiteral("245"), ind1, u'0',
                         {{u'a', book.title + QLatin1String(" :")}, {u'b', *book.subtitle}});
    return dataField(QStringLiteral("245"), ind1, u'0', {{u'a', book.title}});
}

std::optional<MARCDataField> publicationField(const BookMetadata &book)
{
    QList<MARCSubfield> subfields;
    // Each subfield ends with the punctuation the next present one needs. Example: place "Berlin",
    // publisher "Verlag" and year 1990 give "Berlin :", "Verlag," and "1990.". With none of the
    // three, no 260 field is made.
    if (book.place)
        subfields.append({u'a', *book.place + QLatin1String(book.publisher ? " :" : "")});
    if (book.publisher)
        subfields.append({u'b', *book.publisher + QLatin1String(book.publicationYear ? "," : "")});
    if (book.publicationYear)
        subfields.append({u'c', ExportText::decimal(*book.publicationYear) + QLatin1Char('.')});
    if (subfields.isEmpty())
        return std::nullopt;
    return dataField(QStringLiteral("260"), blank, blank, subfields);
}

// A value for ISO 2709 without the bytes that would end a subfield, field or
// record early, and without what UTF-8 cannot carry or a reader would reject:
// the noncharacters U+FFFE and U+FFFF and unpaired surrogates.
QString withoutDelimiters(const QString &value)
{
    return ExportText::removing(value, [](char16_t u) {
        return u == recordTerminator || u == fieldTerminator || u == subfieldDelimiter
            || u == 0xFFFE || u == 0xFFFF;
    });
}

// Cuts a field's bytes to fit the directory's four-digit length with its
// terminator, at a character boundary and without a dangling subfield
// delimiter or code.
QByteArray cutToFieldLimit(QByteArray bytes)
{
    // The terminator is added after cutting, so at most 9,998 body bytes plus one terminator fit
    // the four-digit length.
    constexpr qsizetype limit = maxFieldLength - 1;
    if (bytes.size() <= limit)
        return bytes;
    qsizetype end = limit;
    // Steps back over UTF-8 continuation bytes, so truncating at end leaves no partial character.
    while (end > 0 && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80)
        --end;
    bytes.truncate(end);
    // A delimiter within the last two bytes is left with at most its code and no value, so it is
    // cut along with the rest of the tail.
    const qsizetype delimiter = bytes.lastIndexOf(subfieldDelimiter);
    if (delimiter >= 0 && delimiter >= bytes.size() - 2)
        bytes.truncate(delimiter);
    return bytes;
}

struct EncodedField
{
    QByteArray tag;
    QByteArray bytes; // with the field terminator
};

EncodedField encoded(const MARCField &field)
{
    EncodedField result;
    QByteArray body;
    if (const auto *control = std::get_if<MARCControlField>(&field)) {
        // Control fields hold only the value. Data fields start with the two indicators, then each
        // subfield as delimiter, code and cleaned value.
        result.tag = control->tag.toLatin1();
        body = withoutDelimiters(control->value).toUtf8();
    } else {
        const auto &data = std::get<MARCDataField>(field);
        result.tag = data.tag.toLatin1();
        body = QString(data.ind1).append(data.ind2).toUtf8();
        for (const MARCSubfield &subfield : data.subfields) {
            body += subfieldDelimiter;
            body += QString(subfield.code).toUtf8();
            body += withoutDelimiters(subfield.value).toUtf8();
        }
    }
    result.bytes = cutToFieldLimit(std::move(body)) + fieldTerminator;
    return result;
}

qsizetype recordLength(const QList<EncodedField> &fields)
{
    // Starts from the leader plus the directory terminator and the record terminator. Each field
    // adds its 12-byte directory entry and its bytes: fields of 10 and 20 bytes give 24 + 2 + 24 +
    // 30 = 80.
    qsizetype length = leaderLength + 1 + 1;
    for (const EncodedField &field : fields)
        length += directoryEntryLength + field.bytes.size();
    return length;
}

// The fields to give up, in the order they go when the record is too long:
// the subjects from the last, then the notes, then every other field from the
// end except the control number, ISBN and title. One pass, so a record with
// many thousands of fields is trimmed in linear time.
QList<qsizetype> dropOrder(const QList<EncodedField> &fields)
{
    QList<qsizetype> order;
    // Each index appears at most once. Subjects and notes come from the first loops; every other
    // field except 001, 020 and 245 comes from the last.
    for (const char *tag : {"650", "500"}) {
        for (qsizetype i = fields.size() - 1; i >= 0; --i) {
            if (fields[i].tag == tag)
                order.append(i);
        }
    }
    for (qsizetype i = fields.size() - 1; i >= 0; --i) {
        const QByteArray &tag = fields[i].tag;
        if (tag != "650" && tag != "500" && tag != "001" && tag != "020" && tag != "245")
            order.append(i);
    }
    return order;
}

QByteArray digits(qsizetype number, qsizetype width)
{
    return QByteArray::number(number).rightJustified(width, '0');
}

QByteArray isoRecord(const BookMetadata &book)
{
    QList<EncodedField> fields;
    for (const MARCField &field : marcFields(book))
        fields.append(encoded(field));
    qsizetype length = recordLength(fields);
    QList<bool> dropped(fields.size(), false);
    for (const qsizetype i : dropOrder(fields)) {
        // Dropping stops as soon as the record fits. Even the three fields that are never dropped,
        // each at most 9,999 bytes, fit within 99,999 together.
        if (length <= maxRecordLength)
            break;
        length -= directoryEntryLength + fields[i].bytes.size();
        dropped[i] = true;
    }

    QByteArray directory;
    QByteArray data;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (dropped[i])
            continue;
        const EncodedField &field = fields[i];
        // The offset is the data length before this field is appended, so it is relative to the
        // base address. Dropped fields leave no gap in the offsets or the directory.
        directory += field.tag + digits(field.bytes.size(), 4) + digits(data.size(), 5);
        data += field.bytes;
    }
    // The base address counts the leader, the directory and its terminator. The record length adds
    // the data and the record terminator, matching recordLength.
    const qsizetype baseAddress = leaderLength + directory.size() + 1;
    // The leader is 5 + 7 + 5 + 7 = 24 bytes: record length, fixed codes, base address, fixed
    // codes.
    return digits(baseAddress + data.size() + 1, 5) + "nam a22" + digits(baseAddress, 5) + " a 4500"
        + directory + fieldTerminator + data + recordTerminator;
}

QString xmlRecord(const QList<MARCField> &fields)
{
    // The MARCXML leader carries zero lengths, since no directory is written. Tags, indicators and
    // codes go in unescaped; values go through xmlEscaped.
    QString xml = QStringLiteral("  <record>\n    <leader>00000nam a2200000 a 4500</leader>\n");
    for (const MARCField &field : fields) {
        if (const auto *control = std::get_if<MARCControlField>(&field)) {
            xml += QLatin1String("    <controlfield tag=\"") + control->tag + QLatin1String("\">")
                + xmlEscaped(control->value) + QLatin1String("</controlfield>\n");
            continue;
        }
        const auto &data = std::get<MARCDataField>(field);
        xml += QLatin1String("    <datafield tag=\"") + data.tag + QLatin1String("\" ind1=\"")
            + data.ind1 + QLatin1String("\" ind2=\"") + data.ind2 + QLatin1String("\">\n");
        for (const MARCSubfield &subfield : data.subfields) {
            xml += QLatin1String("      <subfield code=\"") + subfield.code + QLatin1String("\">")
                + xmlEscaped(subfield.value) + QLatin1String("</subfield>\n");
        }
        xml += QLatin1String("    </datafield>\n");
    }
    return xml + QLatin1String("  </record>\n");
}

} // namespace

QList<MARCField> ExportService::marcFields(const BookMetadata &book)
{
    QList<MARCField> fields;
    // The ISBN is both the 001 control number and 020 $a. Each 650 subject gets a trailing period,
    // and 856 carries the URL in $u.
    fields.append(MARCControlField {QStringLiteral("001"), book.isbn});
    fields.append(dataField(QStringLiteral("020"), blank, blank, {{u'a', book.isbn}}));
    for (qsizetype i = 0; i < book.authors.size(); ++i)
        fields.append(authorField(book.authors[i], i == 0));
    fields.append(titleField(book));
    if (auto publication = publicationField(book))
        fields.append(*publication);
    if (book.numberOfPages) {
        const QString &pages = *book.numberOfPages;
        // " p." is appended only to an all-numeric count: "320" becomes "320 p.", while "xii, 320"
        // stays as given.
        fields.append(dataField(QStringLiteral("300"), blank, blank,
                                {{u'a', pages + QLatin1String(isAllNumeric(pages) ? " p." : "")}}));
    }
    for (const QString &tag : book.tags)
        fields.append(dataField(QStringLiteral("650"), blank, u'0', {{u'a', tag + u'.'}}));
    if (book.note)
        fields.append(dataField(QStringLiteral("500"), blank, blank, {{u'a', *book.note}}));
    if (book.url)
        fields.append(dataField(QStringLiteral("856"), u'4', u'0', {{u'u', *book.url}}));
    return fields;
}

QByteArray ExportService::marc(const QList<BookMetadata> &books)
{
    QByteArray file;
    for (const BookMetadata &book : books)
        file += isoRecord(book);
    return file;
}

QString ExportService::marcxmlRecord(const BookMetadata &book)
{
    return xmlRecord(marcFields(book));
}

QString ExportService::marcxml(const QList<BookMetadata> &books)
{
    QString xml = QString(ExportText::xmlDeclaration)
        + QLatin1String("<collection xmlns=\"http://www.loc.gov/MARC21/slim\">\n");
    for (const BookMetadata &book : books)
        xml += marcxmlRecord(book);
    return xml + QLatin1String("</collection>\n");
}
