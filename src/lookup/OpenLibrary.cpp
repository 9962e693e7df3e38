/*
 * Turns an Open Library books answer into a book record. parse first rejects bodies over the size
 * limit. parsedBody then runs a bracket-depth scan and parses without exceptions, so malformed or
 * too deeply nested JSON comes back discarded and counts as unreadable. The entry under
 * "ISBN:<isbn13>" must be an object with a non-blank title. bookFrom fills the rest through
 * textValue, names and wholeNumber, each of which gives nothing for a missing key or a value of
 * the wrong JSON type instead of throwing.
 */
#include "OpenLibrary.h"

#include "BookLookupYear.h"
#include "CatalogueLimits.h"
#include "CatalogueURL.h"

#include <cmath>

namespace OpenLibrary {

namespace {

using nlohmann::json;

// Callers must check is_string first, because get_ref throws for any other type.
QString text(const json &value)
{
    return BookJSON::fromUTF8(value.get_ref<const std::string &>());
}

// The value under key when it is text.
std::optional<QString> textValue(const json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return text(*it);
}

// Absent when names gives nothing, which includes an array with any element that is not an object.
std::optional<QString> firstName(const std::string &key, const json &object)
{
    const QStringList all = names(key, object);
    return all.isEmpty() ? std::nullopt : std::optional(all.first());
}

// A JSON number with an integral value, written in decimal digits.
std::optional<QString> wholeNumber(const json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end())
        return std::nullopt;
    // Unsigned values above the int64 maximum are refused, so every returned number fits a signed
    // 64-bit integer, as in the other branches.
    if (it->is_number_unsigned()) {
        const auto value = it->get<std::uint64_t>();
        if (value > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        return QString::number(value);
    }
    if (it->is_number_integer())
        return QString::number(it->get<std::int64_t>());
    // Floats count only when whole: 320.0 gives "320", while 320.5 and NaN give nothing.
    if (it->is_number_float()) {
        const double value = it->get<double>();
        // 2^63 itself is out of range; everything below it converts exactly.
        if (!std::isfinite(value) || value != std::trunc(value) || value < -0x1p63
            || value >= 0x1p63)
            return std::nullopt;
        return QString::number(std::int64_t(value));
    }
    return std::nullopt;
}

// Whether no bracket in the JSON text opens deeper than the limit. A plain
// scan that skips strings: nlohmann-json's parse with a callback would
// rescan the enclosing container at the end of every object, quadratic in
// the length of an array.
bool withinDepth(const QByteArray &body)
{
    // depth counts the brackets open outside strings, so "[[1]]" reaches 2 and "a[b" in a string
    // never counts. A backslash skips the escaped character. Mismatched closers are left for
    // json::parse to reject.
    int depth = 0;
    bool inString = false;
    for (qsizetype i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > CatalogueLimits::maxDepth)
                return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

// Parses JSON nested no deeper than the limit; anything else comes back
// discarded.
json parsedBody(const QByteArray &body)
{
    if (!withinDepth(body))
        return json(json::value_t::discarded);
    // The false argument turns off exceptions, so a syntax error gives a discarded value instead
    // of throwing.
    return json::parse(body.cbegin(), body.cend(), nullptr, false);
}

// The title arrives trimmed. An empty subtitle stays unset, every author name is parsed as given,
// and tags keep at most the first five subject names.
BookMetadata bookFrom(const json &data, const QString &title, const QString &isbn13)
{
    BookMetadata book;
    book.title = title;
    const std::optional<QString> subtitle = textValue(data, "subtitle");
    if (subtitle && !subtitle->isEmpty())
        book.subtitle = subtitle;
    for (const QString &name : names("authors", data))
        book.authors.append(AuthorName::parsing(name));
    book.publisher = firstName("publishers", data);
    book.place = firstName("publish_places", data);
    if (const std::optional<QString> date = textValue(data, "publish_date"))
        book.publicationYear = BookLookup::year(*date);
    book.numberOfPages = wholeNumber(data, "number_of_pages");
    book.url = textValue(data, "url");
    book.tags = names("subjects", data).mid(0, 5);
    book.isbn = isbn13;
    return book;
}

} // namespace

QUrl searchURL(const QString &isbn13, const CatalogueServers &servers)
{
    return catalogueURL(servers.openLibrary, QStringLiteral("/api/books"),
                        {{QStringLiteral("bibkeys"), QStringLiteral("ISBN:") + isbn13},
                         {QStringLiteral("format"), QStringLiteral("json")},
                         {QStringLiteral("jscmd"), QStringLiteral("data")}});
}

QStringList names(const std::string &key, const nlohmann::json &object)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_array())
        return {};
    // A single non-object element empties the whole result, so ["x", {"name":"y"}] gives nothing.
    // Objects without a text "name" are only skipped.
    if (!std::all_of(it->begin(), it->end(), [](const json &e) { return e.is_object(); }))
        return {};
    QStringList result;
    for (const json &element : *it) {
        const auto name = element.find("name");
        if (name != element.end() && name->is_string())
            result.append(text(*name));
    }
    return result;
}

CatalogueAnswer parse(const QByteArray &body, const QString &isbn13)
{
    // Checked first, so an oversized body is neither scanned nor parsed.
    if (body.size() > CatalogueLimits::maxBodySize)
        return CatalogueAnswer::unreadable();
    const json answer = parsedBody(body);
    if (answer.is_discarded() || !answer.is_object())
        return CatalogueAnswer::unreadable();
    // An answer that lists only other ISBNs gives none, not unreadable.
    const auto entry = answer.find(BookJSON::utf8(QStringLiteral("ISBN:") + isbn13));
    if (entry == answer.end() || !entry->is_object())
        return CatalogueAnswer::none();
    const std::optional<QString> title = textValue(*entry, "title");
    if (!title || title->trimmed().isEmpty())
        return CatalogueAnswer::none();
    return CatalogueAnswer::found(bookFrom(*entry, title->trimmed(), isbn13));
}

} // namespace OpenLibrary
