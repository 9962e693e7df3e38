/*
 * Builds the BnF search address and maps its UNIMARC answer to one book. parse() makes two passes
 * over the records: first records whose 010 or 073 $a equals the ISBN, then records carrying no
 * ISBN $a at all. In each pass it takes the first record for which metadata() gives a result.
 * metadata() fills the fields from the 200, 214/210, 215, 606 and 003 fields, and authors() picks
 * names through namedPersons() with fallbacks.
 */
#include "BnF.h"

#include "BookLookupYear.h"
#include "CatalogueURL.h"
#include "MARCReader.h"
#include "model/ISBN.h"

namespace BnF {

namespace {

const QString subfieldA = QStringLiteral("a");

// All 010 fields come before all 073 fields; both carry ISBNs in $a.
QList<MARCField> isbnFields(const MARCRecord &record)
{
    return record.fields(QStringLiteral("010")) + record.fields(QStringLiteral("073"));
}

bool matches(const MARCRecord &record, const QString &isbn13)
{
    for (const MARCField &field : isbnFields(record)) {
        for (const QString &text : field.values(subfieldA)) {
            // Each $a is normalized before it is compared, so hyphens or an ISBN-10 written in the
            // record can still equal the 13-digit form, as far as ISBN::normalized maps them.
            if (ISBN::normalized(text) == isbn13)
                return true;
        }
    }
    return false;
}

bool carriesNoISBN(const MARCRecord &record)
{
    const QList<MARCField> fields = isbnFields(record);
    // True also when the record has no 010 or 073 at all, or only such fields without $a.
    return std::none_of(fields.begin(), fields.end(),
                        [](const MARCField &field) { return field.value(subfieldA).has_value(); });
}

// Among the 214 then 210 fields the first with a publisher ($c), else the
// first 214, else the first 210.
std::optional<MARCField> imprintField(const MARCRecord &record)
{
    const QList<MARCField> production = record.fields(QStringLiteral("214"));
    const QList<MARCField> publication = record.fields(QStringLiteral("210"));
    // Every 214 is tried before any 210, so a 214 with a publisher wins over an earlier-listed
    // 210.
    for (const MARCField &field : production + publication) {
        if (field.value(QStringLiteral("c")))
            return field;
    }
    if (!production.isEmpty())
        return production.first();
    if (!publication.isEmpty())
        return publication.first();
    return std::nullopt;
}

QStringList relators(const MARCField &field)
{
    return field.values(QStringLiteral("4"));
}

QList<MARCField> namedPersons(const MARCRecord &record)
{
    // All 700s, then all 701s, then all 702s, keeping their record order inside each tag.
    const QList<MARCField> candidates = record.fields(QStringLiteral("700"))
        + record.fields(QStringLiteral("701")) + record.fields(QStringLiteral("702"));
    QList<MARCField> authors;
    std::copy_if(candidates.begin(), candidates.end(), std::back_inserter(authors),
                 [](const MARCField &f) { return relators(f).contains(u"070"); });
    // Relator 070 marks an author; when at least one field has it, only those fields are used.
    if (!authors.isEmpty())
        return authors;
    static const QStringList excluded {QStringLiteral("730"), QStringLiteral("440"),
                                       QStringLiteral("080")};
    // Fallback: a field without any $4 is kept. Example: a 701 with $4 440 and a 702 with no
    // relator keep only the 702.
    std::copy_if(candidates.begin(), candidates.end(), std::back_inserter(authors),
                 [](const MARCField &f) {
                     const QStringList codes = relators(f);
                     return std::none_of(codes.begin(), codes.end(),
                                         [](const QString &c) { return excluded.contains(c); });
                 });
    return authors;
}

} // namespace

QUrl searchURL(const QString &isbn13, const CatalogueServers &servers)
{
    QString numbers = isbn13;
    // The ISBN-10 is added only when ISBN::isbn10 gives one; "any" lets either number match.
    if (const std::optional<QString> isbn10 = ISBN::isbn10(isbn13))
        numbers += u' ' + *isbn10;
    return catalogueURL(
        servers.bnf, QStringLiteral("/api/SRU"),
        {{QStringLiteral("version"), QStringLiteral("1.2")},
         {QStringLiteral("operation"), QStringLiteral("searchRetrieve")},
         {QStringLiteral("query"), QStringLiteral("bib.isbn any \"%1\"").arg(numbers)},
         {QStringLiteral("recordSchema"), QStringLiteral("unimarcxchange")},
         {QStringLiteral("maximumRecords"), QStringLiteral("5")}});
}

CatalogueAnswer parse(const QByteArray &body, const QString &isbn13)
{
    const std::optional<QList<MARCRecord>> records = MARCRecord::Reader::read(body);
    if (!records)
        return CatalogueAnswer::unreadable();
    // Returns the first record passing the test whose metadata() is not empty. A qualifying record
    // without a title is passed over, not returned.
    const auto firstBook = [&](auto qualifies) -> std::optional<BookMetadata> {
        for (const MARCRecord &record : *records) {
            if (!qualifies(record))
                continue;
            if (std::optional<BookMetadata> book = metadata(record, isbn13))
                return book;
        }
        return std::nullopt;
    };
    // A record whose ISBNs all differ is another edition: it is never used.
    std::optional<BookMetadata> book =
        firstBook([&](const MARCRecord &record) { return matches(record, isbn13); });
    if (!book)
        book = firstBook(carriesNoISBN);
    return book ? CatalogueAnswer::found(std::move(*book)) : CatalogueAnswer::none();
}

std::optional<BookMetadata> metadata(const MARCRecord &record, const QString &isbn13)
{
    std::optional<QString> title =
        record.joinedTitle(QStringLiteral("200"), QStringLiteral("h"), QStringLiteral("i"));
    if (!title)
        return std::nullopt;

    BookMetadata book;
    book.title = std::move(*title);
    book.subtitle =
        MARCRecord::cleanedValue(record.fields(QStringLiteral("200")).first(), QStringLiteral("e"));
    book.authors = authors(record);
    if (const std::optional<MARCField> imprint = imprintField(record)) {
        book.publisher = MARCRecord::imprintValue(*imprint, QStringLiteral("c"));
        book.place = MARCRecord::imprintValue(*imprint, subfieldA);
        // Only $d of the chosen imprint is read for the year; a $d without a year from 1500 to
        // 2099 leaves the year empty.
        if (const std::optional<QString> d = imprint->value(QStringLiteral("d")))
            book.publicationYear = BookLookup::year(*d);
    }
    if (const std::optional<QString> extent = record.value(QStringLiteral("215"), subfieldA))
        book.numberOfPages = MARCRecord::pageCount(*extent);
    book.isbn = isbn13;
    const auto link = record.control.constFind(QStringLiteral("003"));
    if (link != record.control.constEnd())
        book.url = QString(*link).replace(QStringLiteral("http://"), QStringLiteral("https://"));
    // At most the first five subject headings are kept.
    book.tags = record.cleanedFirstValues(QStringLiteral("606")).mid(0, 5);
    return book;
}

QList<AuthorName> authors(const MARCRecord &record)
{
    QList<AuthorName> names;
    for (const MARCField &field : namedPersons(record)) {
        // Fields without a family name in $a are skipped, even when $b is present.
        if (std::optional<QString> familyName = MARCRecord::cleanedValue(field, subfieldA)) {
            const QString givenName =
                MARCRecord::cleanedValue(field, QStringLiteral("b")).value_or(QString());
            names.append({givenName, std::move(*familyName)});
        }
    }
    if (!names.isEmpty())
        return names;
    // Fallback when no person is named: each 710, then each 711 body becomes a name with an empty
    // given name.
    for (const char16_t *tag : {u"710", u"711"}) {
        for (const QString &body : record.cleanedFirstValues(QString::fromUtf16(tag)))
            names.append({QString(), body});
    }
    return names;
}

QString sourceNote(const QDateTime &retrievedOn, const CatalogueServers &servers)
{
    // Fixed text: it is written into exported records, never translated.
    return QStringLiteral("Source: Biblioth\u00e8que nationale de France (%1), Licence Ouverte, "
                          "retrieved %2")
        .arg(servers.bnf.host(), retrievedOn.toUTC().date().toString(u"yyyy-MM-dd"));
}

} // namespace BnF
