#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <variant>

class JSONReader;

// One author split into given and family names.
struct AuthorName
{
    QString givenName;
    QString familyName;

    // Builds a name from "Family, Given" or "Given Family"; never fails.
    static AuthorName parsing(const QString &displayName);
    // "Family, Given" (the family name alone when there is no given name)
    // for each author, joined with "; ". Nothing is trimmed.
    static QString displayList(const QList<AuthorName> &authors);

    friend bool operator==(const AuthorName &a, const AuthorName &b);
};
size_t qHash(const AuthorName &name, size_t seed = 0) noexcept;

// A catalogue record of one book. Texts compare under canonical equivalence.
struct BookMetadata
{
    QString title;
    std::optional<QString> subtitle;
    QList<AuthorName> authors;
    std::optional<QString> publisher;
    std::optional<QString> place;
    std::optional<std::int64_t> publicationYear;
    std::optional<QString> numberOfPages;
    QString isbn;
    std::optional<QString> url;
    QList<QString> tags;
    std::optional<QString> note;

    // The title, then ": " and the subtitle when the subtitle is not empty.
    QString fullTitle() const;

    friend bool operator==(const BookMetadata &a, const BookMetadata &b);
};

// The JSON form shared by the lookup cache and the scan-list store.
namespace BookJSON {
nlohmann::ordered_json toJSON(const AuthorName &author);
nlohmann::ordered_json toJSON(const BookMetadata &book);
// Absent when a required key is missing or a value has the wrong type.
std::optional<BookMetadata> bookFromJSON(const nlohmann::json &json);
// The same, read straight from the text of the reader's next value, which
// is consumed whatever it holds; also absent after a syntax error.
std::optional<BookMetadata> readBook(JSONReader &json);

// The compact text of toJSON(book).dump(), written without building the
// tree; appendString writes one JSON string the way dump() does.
void appendJSON(const BookMetadata &book, QByteArray &out);
void appendString(QStringView text, QByteArray &out);

// UTF-8 conversions between Qt text and JSON strings.
std::string utf8(const QString &text);
QString fromUTF8(const std::string &text);
} // namespace BookJSON

// One row of the scan list.
struct ScannedBook
{
    struct Found
    {
        BookMetadata metadata;
    };
    struct Failed
    {
        QString message;
    };
    struct Looking
    {
    };
    using State = std::variant<Found, Failed, Looking>;

    QUuid id;
    QString isbn;
    State state;

    const BookMetadata *metadata() const
    {
        return std::get_if<Found>(&state) ? &std::get<Found>(state).metadata : nullptr;
    }
};

// Canonical (NFC) form of a text, the form in which texts compare and hash.
QString canonical(const QString &text);
