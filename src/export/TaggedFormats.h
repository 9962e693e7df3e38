#pragma once

#include "model/BookMetadata.h"

#include <QList>
#include <QString>

// The line-oriented tagged formats: one line per field, each opened by a tag.
// Values are written exactly as the book holds them.
namespace ExportService {

// RIS: CR LF line ends, records separated by an empty line.
QString ris(const QList<BookMetadata> &books);
QString risRecord(const BookMetadata &book);

// Refer/BibIX.
QString refer(const QList<BookMetadata> &books);
QString referRecord(const BookMetadata &book);

// RefWorks Tagged; number is the book's 0-based position in the list.
QString refworks(const QList<BookMetadata> &books);
QString refworksRecord(const BookMetadata &book, qsizetype number);

// Web of Science Tagged, with its file header and end lines.
QString webOfScience(const QList<BookMetadata> &books);
QString webOfScienceRecord(const BookMetadata &book);

} // namespace ExportService
