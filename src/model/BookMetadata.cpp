/*
 * Implements name parsing and formatting, and the equality and hashing of author and book records.
 * Texts compare under canonical (NFC) equivalence, so differently composed accents still match.
 */
#include "BookMetadata.h"

#include "Blanks.h"

#include <QStringList>

namespace {

bool sameText(const QString &a, const QString &b)
{
    // Plain equality comes first so that normalizing is skipped when the texts are already
    // identical.
    return a == b || canonical(a) == canonical(b);
}

bool sameText(const std::optional<QString> &a, const std::optional<QString> &b)
{
    if (a.has_value() != b.has_value())
        return false;
    // Two absent values are equal; one absent and one present, even if empty, are not.
    return !a || sameText(*a, *b);
}

template<typename List>
bool sameTexts(const List &a, const List &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!sameText(a[i], b[i]))
            return false;
    }
    return true;
}

} // namespace

QString canonical(const QString &text)
{
    return text.normalized(QString::NormalizationForm_C);
}

AuthorName AuthorName::parsing(const QString &displayName)
{
    const QString text = trimmedBlanks(displayName);
    const qsizetype comma = text.indexOf(u',');
    // With a comma, the text before the first comma is the family name and the rest the given
    // name: "Silva, Ana Maria" gives given "Ana Maria" and family "Silva".
    if (comma >= 0)
        return {trimmedBlanks(text.mid(comma + 1)), trimmedBlanks(text.left(comma))};
    QStringList pieces = text.split(u' ', Qt::SkipEmptyParts);
    // Without a comma the last space-separated word is the family name, so "Ana Maria Silva" gives
    // the same result; a single word becomes the family name with an empty given name.
    if (pieces.size() < 2)
        return {QString(), text};
    const QString family = pieces.takeLast();
    return {pieces.join(u' '), family};
}

QString AuthorName::displayList(const QList<AuthorName> &authors)
{
    QStringList names;
    names.reserve(authors.size());
    for (const AuthorName &author : authors) {
        names.append(author.givenName.isEmpty()
                         ? author.familyName
                         : author.familyName + QStringLiteral(", ") + author.givenName);
    }
    return names.join(QStringLiteral("; "));
}

bool operator==(const AuthorName &a, const AuthorName &b)
{
    return sameText(a.givenName, b.givenName) && sameText(a.familyName, b.familyName);
}

size_t qHash(const AuthorName &name, size_t seed) noexcept
{
    // Hashes the canonical forms so that names equal under operator== always hash alike.
    return qHashMulti(seed, canonical(name.givenName), canonical(name.familyName));
}

QString BookMetadata::fullTitle() const
{
    if (subtitle && !subtitle->isEmpty())
        return title + QStringLiteral(": ") + *subtitle;
    return title;
}

bool operator==(const BookMetadata &a, const BookMetadata &b)
{
    // Authors compare in order through AuthorName's operator==, tags compare in order, and the
    // year compares exactly.
    return sameText(a.title, b.title) && sameText(a.subtitle, b.subtitle) && a.authors == b.authors
        && sameText(a.publisher, b.publisher) && sameText(a.place, b.place)
        && a.publicationYear == b.publicationYear && sameText(a.numberOfPages, b.numberOfPages)
        && sameText(a.isbn, b.isbn) && sameText(a.url, b.url) && sameTexts(a.tags, b.tags)
        && sameText(a.note, b.note);
}
