// Reading a book record straight from its JSON text. Each key's last
// occurrence counts, as when the object is read into a tree first: a later
// value of a key replaces an earlier one, a wrong one included.
#include "BookMetadata.h"
#include "JSONReader.h"

#include <algorithm>
#include <array>

namespace BookJSON {
namespace {

using Field = JSONReader::Field;

// Reads a string into text; any other value is still consumed by skipBad, so the reader ends up
// past the value either way, and text keeps its old content.
Field readText(JSONReader &json, QString &text)
{
    return json.readString(text) ? Field::good : json.skipBad();
}

// Null stands for a missing text.
Field readOptionalText(JSONReader &json, std::optional<QString> &text)
{
    // A null resets text and counts as good; a value that is neither null nor a string is skipped
    // and reported bad.
    return json.readOptionalString(text) ? Field::good : json.skipBad();
}

// An integer within 64 signed bits, or null for none.
Field readYear(JSONReader &json, std::optional<std::int64_t> &year)
{
    // Null clears the year and a non-number is skipped as bad. A non-negative integer above
    // INT64_MAX, or any number with a fraction or exponent, is also bad; readNumber has already
    // consumed it, so no skip is needed.
    if (json.readNull()) {
        year.reset();
        return Field::good;
    }
    JSONReader::Number number;
    if (!json.readNumber(number))
        return json.skipBad();
    switch (number.type) {
    case JSONReader::Number::Type::unsignedInteger:
        if (number.unsignedValue > std::uint64_t(INT64_MAX))
            return Field::bad;
        year = std::int64_t(number.unsignedValue);
        return Field::good;
    case JSONReader::Number::Type::integer:
        year = number.integerValue;
        return Field::good;
    case JSONReader::Number::Type::floating:
        break;
    }
    return Field::bad;
}

// An array whose every element readOne takes.
template<typename T, typename ReadOne>
Field readArray(JSONReader &json, QList<T> &values, ReadOne readOne)
{
    // Cleared first so that a repeated key replaces the earlier list instead of adding to it.
    values.clear();
    if (!json.enterArray())
        return json.skipBad();
    Field field = Field::good;
    // A rejected element is left out but the loop goes on, so the whole array is consumed; one
    // rejected element makes the field bad, e.g. tags ["a", 3] keeps ["a"] and reports bad.
    while (json.nextElement()) {
        T value;
        if (readOne(json, value))
            values.append(std::move(value));
        else
            field = Field::bad;
    }
    return field;
}

bool readAuthor(JSONReader &json, AuthorName &author)
{
    if (!json.enterObject()) {
        json.skipValue();
        return false;
    }
    // Both names start absent and take the result of their last occurrence. Both must be good, so
    // {"familyName": "Silva"} alone, or a null givenName, rejects the author, while an empty
    // string is accepted.
    Field given = Field::absent;
    Field family = Field::absent;
    QByteArrayView key;
    while (json.nextKey(key)) {
        if (key == "givenName")
            given = readText(json, author.givenName);
        else if (key == "familyName")
            family = readText(json, author.familyName);
        else
            json.skipValue();
    }
    return given == Field::good && family == Field::good;
}

bool readTag(JSONReader &json, QString &tag)
{
    return readText(json, tag) == Field::good;
}

// The keys of a book record, each with what its last occurrence held: the
// required ones must be good, none may be bad.
enum class Key { title, authors, isbn, tags, subtitle, publisher, place, year, pages, url, note };
// The size of the per-key result table in readBook; it relies on note being the last enumerator.
constexpr int keyCount = int(Key::note) + 1;
constexpr std::array<Key, 4> requiredKeys {Key::title, Key::authors, Key::isbn, Key::tags};

std::optional<Key> keyOf(QByteArrayView name)
{
    // Maps JSON key names to keys; some differ from the enumerator names (publicationYear to year,
    // numberOfPages to pages). The search is linear over the eleven entries.
    static constexpr std::array<std::pair<QByteArrayView, Key>, keyCount> names {{
        {"title", Key::title},
        {"authors", Key::authors},
        {"isbn", Key::isbn},
        {"tags", Key::tags},
        {"subtitle", Key::subtitle},
        {"publisher", Key::publisher},
        {"place", Key::place},
        {"publicationYear", Key::year},
        {"numberOfPages", Key::pages},
        {"url", Key::url},
        {"note", Key::note},
    }};
    for (const auto &[text, key] : names) {
        if (name == text)
            return key;
    }
    return std::nullopt;
}

Field readField(JSONReader &json, Key key, BookMetadata &book)
{
    switch (key) {
    case Key::title:
        return readText(json, book.title);
    case Key::authors:
        return readArray(json, book.authors, readAuthor);
    case Key::isbn:
        return readText(json, book.isbn);
    case Key::tags:
        return readArray(json, book.tags, readTag);
    case Key::subtitle:
        return readOptionalText(json, book.subtitle);
    case Key::publisher:
        return readOptionalText(json, book.publisher);
    case Key::place:
        return readOptionalText(json, book.place);
    case Key::year:
        return readYear(json, book.publicationYear);
    case Key::pages:
        return readOptionalText(json, book.numberOfPages);
    case Key::url:
        return readOptionalText(json, book.url);
    case Key::note:
        return readOptionalText(json, book.note);
    }
    // Reached only for a value outside the enumeration; the value is still consumed.
    return json.skipBad();
}

} // namespace

std::optional<BookMetadata> readBook(JSONReader &json)
{
    if (!json.enterObject()) {
        json.skipValue();
        return std::nullopt;
    }
    BookMetadata book;
    // One slot per key, overwritten at each occurrence of that key, so only the last one decides.
    std::array<Field, keyCount> fields {};
    QByteArrayView name;
    while (json.nextKey(name)) {
        if (const std::optional<Key> key = keyOf(name))
            fields[int(*key)] = readField(json, *key, book);
        else
            json.skipValue();
    }
    const auto good = [&fields](Key key) { return fields[int(key)] == Field::good; };
    // failed() catches a syntax error anywhere in the object, even inside a skipped unknown key.
    // After that, every required key must be good and no key bad: a title given twice, first as a
    // string and then as 5, rejects the book.
    if (json.failed() || !std::all_of(requiredKeys.begin(), requiredKeys.end(), good)
        || std::find(fields.begin(), fields.end(), Field::bad) != fields.end())
        return std::nullopt;
    return book;
}

} // namespace BookJSON
