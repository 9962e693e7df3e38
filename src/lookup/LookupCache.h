#pragma once

#include "model/BookMetadata.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// One remembered lookup outcome: a record with the catalogue that gave it,
// or a not-found outcome (no metadata, no source).
struct LookupCacheEntry
{
    QString isbn13;
    std::optional<BookMetadata> metadata;
    QDateTime fetchedAt;
    std::optional<QString> source; // "openlibrary", "ndl", "dnb", "bnf" or "bne"

    // The file form; "fetchedAt" is seconds since 2001-01-01 00:00 UTC.
    nlohmann::ordered_json toJSON() const;
    // Absent when a required key is missing or a value has the wrong type.
    static std::optional<LookupCacheEntry> fromJSON(const nlohmann::json &json);

    friend bool operator==(const LookupCacheEntry &, const LookupCacheEntry &) = default;
};

// The outcomes of finished lookups by ISBN-13, kept in a JSON file that is
// rewritten whole after every change. File problems are silent: the cache
// then lives on in memory.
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

private:
    // The whole map as file bytes, and back (absent when any record is bad).
    QByteArray encoded() const;
    static std::optional<QHash<QString, LookupCacheEntry>> decoded(const QByteArray &bytes);

    // The file on disk could not be read or decoded: set it aside before
    // replacing it.
    bool m_undecodableFile = false;
};
