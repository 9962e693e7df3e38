#pragma once

#include "model/BookMetadata.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <optional>

// One remembered lookup outcome: a record with the catalogue that gave it,
// or a not-found outcome (no metadata, no source).
struct LookupCacheEntry
{
    QString isbn13;
    std::optional<BookMetadata> metadata;
    QDateTime fetchedAt;
    std::optional<QString> source; // "openlibrary", "ndl", "dnb", "bnf" or "bne"

    // The file form, compact JSON; "fetchedAt" is seconds since
    // 2001-01-01 00:00 UTC.
    void appendJSON(QByteArray &out) const;

    friend bool operator==(const LookupCacheEntry &, const LookupCacheEntry &) = default;
};

// The outcomes of finished lookups by ISBN-13, kept in a JSON file that is
// rewritten whole, atomically. File problems are silent: the cache then
// lives on in memory.
struct LookupCache
{
    QHash<QString, LookupCacheEntry> entries;
    // The file; without one the cache lives in memory only.
    std::optional<QString> path;

    // Reads the file at path. A missing, unreadable or undecodable file
    // gives an empty cache; a later record for an ISBN-13 replaces an earlier.
    explicit LookupCache(std::optional<QString> path = std::nullopt);

    // Remembers the entry in place of any earlier one and rewrites the file.
    void store(const LookupCacheEntry &entry);
    // Remembers the entry; the file is rewritten by the next flush().
    void remember(const LookupCacheEntry &entry);
    // Rewrites the file when an entry was remembered since the last write.
    void flush();

private:
    // The whole map as file bytes, and back (absent when any record is bad).
    QByteArray encoded() const;
    static std::optional<QHash<QString, LookupCacheEntry>> decoded(const QByteArray &bytes);

    // The file on disk could not be read or decoded: set it aside before
    // replacing it.
    bool m_undecodableFile = false;
    bool m_unwritten = false;
    qsizetype m_lastSize = 0; // bytes of the last write
};
