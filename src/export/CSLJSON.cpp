/*
 * Builds CSL JSON for books with nlohmann::json. cslJSONItem() maps one book to an object and
 * writes optional fields only when present. cslJSON() collects the items, in book order, into one
 * array and dumps it with an indent of two spaces.
 */
#include "export/CSLJSON.h"

#include "export/ExportText.h"

using BookJSON::utf8;

namespace {

nlohmann::json nameObject(const AuthorName &author)
{
    // Corporate authors become a literal name; everyone else gets family and given parts.
    if (ExportText::isCorporate(author))
        return {{"literal", utf8(author.familyName)}};
    return {{"family", utf8(author.familyName)}, {"given", utf8(author.givenName)}};
}

void setPresent(nlohmann::json &item, const char *name, const std::optional<QString> &value)
{
    if (value)
        item[name] = utf8(*value);
}

} // namespace

nlohmann::json ExportService::cslJSONItem(const BookMetadata &book)
{
    nlohmann::json item = nlohmann::json::object();
    // The ISBN doubles as the item id, so two books with one ISBN share an id.
    item["id"] = utf8(book.isbn);
    item["type"] = "book";
    item["title"] = utf8(book.fullTitle());
    item["ISBN"] = utf8(book.isbn);
    if (!book.authors.isEmpty()) {
        nlohmann::json authors = nlohmann::json::array();
        for (const AuthorName &author : book.authors)
            authors.push_back(nameObject(author));
        item["author"] = std::move(authors);
    }
    setPresent(item, "publisher", book.publisher);
    setPresent(item, "publisher-place", book.place);
    if (book.publicationYear)
        item["issued"] = {
            {"date-parts",
             nlohmann::json::array({nlohmann::json::array({*book.publicationYear})})}};
    setPresent(item, "number-of-pages", book.numberOfPages);
    setPresent(item, "URL", book.url);
    setPresent(item, "note", book.note);
    if (!book.tags.isEmpty())
        item["keyword"] = utf8(book.tags.join(QLatin1String(", ")));
    return item;
}

QByteArray ExportService::cslJSON(const QList<BookMetadata> &books)
{
    nlohmann::json items = nlohmann::json::array();
    for (const BookMetadata &book : books)
        items.push_back(cslJSONItem(book));
    const std::string text = items.dump(2);
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}
