/*
 * Builds the BNE search address and turns its MARC 21 answer into at most one book. parse() reads
 * every record, skips those that do not contain the ISBN, and derives metadata from each remaining
 * one. authors() chooses which 100 and 700 fields name the authors, and parse() keeps the book
 * with the latest publication year. A body the reader cannot read is reported as unreadable rather
 * than as an answer without the book.
 */
#include "BNE.h"

#include "CatalogueURL.h"
#include "MARCReader.h"

namespace BNE {

namespace {

QStringList relators(const MARCField &field)
{
    // The $4 codes and the $e terms are pooled, so a field counts as having a relator when either
    // subfield is present.
    return field.values(QStringLiteral("4")) + field.values(QStringLiteral("e"));
}

// "aut", "autor", "autora" and "author" all mark an author.
bool marksAuthor(const MARCField &field)
{
    const QStringList texts = relators(field);
    // Lower-casing makes the prefix test case-insensitive, so "Autora" matches as well as "aut".
    return std::any_of(texts.begin(), texts.end(),
                       [](const QString &r) { return r.toLower().startsWith(u"aut"); });
}

} // namespace

QUrl searchURL(const QString &isbn13, const CatalogueServers &servers)
{
    return catalogueURL(servers.bne, QStringLiteral("/view/sru/34BNE_INST"),
                        {{QStringLiteral("version"), QStringLiteral("1.2")},
                         {QStringLiteral("operation"), QStringLiteral("searchRetrieve")},
                         {QStringLiteral("query"), QStringLiteral("alma.isbn=") + isbn13},
                         {QStringLiteral("recordSchema"), QStringLiteral("marcxml")},
                         {QStringLiteral("maximumRecords"), QStringLiteral("10")}});
}

QList<AuthorName> authors(const MARCRecord &record)
{
    const QList<MARCField> main = record.fields(QStringLiteral("100"));
    QList<MARCField> chosen = main;
    for (const MARCField &field : record.fields(QStringLiteral("700"))) {
        // A 700 without any relator is taken only when the record has no 100. Example: no 100, one
        // 700 with $e "ilustrador" and one 700 with no relator keeps only the second.
        if (marksAuthor(field) || (main.isEmpty() && relators(field).isEmpty()))
            chosen.append(field);
    }
    const QList<AuthorName> names = MARCRecord::personalAuthors(chosen);
    // When the chosen fields yield no personal name, the record's corporate authors stand in.
    return names.isEmpty() ? record.corporateAuthors() : names;
}

CatalogueAnswer parse(const QByteArray &body, const QString &isbn13)
{
    const std::optional<QList<MARCRecord>> records = MARCRecord::Reader::read(body);
    if (!records)
        return CatalogueAnswer::unreadable();
    std::optional<BookMetadata> newest;
    // Example: records dated 1990, undated and 2005 end with the 2005 book.
    for (const MARCRecord &record : *records) {
        if (!record.contains(isbn13))
            continue;
        std::optional<BookMetadata> book = record.bookMetadata(isbn13, authors(record), {});
        // A missing year counts as 0, so any year beats none and ties keep the earlier book.
        if (book
            && (!newest || book->publicationYear.value_or(0) > newest->publicationYear.value_or(0)))
            newest = std::move(book);
    }
    return newest ? CatalogueAnswer::found(std::move(*newest)) : CatalogueAnswer::none();
}

} // namespace BNE
