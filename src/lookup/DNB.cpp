/*
 * Builds the DNB search address and turns its MARC 21 answer into the first usable book. parse()
 * skips records that do not contain the ISBN. It builds a permalink from control field 001 and
 * returns the first record whose metadata is not empty. authors() filters the 100 and 700 fields
 * in two passes by relator code, then falls back to corporate authors.
 */
#include "DNB.h"

#include "CatalogueURL.h"
#include "MARCReader.h"
#include "model/ISBN.h"

namespace DNB {

namespace {

bool hasPreferredRelator(const MARCField &field)
{
    // The codes are lower-cased before the lookup, so "AUT" and "Hrsg" count. A field with no $4
    // at all is always kept.
    static const QStringList preferred {QStringLiteral("aut"), QStringLiteral("edt"),
                                        QStringLiteral("aus"), QStringLiteral("hrsg")};
    const QStringList relators = field.values(QStringLiteral("4"));
    return relators.isEmpty()
        || std::any_of(relators.begin(), relators.end(),
                       [](const QString &r) { return preferred.contains(r.toLower()); });
}

// Codes are compared as they stand here, unlike the first pass.
bool hasNoExcludedRelator(const MARCField &field)
{
    static const QStringList excluded {QStringLiteral("trl"), QStringLiteral("ill"),
                                       QStringLiteral("pht")};
    const QStringList relators = field.values(QStringLiteral("4"));
    // A field with no $4 passes too.
    return std::none_of(relators.begin(), relators.end(),
                        [](const QString &r) { return excluded.contains(r); });
}

// Keeps the fields passing the test, in their order.
QList<MARCField> kept(const QList<MARCField> &candidates, bool (*keep)(const MARCField &))
{
    QList<MARCField> result;
    std::copy_if(candidates.begin(), candidates.end(), std::back_inserter(result), keep);
    return result;
}

} // namespace

QUrl searchURL(const QString &isbn13, const CatalogueServers &servers)
{
    QString query = QStringLiteral("num=") + isbn13;
    // The query asks for either number; the ISBN-10 is added only when ISBN::isbn10 gives one.
    if (const std::optional<QString> isbn10 = ISBN::isbn10(isbn13))
        query += QStringLiteral(" or num=") + *isbn10;
    return catalogueURL(servers.dnb, QStringLiteral("/sru/dnb"),
                        {{QStringLiteral("version"), QStringLiteral("1.1")},
                         {QStringLiteral("operation"), QStringLiteral("searchRetrieve")},
                         {QStringLiteral("query"), query},
                         {QStringLiteral("recordSchema"), QStringLiteral("MARC21-xml")},
                         {QStringLiteral("maximumRecords"), QStringLiteral("5")}});
}

QList<AuthorName> authors(const MARCRecord &record)
{
    // Every 100 comes before every 700, so the main entry leads the list of names.
    const QList<MARCField> candidates =
        record.fields(QStringLiteral("100")) + record.fields(QStringLiteral("700"));
    QList<MARCField> chosen = kept(candidates, hasPreferredRelator);
    // The first pass keeps any field without $4, so this pass runs only when every candidate has a
    // relator and none is preferred. Example: a 700 with $4 trl and a 700 with $4 ctb keep only
    // the ctb.
    if (chosen.isEmpty())
        chosen = kept(candidates, hasNoExcludedRelator);
    const QList<AuthorName> names = MARCRecord::personalAuthors(chosen);
    return names.isEmpty() ? record.corporateAuthors() : names;
}

CatalogueAnswer parse(const QByteArray &body, const QString &isbn13,
                      const CatalogueServers &servers)
{
    const std::optional<QList<MARCRecord>> records = MARCRecord::Reader::read(body);
    if (!records)
        return CatalogueAnswer::unreadable();
    for (const MARCRecord &record : *records) {
        if (!record.contains(isbn13))
            continue;
        std::optional<QString> url;
        // Without a 001, the book carries no URL.
        const auto id = record.control.constFind(QStringLiteral("001"));
        if (id != record.control.constEnd())
            url = QStringLiteral("https://%1/%2").arg(servers.dnbPermalinkHost, *id);
        // The first matching record with metadata ends the search; later records are never looked
        // at.
        if (std::optional<BookMetadata> book = record.bookMetadata(isbn13, authors(record), url))
            return CatalogueAnswer::found(std::move(*book));
    }
    return CatalogueAnswer::none();
}

} // namespace DNB
