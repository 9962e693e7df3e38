/*
 * Converts a scan list to and from a JSON array of row objects and stores it through the
 * state-file helpers. Saving turns each book into an entry and then into an ordered object, so the
 * keys keep the order id, isbn, metadata. Reading parses the whole text and turns each entry back
 * into a book, found when it has metadata and looking otherwise. Any element that does not decode
 * rejects the whole file, which read() then reports as unreadable; load() gives only the rows.
 */
#include "ScanStore.h"

#include "StateFile.h"

#include <nlohmann/json.hpp>

using nlohmann::json;
using nlohmann::ordered_json;

namespace ScanStore {

namespace {

bool isHex(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// The canonical 36-character form, hex digits in either case.
std::optional<QUuid> uuidFromText(const QString &text)
{
    // Only the bare 8-4-4-4-12 form passes on to QUuid::fromString: braced or shorter text is
    // refused here.
    if (text.size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Indexes 8, 13, 18 and 23 are the four hyphens; every other position must be a hex digit.
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen ? text[i] != u'-' : !isHex(text[i]))
            return std::nullopt;
    }
    return QUuid::fromString(text);
}

Entry entryFor(const ScannedBook &book)
{
    // Looking and failed rows keep only id and ISBN, so a failure comes back as looking and is
    // looked up again after a reload.
    Entry entry {book.id, book.isbn, std::nullopt};
    if (const BookMetadata *metadata = book.metadata())
        entry.metadata = *metadata;
    return entry;
}

ScannedBook bookFor(Entry entry)
{
    ScannedBook book {entry.id, std::move(entry.isbn), ScannedBook::Looking {}};
    if (entry.metadata)
        book.state = ScannedBook::Found {std::move(*entry.metadata)};
    return book;
}

ordered_json toJSON(const Entry &entry)
{
    ordered_json object = ordered_json::object();
    // Written in upper case; uuidFromText takes either case, so the id reads back as the same
    // QUuid.
    object["id"] = BookJSON::utf8(entry.id.toString(QUuid::WithoutBraces).toUpper());
    object["isbn"] = BookJSON::utf8(entry.isbn);
    // Rows without a record get no metadata key; entryFromJSON reads a missing key and null alike.
    if (entry.metadata)
        object["metadata"] = BookJSON::toJSON(*entry.metadata);
    return object;
}

std::optional<Entry> entryFromJSON(const json &object)
{
    if (!object.is_object())
        return std::nullopt;
    const auto id = object.find("id");
    const auto isbn = object.find("isbn");
    // A missing or non-string id or ISBN rejects the entry, and with it the whole file.
    if (id == object.end() || !id->is_string() || isbn == object.end() || !isbn->is_string())
        return std::nullopt;
    const std::optional<QUuid> uuid = uuidFromText(BookJSON::fromUTF8(id->get<std::string>()));
    if (!uuid)
        return std::nullopt;
    Entry entry {*uuid, BookJSON::fromUTF8(isbn->get<std::string>()), std::nullopt};
    const auto metadata = object.find("metadata");
    // A metadata value that is present and not null must decode as a book record, or the entry is
    // rejected.
    if (metadata != object.end() && !metadata->is_null()) {
        entry.metadata = BookJSON::bookFromJSON(*metadata);
        if (!entry.metadata)
            return std::nullopt;
    }
    return entry;
}

QByteArray encode(const QList<ScannedBook> &books)
{
    ordered_json array = ordered_json::array();
    for (const ScannedBook &book : books)
        array.push_back(toJSON(entryFor(book)));
    // An indent of -1 gives compact output; the replace handler writes invalid UTF-8 as U+FFFD
    // instead of throwing.
    return QByteArray::fromStdString(
        array.dump(-1, ' ', false, ordered_json::error_handler_t::replace));
}

std::optional<QList<ScannedBook>> decode(const QByteArray &bytes)
{
    // With exceptions off, a syntax error gives a discarded value, which is not an array, so
    // malformed text yields nullopt.
    const json array = json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (!array.is_array())
        return std::nullopt;
    QList<ScannedBook> books;
    books.reserve(qsizetype(array.size()));
    for (const json &object : array) {
        std::optional<Entry> entry = entryFromJSON(object);
        if (!entry)
            return std::nullopt;
        books.append(bookFor(std::move(*entry)));
    }
    return books;
}

} // namespace

void save(const QList<ScannedBook> &books, const QString &path)
{
    StateFile::writeAtomically(path, encode(books));
}

Loaded read(const QString &path)
{
    Loaded loaded;
    // readDecoded sets the flag itself; the rows stay empty when the file is missing or rejected.
    if (std::optional<QList<ScannedBook>> books =
            StateFile::readDecoded(path, decode, loaded.unreadable))
        loaded.books = std::move(*books);
    return loaded;
}

QList<ScannedBook> load(const QString &path)
{
    return read(path).books;
}

} // namespace ScanStore
