#include "BookEditFields.h"

#include "model/Blanks.h"

namespace {

// White space: the blanks and the line breaks (U+000A to U+000D, U+0085,
// U+2028, U+2029), exactly the characters QString::trimmed() removes.
std::optional<QString> present(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

QString orEmpty(const std::optional<QString> &text)
{
    return text.value_or(QString());
}

// "Family, Given", or "Family," so that a family name of several words
// reads back as one family name.
QString authorRow(const AuthorName &author)
{
    if (author.givenName.isEmpty())
        return author.familyName + u',';
    return author.familyName + QStringLiteral(", ") + author.givenName;
}

QList<AuthorName> authorsOf(const QStringList &rows)
{
    QList<AuthorName> authors;
    for (const QString &row : rows) {
        for (const QString &piece : row.split(u';', Qt::SkipEmptyParts)) {
            const AuthorName author = AuthorName::parsing(piece);
            if (!author.familyName.isEmpty())
                authors.append(author);
        }
    }
    return authors;
}

QList<QString> tagsOf(const QString &text)
{
    QList<QString> tags;
    for (const QString &piece : text.split(u',', Qt::SkipEmptyParts)) {
        const QString tag = trimmedBlanks(piece);
        if (!tag.isEmpty())
            tags.append(tag);
    }
    return tags;
}

} // namespace

BookEditFields BookEditFields::of(const ScannedBook &book)
{
    BookEditFields fields;
    if (const BookMetadata *record = book.metadata()) {
        fields.title = record->title;
        fields.subtitle = orEmpty(record->subtitle);
        for (const AuthorName &author : record->authors)
            fields.authors.append(authorRow(author));
        fields.publisher = orEmpty(record->publisher);
        fields.place = orEmpty(record->place);
        if (record->publicationYear)
            fields.year = QString::number(*record->publicationYear);
        fields.pages = orEmpty(record->numberOfPages);
        fields.url = orEmpty(record->url);
        fields.tags = record->tags.join(QStringLiteral(", "));
        fields.note = orEmpty(record->note);
    }
    if (fields.authors.isEmpty())
        fields.authors.append(QString());
    return fields;
}

BookMetadata BookEditFields::metadata(const QString &isbn) const
{
    BookMetadata record;
    record.title = trimmedBlanks(title);
    record.subtitle = present(subtitle);
    record.authors = authorsOf(authors);
    record.publisher = present(publisher);
    record.place = present(place);
    record.publicationYear = integerValue(trimmedBlanks(year));
    record.numberOfPages = present(pages);
    record.isbn = isbn;
    record.url = present(url);
    record.tags = tagsOf(tags);
    record.note = present(note);
    return record;
}

bool BookEditFields::canSave() const
{
    return !trimmedBlanks(title).isEmpty();
}

bool BookEditFields::authorsMissing() const
{
    return std::all_of(authors.cbegin(), authors.cend(),
                       [](const QString &row) { return trimmedBlanks(row).isEmpty(); });
}

std::optional<std::int64_t> BookEditFields::integerValue(const QString &text)
{
    const qsizetype digitsFrom = text.startsWith(u'+') || text.startsWith(u'-') ? 1 : 0;
    if (text.size() == digitsFrom)
        return std::nullopt;
    for (qsizetype i = digitsFrom; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9')
            return std::nullopt;
    }
    // The form is checked above: toLongLong alone would accept " 5". It
    // fails on a value outside the 64-bit range.
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional<std::int64_t>(value) : std::nullopt;
}
