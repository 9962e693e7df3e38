/*
 * Tests the lookup service against a fake catalogue server. Each test scripts replies per search
 * URL, builds the service from m_settings, and checks three things: the result, the requests the
 * server saw, and the cache file on disk. init rebuilds the server, temporary directory, loose
 * limiter and settings before every test. A test must therefore change m_settings before the first
 * lookup or start, because that is when the service copies them. lookup starts the service on
 * demand and waits for its future, and cleanup destroys the service before the server. The cases
 * cover ISBN forms, cache freshness, routing by prefix, combining catalogues, retries, transfer
 * errors, headers, rate limits and cache writing.
 */
#include "CatalogueTestSupport.h"
#include "FakeCatalogueServer.h"
#include "FakeClock.h"
#include "lookup/BNE.h"
#include "lookup/BnF.h"
#include "lookup/DNB.h"
#include "lookup/LookupCache.h"
#include "lookup/NDL.h"
#include "lookup/OpenLibrary.h"
#include "lookup/OpenLibraryBookLookupService.h"
#include "lookup/UserAgent.h"

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>

using namespace std::chrono_literals;
using BookLookup::LookupError;
using Reply = FakeCatalogueServer::Reply;

Q_DECLARE_METATYPE(LookupError)

namespace {

// The numeric order of these values is what routing_data stores as ints and routing casts back.
enum class Catalogue { openLibrary, ndl, dnb, bnf, bne };

// Answers in each catalogue's own form; DNB and BNE answers are not needed.
QByteArray foundBody(Catalogue catalogue, const QString &isbn13, const QString &title)
{
    switch (catalogue) {
    case Catalogue::openLibrary:
        return QStringLiteral(R"({"ISBN:%1":{"title":"%2"}})").arg(isbn13, title).toUtf8();
    case Catalogue::ndl:
        return QStringLiteral("<rss version=\"2.0\"><channel><item><dc:title>%2</dc:title>"
                              "<dc:identifier "
                              "xsi:type=\"dcndl:ISBN13\">%1</dc:identifier></item></channel></rss>")
            .arg(isbn13, title)
            .toUtf8();
    case Catalogue::bnf:
        return sruAnswer(
            {marcRecord({QStringLiteral("010 $a") + isbn13, QStringLiteral("200 $a") + title,
                         QStringLiteral("300 $aA note of the reader's own")})});
    case Catalogue::dnb:
    case Catalogue::bne:
        break;
    }
    return {};
}

// The "{}" answer serves every catalogue other than the NDL; the tests use it for Open Library.
QByteArray noBookBody(Catalogue catalogue)
{
    if (catalogue == Catalogue::ndl)
        return "<rss version=\"2.0\"><channel><title>none</title></channel></rss>";
    return "{}";
}

const QByteArray unreadableBody = "<html>Down for maintenance</html>";

const QString user = QStringLiteral("reader@example.org");

// The cast comes before the multiplication, so the product is formed in 64 bits; days(180) is
// 15,552,000 seconds.
qint64 days(int n)
{
    return qint64(n) * 24 * 3600;
}

} // namespace

class LookupServiceTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void isbn10AndIsbn13JoinOneLookup();
    void invalidTextMakesNoRequest();
    void freshness_data();
    void freshness();
    void withoutContact_data();
    void withoutContact();
    void routing_data();
    void routing();
    void combiningCatalogues_data();
    void combiningCatalogues();
    void failedRefetchGivesTheStaleRecord();
    void bnfRecordCarriesTheAttribution();
    void ndlRetriesAfter429_data();
    void ndlRetriesAfter429();
    void transferFailures_data();
    void transferFailures();
    void oversizedAnswerIsCutOffWhileArriving();
    void refusedConnection();
    void userAgents();
    void limiterSpacesRequests();
    void cacheIsWrittenOnTheServiceThread();
    void burstOfOutcomesIsWrittenOnce_data();
    void burstOfOutcomesIsWrittenOnce();
    void stoppingCancelsRunningLookups();

private:
    CatalogueServers servers() const;
    QUrl url(Catalogue catalogue, const QString &isbn13) const;
    void answer(Catalogue catalogue, const QString &isbn13, QList<Reply> replies);
    void start();
    BookLookup::Result lookup(const QString &isbn);
    void seed(const LookupCacheEntry &entry);
    LookupCache cacheOnDisk() const { return LookupCache(m_cachePath); }

    std::unique_ptr<FakeCatalogueServer> m_server;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_cachePath;
    // Loose limits unless a test sets its own.
    std::unique_ptr<RateLimiter> m_limiter;
    // This is the real clock; freshness swaps in a frozen one so that its age boundaries are
    // exact.
    std::shared_ptr<Clock> m_clock = std::make_shared<SystemClock>();
    OpenLibraryBookLookupService::Settings m_settings;
    std::unique_ptr<OpenLibraryBookLookupService> m_service;
};

void LookupServiceTest::init()
{
    m_server = std::make_unique<FakeCatalogueServer>();
    m_dir = std::make_unique<QTemporaryDir>();
    // The cache path points into a subdirectory that the test itself never creates inside the
    // temporary directory.
    m_cachePath = m_dir->filePath(QStringLiteral("Varnelo/lookup-cache.json"));
    // This allows 1000 requests per millisecond, so only limiterSpacesRequests, which installs its
    // own NDL limiter, sees any spacing.
    m_limiter = std::make_unique<RateLimiter>(1000, 1ms, m_clock);
    RateLimiter *limiter = m_limiter.get();
    m_settings = {};
    m_settings.servers = servers();
    m_settings.limiters = {limiter, limiter, limiter, limiter, limiter};
    m_settings.clock = m_clock;
    m_settings.contact = [] { return std::optional<QString>(user); };
    m_settings.cachePath = m_cachePath;
    // A 50 ms retry delay keeps the 429 retry cases short while their gaps stay measurable.
    m_settings.retryDelay = 50ms;
}

void LookupServiceTest::cleanup()
{
    // The service goes first, so its shutdown, with cancelled lookups and any pending cache write,
    // happens while the fake server still exists.
    m_service.reset();
    m_server.reset();
}

CatalogueServers LookupServiceTest::servers() const
{
    CatalogueServers servers;
    const QUrl base = m_server->baseURL();
    servers.openLibrary = servers.ndl = servers.dnb = servers.bnf = servers.bne = base;
    return servers;
}

// URLs are built from servers(), the fake server's base, not from m_settings.servers;
// refusedConnection relies on this by changing only the settings.
QUrl LookupServiceTest::url(Catalogue catalogue, const QString &isbn13) const
{
    const CatalogueServers at = servers();
    switch (catalogue) {
    case Catalogue::openLibrary:
        return OpenLibrary::searchURL(isbn13, at);
    case Catalogue::ndl:
        return NDL::searchURL(isbn13, at);
    case Catalogue::dnb:
        return DNB::searchURL(isbn13, at);
    case Catalogue::bnf:
        return BnF::searchURL(isbn13, at);
    case Catalogue::bne:
        return BNE::searchURL(isbn13, at);
    }
    return {};
}

void LookupServiceTest::answer(Catalogue catalogue, const QString &isbn13, QList<Reply> replies)
{
    m_server->script(url(catalogue, isbn13), std::move(replies));
}

void LookupServiceTest::start()
{
    m_service = std::make_unique<OpenLibraryBookLookupService>(m_settings);
}

// A timeout or a cancelled future becomes a network error, so a hung lookup fails a comparison
// instead of the whole test run.
BookLookup::Result LookupServiceTest::lookup(const QString &isbn)
{
    if (!m_service)
        start();
    QFuture<BookLookup::Result> future = m_service->lookup(isbn);
    if (!QTest::qWaitFor([&] { return future.isFinished(); }, 30000) || future.isCanceled())
        return LookupError::network(QStringLiteral("test: no answer"));
    return future.result();
}

void LookupServiceTest::seed(const LookupCacheEntry &entry)
{
    LookupCache(m_cachePath).store(entry);
}

// Helpers to read a result.
namespace {

// A not-found result and an error both give nullopt here; tests use errorOf to tell them apart.
std::optional<BookMetadata> bookOf(const BookLookup::Result &result)
{
    const auto *book = std::get_if<std::optional<BookMetadata>>(&result);
    return book ? *book : std::nullopt;
}

std::optional<LookupError> errorOf(const BookLookup::Result &result)
{
    const auto *error = std::get_if<LookupError>(&result);
    return error ? std::optional(*error) : std::nullopt;
}

BookMetadata record(const QString &isbn13, const QString &title)
{
    BookMetadata book;
    book.title = title;
    book.isbn = isbn13;
    return book;
}

} // namespace

void LookupServiceTest::isbn10AndIsbn13JoinOneLookup()
{
    const QString isbn13 = QStringLiteral("9780306406157");
    // The third reply value (300) makes this answer slow, so the second call arrives while the
    // first is still in flight.
    answer(Catalogue::openLibrary, isbn13,
           {{200, foundBody(Catalogue::openLibrary, isbn13, QStringLiteral("Joined")), 300}});
    start();

    // 0306406152 is the ISBN-10 form of 9780306406157, so both calls must share one request.
    QFuture<BookLookup::Result> first = m_service->lookup(QStringLiteral("0306406152"));
    QFuture<BookLookup::Result> second = m_service->lookup(isbn13);
    QVERIFY(QTest::qWaitFor([&] { return first.isFinished() && second.isFinished(); }, 10000));

    QCOMPARE(bookOf(first.result())->title, QStringLiteral("Joined"));
    QCOMPARE(bookOf(second.result()), bookOf(first.result()));
    // Only one request reached the server, which shows the two forms were joined into a single
    // lookup.
    QCOMPARE(m_server->requests().size(), 1);
    QCOMPARE(cacheOnDisk().entries.value(isbn13).source, QStringLiteral("openlibrary"));

    // Later callers get the cached answer.
    QCOMPARE(bookOf(lookup(QStringLiteral("0-306-40615-2"))), bookOf(first.result()));
    QCOMPARE(m_server->requests().size(), 1);
}

void LookupServiceTest::invalidTextMakesNoRequest()
{
    // No contact is set, yet the expected error is invalidISBN, so validation runs before the
    // contact check.
    m_settings.contact = [] { return std::optional<QString>(); };
    QCOMPARE(errorOf(lookup(QStringLiteral("12345"))), LookupError::invalidISBN());
    // This has thirteen digits but the wrong check digit; the valid form ends in 7.
    QCOMPARE(errorOf(lookup(QStringLiteral("9780306406158"))), LookupError::invalidISBN());
    QVERIFY(m_server->requests().isEmpty());
}

void LookupServiceTest::freshness_data()
{
    QTest::addColumn<bool>("holdsRecord");
    QTest::addColumn<qint64>("age"); // seconds
    QTest::addColumn<bool>("fetchedAgain");

    // A stored record counts as fresh for less than 180 days: days(180) - 1 is still served from
    // the cache, and exactly days(180) is fetched again.
    QTest::newRow("record, 179 days") << true << days(179) << false;
    QTest::newRow("record, 181 days") << true << days(181) << true;
    QTest::newRow("record, just under 180 days") << true << days(180) - 1 << false;
    QTest::newRow("record, exactly 180 days") << true << days(180) << true;
    // A negative age places fetchedAt in the future; even one second ahead is treated as not fresh
    // and fetched again.
    QTest::newRow("record, dated in the future") << true << -days(400) << true;
    QTest::newRow("record, dated a second ahead") << true << qint64(-1) << true;
    // A cached not-found is kept for less than 14 days (1,209,600 s), far shorter than a record.
    QTest::newRow("not found, 13 days") << false << days(13) << false;
    QTest::newRow("not found, exactly 14 days") << false << days(14) << true;
    QTest::newRow("not found, 15 days") << false << days(15) << true;
}

void LookupServiceTest::freshness()
{
    QFETCH(bool, holdsRecord);
    QFETCH(qint64, age);
    QFETCH(bool, fetchedAgain);

    const QString isbn13 = QStringLiteral("9780306406157");
    std::optional<BookMetadata> cached;
    if (holdsRecord)
        cached = record(isbn13, QStringLiteral("Cached"));
    // Time stands still, so that the boundaries are exact.
    const auto clock = std::make_shared<FakeClock>();
    m_settings.clock = clock;
    // The entry is dated age seconds before the frozen now and has no source.
    seed({isbn13, cached, clock->now().addSecs(-age), {}});
    answer(Catalogue::openLibrary, isbn13,
           {{200, foundBody(Catalogue::openLibrary, isbn13, QStringLiteral("Fetched"))}});

    const auto book = bookOf(lookup(isbn13));
    QCOMPARE(m_server->requests().size(), fetchedAgain ? 1 : 0);
    if (fetchedAgain)
        QCOMPARE(book->title, QStringLiteral("Fetched"));
    else
        QCOMPARE(book, cached);
}

void LookupServiceTest::withoutContact_data()
{
    QTest::addColumn<int>("cacheEntry"); // 0 none, 1 fresh record, 2 stale record
    QTest::addColumn<bool>("givesRecord");

    // Without a contact, any cached record is given, whether fresh or stale, and the server is
    // never asked; only a missing entry yields contactMissing.
    QTest::newRow("fresh entry answers") << 1 << true;
    QTest::newRow("no entry") << 0 << false;
    QTest::newRow("stale record is given") << 2 << true;
}

void LookupServiceTest::withoutContact()
{
    QFETCH(int, cacheEntry);
    QFETCH(bool, givesRecord);

    const QString isbn13 = QStringLiteral("9780306406157");
    const BookMetadata cached = record(isbn13, QStringLiteral("Cached"));
    // 1 day old is fresh, and 200 days old is past the 180-day limit.
    const QDateTime fetchedAt = m_clock->now().addSecs(cacheEntry == 1 ? -days(1) : -days(200));
    if (cacheEntry != 0)
        seed({isbn13, cached, fetchedAt, QStringLiteral("ndl")});
    m_settings.contact = [] { return std::optional<QString>(); };

    const BookLookup::Result result = lookup(isbn13);
    if (givesRecord)
        QCOMPARE(bookOf(result), cached);
    else
        QCOMPARE(errorOf(result), LookupError::contactMissing());
    QVERIFY(m_server->requests().isEmpty());
    if (cacheEntry != 0) // a failed refetch leaves the entry alone
        QCOMPARE(cacheOnDisk().entries.value(isbn13).fetchedAt, fetchedAt);
}

void LookupServiceTest::routing_data()
{
    QTest::addColumn<QString>("isbn13");
    QTest::addColumn<QList<int>>("order");

    const auto order = [](std::initializer_list<Catalogue> catalogues) {
        QList<int> list;
        for (Catalogue catalogue : catalogues)
            list.append(int(catalogue));
        return list;
    };
    using enum Catalogue;
    // Each row lists the catalogues in the order they are asked. ISBNs starting 978-4 go to the
    // NDL first and then Open Library, with no third step.
    QTest::newRow("Japan") << "9784123456784" << order({ndl, openLibrary});
    QTest::newRow("Germany") << "9783123456787" << order({dnb, openLibrary, ndl});
    QTest::newRow("France, 978-2") << "9782070541270" << order({bnf, openLibrary, ndl});
    QTest::newRow("France, 979-10") << "9791012345678" << order({bnf, openLibrary, ndl});
    QTest::newRow("Spain") << "9788412345674" << order({bne, openLibrary, ndl});
    // A 979-84 prefix is routed like any other ISBN, because group 84 counts only under 978.
    QTest::newRow("Spain's group 84 only under 978")
        << "9798412345673" << order({openLibrary, ndl});
    QTest::newRow("anything else") << "9780306406157" << order({openLibrary, ndl});
}

void LookupServiceTest::routing()
{
    QFETCH(QString, isbn13);
    QFETCH(QList<int>, order);

    QStringList expected;
    for (int catalogue : order) {
        // Every catalogue answers 503, so the lookup falls through the whole list and the server's
        // path log shows the full order.
        answer(Catalogue(catalogue), isbn13, {{503, {}}});
        expected.append(url(Catalogue(catalogue), isbn13).path());
    }
    const BookLookup::Result result = lookup(isbn13);
    QCOMPARE(m_server->paths(), expected);
    // Whatever catalogue came first, the reported failure names Open Library.
    QCOMPARE(errorOf(result)->description(),
             QStringLiteral("Couldn't reach Open Library (HTTP 503)"));
    // With every catalogue failing, no cache file is created at all.
    QVERIFY(!QFileInfo::exists(m_cachePath));
}

void LookupServiceTest::combiningCatalogues_data()
{
    QTest::addColumn<Reply>("first"); // Open Library
    QTest::addColumn<Reply>("second"); // NDL
    QTest::addColumn<QString>("failure"); // empty when the lookup succeeds
    QTest::addColumn<QString>("title"); // empty when nothing is found
    QTest::addColumn<QString>("source");

    const Reply found {200,
                       foundBody(Catalogue::ndl, u"9780306406157"_qs, QStringLiteral("From NDL"))};
    const Reply none {200, noBookBody(Catalogue::openLibrary)};
    const Reply noneNDL {200, noBookBody(Catalogue::ndl)};
    // A failure wins over a not-found in either order; with two failures the later one, the NDL's
    // 404, is reported; and a record from either catalogue wins over a failure.
    QTest::newRow("failure, then unknown")
        << Reply {503, {}} << noneNDL << "HTTP 503" << QString() << QString();
    QTest::newRow("unknown, then failure")
        << none << Reply {404, {}} << "HTTP 404" << QString() << QString();
    QTest::newRow("failure, then another failure")
        << Reply {503, {}} << Reply {404, {}} << "HTTP 404" << QString() << QString();
    QTest::newRow("failure, then found") << Reply {503, {}} << found << QString() << "From NDL"
                                         << "ndl";
    QTest::newRow("unreadable, then unknown")
        << Reply {200, unreadableBody} << noneNDL << "Unreadable answer" << QString() << QString();
    QTest::newRow("nobody knows it") << none << noneNDL << QString() << QString() << QString();
}

void LookupServiceTest::combiningCatalogues()
{
    QFETCH(Reply, first);
    QFETCH(Reply, second);
    QFETCH(QString, failure);
    QFETCH(QString, title);
    QFETCH(QString, source);

    const QString isbn13 = QStringLiteral("9780306406157");
    answer(Catalogue::openLibrary, isbn13, {first});
    answer(Catalogue::ndl, isbn13, {second});
    const BookLookup::Result result = lookup(isbn13);
    QCOMPARE(m_server->requests().size(), 2);

    const LookupCache cache = cacheOnDisk();
    if (!failure.isEmpty()) {
        // A failed lookup writes no cache entry, so the next lookup asks again.
        QCOMPARE(errorOf(result), LookupError::network(failure));
        QVERIFY(cache.entries.isEmpty());
        return;
    }
    QVERIFY(!errorOf(result));
    const LookupCacheEntry entry = cache.entries.value(isbn13);
    QCOMPARE(entry.isbn13, isbn13);
    // A not-found is cached too, as an entry with neither metadata nor source.
    if (title.isEmpty()) {
        QCOMPARE(bookOf(result), std::nullopt);
        QCOMPARE(entry.metadata, std::nullopt);
        QCOMPARE(entry.source, std::nullopt);
    } else {
        QCOMPARE(bookOf(result)->title, title);
        QCOMPARE(entry.metadata, bookOf(result));
        QCOMPARE(entry.source, source);
    }
    // fetchedAt uses the real clock, so it is checked to within a minute of now.
    QVERIFY(qAbs(entry.fetchedAt.secsTo(m_clock->now())) < 60);
}

void LookupServiceTest::failedRefetchGivesTheStaleRecord()
{
    const QString isbn13 = QStringLiteral("9780306406157");
    // 300 days old is well past the 180-day limit, so a refetch is attempted.
    const QDateTime fetchedAt = m_clock->now().addSecs(-days(300));
    const BookMetadata old = record(isbn13, QStringLiteral("Old"));
    seed({isbn13, old, fetchedAt, QStringLiteral("openlibrary")});
    answer(Catalogue::openLibrary, isbn13, {{503, {}}});
    answer(Catalogue::ndl, isbn13, {{200, noBookBody(Catalogue::ndl)}});

    // Open Library fails and the NDL knows nothing, yet the stale record is returned rather than
    // the error.
    QCOMPARE(bookOf(lookup(isbn13)), old);
    QCOMPARE(m_server->requests().size(), 2);
    QCOMPARE(cacheOnDisk().entries.value(isbn13).fetchedAt, fetchedAt);
    // The old date stands, so the next lookup asks again.
    QCOMPARE(bookOf(lookup(isbn13)), old);
    // Because the date was not renewed, the second lookup asks both catalogues again: 2 + 2 = 4
    // requests.
    QCOMPARE(m_server->requests().size(), 4);
}

void LookupServiceTest::bnfRecordCarriesTheAttribution()
{
    const QString isbn13 = QStringLiteral("9782070541270");
    answer(Catalogue::bnf, isbn13,
           {{200, foundBody(Catalogue::bnf, isbn13, QStringLiteral("Le livre"))}});

    const auto book = bookOf(lookup(isbn13));
    QVERIFY(book);
    // The record's own 300 note does not survive in note; the expected note is exactly the BnF
    // attribution for the current time and servers.
    QCOMPARE(book->note, BnF::sourceNote(m_clock->now(), servers()));
    QCOMPARE(cacheOnDisk().entries.value(isbn13).source, QStringLiteral("bnf"));
}

void LookupServiceTest::ndlRetriesAfter429_data()
{
    QTest::addColumn<QList<Reply>>("replies");
    QTest::addColumn<bool>("found");

    const Reply tooMany {429, {}};
    QTest::newRow("429, 429, 200") << QList<Reply> {tooMany,
                                                    tooMany,
                                                    {200,
                                                     foundBody(Catalogue::ndl, u"9784123456784"_qs,
                                                               QStringLiteral("Third time"))}}
                                   << true;
    // One scripted 429 is expected to serve all three NDL attempts, after which the lookup gives
    // up.
    QTest::newRow("429 three times") << QList<Reply> {tooMany} << false;
}

void LookupServiceTest::ndlRetriesAfter429()
{
    QFETCH(QList<Reply>, replies);
    QFETCH(bool, found);

    const QString isbn13 = QStringLiteral("9784123456784");
    answer(Catalogue::ndl, isbn13, replies);
    answer(Catalogue::openLibrary, isbn13, {{200, noBookBody(Catalogue::openLibrary)}});

    const BookLookup::Result result = lookup(isbn13);
    const QString ndlPath = url(Catalogue::ndl, isbn13).path();
    QList<qint64> arrivals;
    for (const auto &request : m_server->requests()) {
        if (request.path == ndlPath)
            arrivals.append(request.arrivedAt);
    }
    QCOMPARE(arrivals.size(), 3);
    // Sleeps of one and two retry delays (50 ms here) between the attempts.
    QVERIFY(arrivals[1] - arrivals[0] >= 50);
    // The second wait is at least twice the first (50 ms, then 100 ms), so the delay doubles per
    // retry.
    QVERIFY(arrivals[2] - arrivals[1] >= 100);
    if (found) {
        QCOMPARE(bookOf(result)->title, QStringLiteral("Third time"));
        // When the third NDL attempt finds the book, Open Library is never asked, so there are 3
        // requests in all.
        QCOMPARE(m_server->requests().size(), 3);
    } else {
        // Open Library was then asked and knew nothing, yet the NDL's 429 is reported, since a
        // failure outweighs a not-found.
        QCOMPARE(errorOf(result), LookupError::network(QStringLiteral("HTTP 429")));
        QCOMPARE(m_server->requests().size(), 4);
    }
}

void LookupServiceTest::transferFailures_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<QString>("failure"); // empty for success

    const QByteArray book =
        foundBody(Catalogue::openLibrary, u"9780306406157"_qs, QStringLiteral("Status"));
    // Every status from 200 to 299 is accepted, and 199 and 300 on either side are failures even
    // with a readable book body.
    QTest::newRow("200") << Reply {200, book} << QString();
    QTest::newRow("299") << Reply {299, book} << QString();
    QTest::newRow("300") << Reply {300, book} << "HTTP 300";
    QTest::newRow("199") << Reply {199, book} << "HTTP 199";
    QTest::newRow("404") << Reply {404, book} << "HTTP 404";
    QTest::newRow("503") << Reply {503, book} << "HTTP 503";
    // An empty body reaches the reader, for which it is no answer at all.
    QTest::newRow("empty 200") << Reply {200, {}} << "Unreadable answer";
    // The reply's third value (3000) is paired with the 500 ms transfer timeout that
    // transferFailures sets for this row only.
    QTest::newRow("timeout") << Reply {200, book, 3000} << "The request timed out.";
    // 16 * 1024 * 1024 + 1 = 16,777,217 bytes, one byte over the 16 MB limit.
    QTest::newRow("larger than 16 MB")
        << Reply {200, QByteArray(16 * 1024 * 1024 + 1, 'x')} << "The answer is larger than 16 MB";
}

void LookupServiceTest::transferFailures()
{
    QFETCH(Reply, reply);
    QFETCH(QString, failure);

    const QString isbn13 = QStringLiteral("9780306406157");
    answer(Catalogue::openLibrary, isbn13, {reply});
    answer(Catalogue::ndl, isbn13, {{200, noBookBody(Catalogue::ndl)}});
    // Short only where the timeout is the point: on a busy machine the 16 MB
    // transfer can stall for longer than that.
    m_settings.transferTimeout =
        failure == u"The request timed out."_qs ? 500ms : std::chrono::milliseconds(10000);

    const BookLookup::Result result = lookup(isbn13);
    if (failure.isEmpty())
        QVERIFY(!errorOf(result));
    else
        QCOMPARE(errorOf(result), LookupError::network(failure));
}

void LookupServiceTest::oversizedAnswerIsCutOffWhileArriving()
{
    // The server announces more than it sends and then holds the connection:
    // only cutting the transfer off ends the lookup before the (long) timeout.
    const QString isbn13 = QStringLiteral("9780306406157");
    answer(Catalogue::openLibrary, isbn13,
           {{200, QByteArray(16 * 1024 * 1024 + 1, 'x'), 0, 64 * 1024 * 1024}});
    answer(Catalogue::ndl, isbn13, {{200, noBookBody(Catalogue::ndl)}});
    m_settings.transferTimeout = 600s;

    QCOMPARE(errorOf(lookup(isbn13)),
             LookupError::network(QStringLiteral("The answer is larger than 16 MB")));
}

void LookupServiceTest::refusedConnection()
{
    // Bound and never listening: the port refuses connections, and no other
    // process can take it meanwhile, as it could a port closed after use.
    QTcpSocket closed;
    QVERIFY(closed.bind(QHostAddress::LocalHost));
    // Only Open Library points at the refused port, while the NDL stays on the fake server.
    m_settings.servers.openLibrary =
        QUrl(QStringLiteral("http://127.0.0.1:%1").arg(closed.localPort()));
    const QString isbn13 = QStringLiteral("9780306406157");
    answer(Catalogue::ndl, isbn13, {{200, noBookBody(Catalogue::ndl)}});

    QCOMPARE(errorOf(lookup(isbn13)), LookupError::network(QStringLiteral("Connection refused")));
    // One refused catalogue does not stop the lookup: the NDL request still reached the server.
    QCOMPARE(m_server->requests().size(), 1); // the NDL was still asked
}

void LookupServiceTest::userAgents()
{
    const QString isbn13 = QStringLiteral("9784123456784");
    answer(Catalogue::ndl, isbn13, {{200, noBookBody(Catalogue::ndl)}});
    answer(Catalogue::openLibrary, isbn13, {{200, noBookBody(Catalogue::openLibrary)}});
    lookup(isbn13);

    const auto &requests = m_server->requests();
    QCOMPARE(requests.size(), 2);
    const QString version = BookLookup::appVersion();
    // For this 978-4 ISBN the NDL is asked first. Its User-Agent carries only the app version and
    // maker contact, while the Open Library request that follows adds the user's contact.
    QCOMPARE(requests[0].userAgent,
             QStringLiteral("Varnelo/%1 (%2)")
                 .arg(version, QStringLiteral(VARNELO_MAKER_CONTACT))
                 .toUtf8());
    QCOMPARE(requests[1].userAgent,
             QStringLiteral("Varnelo/%1 (%2; %3)")
                 .arg(version, QStringLiteral(VARNELO_MAKER_CONTACT), user)
                 .toUtf8());
    // Besides what the HTTP client itself sends, only the User-Agent.
    const QSet<QByteArray> allowed {"Host", "Connection", "Accept-Encoding", "Accept-Language",
                                    "User-Agent"};
    for (const auto &request : requests) {
        for (const QByteArray &name : request.headerNames)
            QVERIFY2(allowed.contains(name), name.constData());
    }
}

void LookupServiceTest::limiterSpacesRequests()
{
    // This NDL-only limiter allows one request per 300 ms; the other catalogues keep the loose
    // shared limiter.
    RateLimiter ndl(1, 300ms, m_clock);
    m_settings.limiters.ndl = &ndl;
    const QStringList isbns {QStringLiteral("9784123456784"), QStringLiteral("9784000000000")};
    for (const QString &isbn13 : isbns) {
        answer(Catalogue::ndl, isbn13, {{200, foundBody(Catalogue::ndl, isbn13, isbn13)}});
    }
    start();
    QFuture<BookLookup::Result> first = m_service->lookup(isbns[0]);
    QFuture<BookLookup::Result> second = m_service->lookup(isbns[1]);
    QVERIFY(QTest::qWaitFor([&] { return first.isFinished() && second.isFinished(); }, 10000));

    const auto &requests = m_server->requests();
    QCOMPARE(requests.size(), 2);
    // Starts are 300 ms apart; arrivals may differ by the connection set-up.
    const qint64 gap = requests[1].arrivedAt - requests[0].arrivedAt;
    // The 250 ms threshold leaves 50 ms of slack below the 300 ms spacing for connection set-up.
    QVERIFY2(gap >= 250, qPrintable(QString::number(gap)));
}

void LookupServiceTest::cacheIsWrittenOnTheServiceThread()
{
    auto fetchThread = std::make_shared<std::atomic<QThread *>>(nullptr);
    // The contact callback records the thread that calls it, which is the thread doing the fetch.
    m_settings.contact = [fetchThread] {
        fetchThread->store(QThread::currentThread());
        return std::optional<QString>(user);
    };
    const QString isbn13 = QStringLiteral("9780306406157");
    answer(Catalogue::openLibrary, isbn13,
           {{200, foundBody(Catalogue::openLibrary, isbn13, QStringLiteral("Threaded"))}});

    QVERIFY(bookOf(lookup(isbn13)));
    QVERIFY(fetchThread->load() != nullptr);
    // The fetch thread must differ from the test's own thread.
    QVERIFY(fetchThread->load() != QThread::currentThread());
    // Written before the answer was given.
    QCOMPARE(cacheOnDisk().entries.value(isbn13).metadata->title, QStringLiteral("Threaded"));
}

void LookupServiceTest::burstOfOutcomesIsWrittenOnce_data()
{
    QTest::addColumn<bool>("stopBeforeTheDelay");
    QTest::newRow("written after the delay") << false;
    QTest::newRow("written when the service stops") << true;
}

// Outcomes that arrive together reach the file in one write: none is there
// when the answers are given, all are after the delay or once the service
// is gone.
void LookupServiceTest::burstOfOutcomesIsWrittenOnce()
{
    QFETCH(bool, stopBeforeTheDelay);
    // With a one-hour delay, only stopping the service can write the file.
    m_settings.cacheWriteDelay = stopBeforeTheDelay ? std::chrono::hours(1) : 2000ms;
    const QStringList isbns {QStringLiteral("9780306406157"), QStringLiteral("9783161484100"),
                             QStringLiteral("9780804429573")};
    for (const QString &isbn13 : isbns)
        answer(Catalogue::openLibrary, isbn13,
               {{200, foundBody(Catalogue::openLibrary, isbn13, isbn13)}});
    // The delay starts after the first lookup does: a file looked for well
    // within the delay of that start (a coarse timer may fire a twentieth
    // early) cannot have been written yet.
    QElapsedTimer sinceFirst;
    sinceFirst.start();
    for (const QString &isbn13 : isbns)
        QVERIFY(bookOf(lookup(isbn13)));
    const bool written = QFileInfo::exists(m_cachePath);
    // 1500 ms is well under the 2000 ms delay, so the file is only required to be absent when the
    // three lookups finished that quickly.
    if (stopBeforeTheDelay || sinceFirst.elapsed() < 1500)
        QVERIFY(!written);
    if (stopBeforeTheDelay)
        m_service.reset();
    QVERIFY(QTest::qWaitFor([&] { return cacheOnDisk().entries.size() == 3; }, 10000));
    for (const QString &isbn13 : isbns)
        QCOMPARE(cacheOnDisk().entries.value(isbn13).metadata->title, isbn13);
}

void LookupServiceTest::stoppingCancelsRunningLookups()
{
    const QString sleeping = QStringLiteral("9784123456784");
    const QString transferring = QStringLiteral("9780306406157");
    // The NDL's 429 with a 60 s retry delay leaves this lookup sleeping before its retry.
    answer(Catalogue::ndl, sleeping, {{429, {}}});
    // The 20000 value keeps this transfer hanging until the service is destroyed.
    answer(Catalogue::openLibrary, transferring, {{200, {}, 20000}});
    m_settings.retryDelay = 60s;
    start();
    QFuture<BookLookup::Result> retrying = m_service->lookup(sleeping);
    QFuture<BookLookup::Result> waiting = m_service->lookup(transferring);
    // Once both requests have arrived, both lookups are known to be under way.
    QVERIFY(QTest::qWaitFor([&] { return m_server->requests().size() == 2; }, 10000));

    m_service.reset();
    // Destroying the service must finish both futures as cancelled at once, without waiting out
    // the retry delay or the transfer, and must write no cache file.
    QVERIFY(retrying.isFinished() && retrying.isCanceled());
    QVERIFY(waiting.isFinished() && waiting.isCanceled());
    QVERIFY(!QFileInfo::exists(m_cachePath));
}

QTEST_GUILESS_MAIN(LookupServiceTest)
#include "tst_lookupservice.moc"
