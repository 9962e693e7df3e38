/*
 * Drives a scan session end to end through the real lookup service, with every catalogue pointed
 * at one loopback fake server that answers scripted replies per search URL. Three ISBNs are added
 * in turn: one Open Library knows, one no catalogue knows, and one whose Open Library request
 * fails with HTTP 503 while the NDL knows nothing. The test then checks the row states, the
 * failure messages stored on the rows, and what the announcer was asked to say, in order.
 */
#include "FakeCatalogueServer.h"
#include "RecordingAnnouncer.h"
#include "lookup/NDL.h"
#include "lookup/OpenLibrary.h"
#include "lookup/OpenLibraryBookLookupService.h"
#include "model/ISBN.h"
#include "model/ScanSession.h"

#include <QtTest>

using namespace std::chrono_literals;

// A scan session on the real lookup service, against a loopback catalogue.
class LookupEndToEndTest : public QObject
{
    Q_OBJECT

private slots:
    void sessionRowsFillFromTheCatalogues();
};

void LookupEndToEndTest::sessionRowsFillFromTheCatalogues()
{
    FakeCatalogueServer server;
    CatalogueServers servers;
    // All five catalogue bases are the same server; the search URLs still differ, so each scripted
    // reply reaches only its own request.
    servers.openLibrary = servers.ndl = servers.dnb = servers.bnf = servers.bne = server.baseURL();
    const QString found = QStringLiteral("9780306406157");
    const QString korean = QStringLiteral("9788912345679");
    const QString failing = QStringLiteral("9780140449136");
    const QByteArray noItems = "<rss version=\"2.0\"><channel><title>none</title></channel></rss>";
    server.script(OpenLibrary::searchURL(found, servers),
                  {200, R"({"ISBN:9780306406157":{"title":"Found","subtitle":"A Book"}})"});
    server.script(OpenLibrary::searchURL(korean, servers), {200, "{}"});
    server.script(NDL::searchURL(korean, servers), {200, noItems});
    server.script(OpenLibrary::searchURL(failing, servers), FakeCatalogueServer::Reply {503, {}});
    server.script(NDL::searchURL(failing, servers), {200, noItems});

    QTemporaryDir dir;
    auto clock = std::make_shared<SystemClock>();
    // One loose limiter (100 requests per millisecond) is shared by all five catalogues, so
    // request spacing never slows the test.
    RateLimiter limiter(100, 1ms, clock);
    OpenLibraryBookLookupService::Settings settings;
    settings.servers = servers;
    settings.limiters = {&limiter, &limiter, &limiter, &limiter, &limiter};
    settings.clock = clock;
    settings.contact = [] { return std::optional<QString>(QStringLiteral("reader@example.org")); };
    // The cache file lives in a fresh temporary directory, so no earlier run can answer from its
    // cache.
    settings.cachePath = dir.filePath(QStringLiteral("lookup-cache.json"));
    OpenLibraryBookLookupService service(settings);
    RecordingAnnouncer announcer;
    ScanSession session(std::nullopt, nullptr, service, announcer);

    const auto stateOf = [&](qsizetype row) -> const ScannedBook::State & {
        return session.books().at(row).state;
    };
    QStringList messages;
    // Each row is waited on before the next ISBN is added, so the messages and the announcements
    // come out in the order of this list.
    for (const QString &isbn : {found, korean, failing}) {
        QCOMPARE(session.add(isbn), ScanSession::AddResult::added());
        const qsizetype row = session.books().size() - 1;
        QVERIFY(QTest::qWaitFor(
            [&] { return !std::holds_alternative<ScannedBook::Looking>(stateOf(row)); }, 10000));
        if (const auto *failed = std::get_if<ScannedBook::Failed>(&stateOf(row)))
            messages.append(failed->message);
    }

    QCOMPARE(session.books().at(0).metadata()->fullTitle(), QStringLiteral("Found: A Book"));
    // regionHint must have a value for this ISBN, or value() throws.
    const QString hint = ISBN::regionHint(korean).value();
    // The unknown ISBN fails with the region hint rather than a network text, and the 503 case
    // reports Open Library even though the NDL also answered.
    QCOMPARE(messages,
             QStringList({hint, QStringLiteral("Couldn't reach Open Library (HTTP 503)")}));
    const QList<RecordingAnnouncer::Announcement> expected {
        {QStringLiteral("Found: A Book"), Announcer::mediumPriority},
        {hint, Announcer::highPriority},
        {QStringLiteral("Couldn't look up %1").arg(failing), Announcer::mediumPriority}};
    QCOMPARE(announcer.posted, expected);
}

QTEST_GUILESS_MAIN(LookupEndToEndTest)
#include "tst_lookupendtoend.moc"
