/*
 * Drives ScanSession with a fake lookup service, a fake clock and a recording announcer to check
 * how typed ISBNs become rows, are looked up, announced, saved and signalled. init() resets the
 * members before every test, so answers, announcements, tracker counts and the store file never
 * carry from one test to the next. Lookups only start once the event loop runs, which is why tests
 * call settle() after add(). With holdAnswers set, the fake keeps lookups pending until release(),
 * so a removal, clear, update, retry or the session's own destruction can happen while one is
 * running. The tests then check that a late answer changes nothing.
 */
#include "model/AchievementTracker.h"
#include "model/ScanSession.h"
#include "model/ScanStore.h"

#include "FakeClock.h"
#include "FakeLookupService.h"
#include "RecordingAnnouncer.h"

#include "TestFiles.h"
#include <QFile>
#include <QPromise>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <QTest>

#include <memory>

using namespace std::chrono_literals;
using Announcement = RecordingAnnouncer::Announcement;

// Lets BookLookup::Result be a QTest data column in lookupOutcome_data.
Q_DECLARE_METATYPE(BookLookup::Result)

namespace {

// english13 and english10 are one ISBN in its 13- and 10-digit forms, so adding one after the
// other is a duplicate.
const QString english13 = u"9780306406157"_qs;
const QString english10 = u"0306406152"_qs;
// korean is the ISBN whose failed lookup gets the region hint in lookupOutcome.
const QString korean = u"9791100000007"_qs;

// The metadata the fake returns for a found answer; its title and subtitle make the announcement
// "Wegmarken: Eine Einführung".
BookMetadata wegmarken()
{
    BookMetadata book;
    book.title = u"Wegmarken"_qs;
    book.subtitle = u"Eine Einführung"_qs;
    book.isbn = english13;
    return book;
}

// A user's edit, different from wegmarken(), so the tests can tell which one was applied.
BookMetadata usersOwn()
{
    BookMetadata book;
    book.title = u"My own title"_qs;
    book.isbn = english13;
    return book;
}

// A filled optional is the found answer; the default Result in the rows below is the no-match
// answer.
BookLookup::Result found(const BookMetadata &book)
{
    return std::optional<BookMetadata>(book);
}

// Returns a pointer into the row, or null when the row has not failed, so a test can check for
// failure and compare the message; it is valid only while the row lives.
const QString *failure(const ScannedBook &book)
{
    const auto *failed = std::get_if<ScannedBook::Failed>(&book.state);
    return failed ? &failed->message : nullptr;
}

bool looking(const ScannedBook &book)
{
    return std::holds_alternative<ScannedBook::Looking>(book.state);
}

// Lets every queued lookup task and continuation run.
void settle()
{
    // Several passes are needed, since a finished lookup can post its continuation as a new event
    // that a single pass would not reach.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// A service whose every lookup ends without an answer, in one of the ways
// a future can.
class StoppingService final : public BookLookupService
{
public:
    enum class Way { cancelled, abandoned, noResult, exception };
    // Whichever way is chosen, the session must report the same failure, as stoppedLookupFails
    // checks.
    explicit StoppingService(Way way)
        : m_way(way)
    { }

    QFuture<BookLookup::Result> lookup(const QString &) override
    {
        // The promise is held in a unique_ptr so the abandoned case can destroy it before it
        // finishes.
        auto promise = std::make_unique<QPromise<BookLookup::Result>>();
        promise->start();
        QFuture<BookLookup::Result> future = promise->future();
        switch (m_way) {
        case Way::cancelled:
            // The cancel goes through the future, and finish() then ends a future that holds no
            // result.
            future.cancel();
            promise->finish();
            break;
        case Way::abandoned: // the promise goes away unfinished
            // Destroying a QPromise that was never finished cancels and finishes its future.
            promise.reset();
            break;
        case Way::noResult:
            promise->finish();
            break;
        case Way::exception:
            // The future ends holding an exception, so reading its result would rethrow instead of
            // giving an answer.
            promise->setException(std::make_exception_ptr(std::runtime_error("lost")));
            promise->finish();
            break;
        }
        return future;
    }

private:
    Way m_way;
};

} // namespace

class TestScanSession : public QObject
{
    Q_OBJECT

    FakeLookupService m_service;
    RecordingAnnouncer m_announcer;
    FakeClock m_clock;
    // Rebuilt in init() with no file and no ranks, so every test's count starts at zero.
    std::unique_ptr<AchievementTracker> m_tracker;
    QTemporaryDir m_dir;

    // Without a store path the session keeps no file. The members are passed by reference, so a
    // session must not outlive this test object.
    std::unique_ptr<ScanSession> session(std::optional<QString> store = std::nullopt)
    {
        return std::make_unique<ScanSession>(store, m_tracker.get(), m_service, m_announcer,
                                             &m_clock);
    }
    QString storePath() const { return m_dir.filePath(u"store.json"_qs); }

private Q_SLOTS:
    // QtTest calls init() before each test. Both the store and its set-aside copy are removed so
    // no file is left from an earlier test.
    void init()
    {
        m_service = FakeLookupService();
        m_announcer.posted.clear();
        m_tracker = std::make_unique<AchievementTracker>(std::nullopt, QList<Rank>());
        QFile::remove(storePath());
        QFile::remove(storePath() + u".unreadable"_qs);
    }

    void addThenDuplicate()
    {
        auto s = session();
        QSignalSpy last(s.get(), &ScanSession::lastAddedChanged);
        // The hyphenated text is stored without hyphens, as english13, and lastAdded holds that
        // form.
        QCOMPARE(s->add(u"978-0-306-40615-7"_qs), ScanSession::AddResult::added());
        QCOMPARE(s->books().size(), 1);
        const QUuid id = s->books()[0].id;
        QCOMPARE(s->books()[0].isbn, english13);
        QVERIFY(looking(s->books()[0]));
        QCOMPARE(s->lastAdded(), std::optional(english13));
        QVERIFY(m_service.asked.isEmpty()); // the lookup runs after add() returned
        settle();
        QCOMPARE(m_service.asked, QList<QString> {english13});

        QSignalSpy changed(s.get(), &ScanSession::booksChanged);
        // A duplicate returns the id of the existing row and starts no lookup. It adds no row,
        // changes no signals and does not count twice in the tracker.
        QCOMPARE(s->add(english10), ScanSession::AddResult::duplicate(id));
        settle();
        QCOMPARE(s->books().size(), 1);
        QCOMPARE(m_service.asked.size(), 1);
        QCOMPARE(m_tracker->count(), 1);
        QCOMPARE(changed.size(), 0);
        QCOMPARE(last.size(), 1);
    }

    void failedRowsCountAsDuplicates()
    {
        auto s = session();
        // The fake has no answer set for english10 here, so the row fails. A failed row still
        // blocks the same ISBN in its other form.
        s->add(english10);
        settle();
        QVERIFY(failure(s->books()[0]));
        QCOMPARE(s->add(english13), ScanSession::AddResult::duplicate(s->books()[0].id));
    }

    // What counts as a duplicate follows removals, a cleared list and a list
    // read from a file that holds one book twice (the first row counts).
    void duplicatesFollowTheList()
    {
        auto s = session();
        s->add(english13);
        s->add(korean);
        // Once the english13 row is removed, english10 is new again, and korean moves to index 0.
        s->remove({s->books()[0].id});
        QCOMPARE(s->add(english10), ScanSession::AddResult::added());
        QCOMPARE(s->add(korean), ScanSession::AddResult::duplicate(s->books()[0].id));
        s->clear();
        QCOMPARE(s->add(korean), ScanSession::AddResult::added());

        // Two rows with the same ISBN are saved. After loading, a duplicate reports the first
        // row's id.
        const QList<ScannedBook> twice {{QUuid::createUuid(), english13, ScannedBook::Looking {}},
                                        {QUuid::createUuid(), english13, ScannedBook::Looking {}}};
        ScanStore::save(twice, storePath());
        auto loaded = session(storePath());
        QCOMPARE(loaded->add(english10), ScanSession::AddResult::duplicate(twice[0].id));
    }

    void invalidChangesNothing()
    {
        auto s = session();
        QSignalSpy about(s.get(), &ScanSession::booksAboutToChange);
        QSignalSpy last(s.get(), &ScanSession::lastAddedChanged);
        // Neither "abc" nor an 11-digit text is an ISBN. add() then makes no row, sends no signal,
        // starts no lookup and counts nothing.
        QCOMPARE(s->add(u"abc"_qs), ScanSession::AddResult::invalid());
        QCOMPARE(s->add(u"97803064061"_qs), ScanSession::AddResult::invalid());
        settle();
        QVERIFY(s->books().isEmpty());
        QCOMPARE(about.size() + last.size(), 0);
        QVERIFY(m_service.asked.isEmpty());
        QCOMPARE(m_tracker->count(), 0);
    }

    void badCheckDigitKeysByText()
    {
        auto s = session();
        // A text with a bad check digit is still added, keyed by its text without hyphens. The
        // hyphenated copy is a duplicate, while another last digit makes a second row.
        QCOMPARE(s->add(u"9780306406158"_qs), ScanSession::AddResult::added());
        QCOMPARE(s->add(u"978-0306406158"_qs), ScanSession::AddResult::duplicate(s->books()[0].id));
        QCOMPARE(s->add(u"9780306406159"_qs), ScanSession::AddResult::added());
        QCOMPARE(m_tracker->count(), 0); // no ISBN-13: nothing to count
    }

    void lookupOutcome_data()
    {
        // Per row: the answer the fake gives for the ISBN, whether the row ends found, its failure
        // message, and the announcement's text and priority.
        QTest::addColumn<QString>("isbn");
        QTest::addColumn<BookLookup::Result>("answer");
        QTest::addColumn<bool>("isFound");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("announced");
        QTest::addColumn<int>("priority");
        const QString koreanHint =
            u"No match found. This ISBN is from the Korean-language area, and Varnelo's "
            "catalogues cover English, Japanese, German, French and Spanish books best."_qs;
        QTest::newRow("found") << english13 << found(wegmarken()) << true << QString()
                               << u"Wegmarken: Eine Einführung"_qs << 50;
        // The region hint is both the row message and the announcement, and is posted at priority
        // 90 instead of the usual 50.
        QTest::newRow("region hint")
            << korean << BookLookup::Result() << false << koreanHint << koreanHint << 90;
        // A plain miss announces the ISBN as typed, here the 10-digit text.
        QTest::newRow("not found, ISBN-10 text")
            << english10 << BookLookup::Result() << false << u"No match found"_qs
            << u"No details found for 0306406152"_qs << 50;
        // The three errors give different row messages but one announcement form, "Couldn't look
        // up" followed by the ISBN.
        QTest::newRow("network error")
            << english13 << BookLookup::Result(BookLookup::LookupError::network(u"HTTP 503"_qs))
            << false << u"Couldn't reach Open Library (HTTP 503)"_qs
            << u"Couldn't look up 9780306406157"_qs << 50;
        QTest::newRow("invalid ISBN")
            << u"9780306406158"_qs << BookLookup::Result(BookLookup::LookupError::invalidISBN())
            << false << u"Not a valid ISBN"_qs << u"Couldn't look up 9780306406158"_qs << 50;
        QTest::newRow("contact missing")
            << english13 << BookLookup::Result(BookLookup::LookupError::contactMissing()) << false
            << u"Enter your email address to look up books"_qs
            << u"Couldn't look up 9780306406157"_qs << 50;
    }
    void lookupOutcome()
    {
        QFETCH(QString, isbn);
        QFETCH(BookLookup::Result, answer);
        QFETCH(bool, isFound);
        QFETCH(QString, message);
        QFETCH(QString, announced);
        QFETCH(int, priority);
        m_service.answers.insert(isbn, answer);
        auto s = session();
        // The announcement is made before the state is stored.
        qsizetype announcedAtChange = -1;
        connect(s.get(), &ScanSession::rowChanged, this,
                [&] { announcedAtChange = m_announcer.posted.size(); });
        s->add(isbn);
        settle();
        // A count of 1 while rowChanged is handled means the announcement was posted before the
        // row's change was signalled.
        QCOMPARE(announcedAtChange, 1);
        QCOMPARE(m_announcer.posted, (QList<Announcement> {{announced, priority}}));
        const ScannedBook &book = s->books()[0];
        if (isFound) {
            QVERIFY(book.metadata() && *book.metadata() == wegmarken());
            // foundMetadata lists only rows whose lookup found a book; here there is one.
            QCOMPARE(s->foundMetadata().size(), 1);
        } else {
            QVERIFY(failure(book));
            QCOMPARE(*failure(book), message);
        }
    }

    void retryIsNotAnnounced()
    {
        auto s = session();
        s->add(english13);
        settle();
        QCOMPARE(m_announcer.posted.size(), 1);
        const QUuid id = s->books()[0].id;

        m_service.answers.insert(english13, BookLookup::LookupError::network(u"timeout"_qs));
        QSignalSpy rows(s.get(), &ScanSession::rowChanged);
        // retry() puts the row back to Looking at once and signals that row once, before any event
        // runs.
        s->retry(id);
        QVERIFY(looking(s->books()[0]));
        QCOMPARE(rows.size(), 1);
        settle();
        QCOMPARE(*failure(s->books()[0]), u"Couldn't reach Open Library (timeout)"_qs);
        QCOMPARE(m_service.asked.size(), 2);
        // The retry asked the service again (two asks), but its outcome was not announced; only
        // the first add's outcome was.
        QCOMPARE(m_announcer.posted.size(), 1);

        QSignalSpy about(s.get(), &ScanSession::booksAboutToChange);
        // A retry of an id not in the list changes nothing.
        s->retry(QUuid::createUuid());
        settle();
        QCOMPARE(about.size(), 0);
    }

    void removalDuringLookupDropsResult()
    {
        m_service.holdAnswers = true;
        m_service.answers.insert(english13, found(wegmarken()));
        auto s = session(storePath());
        s->add(english13);
        // The second book keeps a row in the list after the removal, so the saved file is not just
        // an empty array.
        s->add(u"080442957X"_qs);
        settle();
        s->remove({s->books()[0].id});
        // The file as saved after the removal; the late answer must leave it byte for byte the
        // same.
        const QByteArray saved = TestFiles::readFile(storePath());
        QSignalSpy changed(s.get(), &ScanSession::booksChanged);
        // release(english13) releases only that ISBN's held lookup.
        QVERIFY(m_service.release(english13));
        settle();
        QCOMPARE(changed.size(), 0);
        QCOMPARE(TestFiles::readFile(storePath()), saved);
        QCOMPARE(s->books().size(), 1);
        // The removed row's outcome is still announced, though neither the list, the signals nor
        // the file change.
        QCOMPARE(m_announcer.posted,
                 (QList<Announcement> {{u"Wegmarken: Eine Einführung"_qs, 50}}));
    }

    void clearDropsRunningLookups()
    {
        m_service.holdAnswers = true;
        auto s = session();
        s->add(english13);
        settle();
        s->clear();
        QSignalSpy changed(s.get(), &ScanSession::booksChanged);
        // The lookup was started before clear(), so its answer must not bring the row back or
        // signal.
        QVERIFY(m_service.release());
        settle();
        QVERIFY(s->books().isEmpty());
        QCOMPARE(changed.size(), 0);
    }

    void highlightCycle()
    {
        auto s = session();
        // flash() takes an id that is not in the list, so the highlight cycle can be traced with
        // no rows.
        const QUuid id = QUuid::createUuid(); // the id is not checked against the list
        QSignalSpy flashing(s.get(), &ScanSession::flashingChanged);
        QSignalSpy counts(s.get(), &ScanSession::flashCountsChanged);

        // Traced on the fake clock: the flash shows from 0 to 1.2 s, and new flashes are ignored
        // until 5 s after the first. That gives three flashing changes (on at 0, off at 1.2 s, on
        // at 5 s) and two count changes.
        s->flash(id);
        QCOMPARE(s->flashing(), std::optional(id));
        QCOMPARE(s->flashCounts().value(id), 1);
        m_clock.advance(1s);
        s->flash(id); // ignored: the cycle is busy
        QCOMPARE(s->flashCounts().value(id), 1);
        m_clock.advance(199ms);
        QCOMPARE(s->flashing(), std::optional(id));
        m_clock.advance(1ms);
        QVERIFY(!s->flashing());
        m_clock.advance(3799ms);
        s->flash(id); // still busy, 4.999 s after the first
        QCOMPARE(s->flashCounts().value(id), 1);
        m_clock.advance(1ms);
        s->flash(id);
        QCOMPARE(s->flashing(), std::optional(id));
        QCOMPARE(s->flashCounts().value(id), 2);
        QCOMPARE(flashing.size(), 3);
        QCOMPARE(counts.size(), 2);
    }

    void userUpdateWinsOverRunningLookup()
    {
        m_service.holdAnswers = true;
        m_service.answers.insert(english13, found(wegmarken()));
        auto s = session();
        s->add(english13);
        settle();
        // The update lands while the lookup is held, so the later found answer must not overwrite
        // the user's metadata.
        s->update(s->books()[0].id, usersOwn());
        QVERIFY(m_service.release());
        settle();
        QVERIFY(*s->books()[0].metadata() == usersOwn());
        QCOMPARE(m_announcer.posted.size(), 1); // the outcome is still announced

        // A lookup started after the update is applied.
        s->retry(s->books()[0].id);
        settle();
        QVERIFY(m_service.release());
        settle();
        QVERIFY(*s->books()[0].metadata() == wegmarken());
    }

    void onlyTheLatestRetryIsApplied()
    {
        m_service.holdAnswers = true;
        auto s = session();
        s->add(english13);
        settle();
        s->retry(s->books()[0].id);
        settle();
        // Both lookups are held: the one add() started and the retry's.
        QCOMPARE(m_service.heldCount(), 2);
        // The fake picks its answer at release, so the answer inserted now is what the older
        // lookup returns.
        m_service.answers.insert(english13, BookLookup::LookupError::network(u"HTTP 500"_qs));
        // release() takes the oldest held lookup first; its error is dropped and the row stays
        // Looking.
        QVERIFY(m_service.release()); // started before the retry: dropped
        settle();
        QVERIFY(looking(s->books()[0]));
        m_service.answers.insert(english13, found(wegmarken()));
        QVERIFY(m_service.release());
        settle();
        QVERIFY(*s->books()[0].metadata() == wegmarken());
    }

    void updateOfUnknownRowIsIgnored()
    {
        auto s = session();
        QSignalSpy about(s.get(), &ScanSession::booksAboutToChange);
        s->update(QUuid::createUuid(), usersOwn());
        QCOMPARE(about.size(), 0);
    }

    // The way is passed as an int, since only BookLookup::Result is declared as a metatype here.
    void stoppedLookupFails_data()
    {
        QTest::addColumn<int>("way");
        QTest::newRow("cancelled") << int(StoppingService::Way::cancelled);
        QTest::newRow("abandoned") << int(StoppingService::Way::abandoned);
        QTest::newRow("no result") << int(StoppingService::Way::noResult);
        QTest::newRow("exception") << int(StoppingService::Way::exception);
    }
    void stoppedLookupFails()
    {
        QFETCH(int, way);
        StoppingService service {StoppingService::Way(way)};
        // A local service and a null tracker: the session runs without counting.
        ScanSession s(std::nullopt, nullptr, service, m_announcer, &m_clock);
        s.add(english13);
        settle();
        QVERIFY(failure(s.books()[0]));
        QCOMPARE(*failure(s.books()[0]), u"The lookup stopped before it finished. Try again."_qs);
        QCOMPARE(m_announcer.posted,
                 (QList<Announcement> {{u"Couldn't look up 9780306406157"_qs, 50}}));
    }

    void everyChangeOfBooksNotifies()
    {
        auto s = session(storePath());
        QSignalSpy about(s.get(), &ScanSession::booksAboutToChange);
        QSignalSpy changed(s.get(), &ScanSession::booksChanged);
        QSignalSpy removed(s.get(), &ScanSession::rowsRemoved);
        // Even an empty removal signals about-to-change and changed and saves the list as "[]". No
        // rows went, so rowsRemoved is not sent.
        s->remove({});
        QCOMPARE(about.size(), 1);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(removed.size(), 0);
        QCOMPARE(TestFiles::readFile(storePath()), QByteArray("[]")); // and it saves

        // The order: about to change, the change, the save, changed.
        QByteArray savedAtAbout = "unset";
        qsizetype rowsAtAbout = -1;
        QByteArray savedAtChanged;
        connect(s.get(), &ScanSession::booksAboutToChange, this, [&] {
            savedAtAbout = TestFiles::readFile(storePath());
            rowsAtAbout = s->books().size();
        });
        connect(s.get(), &ScanSession::booksChanged, this,
                [&] { savedAtChanged = TestFiles::readFile(storePath()); });
        s->add(english13);
        QCOMPARE(savedAtAbout, QByteArray("[]"));
        QCOMPARE(rowsAtAbout, 0);
        QVERIFY(savedAtChanged.contains(english13.toUtf8()));
    }

    void lastAddedNotifiesOnlyOnRealChange()
    {
        auto s = session();
        QSignalSpy last(s.get(), &ScanSession::lastAddedChanged);
        s->add(english13);
        s->remove({s->books()[0].id});
        // lastAdded already holds english13 after the removal, so adding it again sends no change.
        s->add(english13); // the same text again
        QCOMPARE(last.size(), 1);
        s->add(korean);
        QCOMPARE(last.size(), 2);
    }

    void rowSignalsNameTheRows()
    {
        auto s = session();
        QSignalSpy inserted(s.get(), &ScanSession::rowInserted);
        QSignalSpy removed(s.get(), &ScanSession::rowsRemoved);
        QSignalSpy reset(s.get(), &ScanSession::booksReset);
        QSignalSpy changed(s.get(), &ScanSession::rowChanged);
        const QStringList isbns {english13, korean, u"9785000000007"_qs, u"080442957X"_qs,
                                 u"9784101010014"_qs};
        for (const QString &isbn : isbns)
            s->add(isbn);
        QCOMPARE(inserted.size(), 5);
        // rowInserted carries the new row's index, 4 for the fifth book, and rowChanged carries 3
        // for the fourth.
        QCOMPARE(inserted.last().first().toInt(), 4);
        s->update(s->books()[3].id, usersOwn());
        QCOMPARE(changed.last().first().toInt(), 3);

        // One rowsRemoved signal carries every removed index as it was before removal, {0, 2, 3}.
        // The two rows left keep their order.
        s->remove({s->books()[0].id, s->books()[2].id, s->books()[3].id});
        QCOMPARE(removed.size(), 1);
        QCOMPARE(removed[0].first().value<QList<int>>(), (QList<int> {0, 2, 3}));
        QCOMPARE(s->books().size(), 2);
        QCOMPARE(s->books()[0].isbn, korean);
        QCOMPARE(s->books()[1].isbn, u"9784101010014"_qs);

        // clear() signals a reset of the whole list instead of removing rows one by one.
        s->clear();
        QCOMPARE(reset.size(), 1);
        QVERIFY(s->books().isEmpty());
        settle();
    }

    void storeIsLoadedLookedUpAndCounted()
    {
        {
            // The first session writes the store: english13 found and korean failed, since the
            // fake has no answer for korean.
            ScanSession first(storePath(), nullptr, m_service, m_announcer, &m_clock);
            m_service.answers.insert(english13, found(wegmarken()));
            first.add(english13);
            first.add(korean);
            settle();
        }
        m_service.asked.clear();
        m_announcer.posted.clear();
        auto s = session(storePath());
        QCOMPARE(s->books().size(), 2);
        QVERIFY(s->books()[0].metadata());
        // On load, a found row keeps its metadata, and both rows are counted by the tracker at
        // once.
        QVERIFY(looking(s->books()[1])); // a failed row comes back to be looked up again
        QCOMPARE(m_tracker->count(), 2);
        settle();
        // Only the row that had failed is looked up again. Its renewed failure is not announced.
        QCOMPARE(m_service.asked, QList<QString> {korean});
        QVERIFY(failure(s->books()[1]));
        QVERIFY(m_announcer.posted.isEmpty());
    }

    void unreadableStoreIsSetAside()
    {
        QFile file(storePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file parses as JSON but is not a list. The session starts empty, rewrites the store
        // as "[]" and keeps the old bytes beside it under ".unreadable".
        file.write(R"({"not":"a list"})");
        file.close();
        auto s = session(storePath());
        QVERIFY(s->books().isEmpty());
        QCOMPARE(TestFiles::readFile(storePath()), QByteArray("[]"));
        QCOMPARE(TestFiles::readFile(storePath() + u".unreadable"_qs),
                 QByteArray(R"({"not":"a list"})"));
    }

    void sessionGoneBeforeAnswer()
    {
        m_service.holdAnswers = true;
        auto s = session();
        s->add(english13);
        settle();
        // The session is destroyed while its lookup is held; releasing the answer afterwards must
        // post nothing.
        s.reset();
        QVERIFY(m_service.release());
        settle();
        QVERIFY(m_announcer.posted.isEmpty());
    }
};

QTEST_MAIN(TestScanSession)
#include "tst_scansession.moc"
