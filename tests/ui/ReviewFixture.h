#pragma once

// The main window's world of fakes with helpers to fill the scan list, for
// the review screen's tests and screenshots.

#include "WindowWorld.h"

struct ReviewFixture : WindowWorld
{
    // A found row with a record of that title.
    void addFound(const QString &isbn, const QString &title)
    {
        BookMetadata record;
        record.title = title;
        record.isbn = isbn;
        record.authors = {{QStringLiteral("Ada"), QStringLiteral("Lovelace")}};
        record.publisher = QStringLiteral("Pub");
        record.publicationYear = 1843;
        lookup.answers.insert(isbn, std::optional<BookMetadata>(record));
        session.add(isbn);
    }
    void addFailed(const QString &isbn)
    {
        lookup.answers.insert(isbn, BookLookup::LookupError::notFound());
        session.add(isbn);
    }
    QString path(const QString &name) const { return dir.filePath(name); }
};
