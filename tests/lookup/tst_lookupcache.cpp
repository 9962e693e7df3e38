/*
 * Tests LookupCache, which keeps looked-up book metadata keyed by ISBN-13 and writes it through
 * StateFile as a JSON array of records. store writes at once, remember keeps an entry in memory
 * until flush, and constructing a LookupCache reads the file into entries. The tests cover the
 * record layout and the lenient reading of keys and nulls. They also cover how one bad record
 * makes the whole file be set aside with its bytes kept, and byte-for-byte agreement with
 * nlohmann-json's compact output.
 */
#include "lookup/LookupCache.h"
#include "model/StateFile.h"

#include <QTemporaryDir>
#include <QtTest>

using nlohmann::json;

namespace {

// Time zero of the file: fetchedAt is written as seconds since this moment, a double that carries
// millisecond fractions.
const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);

BookMetadata book(const QString &title)
{
    BookMetadata metadata;
    metadata.title = title;
    metadata.isbn = QStringLiteral("9780306406157");
    metadata.authors = {AuthorName {QStringLiteral("Ada"), QStringLiteral("Lovelace")}};
    metadata.publicationYear = 1843;
    return metadata;
}

json fileJSON(const QString &path)
{
    // A missing file reads as empty bytes; with exceptions turned off, bad JSON parses to a
    // discarded value instead of throwing.
    const QByteArray bytes = StateFile::read(path).value_or(QByteArray());
    return json::parse(bytes.begin(), bytes.end(), nullptr, false);
}

} // namespace

class LookupCacheTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void firstStoreCreatesTheFolderAndFile();
    void roundTripKeepsEveryField();
    void notFoundHasNoMetadataNorSource();
    void laterRecordWins();
    void readingIsLenient();
    void undecodableFileIsDisregarded_data();
    void undecodableFileIsDisregarded();
    void storeReplacesTheEntry();
    void fetchedAtOfAnySize_data();
    void fetchedAtOfAnySize();
    void writtenAsNlohmannWritesIt();
    void rememberedEntriesWaitForFlush();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

void LookupCacheTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // The Varnelo folder does not exist yet, so the first store has to create it.
    m_path = m_dir->filePath(QStringLiteral("Varnelo/lookup-cache.json"));
}

void LookupCacheTest::firstStoreCreatesTheFolderAndFile()
{
    LookupCache cache(m_path);
    QVERIFY(cache.entries.isEmpty());
    cache.store({QStringLiteral("9780306406157"), book(QStringLiteral("A")), reference, {}});
    // store writes to disk at once, unlike remember, which waits for flush.
    QVERIFY(QFileInfo::exists(m_path));
    QCOMPARE(LookupCache(m_path).entries.size(), 1);
}

void LookupCacheTest::roundTripKeepsEveryField()
{
    // Milliseconds are set so that the round trip must keep the fraction: 123 ms past the second
    // gives a fetchedAt ending in .123.
    const LookupCacheEntry entry {QStringLiteral("9780306406157"), book(QStringLiteral("Notes")),
                                  QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 123), Qt::UTC),
                                  QStringLiteral("openlibrary")};
    LookupCache(m_path).store(entry);

    QCOMPARE(LookupCache(m_path).entries.value(entry.isbn13), entry);
    const json file = fileJSON(m_path);
    QVERIFY(file.is_array());
    QCOMPARE(file[0].size(), size_t(4));
    // Keys in the order of the entry's fields.
    const QByteArray bytes = StateFile::read(m_path).value_or(QByteArray());
    // ordered_json keeps the keys in file order, which the plain json type would sort.
    const auto ordered = nlohmann::ordered_json::parse(bytes.begin(), bytes.end());
    QStringList keys;
    for (const auto &item : ordered[0].items())
        keys.append(QString::fromStdString(item.key()));
    QCOMPARE(keys, QStringList({"isbn13", "metadata", "fetchedAt", "source"}));
    // Seconds since 2001-01-01 00:00 UTC.
    QCOMPARE(file[0]["fetchedAt"].get<double>(), double(reference.msecsTo(entry.fetchedAt)) / 1000);
}

void LookupCacheTest::notFoundHasNoMetadataNorSource()
{
    const LookupCacheEntry entry {QStringLiteral("9780306406157"), {}, reference, {}};
    LookupCache(m_path).store(entry);

    // With no metadata and no source both keys are left out; fetchedAt at the reference itself is
    // 0 seconds, which nlohmann writes as 0.0.
    QCOMPARE(StateFile::read(m_path),
             QByteArray(R"([{"isbn13":"9780306406157","fetchedAt":0.0}])"));
    const LookupCacheEntry read = LookupCache(m_path).entries.value(entry.isbn13);
    QCOMPARE(read, entry);
    QCOMPARE(read.fetchedAt, reference);
}

void LookupCacheTest::laterRecordWins()
{
    // The ndl record has the later fetchedAt, yet the dnb record wins because it comes later in
    // the array.
    StateFile::writeAtomically(m_path, R"([
        {"isbn13":"9780306406157","fetchedAt":725846400,"source":"ndl"},
        {"isbn13":"9780306406157","fetchedAt":599616000,"source":"dnb"}])");
    const LookupCache cache(m_path);
    QCOMPARE(cache.entries.size(), 1);
    QCOMPARE(cache.entries.value(QStringLiteral("9780306406157")).source, QStringLiteral("dnb"));
}

void LookupCacheTest::readingIsLenient()
{
    // Keys in any order, unknown keys, and null standing for a missing value.
    StateFile::writeAtomically(m_path, R"([{"source":null,"extra":[1],"fetchedAt":5,
        "metadata":null,"isbn13":"9780306406157"}])");
    const LookupCache cache(m_path);
    // The null metadata and source read as absent, the unknown key extra is ignored, and fetchedAt
    // 5 means five seconds after the reference.
    const LookupCacheEntry expected {QStringLiteral("9780306406157"), {}, reference.addSecs(5), {}};
    QCOMPARE(cache.entries.value(expected.isbn13), expected);

    // A key given twice: the later value counts, even where the earlier was bad.
    StateFile::writeAtomically(m_path, R"([{"isbn13":"9780306406157","fetchedAt":"x",
        "source":5,"fetchedAt":5,"source":"ndl","isbn13":"9780306406157"}])");
    QCOMPARE(LookupCache(m_path).entries.value(expected.isbn13).source, QStringLiteral("ndl"));
}

void LookupCacheTest::undecodableFileIsDisregarded_data()
{
    QTest::addColumn<QByteArray>("contents");
    const QByteArray good = R"({"isbn13":"9780306406157","fetchedAt":1})";
    // One bad record, a wrong type for a key, a list where an object belongs, or broken JSON or
    // UTF-8 makes the whole file unreadable, good records included.
    QTest::newRow("record without fetchedAt")
        << QByteArray("[" + good + R"(,{"isbn13":"9783161484100"}])");
    QTest::newRow("record without isbn13") << QByteArray("[" + good + R"(,{"fetchedAt":1}])");
    QTest::newRow("fetchedAt as text") << QByteArray(R"([{"isbn13":"9","fetchedAt":"1"}])");
    QTest::newRow("source as number") << QByteArray(R"([{"isbn13":"9","fetchedAt":1,"source":5}])");
    QTest::newRow("source as list")
        << QByteArray(R"([{"isbn13":"9","fetchedAt":1,"source":["ndl"]}])");
    QTest::newRow("fetchedAt as object") << QByteArray(R"([{"isbn13":"9","fetchedAt":{"s":1}}])");
    QTest::newRow("a good isbn13 replaced by a list")
        << QByteArray(R"([{"isbn13":"9","fetchedAt":1,"isbn13":["9"]}])");
    QTest::newRow("null metadata replaced by a bad one")
        << QByteArray(R"([{"isbn13":"9","fetchedAt":1,"metadata":null,"metadata":{"isbn":"9"}}])");
    // Metadata, when present, must hold a title.
    QTest::newRow("metadata without title")
        << QByteArray(R"([{"isbn13":"9","fetchedAt":1,"metadata":{"isbn":"9"}}])");
    // The top level must be an array.
    QTest::newRow("object, not array") << good;
    QTest::newRow("array among records") << QByteArray("[" + good + R"(,[{"isbn13":"9"}]])");
    QTest::newRow("number among records") << QByteArray("[" + good + ",5]");
    QTest::newRow("cut off") << QByteArray("[" + good.left(20));
    QTest::newRow("not UTF-8") << QByteArray("[{\"isbn13\":\"\xff\",\"fetchedAt\":1}]");
}

void LookupCacheTest::undecodableFileIsDisregarded()
{
    QFETCH(QByteArray, contents);
    StateFile::writeAtomically(m_path, contents);

    LookupCache cache(m_path);
    QVERIFY(cache.entries.isEmpty());
    QCOMPARE(StateFile::read(m_path), contents); // left alone until the next store

    // The store starts a new array that holds only its own entry, instead of merging with the file
    // it could not read.
    cache.store({QStringLiteral("9781234567897"), {}, reference, {}});
    const json file = fileJSON(m_path);
    QCOMPARE(file.size(), size_t(1));
    QCOMPARE(file[0]["isbn13"], "9781234567897");
    // What could not be read is kept aside rather than lost.
    QCOMPARE(StateFile::read(m_path + QStringLiteral(".unreadable")), contents);
}

void LookupCacheTest::storeReplacesTheEntry()
{
    LookupCache cache(m_path);
    // Storing the same ISBN again replaces the not-found entry in memory and on disk, which leaves
    // a single record.
    cache.store({QStringLiteral("9780306406157"), {}, reference, {}});
    const LookupCacheEntry found {QStringLiteral("9780306406157"), book(QStringLiteral("B")),
                                  reference.addDays(1), QStringLiteral("bnf")};
    cache.store(found);
    QCOMPARE(cache.entries.value(found.isbn13), found);
    QCOMPARE(fileJSON(m_path).size(), size_t(1));
    QCOMPARE(LookupCache(m_path).entries.value(found.isbn13), found);
}

void LookupCacheTest::fetchedAtOfAnySize_data()
{
    QTest::addColumn<QByteArray>("seconds");
    QTest::newRow("beyond 1e12") << QByteArray("1.5e12");
    QTest::newRow("1e300") << QByteArray("1e300");
    QTest::newRow("-1e300") << QByteArray("-1e300");
    // 2^64 - 1, beyond any 64-bit signed integer.
    QTest::newRow("huge integer") << QByteArray("18446744073709551615");
}

// A date beyond what a date holds keeps the entry, dated so that it is stale,
// and the rest of the file.
void LookupCacheTest::fetchedAtOfAnySize()
{
    QFETCH(QByteArray, seconds);
    StateFile::writeAtomically(m_path,
                               R"([{"isbn13":"9780306406157","fetchedAt":)" + seconds
                                   + R"(},{"isbn13":"9783161484100","fetchedAt":7}])");
    const LookupCache cache(m_path);
    QCOMPARE(cache.entries.size(), 2);
    // An out-of-range fetchedAt, of either sign, becomes the reference time, while the other
    // record keeps its 7 seconds.
    QCOMPARE(cache.entries.value(QStringLiteral("9780306406157")).fetchedAt, reference);
    QCOMPARE(cache.entries.value(QStringLiteral("9783161484100")).fetchedAt, reference.addSecs(7));
}

// The bytes of each record are those of nlohmann-json's compact dump, as
// the file has always been written: escapes, number forms, key order.
void LookupCacheTest::writtenAsNlohmannWritesIt()
{
    // Text mixing quotes, backslashes, control characters, DEL and non-ASCII letters, with more
    // control characters and a character outside the BMP below, so that appendJSON's escaping is
    // compared with nlohmann's.
    BookMetadata tricky = book(QStringLiteral("Quote \" back\\ tab\t nl\n cr\r \x01\x1f\x7f é 漢"));
    tricky.subtitle = QStringLiteral("\b\f");
    tricky.authors.append(AuthorName {QString(), QStringLiteral("Ünal")});
    tricky.publisher = QString();
    tricky.place = QStringLiteral("Zürich");
    tricky.publicationYear = -44;
    tricky.numberOfPages = QStringLiteral("xii, 320");
    tricky.url = QStringLiteral("https://x/y?a=1&b=2");
    tricky.tags = {QStringLiteral("A"), QStringLiteral("𝄞")};
    tricky.note = QStringLiteral("</script>");
    // Times at, after and before the reference: -1500 ms gives fetchedAt -1.5, and the last one
    // ends in .123.
    const QDateTime times[] = {reference, reference.addMSecs(1), reference.addMSecs(-1500),
                               QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 123), Qt::UTC)};
    for (const QDateTime &time : times) {
        for (const bool found : {false, true}) {
            LookupCacheEntry entry {QStringLiteral("9780306406157"), {}, time, {}};
            // Built key by key in the order appendJSON must follow: isbn13, metadata, fetchedAt,
            // source, with metadata and source only for a found entry.
            nlohmann::ordered_json expected = nlohmann::ordered_json::object();
            expected["isbn13"] = "9780306406157";
            if (found) {
                entry.metadata = tricky;
                entry.source = QStringLiteral("bnf");
                expected["metadata"] = BookJSON::toJSON(tricky);
            }
            expected["fetchedAt"] = double(reference.msecsTo(time)) / 1000.0;
            if (found)
                expected["source"] = "bnf";
            QByteArray written;
            entry.appendJSON(written);
            // Both the bytes appendJSON appends and a store followed by a fresh read must agree
            // with the expected entry.
            QCOMPARE(written, QByteArray::fromStdString(expected.dump()));
            LookupCache(m_path).store(entry);
            QCOMPARE(LookupCache(m_path).entries.value(entry.isbn13), entry);
        }
    }
}

void LookupCacheTest::rememberedEntriesWaitForFlush()
{
    LookupCache cache(m_path);
    cache.remember({QStringLiteral("9780306406157"), {}, reference, {}});
    cache.remember({QStringLiteral("9783161484100"), {}, reference, {}});
    // remember touches only memory.
    QVERIFY(!QFileInfo::exists(m_path));
    cache.flush();
    QCOMPARE(LookupCache(m_path).entries.size(), 2);
    // Removing the file shows whether the next flush writes; it must not, since both entries were
    // already flushed.
    QVERIFY(QFile::remove(m_path));
    cache.flush(); // nothing new: no write
    QVERIFY(!QFileInfo::exists(m_path));
}

QTEST_GUILESS_MAIN(LookupCacheTest)
#include "tst_lookupcache.moc"
