#pragma once

#include "BookMetadata.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// Keeps a scan list in a JSON file: an array of {"id", "isbn", "metadata"}.
// Found rows keep their record; every other row comes back as looking.
namespace ScanStore {

// One row of the store file.
struct Entry
{
    QUuid id;
    QString isbn;
    // Present exactly when the row was found.
    std::optional<BookMetadata> metadata;
};

// What reading a store file gave.
struct Loaded
{
    QList<ScannedBook> books;
    // The file exists but could not be read or decoded as a whole.
    bool unreadable = false;
};

// Writes the rows atomically as a compact JSON array; failures are silent.
void save(const QList<ScannedBook> &books, const QString &path);
// The rows of the file; empty when it is missing, unreadable or malformed.
QList<ScannedBook> load(const QString &path);
Loaded read(const QString &path);

} // namespace ScanStore
