/*
 * Checks AchievementTracker, which counts distinct scanned books and awards ranks when the count
 * crosses thresholds. record() normalises each ISBN to ISBN-13 and hashes it with a salt. New
 * digests go into a set that the constructor reads from a JSON log and that each adding record()
 * writes back as a sorted, compact array. A rank table, from loadRanks() or built here with
 * ranksAt(), decides the pending award, which stays until setPending() replaces or clears it. Each
 * test works in a fresh Varnelo folder inside one temporary directory, which init() empties and
 * recreates.
 */
#include "model/AchievementTracker.h"

#include "SampleISBN.h"
#include "TemporaryAppData.h"

#include "TestFiles.h"
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <QTest>

namespace {

// Digests computed independently (Python's hashlib over the salt + ISBN-13).
const QString digest0306406157 =
    u"1d16702a2a6499e4ce64aef305cf66df4648b740c61c543f1b29be3382ff4a90"_qs;
const QString digest0804429573 =
    u"6489122ef9a60d0230461e1144939693b745b1962605237c096bee8922c707f0"_qs;

// Returns count consecutive sample ISBNs starting at index first; the tests use them as distinct
// valid books.
QStringList isbns(int first, int count)
{
    QStringList list;
    for (int i = first; i < first + count; ++i)
        list.append(sampleISBN(i));
    return list;
}

void write(const QString &path, const QByteArray &bytes)
{
    QVERIFY(TestFiles::writeFile(path, bytes));
}

// A log holding count placeholder digests (the strings are not checked).
void writeLog(const QString &path, int count)
{
    QStringList digests;
    for (int i = 0; i < count; ++i)
        digests.append(u"\"old%1\""_qs.arg(i));
    write(path, "[" + digests.join(u',').toUtf8() + "]");
}

QList<Rank> ranksAt(std::initializer_list<std::int64_t> thresholds)
{
    QList<Rank> ranks;
    for (std::int64_t books : thresholds)
        ranks.append({books, u"Rank %1"_qs.arg(books), u"Reached %1"_qs.arg(books)});
    return ranks;
}

} // namespace

class TestAchievementTracker : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // The log sits at Varnelo/.scan-log under the temporary directory, the same name makeDefault()
    // uses in the app data folder.
    QString logPath() const { return m_dir.filePath(u"Varnelo/.scan-log"_qs); }

private Q_SLOTS:
    void init()
    {
        // Removing everything first means no log, rank table or .unreadable copy carries over from
        // the previous test.
        QDir(m_dir.path()).removeRecursively();
        QVERIFY(QDir().mkpath(m_dir.filePath(u"Varnelo"_qs)));
    }

    void digestsAreSaltedSha256InSortedCompactLog()
    {
        QCOMPARE(AchievementTracker::hash(u"9780306406157"_qs), digest0306406157);
        // hexString writes two lower-case digits per byte and keeps leading zeros, so the bytes
        // 00, ab and ff become "00abff".
        QCOMPARE(AchievementTracker::hexString(QByteArray("\x00\xab\xff", 3)), u"00abff"_qs);

        AchievementTracker tracker(logPath(), {});
        // Both ISBN-10s are normalised before hashing. The log then holds only their digests,
        // sorted, with no spaces and no plain ISBN.
        tracker.record({u"080442957X"_qs, u"0306406152"_qs});
        QCOMPARE(TestFiles::readFile(logPath()),
                 ("[\"" + digest0306406157 + "\",\"" + digest0804429573 + "\"]").toUtf8());
        QCOMPARE(tracker.count(), 2);
        QVERIFY(!TestFiles::readFile(logPath()).contains(QByteArray("9780306406157")));
    }

    void countsEachBookOnce()
    {
        AchievementTracker tracker(logPath(), ranksAt({1}));
        QSignalSpy counted(&tracker, &AchievementTracker::countChanged);
        tracker.record({u"0306406152"_qs});
        tracker.record({u"9780306406157"_qs}); // the same book as an ISBN-13
        tracker.record({u"978-0-306-40615-7"_qs, u"0306406152"_qs});
        QCOMPARE(tracker.count(), 1);
        // Three record() calls name one book in three spellings, but countChanged fires only once,
        // for the call that added it.
        QCOMPARE(counted.size(), 1);

        // A later run reads the log back: the book is not counted again.
        AchievementTracker later(logPath(), ranksAt({1}));
        // The second tracker rebuilds its set from the log written above.
        QCOMPARE(later.count(), 1);
        later.record({u"0306406152"_qs});
        QCOMPARE(later.count(), 1);
        QVERIFY(!later.pending());
    }

    void invalidISBNCountsAndWritesNothing()
    {
        AchievementTracker tracker(logPath(), ranksAt({1}));
        QSignalSpy counted(&tracker, &AchievementTracker::countChanged);
        // A bad check digit, non-digits and an empty string are all rejected. Nothing is counted,
        // no log file is created and no award is pending.
        tracker.record({u"9780306406158"_qs, u"abc"_qs, QString()});
        QCOMPARE(tracker.count(), 0);
        QCOMPARE(counted.size(), 0);
        QVERIFY(!QFile::exists(logPath()));
        QVERIFY(!tracker.pending());
    }

    void awardChoice_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("added");
        QTest::addColumn<int>("awardedAt"); // 0: no award
        QTest::newRow("first book") << 0 << 1 << 1;
        QTest::newRow("crosses 5") << 4 << 2 << 5;
        // The award goes to the highest threshold t with before < t <= before + added. Here 4 + 6
        // = 10 crosses both 5 and 10, and only 10 is awarded.
        QTest::newRow("crosses 5 and 10: only 10") << 4 << 6 << 10;
        QTest::newRow("lands on 10") << 9 << 1 << 10;
        // 6 + 1 = 7 crosses no threshold, and 10 + 5 = 15 lies past the last one at 10.
        QTest::newRow("between thresholds") << 6 << 1 << 0;
        QTest::newRow("beyond the last") << 10 << 5 << 0;
    }
    void awardChoice()
    {
        QFETCH(int, before);
        QFETCH(int, added);
        QFETCH(int, awardedAt);
        // writeLog fills the log with before placeholder entries, so the tracker starts at count
        // before without real ISBNs.
        writeLog(logPath(), before);
        AchievementTracker tracker(logPath(), ranksAt({1, 5, 10}));
        QCOMPARE(tracker.count(), before);
        QSignalSpy pending(&tracker, &AchievementTracker::pendingChanged);
        // The sample ISBNs differ from the placeholders, so every added book is new.
        tracker.record(isbns(0, added));
        QCOMPARE(tracker.count(), before + added);
        if (awardedAt == 0) {
            QVERIFY(!tracker.pending());
            QCOMPARE(pending.size(), 0);
            return;
        }
        QVERIFY(tracker.pending());
        QCOMPARE(tracker.pending()->rank.books, awardedAt);
        QCOMPARE(tracker.pending()->rank.title, u"Rank %1"_qs.arg(awardedAt));
        // The award remembers the count at which it was given, not the threshold.
        QCOMPARE(tracker.pending()->count, before + added);
        QCOMPARE(pending.size(), 1);
    }

    void pendingAwardIsReplacedAndCleared()
    {
        // With ranks at 1, 2 and 2, the first record earns rank 1 and the second replaces it with
        // a rank at 2.
        QList<Rank> ranks = ranksAt({1, 2, 2});
        ranks[2].title = u"Second of two"_qs;
        // With no log path the tracker keeps everything in memory.
        AchievementTracker tracker(std::nullopt, ranks);
        QSignalSpy pending(&tracker, &AchievementTracker::pendingChanged);
        tracker.record({sampleISBN(0)});
        tracker.record({sampleISBN(1)});
        // Of equal thresholds the one listed last wins.
        QCOMPARE(tracker.pending()->rank.title, u"Second of two"_qs);
        QCOMPARE(pending.size(), 2);
        // setPending emits pendingChanged only when the value actually changes.
        tracker.setPending(tracker.pending()); // the same award: no notice
        QCOMPARE(pending.size(), 2);
        tracker.setPending(std::nullopt);
        QVERIFY(!tracker.pending());
        QCOMPARE(pending.size(), 3);
    }

    void repeatedStringsInLogCountOnce_data()
    {
        QTest::addColumn<QByteArray>("content");
        const QByteArray digest = digest0306406157.toUtf8();
        // A log holding the same digest twice still counts one book.
        QTest::newRow("same digest twice") << "[\"" + digest + "\",\"" + digest + "\"]";
        // U+00E9 and "e" + U+0301 are the same text.
        QTest::newRow("canonically equivalent strings")
            << QByteArray("[\"caf\\u00e9\",\"cafe\\u0301\"]");
    }
    void repeatedStringsInLogCountOnce()
    {
        QFETCH(QByteArray, content);
        write(logPath(), content);
        AchievementTracker tracker(logPath(), {});
        QCOMPARE(tracker.count(), 1);
        // hashes() is the set itself, so its size shows the duplicate was merged and not just
        // counted once.
        QCOMPARE(tracker.hashes().size(), size_t(1));
    }

    void foreignLogStringsAreKeptEscaped()
    {
        write(logPath(), "[\"zz\\\"\\u00e9\", \"a\"]");
        AchievementTracker tracker(logPath(), {});
        QCOMPARE(tracker.count(), 2);
        tracker.record({u"0306406152"_qs});
        // On rewrite the entries are sorted, with the new digest first, and written compactly. The
        // quote is escaped again, while é is written as raw UTF-8.
        QCOMPARE(TestFiles::readFile(logPath()),
                 ("[\"" + digest0306406157 + "\",\"a\",\"zz\\\"é\"]").toUtf8());
    }

    void unreadableLogIsSetAsideOnFirstWrite_data()
    {
        QTest::addColumn<QByteArray>("content");
        // Each row is unreadable in its own way: broken JSON, an object, an array holding a
        // non-string, and an empty file.
        QTest::newRow("not json") << QByteArray("[\"abc\", oops");
        QTest::newRow("object") << QByteArray(R"({"hashes":["abc"]})");
        QTest::newRow("array with a number") << QByteArray(R"(["abc",1])");
        QTest::newRow("empty file") << QByteArray();
    }
    void unreadableLogIsSetAsideOnFirstWrite()
    {
        QFETCH(QByteArray, content);
        write(logPath(), content);
        AchievementTracker tracker(logPath(), {});
        QCOMPARE(tracker.count(), 0);
        QCOMPARE(TestFiles::readFile(logPath()), content); // left alone until a write

        // The first write moves the old content to .scan-log.unreadable and starts a log holding
        // only the new digest. Nothing from the unreadable file is counted.
        tracker.record({u"0306406152"_qs});
        QCOMPARE(tracker.count(), 1);
        QCOMPARE(TestFiles::readFile(logPath()), ("[\"" + digest0306406157 + "\"]").toUtf8());
        QVERIFY(QFile::exists(logPath() + u".unreadable"_qs));
        QCOMPARE(TestFiles::readFile(logPath() + u".unreadable"_qs), content);

        // Later writes do not move the good log aside again.
        tracker.record({u"080442957X"_qs});
        QCOMPARE(TestFiles::readFile(logPath() + u".unreadable"_qs), content);
    }

    void missingLogIsEmptyAndSetsNothingAside()
    {
        // Removing the Varnelo folder itself checks two things: the first write creates the
        // folder, and a missing log is not treated as unreadable.
        QVERIFY(QDir(m_dir.filePath(u"Varnelo"_qs)).removeRecursively());
        AchievementTracker tracker(logPath(), {});
        QCOMPARE(tracker.count(), 0);
        tracker.record({u"0306406152"_qs});
        QVERIFY(QFile::exists(logPath())); // the folder is created
        QVERIFY(!QFile::exists(logPath() + u".unreadable"_qs));
    }

    void noRankTable()
    {
        // A rank table that cannot be opened yields an empty list. An empty table still lets books
        // be counted and logged, but never awarded.
        QVERIFY(AchievementTracker::loadRanks(u":/no-such-table.json"_qs).isEmpty());
        AchievementTracker tracker(logPath(), {});
        tracker.record(isbns(0, 3));
        QCOMPARE(tracker.count(), 3);
        QVERIFY(QFile::exists(logPath()));
        QVERIFY(!tracker.pending());
    }

    void noLogLocationWritesNothing()
    {
        AchievementTracker tracker(std::nullopt, ranksAt({1}));
        tracker.record({u"0306406152"_qs});
        QCOMPARE(tracker.count(), 1);
        QVERIFY(tracker.pending());
        // Without a log location, the tracker counts and awards in memory, and the Varnelo folder
        // stays empty.
        QVERIFY(QDir(m_dir.filePath(u"Varnelo"_qs)).isEmpty());
    }

    void rankTableIsReadSortedStably()
    {
        const QString path = m_dir.filePath(u"ranks.json"_qs);
        // The table lists 10 before 1, gives two ranks the same threshold and adds keys that are
        // not read.
        write(path, R"({"version":2,"ranks":[
            {"books":10,"title":"Ten","message":"m10"},
            {"books":1,"title":"One","message":"m1","colour":"red"},
            {"books":10,"title":"Ten again","message":"m10b"}]})");
        const QList<Rank> ranks = AchievementTracker::loadRanks(path);
        QCOMPARE(ranks.size(), 3);
        // Ranks are sorted by threshold and the extra colour key is dropped. The two ranks at 10
        // keep their file order.
        QCOMPARE(ranks[0], (Rank {1, u"One"_qs, u"m1"_qs}));
        QCOMPARE(ranks[1].title, u"Ten"_qs);
        QCOMPARE(ranks[2].title, u"Ten again"_qs);
    }

    void malformedRankTable_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("no ranks key") << QByteArray(R"({"rank":[]})");
        QTest::newRow("missing message") << QByteArray(R"({"ranks":[{"books":1,"title":"A"}]})");
        QTest::newRow("books as text")
            << QByteArray(R"({"ranks":[{"books":"1","title":"A","message":"M"}]})");
        QTest::newRow("fractional books")
            << QByteArray(R"({"ranks":[{"books":1.5,"title":"A","message":"M"}]})");
        QTest::newRow("not json") << QByteArray("ranks");
    }
    void malformedRankTable()
    {
        QFETCH(QByteArray, content);
        const QString path = m_dir.filePath(u"ranks.json"_qs);
        write(path, content);
        // One bad entry, such as a missing message or a books value that is text or a fraction,
        // rejects the whole table rather than just that entry.
        QVERIFY(AchievementTracker::loadRanks(path).isEmpty());
    }

    void bundledRankTable()
    {
        // With no argument, loadRanks reads the bundled table. Its thresholds must rise strictly
        // from 1 to 5000, with text in every title and message.
        const QList<Rank> ranks = AchievementTracker::loadRanks();
        QVERIFY(ranks.size() >= 8);
        QCOMPARE(ranks.first().books, 1);
        QCOMPARE(ranks.last().books, 5000);
        for (qsizetype i = 0; i < ranks.size(); ++i) {
            QVERIFY(!ranks[i].title.isEmpty());
            QVERIFY(!ranks[i].message.isEmpty());
            if (i > 0)
                QVERIFY(ranks[i - 1].books < ranks[i].books);
        }
    }

    void defaultTrackerUsesDataFolder()
    {
        TemporaryAppData appData;
        const std::unique_ptr<AchievementTracker> tracker = AchievementTracker::makeDefault();
        // makeDefault() puts its log at .scan-log in the Varnelo folder of the app data location
        // set up by TemporaryAppData, and it loads the bundled ranks.
        QCOMPARE(tracker->logPath(), std::optional(appData.varneloFolder() + u"/.scan-log"_qs));
        QCOMPARE(tracker->ranks(), AchievementTracker::loadRanks());
        tracker->record({u"0306406152"_qs});
        QVERIFY(QFile::exists(appData.varneloFolder() + u"/.scan-log"_qs));
        QCOMPARE(tracker->pending()->rank.books, 1);
    }
};

QTEST_GUILESS_MAIN(TestAchievementTracker)
#include "tst_achievementtracker.moc"
