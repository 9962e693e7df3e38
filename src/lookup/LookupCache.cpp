#include "LookupCache.h"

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

// Reads the cache file's array record by record from the parser's events,
// without a tree of the file or of a record; only a record's "metadata"
// value becomes a (small) tree for the book reader. Any record that is not
// as it must be makes the whole file undecodable.
class CacheReader final : public nlohmann::json_sax<json>
{
public:
    QHash<QString, LookupCacheEntry> map;

    bool null() override { return m_subtree ? m_subtree->null() : value(Value::null); }
    bool boolean(bool b) override
    {
        return m_subtree ? m_subtree->boolean(b) : value(Value::other);
    }
    bool number_integer(number_integer_t n) override
    {
        return m_subtree ? m_subtree->number_integer(n) : number(double(n));
    }
    bool number_unsigned(number_unsigned_t n) override
    {
        return m_subtree ? m_subtree->number_unsigned(n) : number(double(n));
    }
    bool number_float(number_float_t n, const string_t &text) override
    {
        return m_subtree ? m_subtree->number_float(n, text) : number(n);
    }
    bool binary(binary_t &data) override
    {
        return m_subtree ? m_subtree->binary(data) : value(Value::other);
    }
    bool string(string_t &text) override
    {
        if (m_subtree)
            return m_subtree->string(text);
        if (m_skipping == 0 && m_depth == 2)
            m_text = BookJSON::fromUTF8(text);
        return value(Value::text);
    }
    bool key(string_t &key) override
    {
        if (m_subtree)
            return m_subtree->key(key);
        if (m_skipping == 0 && m_depth == 2)
            m_key = keyOf(key);
        return true;
    }
    bool start_object(std::size_t size) override { return start(true, size); }
    bool start_array(std::size_t size) override { return start(false, size); }
    bool end_object() override { return end(true); }
    bool end_array() override { return end(false); }
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &) override
    {
        return false;
    }

private:
    enum class Key { isbn13, metadata, fetchedAt, source, other };
    enum class Value { null, number, text, other };
    // What one key of the record held: not seen, a good value, a bad one.
    // A later key of the same name replaces an earlier one.
    enum class Field { absent, good, bad };

    static Key keyOf(const std::string &key)
    {
        if (key == "isbn13")
            return Key::isbn13;
        if (key == "metadata")
            return Key::metadata;
        if (key == "fetchedAt")
            return Key::fetchedAt;
        if (key == "source")
            return Key::source;
        return Key::other;
    }

    bool number(double n)
    {
        m_number = n;
        return value(Value::number);
    }

    // A value that opens no container, outside the metadata's tree.
    bool value(Value kind)
    {
        if (m_skipping > 0)
            return true;
        if (m_depth != 2)
            return false; // the file is no array, or a record no object
        switch (m_key) {
        case Key::isbn13:
            m_isbn = kind == Value::text ? Field::good : Field::bad;
            m_entry.isbn13 = m_text;
            break;
        case Key::fetchedAt:
            m_fetchedAt = kind == Value::number ? Field::good : Field::bad;
            m_entry.fetchedAt = dateFromSeconds(m_number);
            break;
        case Key::source:
            m_source = kind == Value::text || kind == Value::null ? Field::good : Field::bad;
            m_entry.source = kind == Value::text ? std::optional(m_text) : std::nullopt;
            break;
        case Key::metadata:
            m_metadata = kind == Value::null ? Field::good : Field::bad;
            m_entry.metadata.reset();
            break;
        case Key::other:
            break;
        }
        return true;
    }

    bool start(bool object, std::size_t size)
    {
        if (m_subtree) {
            ++m_skipping;
            return object ? m_subtree->start_object(size) : m_subtree->start_array(size);
        }
        if (m_skipping > 0 || (m_depth == 2 && m_key != Key::metadata)) {
            ++m_skipping;
            return true;
        }
        // The file's array, a record in it, or a record's metadata.
        if (m_depth == 0 ? object : m_depth == 1 ? !object : false)
            return false;
        if (m_depth == 2) {
            m_tree = json();
            m_subtree.emplace(m_tree, false);
            ++m_skipping;
            return object ? m_subtree->start_object(size) : m_subtree->start_array(size);
        }
        if (m_depth == 1)
            beginRecord();
        ++m_depth;
        return true;
    }

    bool end(bool object)
    {
        if (m_skipping > 0) {
            if (m_subtree && !(object ? m_subtree->end_object() : m_subtree->end_array()))
                return false;
            if (--m_skipping == 0 && m_subtree)
                endMetadata();
            return true;
        }
        if (--m_depth == 1)
            return endRecord();
        return true;
    }

    void endMetadata()
    {
        m_subtree.reset();
        m_entry.metadata = BookJSON::bookFromJSON(m_tree);
        m_metadata = m_entry.metadata ? Field::good : Field::bad;
        m_tree = json();
    }

    void beginRecord()
    {
        m_entry = LookupCacheEntry();
        m_isbn = m_fetchedAt = m_metadata = m_source = Field::absent;
        m_key = Key::other;
    }

    bool endRecord()
    {
        const bool good = m_isbn == Field::good && m_fetchedAt == Field::good
            && m_metadata != Field::bad && m_source != Field::bad;
        if (good)
            map.insert(m_entry.isbn13, std::move(m_entry));
        return good;
    }

    int m_depth = 0; // 1 within the file's array, 2 within a record
    int m_skipping = 0; // containers open within a value being skipped or built
    std::optional<nlohmann::detail::json_sax_dom_parser<json>> m_subtree;
    json m_tree;

    Key m_key = Key::other;
    QString m_text;
    double m_number = 0;
    LookupCacheEntry m_entry;
    Field m_isbn = Field::absent;
    Field m_fetchedAt = Field::absent;
    Field m_metadata = Field::absent;
    Field m_source = Field::absent;
};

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
    QByteArray bytes("[");
    // About the size of the last write, so the text is not copied as it grows.
    bytes.reserve(m_lastSize + m_lastSize / 8 + 1024);
    for (const LookupCacheEntry &entry : entries) {
        if (bytes.size() > 1)
            bytes += ',';
        entry.appendJSON(bytes);
    }
    return bytes + ']';
}

std::optional<QHash<QString, LookupCacheEntry>> LookupCache::decoded(const QByteArray &bytes)
{
    CacheReader reader;
    if (!json::sax_parse(bytes.begin(), bytes.end(), &reader))
        return std::nullopt;
    return std::move(reader.map);
}
