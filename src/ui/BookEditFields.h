#pragma once

#include "model/BookMetadata.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// The edit form's text copies of one book's details, and the rules that make
// them from a scanned book and turn them back into a record.
struct BookEditFields
{
    QString title;
    QString subtitle;
    // One entry per author row; never empty.
    QStringList authors;
    QString publisher;
    QString place;
    QString year;
    QString pages;
    QString url;
    QString tags;
    QString note;

    // The fields of a found book's record; all empty (one empty author row)
    // for a book that failed or is still being looked up.
    static BookEditFields of(const ScannedBook &book);

    // The record the fields describe, with the scanned book's ISBN.
    BookMetadata metadata(const QString &isbn) const;

    // Save needs a title that is not blanks only.
    bool canSave() const;

    // The rows that show the missing marker.
    bool titleMissing() const { return title.isEmpty(); }
    bool authorsMissing() const;
    bool publisherMissing() const { return publisher.isEmpty(); }
    bool placeMissing() const { return place.isEmpty(); }
    bool yearMissing() const { return !integerValue(year); }

    // An optional sign and ASCII digits only, within the signed 64-bit range.
    static std::optional<std::int64_t> integerValue(const QString &text);
};
