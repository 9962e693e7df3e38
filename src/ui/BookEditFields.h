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

    // The record's authors and the rows first shown for them, one row per
    // author: a row still as shown saves its author exactly as it was.
    QList<AuthorName> recordAuthors;
    QStringList recordRows;

    // The fields of a found book's record; all empty (one empty author row)
    // for a book that failed or is still being looked up.
    static BookEditFields of(const ScannedBook &book);

    // The record the fields describe, with the scanned book's ISBN.
    BookMetadata metadata(const QString &isbn) const;

    // An author's row: "Family, Given", or "Family," so that a family name
    // of several words reads back as one. A name that this reading would
    // change (an empty family name, a comma in a family name, a semicolon,
    // blanks at either end, a leading quotation mark) is shown in quotation
    // marks, with "" for a quotation mark inside.
    static QString authorRow(const AuthorName &author);
    // The authors of a row as typed: split at each ";", each piece read as
    // "Family, Given" (everything after the first comma is the given name)
    // or, without a comma, as "Given Family"; a piece whose family name
    // comes out empty is dropped. A name in quotation marks is taken as it
    // stands, semicolons and commas included, and "" as a family name keeps
    // an author with a given name only; an author whose names are both blank
    // is dropped.
    static QList<AuthorName> authorsOfRow(const QString &row);
    // The authors Save stores: each row as shown keeps its author of the
    // record, even one without a name; every other row is read as typed.
    QList<AuthorName> savedAuthors() const;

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
