/*
 * Reads book metadata out of MARC records: field and subfield lookups, cleaning of cataloguing
 * marks, and bookMetadata, which builds title, subtitle, imprint, page count and tags. cleaned()
 * removes "<<" and ">>", C1 control characters and trailing ISBD punctuation. Imprint data comes
 * from a 264 field, preferring one with $b, else from 260, and placeholder texts give none.
 */
#include "MARCRecord.h"

#include "BookLookupYear.h"
#include "ICURegex.h"
#include "model/Blanks.h"
#include "model/ISBN.h"

#include <unicode/uchar.h>

namespace {

std::optional<QString> nonEmpty(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional(text);
}

// The first 264 with $b, else the first 264, else (with no 264 at all) the first 260.
std::optional<MARCField> imprintField(const MARCRecord &record)
{
    // Example: a 264 without $b followed by a 264 with $b gives the second one.
    const QList<MARCField> rda = record.fields(QStringLiteral("264"));
    for (const MARCField &field : rda) {
        if (field.value(QStringLiteral("b")))
            return field;
    }
    if (!rda.isEmpty())
        return rda.first();
    const QList<MARCField> older = record.fields(QStringLiteral("260"));
    return older.isEmpty() ? std::nullopt : std::optional(older.first());
}

// Where the trailing white space and ISBD marks ("/ : ; = ,") begin: the only
// stretch the trailing-punctuation pattern can match. Searching just there
// keeps long runs of blanks inside a title from making the search quadratic.
qsizetype punctuationTail(const QString &text)
{
    // Trace for "Title : " (8 characters): the trailing space moves start to 7 = marksEnd, ':'
    // moves it to 6, the space before moves it to 5, so the tail is " : ". With no marks (e.g.
    // "Title  ") the whole size is returned, the pattern sees an empty tail and trimmed() drops
    // the blanks.
    const auto isSpace = [&](qsizetype i) { return u_isUWhiteSpace(text[i].unicode()); };
    const auto isMark = [&](qsizetype i) { return QStringView(u"/:;=,").contains(text[i]); };
    qsizetype start = text.size();
    while (start > 0 && isSpace(start - 1))
        --start;
    const qsizetype marksEnd = start;
    while (start > 0 && isMark(start - 1))
        --start;
    if (start == marksEnd)
        return text.size();
    while (start > 0 && isSpace(start - 1))
        --start;
    return start;
}

} // namespace

QStringList MARCField::values(const QString &code) const
{
    QStringList texts;
    for (const MARCSubfield &subfield : subfields) {
        if (subfield.code == code)
            texts.append(subfield.text);
    }
    return texts;
}

std::optional<QString> MARCField::value(const QString &code) const
{
    for (const MARCSubfield &subfield : subfields) {
        if (subfield.code == code)
            return subfield.text;
    }
    return std::nullopt;
}

QList<MARCField> MARCRecord::fields(const QString &tag) const
{
    QList<MARCField> found;
    for (const MARCField &field : dataFields) {
        if (field.tag == tag)
            found.append(field);
    }
    return found;
}

std::optional<QString> MARCRecord::value(const QString &tag, const QString &code) const
{
    for (const MARCField &field : dataFields) {
        if (field.tag != tag)
            continue;
        // Earlier fields with this tag that lack the code are skipped, not treated as a miss.
        if (std::optional<QString> text = field.value(code))
            return text;
    }
    return std::nullopt;
}

bool MARCRecord::contains(const QString &isbn13) const
{
    for (const MARCField &field : dataFields) {
        if (field.tag != u"020")
            continue;
        for (const QString &text : field.values(QStringLiteral("a"))) {
            // A subfield that does not normalise gives an absent ISBN, which never equals isbn13.
            if (ISBN::normalized(text) == isbn13)
                return true;
        }
    }
    return false;
}

QStringList MARCRecord::cleanedFirstValues(const QString &tag) const
{
    QStringList texts;
    for (const MARCField &field : fields(tag)) {
        if (std::optional<QString> text = cleanedValue(field, QStringLiteral("a")))
            texts.append(std::move(*text));
    }
    return texts;
}

std::optional<QString> MARCRecord::joinedTitle(const QString &tag, const QString &numberCode,
                                               const QString &partCode) const
{
    // Only the first field with the tag counts; without its $a there is no title even when number
    // or part subfields exist. Example: $a "Faust :", $n "Teil 1", $p "Der Tragödie" give "Faust.
    // Teil 1. Der Tragödie".
    const QList<MARCField> titles = fields(tag);
    if (titles.isEmpty())
        return std::nullopt;
    const MARCField &field = titles.first();
    const std::optional<QString> main = field.value(QStringLiteral("a"));
    if (!main)
        return std::nullopt;
    QStringList parts;
    for (const QString &part :
         QStringList {*main} + field.values(numberCode) + field.values(partCode)) {
        const QString text = cleaned(part);
        if (!text.isEmpty())
            parts.append(text);
    }
    return parts.isEmpty() ? std::nullopt : std::optional(parts.join(QStringLiteral(". ")));
}

std::optional<QString> MARCRecord::cleanedValue(const MARCField &field, const QString &code)
{
    const std::optional<QString> raw = field.value(code);
    return raw ? nonEmpty(cleaned(*raw)) : std::nullopt;
}

std::optional<QString> MARCRecord::imprintValue(const MARCField &field, const QString &code)
{
    const std::optional<QString> raw = field.value(code);
    return raw ? cleanedImprint(*raw) : std::nullopt;
}

QString MARCRecord::removingControlCharacters(const QString &text)
{
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text) {
        // Only U+0080 to U+009F are dropped; ASCII control characters are kept.
        if (c.unicode() < 0x80 || c.unicode() > 0x9F)
            kept.append(c);
    }
    return kept;
}

QString MARCRecord::cleaned(const QString &text)
{
    // Compiled once and shared by every call; the pattern runs only on the tail punctuationTail
    // finds.
    static const ICURegex trailingPunctuation(uR"(\s*[/:;=,]+\s*$)");
    QString result = text;
    result.remove(QStringLiteral("<<"));
    result.remove(QStringLiteral(">>"));
    result = removingControlCharacters(result);
    const qsizetype tail = punctuationTail(result);
    // Example: "<<Der>> Titel /" loses its marks, giving "Der Titel /"; the tail " /" is removed,
    // giving "Der Titel".
    return (result.left(tail) + trailingPunctuation.removingMatches(result.mid(tail))).trimmed();
}

bool MARCRecord::isPlaceholder(const QString &text)
{
    static const char16_t *const placeholders[] = {
        u"nicht ermittelbar", u"s.l.", u"s. l.", u"s.n.", u"s. n.", u"sine loco", u"sine nomine"};
    // A case-insensitive substring test, so "[S.l.]" counts as a placeholder, as does any longer
    // text that contains one of these.
    const QString lower = text.toLower();
    return std::any_of(std::begin(placeholders), std::end(placeholders),
                       [&](const char16_t *p) { return lower.contains(QStringView(p)); });
}

std::optional<QString> MARCRecord::cleanedImprint(const QString &text)
{
    // The placeholder test runs on the raw text, before brackets and punctuation are cleaned away.
    if (isPlaceholder(text))
        return std::nullopt;
    const auto isBracketOrBlank = [](QChar c) { return c == u'[' || c == u']' || c == u' '; };
    return nonEmpty(trimmedWhere(cleaned(text), isBracketOrBlank));
}

std::optional<QString> MARCRecord::pageCount(const QString &text)
{
    // A match always begins where a run of digits begins, so the look-behind
    // changes no result; it keeps the search from restarting at every digit of
    // a long run, which makes it quadratic.
    static const ICURegex pages(uR"((?<!\d))"
                                uR"((\d+)\s*(?:S\b|Seiten|p\b|pages?\b))");
    // The last match wins: "VIII, 120 p., 24 p. of plates" gives "24". A search that runs out of
    // time gives none.
    return pages.lastGroup(text, 1);
}

QList<AuthorName> MARCRecord::personalAuthors(const QList<MARCField> &fields)
{
    QList<AuthorName> names;
    for (const MARCField &field : fields) {
        const std::optional<QString> a = field.value(QStringLiteral("a"));
        if (!a)
            continue;
        const AuthorName name = AuthorName::parsing(cleaned(*a));
        // Names that parse without a family name are dropped.
        if (!name.familyName.isEmpty())
            names.append(name);
    }
    return names;
}

QList<AuthorName> MARCRecord::corporateAuthors() const
{
    QList<AuthorName> names;
    // 110 bodies come before 710 bodies; each is its field's cleaned $a, with an empty first
    // member.
    for (const char16_t *tag : {u"110", u"710"}) {
        for (const QString &body : cleanedFirstValues(QString::fromUtf16(tag)))
            names.append(AuthorName {QString(), body});
    }
    return names;
}

std::optional<BookMetadata> MARCRecord::bookMetadata(const QString &isbn13,
                                                     const QList<AuthorName> &authors,
                                                     const std::optional<QString> &url) const
{
    std::optional<QString> title =
        joinedTitle(QStringLiteral("245"), QStringLiteral("n"), QStringLiteral("p"));
    if (!title)
        return std::nullopt;

    BookMetadata book;
    book.title = std::move(*title);
    // fields("245") cannot be empty here: joinedTitle gave a title only from a 245 field.
    book.subtitle = cleanedValue(fields(QStringLiteral("245")).first(), QStringLiteral("b"));
    book.authors = authors;
    if (const std::optional<MARCField> imprint = imprintField(*this)) {
        book.publisher = imprintValue(*imprint, QStringLiteral("b"));
        book.place = imprintValue(*imprint, QStringLiteral("a"));
        if (const std::optional<QString> c = imprint->value(QStringLiteral("c")))
            book.publicationYear = BookLookup::year(*c);
    }
    if (const std::optional<QString> extent = value(QStringLiteral("300"), QStringLiteral("a")))
        book.numberOfPages = pageCount(*extent);
    // The ISBN is the one asked for, not one read from the record.
    book.isbn = isbn13;
    book.url = url;
    // At most the first five cleaned 650 $a values.
    book.tags = cleanedFirstValues(QStringLiteral("650")).mid(0, 5);
    return book;
}
