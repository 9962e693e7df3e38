/*
 * Writes BookMetadata as JSON two ways, as bytes appended directly (appendJSON) and as an
 * ordered_json tree (toJSON), with the same keys in the same order and absent optional fields left
 * out. A tree is read back through its dumped text, so one reader serves both.
 */
#include "BookMetadata.h"
#include "JSONReader.h"

using nlohmann::json;
using nlohmann::ordered_json;

namespace BookJSON {

std::string utf8(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    // The explicit length keeps embedded NUL characters that a C-string copy would stop at.
    return std::string(bytes.constData(), size_t(bytes.size()));
}

QString fromUTF8(const std::string &text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

namespace {

void putOptional(ordered_json &object, const char *key, const std::optional<QString> &value)
{
    if (value)
        object[key] = utf8(*value);
}

// The key text carries its own leading comma and colon, since these fields never come first.
void appendOptional(const char *key, const std::optional<QString> &value, QByteArray &out)
{
    if (!value)
        return;
    out += key;
    appendString(*value, out);
}

template<typename T, typename AppendOne>
void appendArray(const QList<T> &values, QByteArray &out, AppendOne appendOne)
{
    out += '[';
    for (qsizetype i = 0; i < values.size(); ++i) {
        // A comma goes before every element but the first; an empty list gives [].
        if (i > 0)
            out += ',';
        appendOne(values[i]);
    }
    out += ']';
}

} // namespace

// The escape nlohmann-json writes for a byte below 0x20, a quote or a
// backslash.
void appendEscape(char c, QByteArray &out)
{
    static constexpr char hex[] = "0123456789abcdef";
    switch (c) {
    case '"':
        out += "\\\"";
        break;
    case '\\':
        out += "\\\\";
        break;
    case '\b':
        out += "\\b";
        break;
    case '\f':
        out += "\\f";
        break;
    case '\n':
        out += "\\n";
        break;
    case '\r':
        out += "\\r";
        break;
    case '\t':
        out += "\\t";
        break;
    default:
        out += "\\u00";
        out += hex[uchar(c) >> 4];
        out += hex[uchar(c) & 0xF];
    }
}

void appendString(QStringView text, QByteArray &out)
{
    const QByteArray bytes = text.toUtf8();
    out += '"';
    // Runs of bytes that need no escape go in whole.
    const char *run = bytes.constData();
    const char *const end = run + bytes.size();
    for (const char *p = run; p < end; ++p) {
        const auto c = uchar(*p);
        // Bytes of 0x80 and above, the parts of multibyte UTF-8 characters, are copied as they
        // are, as is 0x7F.
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        // The pending run is flushed before the escape, and the next run starts after the escaped
        // byte.
        out.append(run, p - run);
        appendEscape(*p, out);
        run = p + 1;
    }
    // The tail after the last escape, or the whole text when none was needed.
    out.append(run, end - run);
    out += '"';
}

void appendJSON(const BookMetadata &book, QByteArray &out)
{
    out += "{\"title\":";
    appendString(book.title, out);
    appendOptional(",\"subtitle\":", book.subtitle, out);
    out += ",\"authors\":";
    // Each author is an object with both names, written even when empty.
    appendArray(book.authors, out, [&out](const AuthorName &author) {
        out += "{\"givenName\":";
        appendString(author.givenName, out);
        out += ",\"familyName\":";
        appendString(author.familyName, out);
        out += '}';
    });
    appendOptional(",\"publisher\":", book.publisher, out);
    appendOptional(",\"place\":", book.place, out);
    if (book.publicationYear) {
        out += ",\"publicationYear\":";
        // The year is written as a bare number, not a string.
        out += QByteArray::number(*book.publicationYear);
    }
    // numberOfPages is written as a string, like the other optional texts.
    appendOptional(",\"numberOfPages\":", book.numberOfPages, out);
    out += ",\"isbn\":";
    appendString(book.isbn, out);
    appendOptional(",\"url\":", book.url, out);
    out += ",\"tags\":";
    appendArray(book.tags, out, [&out](const QString &tag) { appendString(tag, out); });
    appendOptional(",\"note\":", book.note, out);
    out += '}';
}

ordered_json toJSON(const AuthorName &author)
{
    ordered_json object = ordered_json::object();
    object["givenName"] = utf8(author.givenName);
    object["familyName"] = utf8(author.familyName);
    return object;
}

ordered_json toJSON(const BookMetadata &book)
{
    ordered_json object = ordered_json::object();
    // Keys go in insertion order, which ordered_json keeps when dumped.
    object["title"] = utf8(book.title);
    putOptional(object, "subtitle", book.subtitle);
    ordered_json authors = ordered_json::array();
    for (const AuthorName &author : book.authors)
        authors.push_back(toJSON(author));
    object["authors"] = std::move(authors);
    putOptional(object, "publisher", book.publisher);
    putOptional(object, "place", book.place);
    if (book.publicationYear)
        object["publicationYear"] = *book.publicationYear;
    putOptional(object, "numberOfPages", book.numberOfPages);
    object["isbn"] = utf8(book.isbn);
    putOptional(object, "url", book.url);
    ordered_json tags = ordered_json::array();
    for (const QString &tag : book.tags)
        tags.push_back(utf8(tag));
    object["tags"] = std::move(tags);
    putOptional(object, "note", book.note);
    return object;
}

std::optional<BookMetadata> bookFromJSON(const json &json)
{
    // The tree's text read by the one set of rules that reads the files.
    const std::string text = json.dump();
    // The view points into text, which lives until readBook returns.
    JSONReader reader(QByteArrayView(text.data(), qsizetype(text.size())));
    return readBook(reader);
}

} // namespace BookJSON
