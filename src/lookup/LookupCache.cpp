#include "LookupCache.h"

#include "model/StateFile.h"

#include <cmath>

using nlohmann::json;
using nlohmann::ordered_json;

namespace {

const QDateTime &referenceDate()
{
    static const QDateTime date(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return date;
}

// Far beyond any real timestamp, well inside what QDateTime holds.
constexpr double maxSeconds = 1e12;

double secondsSinceReference(const QDateTime &time)
{
    return double(referenceDate().msecsTo(time)) / 1000.0;
}

std::optional<QDateTime> dateFromSeconds(const json &value)
{
    if (!value.is_number())
        return std::nullopt;
    const double seconds = value.get<double>();
    if (!std::isfinite(seconds) || std::fabs(seconds) > maxSeconds)
        return std::nullopt;
    return referenceDate().addMSecs(std::llround(seconds * 1000.0));
}

std::optional<QString> optionalText(const json &object, const char *key, bool &ok)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string()) {
        ok = false;
        return std::nullopt;
    }
    return BookJSON::fromUTF8(it->get_ref<const std::string &>());
}

} // namespace

ordered_json LookupCacheEntry::toJSON() const
{
    ordered_json object = ordered_json::object();
    object["isbn13"] = BookJSON::utf8(isbn13);
    if (metadata)
        object["metadata"] = BookJSON::toJSON(*metadata);
    object["fetchedAt"] = secondsSinceReference(fetchedAt);
    if (source)
        object["source"] = BookJSON::utf8(*source);
    return object;
}

std::optional<LookupCacheEntry> LookupCacheEntry::fromJSON(const json &object)
{
    if (!object.is_object())
        return std::nullopt;
    LookupCacheEntry entry;
    const auto isbn = object.find("isbn13");
    if (isbn == object.end() || !isbn->is_string())
        return std::nullopt;
    entry.isbn13 = BookJSON::fromUTF8(isbn->get_ref<const std::string &>());

    const auto fetchedAt = object.find("fetchedAt");
    if (fetchedAt == object.end())
        return std::nullopt;
    const auto date = dateFromSeconds(*fetchedAt);
    if (!date)
        return std::nullopt;
    entry.fetchedAt = *date;

    const auto metadata = object.find("metadata");
    if (metadata != object.end() && !metadata->is_null()) {
        entry.metadata = BookJSON::bookFromJSON(*metadata);
        if (!entry.metadata)
            return std::nullopt;
    }
    bool ok = true;
    entry.source = optionalText(object, "source", ok);
    if (!ok)
        return std::nullopt;
    return entry;
}

LookupCache::LookupCache(std::optional<QString> path)
    : path(std::move(path))
{
    if (!this->path)
        return;
    if (auto map = StateFile::readDecoded(*this->path, &LookupCache::decoded, m_undecodableFile))
        entries = std::move(*map);
}

void LookupCache::store(const LookupCacheEntry &entry)
{
    entries.insert(entry.isbn13, entry);
    if (!path)
        return;
    if (m_undecodableFile) {
        StateFile::setAside(*path);
        m_undecodableFile = false;
    }
    StateFile::writeAtomically(*path, encoded());
}

QByteArray LookupCache::encoded() const
{
    // One record at a time: no tree of the whole cache is built.
    QByteArray bytes("[");
    for (const LookupCacheEntry &entry : entries) {
        if (bytes.size() > 1)
            bytes += ',';
        const std::string record =
            entry.toJSON().dump(-1, ' ', false, json::error_handler_t::replace);
        bytes.append(record.data(), qsizetype(record.size()));
    }
    return bytes + ']';
}

std::optional<QHash<QString, LookupCacheEntry>> LookupCache::decoded(const QByteArray &bytes)
{
    // Each record of the top-level array is taken as soon as it is parsed
    // and then dropped from the tree, so no tree of the whole file is built.
    QHash<QString, LookupCacheEntry> map;
    bool valid = true;
    const json::parser_callback_t takeRecord = [&](int depth, json::parse_event_t event,
                                                   json &parsed) {
        if (depth != 1)
            return true;
        switch (event) {
        case json::parse_event_t::object_start:
            return true;
        case json::parse_event_t::object_end: {
            auto entry = valid ? LookupCacheEntry::fromJSON(parsed) : std::nullopt;
            if (entry)
                map.insert(entry->isbn13, std::move(*entry));
            else
                valid = false;
            return false;
        }
        default: // a record that is no object
            valid = false;
            return false;
        }
    };
    const json document = json::parse(bytes.begin(), bytes.end(), takeRecord, false);
    if (!valid || !document.is_array())
        return std::nullopt;
    return map;
}
