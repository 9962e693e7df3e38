/*
 * Keeps a set of salted SHA-256 digests of normalised ISBN-13s, read from and written to a log as
 * a sorted JSON array, and parses the rank table. record() adds digests; when the set grows it
 * updates the count, rewrites the log and makes the highest newly crossed rank the pending award.
 * An unreadable log is set aside, not overwritten, on the first save.
 */
#include "AchievementTracker.h"

#include "BookMetadata.h"
#include "ISBN.h"
#include "StateFile.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>

using nlohmann::json;

namespace {

// Fixed for every build and machine: another text would count every book in
// an existing log again.
constexpr char salt[] = "Kestrupa-item07:";

// Absent unless all three keys are present with the right types; other keys are ignored.
std::optional<Rank> rankFromJSON(const json &object)
{
    if (!object.is_object())
        return std::nullopt;
    const auto books = object.find("books");
    const auto title = object.find("title");
    const auto message = object.find("message");
    if (books == object.end() || !books->is_number_integer() || title == object.end()
        || !title->is_string() || message == object.end() || !message->is_string())
        return std::nullopt;
    // An unsigned count above INT64_MAX would wrap when read as int64_t below, so it is rejected.
    if (books->is_number_unsigned() && books->get<std::uint64_t>() > std::uint64_t(INT64_MAX))
        return std::nullopt;
    return Rank {books->get<std::int64_t>(), BookJSON::fromUTF8(title->get<std::string>()),
                 BookJSON::fromUTF8(message->get<std::string>())};
}

// A log string in its canonical form, so that strings that differ only in
// how their accents are composed count once. Our own digests are ASCII and
// pass unchanged.
std::string canonicalDigest(const std::string &text)
{
    const bool ascii = std::all_of(text.begin(), text.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    return ascii ? text : BookJSON::utf8(canonical(BookJSON::fromUTF8(text)));
}

// The log's digests, or absent when the bytes are not a JSON array of strings.
std::optional<std::set<std::string>> digestsFromJSON(const QByteArray &bytes)
{
    const json array = json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (!array.is_array())
        return std::nullopt;
    std::set<std::string> digests;
    for (const json &element : array) {
        // One non-string element rejects the whole log, not just that element.
        if (!element.is_string())
            return std::nullopt;
        // Spellings that canonicalise alike collapse, so the set may hold fewer entries than the
        // array.
        digests.insert(canonicalDigest(element.get_ref<const std::string &>()));
    }
    return digests;
}

// The compact JSON array of the digests, in the set's (ascending) order.
QByteArray encodeDigests(const std::set<std::string> &digests)
{
    QByteArray bytes;
    // Room for each SHA-256 digest as 64 hex digits plus two quotes and a comma, and for the
    // brackets: 3 digests take 3 × 67 + 2 = 203 bytes.
    bytes.reserve(qsizetype(digests.size() * 67 + 2));
    bytes.append('[');
    for (const std::string &digest : digests) {
        // Anything past the opening bracket means an element is already written and needs a comma.
        if (bytes.size() > 1)
            bytes.append(',');
        // Our digests need no escaping; a string read from an older log may.
        const bool plain = std::all_of(digest.begin(), digest.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c));
        });
        // An empty string also counts as plain and is written as "".
        if (plain)
            bytes.append('"').append(digest.data(), qsizetype(digest.size())).append('"');
        else
            bytes.append(json(digest).dump(-1, ' ', false, json::error_handler_t::replace));
    }
    bytes.append(']');
    return bytes;
}

} // namespace

bool operator==(const Rank &a, const Rank &b)
{
    // Texts compare in canonical form, so Award equality, and with it setPending's no-change test,
    // ignores how accents are composed.
    return a.books == b.books && canonical(a.title) == canonical(b.title)
        && canonical(a.message) == canonical(b.message);
}

std::optional<Rank::File> Rank::File::fromJSON(const QByteArray &bytes)
{
    const json object = json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (!object.is_object())
        return std::nullopt;
    const auto ranks = object.find("ranks");
    if (ranks == object.end() || !ranks->is_array())
        return std::nullopt;
    File file;
    for (const json &element : *ranks) {
        std::optional<Rank> rank = rankFromJSON(element);
        if (!rank)
            return std::nullopt;
        file.ranks.append(std::move(*rank));
    }
    return file;
}

AchievementTracker::AchievementTracker(std::optional<QString> logPath, QList<Rank> ranks,
                                       QObject *parent)
    : QObject(parent)
    , m_logPath(std::move(logPath))
    , m_ranks(std::move(ranks))
{
    readLog();
    // The count starts as the number of distinct digests read, zero when there is no log or it
    // could not be read.
    m_count = std::int64_t(m_hashes.size());
}

std::unique_ptr<AchievementTracker> AchievementTracker::makeDefault()
{
    return std::make_unique<AchievementTracker>(StateFile::dataFolder() + u"/.scan-log"_qs,
                                                loadRanks());
}

QList<Rank> AchievementTracker::loadRanks(const QString &resource)
{
    const std::optional<QByteArray> bytes = StateFile::read(resource);
    const std::optional<Rank::File> file = bytes ? Rank::File::fromJSON(*bytes) : std::nullopt;
    if (!file)
        return {};
    QList<Rank> ranks = file->ranks;
    // Stable, so ranks with equal books keep their file order.
    std::stable_sort(ranks.begin(), ranks.end(),
                     [](const Rank &a, const Rank &b) { return a.books < b.books; });
    for (Rank &rank : ranks) {
        // The file's texts are source strings looked up in the "Ranks" context; one without a
        // translation comes back unchanged.
        rank.title = QCoreApplication::translate("Ranks", rank.title.toUtf8().constData());
        rank.message = QCoreApplication::translate("Ranks", rank.message.toUtf8().constData());
    }
    return ranks;
}

QString AchievementTracker::hash(const QString &isbn13)
{
    // The fixed salt goes before the ISBN's UTF-8 bytes; the 32-byte hash becomes 64 lowercase hex
    // digits.
    const QByteArray bytes = QByteArray(salt) + isbn13.toUtf8();
    return hexString(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256));
}

QString AchievementTracker::hexString(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex());
}

void AchievementTracker::setPending(std::optional<Award> award)
{
    if (award == m_pending)
        return;
    m_pending = std::move(award);
    Q_EMIT pendingChanged();
}

void AchievementTracker::record(const QStringList &isbns)
{
    const std::int64_t before = m_count;
    for (const QString &text : isbns) {
        // Texts that are not valid ISBNs are skipped; a book already counted, in this batch or an
        // earlier run, adds nothing.
        if (const std::optional<QString> isbn13 = ISBN::normalized(text))
            m_hashes.insert(BookJSON::utf8(hash(*isbn13)));
    }
    const auto now = std::int64_t(m_hashes.size());
    if (now == before)
        return;
    setCount(now);
    save();
    // Searching from the end finds the last rank in table order with a threshold in (before, now]:
    // with ranks at 10 and 50, before 9 and now 55, the 50 rank wins.
    const auto crossed = std::find_if(m_ranks.crbegin(), m_ranks.crend(), [&](const Rank &rank) {
        return rank.books > before && rank.books <= now;
    });
    if (crossed != m_ranks.crend())
        setPending(Award {*crossed, now});
}

void AchievementTracker::readLog()
{
    if (!m_logPath)
        return;
    if (std::optional<std::set<std::string>> digests =
            StateFile::readDecoded(*m_logPath, digestsFromJSON, m_logUnreadable))
        m_hashes = std::move(*digests);
}

void AchievementTracker::save()
{
    if (!m_logPath)
        return;
    const QByteArray bytes = encodeDigests(m_hashes);
    // The unreadable file is moved aside before the write, so its bytes are kept; only the first
    // save does this.
    if (m_logUnreadable) {
        StateFile::setAside(*m_logPath);
        m_logUnreadable = false;
    }
    StateFile::writeAtomically(*m_logPath, bytes);
}

void AchievementTracker::setCount(std::int64_t count)
{
    if (count == m_count)
        return;
    m_count = count;
    Q_EMIT countChanged();
}
