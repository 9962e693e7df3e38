// The lookup cache file: every entry read back sits under its own ISBN-13,
// reading the same file twice gives the same cache, and the cache read
// straight from the text is the one its tree gives.
#include "FuzzSupport.h"
#include "lookup/LookupCache.h"

#include <cmath>

namespace {

using nlohmann::json;

// The date of a record's seconds since 2001-01-01 00:00 UTC; beyond 1e12
// seconds the reference date itself.
QDateTime dateOf(double seconds)
{
    const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    if (!(std::fabs(seconds) <= 1e12))
        return reference;
    return reference.addMSecs(std::llround(seconds * 1000.0));
}

std::optional<LookupCacheEntry> entryOf(const json &record)
{
    if (!record.is_object())
        return std::nullopt;
    const auto isbn = record.find("isbn13");
    const auto fetchedAt = record.find("fetchedAt");
    const auto metadata = record.find("metadata");
    const auto source = record.find("source");
    if (isbn == record.end() || !isbn->is_string() || fetchedAt == record.end()
        || !fetchedAt->is_number())
        return std::nullopt;
    LookupCacheEntry entry {
        BookJSON::fromUTF8(isbn->get<std::string>()), {}, dateOf(fetchedAt->get<double>()), {}};
    if (metadata != record.end() && !metadata->is_null()) {
        entry.metadata = BookJSON::bookFromJSON(*metadata);
        if (!entry.metadata)
            return std::nullopt;
    }
    if (source != record.end() && !source->is_null()) {
        if (!source->is_string())
            return std::nullopt;
        entry.source = BookJSON::fromUTF8(source->get<std::string>());
    }
    return entry;
}

// The cache the file gives when it is read as a tree first: empty unless
// every record is as it must be.
QHash<QString, LookupCacheEntry> fromTree(const QByteArray &bytes)
{
    const json file = json::parse(bytes.begin(), bytes.end(), nullptr, false);
    QHash<QString, LookupCacheEntry> entries;
    if (!file.is_array())
        return entries;
    for (const json &record : file) {
        std::optional<LookupCacheEntry> entry = entryOf(record);
        if (!entry)
            return {};
        entries.insert(entry->isbn13, *entry);
    }
    return entries;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Fuzz::initialise();
    const QByteArray bytes = Fuzz::bytes(data, size);
    const QString path = Fuzz::writeScratchFile(bytes, QStringLiteral("lookup-cache.json"));
    const LookupCache cache(path);
    for (auto it = cache.entries.cbegin(); it != cache.entries.cend(); ++it)
        Fuzz::check(it.key() == it->isbn13, "an entry sits under its own ISBN-13");
    const LookupCache again(path);
    Fuzz::check(again.entries == cache.entries, "reading the file twice gives the same cache");
    Fuzz::check(cache.entries == fromTree(bytes), "the cache is the one the file's tree gives");
    return 0;
}
