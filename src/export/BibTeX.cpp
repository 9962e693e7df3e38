/*
 * Writes books as BibTeX or BibLaTeX text. bibtex() and biblatex() both go through file(), which
 * shares one UsedCitationKeys across all entries so keys stay unique within a file. Each entry
 * function builds an ordered list of name and value pairs, skipping absent values, and entry()
 * writes them under an @book header with the citation key. citationKey() joins the first author's
 * family name, the year and the first significant title word, each reduced by keyComponent(). It
 * adds a letter suffix when that base key was already handed out.
 */
#include "export/BibTeX.h"

#include "export/ExportText.h"

#include <QStringList>

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <utility>

namespace {

using Field = std::pair<QLatin1String, QString>;

// Braces would open or close a group early: they become parentheses.
QString bracesReplaced(QString text)
{
    text.replace(u'{', u'(');
    text.replace(u'}', u')');
    return text;
}

// biber rejects a whole file over one control character or noncharacter:
// those go, as they do from XML.
QString cleanValue(const QString &text)
{
    return ExportService::removingInvalidXMLCharacters(text);
}

QString entry(const BookMetadata &book, ExportService::UsedCitationKeys &usedKeys,
              const QList<Field> &fields)
{
    QStringList lines;
    lines.reserve(fields.size());
    for (const auto &[name, value] : fields) {
        // The author value comes from bibtexAuthors(), which has already replaced braces inside
        // the names and added its own braces around corporate names. Replacing braces here again
        // would turn those into parentheses.
        const QString written = name == QLatin1String("author") ? value : bracesReplaced(value);
        // Each field goes on its own line, indented two spaces. Brace replacement happens before
        // cleanValue().
        lines << QLatin1String("  ") + name + QLatin1String(" = {") + cleanValue(written)
                + QLatin1Char('}');
    }
    // The key is claimed while the entry is written, so book order decides which book gets a
    // suffix.
    return QLatin1String("@book{") + ExportService::citationKey(book, usedKeys)
        + QLatin1String(",\n") + lines.join(QLatin1String(",\n")) + QLatin1String("\n}");
}

void addPresent(QList<Field> &fields, QLatin1String name, const std::optional<QString> &value)
{
    if (value)
        fields.append({name, *value});
}

void addYear(QList<Field> &fields, QLatin1String name, const std::optional<std::int64_t> &year)
{
    if (year)
        fields.append({name, ExportText::decimal(*year)});
}

void addAuthors(QList<Field> &fields, const QList<AuthorName> &authors)
{
    if (!authors.isEmpty())
        fields.append({QLatin1String("author"), ExportService::bibtexAuthors(authors)});
}

template<typename Entry>
QString file(const QList<BookMetadata> &books, Entry makeEntry)
{
    ExportService::UsedCitationKeys usedKeys;
    QStringList entries;
    entries.reserve(books.size());
    for (const BookMetadata &book : books)
        entries << makeEntry(book, usedKeys);
    // Entries are separated by a blank line and the text ends with a newline; no books gives just
    // "\n".
    return entries.join(QLatin1String("\n\n")) + QLatin1Char('\n');
}

// Suffixes for the second, third … entry with one base key: "b" to "z", then
// "za" to "zz", "zza" to "zzz" and so on, letters only so every key stays
// valid for bibtex and biber.
QString suffix(qsizetype index)
{
    // For example, index 0 gives "b" and 24 gives "z". Index 25 gives rest 0 and so "za", 50 gives
    // "zz", and 51 gives rest 26 and so "zza".
    constexpr qsizetype singleLetters = 25; // "b" to "z"
    if (index < singleLetters)
        return QString(QChar(char16_t(u'b' + index)));
    const qsizetype rest = index - singleLetters;
    return QString(rest / 26 + 1, u'z') + QChar(char16_t(u'a' + rest % 26));
}

bool isStopWord(const QString &word)
{
    // Words are compared after keyComponent() has lower-cased them, so "The" matches too.
    return word == QLatin1String("a") || word == QLatin1String("an") || word == QLatin1String("the")
        || word == QLatin1String("of");
}

QString titlePart(const QString &title)
{
    // Pieces that reduce to nothing, such as punctuation, are skipped. A title with no significant
    // word adds nothing to the key.
    for (const QString &piece : title.split(u' ', Qt::SkipEmptyParts)) {
        const QString component = ExportService::keyComponent(piece);
        if (!component.isEmpty() && !isStopWord(component))
            return component;
    }
    return QString();
}

} // namespace

QString ExportService::bibtexName(const AuthorName &author)
{
    // Braces keep a corporate name whole instead of letting it split into family and given parts.
    if (ExportText::isCorporate(author))
        return QLatin1Char('{') + bracesReplaced(author.familyName) + QLatin1Char('}');
    return bracesReplaced(author.familyName) + QLatin1String(", ")
        + bracesReplaced(author.givenName);
}

QString ExportService::bibtexAuthors(const QList<AuthorName> &authors)
{
    QStringList names;
    names.reserve(authors.size());
    for (const AuthorName &author : authors)
        names << bibtexName(author);
    return names.join(QLatin1String(" and "));
}

QString ExportService::keyComponent(const QString &text)
{
    // If the NFD instance cannot be had, the text is used undecomposed, and accented letters are
    // then dropped rather than folded.
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2 *nfd = icu::Normalizer2::getNFDInstance(status);
    const icu::UnicodeString source(reinterpret_cast<const UChar *>(text.utf16()),
                                    static_cast<int32_t>(text.size()));
    const icu::UnicodeString decomposed =
        U_SUCCESS(status) ? nfd->normalize(source, status) : source;
    QString kept;
    // moveIndex32 steps by code point, so surrogate pairs are read as one character.
    for (int32_t i = 0; i < decomposed.length(); i = decomposed.moveIndex32(i, 1)) {
        const UChar32 c = decomposed.char32At(i);
        // After NFD an accented letter is a base letter plus marks: "é" becomes "e" followed by a
        // mark, and the mark is skipped here.
        if (u_charType(c) == U_NON_SPACING_MARK)
            continue;
        const UChar32 lower = u_tolower(c);
        if (lower < 0x80 && u_isalnum(lower))
            kept += QChar(static_cast<char16_t>(lower));
    }
    return kept;
}

QString ExportService::citationKey(const BookMetadata &book, UsedCitationKeys &used)
{
    // For example, "Müller", 1999 and "The Art of Code" give the base "muller1999art". A missing
    // or empty family name gives "unknown".
    QString author =
        keyComponent(book.authors.isEmpty() ? QString() : book.authors.first().familyName);
    if (author.isEmpty())
        author = QStringLiteral("unknown");
    const QString year =
        book.publicationYear ? ExportText::decimal(*book.publicationYear) : QString();
    const QString base = author + year + titlePart(book.title);
    if (!used.keys.contains(base)) {
        used.keys.insert(base);
        return base;
    }
    // operator[] inserts 0 for a base key seen for the first time.
    qsizetype &next = used.nextSuffix[base];
    QString candidate = base + suffix(next);
    // Skips suffixed keys that are already taken, such as one that another book's base key happens
    // to equal.
    while (used.keys.contains(candidate))
        candidate = base + suffix(++next);
    // The counter moves past the suffix just handed out, so the next clash starts after it.
    ++next;
    used.keys.insert(candidate);
    return candidate;
}

QString ExportService::bibtexEntry(const BookMetadata &book, UsedCitationKeys &usedKeys)
{
    // BibTeX writes the full title in one field, while BibLaTeX writes title and subtitle
    // separately. isbn is written every time, even when empty.
    QList<Field> fields {{QLatin1String("title"), book.fullTitle()}};
    addAuthors(fields, book.authors);
    addPresent(fields, QLatin1String("publisher"), book.publisher);
    addPresent(fields, QLatin1String("address"), book.place);
    addYear(fields, QLatin1String("year"), book.publicationYear);
    fields.append({QLatin1String("isbn"), book.isbn});
    addPresent(fields, QLatin1String("url"), book.url);
    addPresent(fields, QLatin1String("note"), book.note);
    return entry(book, usedKeys, fields);
}

QString ExportService::biblatexEntry(const BookMetadata &book, UsedCitationKeys &usedKeys)
{
    QList<Field> fields {{QLatin1String("title"), book.title}};
    // The subtitle goes in only when present and not empty.
    if (book.subtitle && !book.subtitle->isEmpty())
        fields.append({QLatin1String("subtitle"), *book.subtitle});
    addAuthors(fields, book.authors);
    addPresent(fields, QLatin1String("publisher"), book.publisher);
    addPresent(fields, QLatin1String("location"), book.place);
    // BibLaTeX uses location and date where BibTeX uses address and year.
    addYear(fields, QLatin1String("date"), book.publicationYear);
    addPresent(fields, QLatin1String("pagetotal"), book.numberOfPages);
    fields.append({QLatin1String("isbn"), book.isbn});
    addPresent(fields, QLatin1String("url"), book.url);
    addPresent(fields, QLatin1String("note"), book.note);
    if (!book.tags.isEmpty())
        fields.append({QLatin1String("keywords"), book.tags.join(QLatin1String(", "))});
    return entry(book, usedKeys, fields);
}

QString ExportService::bibtex(const QList<BookMetadata> &books)
{
    return file(books, bibtexEntry);
}

QString ExportService::biblatex(const QList<BookMetadata> &books)
{
    return file(books, biblatexEntry);
}
