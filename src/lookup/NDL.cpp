#include "NDL.h"

#include "BookLookupYear.h"
#include "CatalogueLimits.h"
#include "CatalogueURL.h"
#include "ICURegex.h"
#include "model/ISBN.h"

namespace NDL {

namespace {

bool matches(const QList<Field> &item, const QString &isbn13)
{
    return std::any_of(item.begin(), item.end(), [&](const Field &field) {
        return field.name == u"dc:identifier" && field.type && field.type->startsWith(u"dcndl:ISBN")
            && ISBN::normalized(field.text) == isbn13;
    });
}

// "Natsume, Sōseki, 1867-1916" loses ", 1867-1916"; dates inside the name stay.
AuthorName creatorName(const QString &text)
{
    // The first match never begins after white space unless at a comma (it
    // would begin earlier), so the guard changes no result; it keeps the search
    // from restarting at every blank of a long run, which makes it quadratic.
    static const ICURegex lifeDates(uR"((?:(?<!\s)|(?=,)))"
                                    uR"(,?\s*\d{3,4}\??-(\d{3,4}\??)?\s*$)");
    return AuthorName::parsing(lifeDates.removingMatches(text));
}

} // namespace

std::optional<QList<QList<Field>>> ItemReader::read(const QByteArray &body)
{
    ItemReader reader;
    if (!XMLEvents::read(body, reader))
        return std::nullopt;
    return std::move(reader.items);
}

void ItemReader::startElement(QStringView name, const QXmlStreamAttributes &attributes)
{
    // Every element counts, kept or not: an answer of another form (MARC
    // records, say) is bounded as well.
    ++m_entries;
    if (name == u"item")
        m_current = QList<Field>();
    else if (m_current)
        m_field = Field {name.toString(), XMLEvents::attribute(attributes, u"xsi:type"), QString()};
}

void ItemReader::characters(QStringView text)
{
    if (m_field)
        m_field->text += text;
}

void ItemReader::endElement(QStringView name)
{
    if (name == u"item" && m_current) {
        items.append(std::move(*m_current));
        m_current.reset();
        return;
    }
    if (!m_field || m_field->name != name)
        return;
    if (m_current) {
        m_field->text = m_field->text.trimmed();
        m_current->append(std::move(*m_field));
    }
    m_field.reset();
}

bool ItemReader::overfull() const
{
    return m_entries > CatalogueLimits::maxEntries;
}

QUrl searchURL(const QString &isbn13, const CatalogueServers &servers)
{
    return catalogueURL(
        servers.ndl, QStringLiteral("/api/opensearch"),
        {{QStringLiteral("isbn"), isbn13}, {QStringLiteral("cnt"), QStringLiteral("10")}});
}

CatalogueAnswer parse(const QByteArray &body, const QString &isbn13)
{
    const std::optional<QList<QList<Field>>> items = ItemReader::read(body);
    if (!items)
        return CatalogueAnswer::unreadable();
    for (const QList<Field> &item : *items) {
        if (!matches(item, isbn13))
            continue;
        if (std::optional<BookMetadata> book = metadata(item, isbn13))
            return CatalogueAnswer::found(std::move(*book));
    }
    return CatalogueAnswer::none();
}

std::optional<BookMetadata> metadata(const QList<Field> &item, const QString &isbn13)
{
    std::optional<QString> title = firstValue(QStringLiteral("dc:title"), item);
    if (!title)
        title = firstValue(QStringLiteral("title"), item);
    if (!title)
        return std::nullopt;
    BookMetadata book;
    book.title = *title;
    for (const Field &field : item) {
        if (field.name != u"dc:creator")
            continue;
        const AuthorName name = creatorName(field.text);
        if (!name.familyName.isEmpty())
            book.authors.append(name);
    }
    book.publisher = firstValue(QStringLiteral("dc:publisher"), item);
    if (const std::optional<QString> date = firstValue(QStringLiteral("dc:date"), item))
        book.publicationYear = BookLookup::year(*date);
    if (const std::optional<QString> extent = firstValue(QStringLiteral("dc:extent"), item))
        book.numberOfPages = pageCount(*extent);
    book.isbn = isbn13;
    book.url = firstValue(QStringLiteral("link"), item);
    // Typed subjects are classification codes, not tags.
    for (const Field &field : item) {
        if (book.tags.size() == 5)
            break;
        if (field.name == u"dc:subject" && !field.type && !field.text.isEmpty())
            book.tags.append(field.text);
    }
    return book;
}

std::optional<QString> firstValue(const QString &name, const QList<Field> &item)
{
    for (const Field &field : item) {
        if (field.name == name && !field.text.isEmpty())
            return field.text;
    }
    return std::nullopt;
}

std::optional<QString> pageCount(const QString &text)
{
    // No word boundary: "320p" counts even when a longer word begins with "p".
    // The look-behind keeps long runs of digits from making the search
    // quadratic; a match always begins where a run of digits begins.
    static const ICURegex pages(uR"((?<!\d))"
                                uR"((\d+)\s*(?:p|頁|ページ))");
    return pages.lastGroup(text, 1);
}

} // namespace NDL
