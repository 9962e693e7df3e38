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

QString quoted(const QString &name)
{
    QString text = name;
    return u'"' + text.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// A name that the plain reading of a row would change: an empty family name,
// a comma in a family name, a semicolon, blanks at either end, or a leading
// quotation mark (which would open a quoted name).
bool needsQuotes(const QString &name, bool family)
{
    return (family && (name.isEmpty() || name.contains(u','))) || name.contains(u';')
        || name.startsWith(u'"') || trimmedBlanks(name) != name;
}

QString shown(const QString &name, bool family)
{
    return needsQuotes(name, family) ? quoted(name) : name;
}

bool unnamed(const AuthorName &author)
{
    return trimmedBlanks(author.familyName).isEmpty() && trimmedBlanks(author.givenName).isEmpty();
}

qsizetype skipBlanks(const QString &text, qsizetype at)
{
    while (at < text.size() && isBlank(text[at]))
        ++at;
    return at;
}

// A name in quotation marks ("" for a quotation mark inside) from `at`, after
// blanks, and followed by blanks and then one of `ends` or the end of the
// text. Absent when the text there is no such name: it is then read plainly.
std::optional<std::pair<QString, qsizetype>> quotedName(const QString &text, qsizetype at,
                                                        QStringView ends)
{
    qsizetype i = skipBlanks(text, at);
    if (i == text.size() || text[i] != u'"')
        return std::nullopt;
    QString name;
    for (++i; i < text.size(); ++i) {
        if (text[i] != u'"') {
            name.append(text[i]);
        } else if (i + 1 < text.size() && text[i + 1] == u'"') {
            name.append(u'"');
            ++i;
        } else {
            const qsizetype after = skipBlanks(text, i + 1);
            if (after < text.size() && !ends.contains(text[after]))
                return std::nullopt;
            return std::pair(name, after);
        }
    }
    return std::nullopt;
}

qsizetype endOfPlain(const QString &text, qsizetype at, QStringView ends)
{
    while (at < text.size() && !ends.contains(text[at]))
        ++at;
    return at;
}

// One author from `at` up to the ';' that ends it; absent when a plainly
// read family name comes out empty. Returns where the next author starts.
std::pair<std::optional<AuthorName>, qsizetype> authorAt(const QString &text, qsizetype at)
{
    AuthorName author;
    bool named = false;
    qsizetype i = at;
    if (const auto family = quotedName(text, at, u",;")) {
        std::tie(author.familyName, i) = *family;
        named = true;
    } else {
        i = endOfPlain(text, at, u",;");
        if (i == text.size() || text[i] == u';') {
            // No comma: the plain reading, "Given Family" or a single name.
            author = AuthorName::parsing(text.mid(at, i - at));
            return {author.familyName.isEmpty() ? std::nullopt : std::optional(author), i + 1};
        }
        author.familyName = trimmedBlanks(text.mid(at, i - at));
    }
    if (i < text.size() && text[i] == u',') {
        if (const auto given = quotedName(text, i + 1, u";")) {
            std::tie(author.givenName, i) = *given;
        } else {
            const qsizetype end = endOfPlain(text, i + 1, u";");
            author.givenName = trimmedBlanks(text.mid(i + 1, end - i - 1));
            i = end;
        }
    }
    // A quoted family name keeps an author with a given name only; an author
    // with no name at all ("" or "",) would be an empty creator in every
    // export.
    const bool keep = named ? !unnamed(author) : !author.familyName.isEmpty();
    return {keep ? std::optional(author) : std::nullopt, i + 1};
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
        fields.recordAuthors = record->authors;
        fields.recordRows = fields.authors;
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
    record.authors = savedAuthors();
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

QString BookEditFields::authorRow(const AuthorName &author)
{
    const QString family = shown(author.familyName, true);
    if (author.givenName.isEmpty())
        return family + u',';
    return family + QStringLiteral(", ") + shown(author.givenName, false);
}

QList<AuthorName> BookEditFields::authorsOfRow(const QString &row)
{
    QList<AuthorName> authors;
    for (qsizetype at = 0; at < row.size();) {
        auto [author, next] = authorAt(row, at);
        if (author)
            authors.append(*author);
        at = next;
    }
    return authors;
}

QList<AuthorName> BookEditFields::savedAuthors() const
{
    QList<AuthorName> saved;
    for (qsizetype i = 0; i < authors.size(); ++i) {
        // Rows open one per author of the record, in order.
        if (i < recordRows.size() && authors[i] == recordRows[i])
            saved.append(recordAuthors[i]);
        else
            saved.append(authorsOfRow(authors[i]));
    }
    return saved;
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
