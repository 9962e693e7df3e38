#pragma once

#include "model/BookMetadata.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

// BibTeX and BibLaTeX: one @book entry per book, with citation keys that are
// unique within one file.
namespace ExportService {

// The keys one writer call has handed out. nextSuffix remembers, per base
// key, the first suffix not yet known to be taken, so a long run of books
// sharing a base key does not test every earlier suffix again.
struct UsedCitationKeys
{
    QSet<QString> keys;
    QHash<QString, qsizetype> nextSuffix;
};

QString bibtex(const QList<BookMetadata> &books);
QString biblatex(const QList<BookMetadata> &books);

QString bibtexEntry(const BookMetadata &book, UsedCitationKeys &usedKeys);
QString biblatexEntry(const BookMetadata &book, UsedCitationKeys &usedKeys);

// The author field: every name joined with " and ".
QString bibtexAuthors(const QList<AuthorName> &authors);
// "Family, Given", or "{Family}" for a corporate or single-word name.
QString bibtexName(const AuthorName &author);

// Author, year and first significant title word, with a letter suffix from
// "b" on when the base key is taken.
QString citationKey(const BookMetadata &book, UsedCitationKeys &used);
// Diacritics folded, lower-cased, only ASCII letters and digits kept.
QString keyComponent(const QString &text);

} // namespace ExportService
