#include "LookupCache.h"

#include "model/BigBuffer.h"
#include "model/JSONReader.h"
#include "model/StateFile.h"

#include <QFileInfo>

#include <cmath>

using nlohmann::json;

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

// Any number of seconds is a date. One beyond what a date holds (a clock
// gone wrong, a damaged file) is read as the reference date itself, so the
// entry counts as stale and is fetched again.
QDateTime dateFromSeconds(double seconds)
{
    if (!(std::fabs(seconds) <= maxSeconds))
        return referenceDate();
    return referenceDate().addMSecs(std::llround(seconds * 1000.0));
}

using Field = JSONReader::Field;

Field readFetchedAt(JSONReader &reader, QDateTime &fetchedAt)
{
    JSONReader::Number seconds;
    if (!reader.readNumber(seconds))
        return reader.skipBad();
    fetchedAt = dateFromSeconds(seconds.toDouble());
    return Field::good;
}

// Null stands for none.
Field readMetadata(JSONReader &reader, std::optional<BookMetadata> &metadata)
{
    if (reader.readNull()) {
        metadata.reset();
        return Field::good;
    }
    metadata = BookJSON::readBook(reader);
    return metadata ? Field::good : Field::bad;
}

// One record, straight from the text: an object with an ISBN-13 and a date,
// and when present a book or null, and a source or null.
std::optional<LookupCacheEntry> readEntry(JSONReader &reader)
{
    if (!reader.enterObject())
        return std::nullopt;
    LookupCacheEntry entry;
    Field isbn = Field::absent;
    Field fetchedAt = Field::absent;
    Field metadata = Field::absent;
    Field source = Field::absent;
    QByteArrayView key;
    while (reader.nextKey(key)) {
        if (key == "isbn13")
            isbn = reader.readString(entry.isbn13) ? Field::good : reader.skipBad();
        else if (key == "fetchedAt")
            fetchedAt = readFetchedAt(reader, entry.fetchedAt);
        else if (key == "metadata")
            metadata = readMetadata(reader, entry.metadata);
        else if (key == "source")
            source = reader.readOptionalString(entry.source) ? Field::good : reader.skipBad();
        else
            reader.skipValue();
    }
    if (reader.failed() || isbn != Field::good || fetchedAt != Field::good || metadata == Field::bad
        || source == Field::bad)
        return std::nullopt;
    return entry;
}

// Texts that repeat from entry to entry are held once: a book's ISBN is
// most often the entry's own, and the sources are few.
void shareRepeats(LookupCacheEntry &entry, QString &lastSource)
{
    if (entry.metadata && entry.metadata->isbn == entry.isbn13)
        entry.metadata->isbn = entry.isbn13;
    if (entry.source && *entry.source == lastSource)
        entry.source = lastSource;
    else if (entry.source)
        lastSource = *entry.source;
}

} // namespace

void LookupCacheEntry::appendJSON(QByteArray &out) const
{
    out += "{\"isbn13\":";
    BookJSON::appendString(isbn13, out);
    if (metadata) {
        out += ",\"metadata\":";
        BookJSON::appendJSON(*metadata, out);
    }
    // nlohmann-json's number form, as the file has always had it.
    out += ",\"fetchedAt\":";
    out += json(secondsSinceReference(fetchedAt)).dump();
    if (source) {
        out += ",\"source\":";
        BookJSON::appendString(*source, out);
    }
    out += '}';
}

LookupCache::LookupCache(std::optional<QString> path)
    : path(std::move(path))
{
    if (!this->path)
        return;
    if (auto map = StateFile::readDecoded(*this->path, &LookupCache::decoded, m_undecodableFile)) {
        entries = std::move(*map);
        m_lastSize = QFileInfo(*this->path).size();
    }
}

void LookupCache::store(const LookupCacheEntry &entry)
{
    remember(entry);
    flush();
}

void LookupCache::remember(const LookupCacheEntry &entry)
{
    entries.insert(entry.isbn13, entry);
    m_unwritten = path.has_value();
}

void LookupCache::flush()
{
    if (!m_unwritten)
        return;
    m_unwritten = false;
    if (m_undecodableFile) {
        StateFile::setAside(*path);
        m_undecodableFile = false;
    }
    const QByteArray bytes = encoded();
    m_lastSize = bytes.size();
    StateFile::writeAtomically(*path, bytes);
}

QByteArray LookupCache::encoded() const
{
    // About the size of the last write, so the text is not copied as it grows.
    QByteArray bytes;
    BigBuffer::reserve(bytes, m_lastSize + m_lastSize / 8 + 1024);
    bytes += '[';
    for (const LookupCacheEntry &entry : entries) {
        if (bytes.size() > 1)
            bytes += ',';
        entry.appendJSON(bytes);
    }
    bytes += ']';
    return bytes;
}

std::optional<QHash<QString, LookupCacheEntry>> LookupCache::decoded(const QByteArray &bytes)
{
    // Record by record from the text, without a tree of the file or of a
    // record. Any record that is not as it must be makes the whole file
    // undecodable.
    JSONReader reader(bytes);
    if (!reader.enterArray())
        return std::nullopt;
    QHash<QString, LookupCacheEntry> map;
    // Room for about as many entries as the file names ISBN-13s, so the
    // table is not rebuilt as it grows: a bound the file's size sets.
    map.reserve(QByteArrayView(bytes).count("\"isbn13\""));
    QString lastSource;
    while (reader.nextElement()) {
        std::optional<LookupCacheEntry> entry = readEntry(reader);
        if (!entry)
            return std::nullopt;
        shareRepeats(*entry, lastSource);
        QString isbn13 = entry->isbn13;
        map.emplace(std::move(isbn13), std::move(*entry)); // a later record replaces
    }
    if (!reader.finished())
        return std::nullopt;
    return map;
}
