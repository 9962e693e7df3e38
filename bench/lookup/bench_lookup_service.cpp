/*
 * Measures how long 200 concurrent lookups take through the Open Library lookup service, with
 * every catalogue pointed at one loopback fake server, and reports that time divided by the
 * shortest time the limiter permits. Setup scripts one answer per ISBN. Each iteration then builds
 * fresh limiters and a fresh service, starts every lookup, and runs an event loop until the last
 * result callback quits it. The elapsed wall-clock time is reported as manual time.
 */
#include "FakeCatalogueServer.h"
#include "lookup/OpenLibrary.h"
#include "lookup/OpenLibraryBookLookupService.h"
#include "model/ISBN.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFuture>

#include <cmath>

// 200 distinct ISBNs looked up at once against a loopback catalogue that
// answers at once: the time taken against the least the Open Library limiter
// allows (five starts per window). A ratio near 1 means no idle gaps and no
// extra waits. The window is a tenth of the real 2 seconds to keep runs short.
namespace {

using namespace std::chrono_literals;

constexpr int lookups = 200;
constexpr int perWindow = 5;
constexpr auto window = 200ms;

// Each stem is "978030" followed by a six-digit index. The first final digit that ISBN::normalized
// accepts is kept, so each stem adds at most one entry. A stem that no digit completes is skipped,
// and the loop runs until 200 entries exist.
QStringList isbns()
{
    QStringList list;
    for (int i = 0; list.size() < lookups; ++i) {
        const QString stem =
            QStringLiteral("978030") + QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'));
        for (int digit = 0; digit < 10; ++digit) {
            if (const auto isbn13 = ISBN::normalized(stem + QString::number(digit))) {
                list.append(*isbn13);
                break;
            }
        }
    }
    return list;
}

void lookupsUnderTheLimiter(benchmark::State &state)
{
    FakeCatalogueServer server;
    CatalogueServers servers;
    // Every catalogue shares the one fake server, so no lookup leaves the machine.
    servers.openLibrary = servers.ndl = servers.dnb = servers.bnf = servers.bne = server.baseURL();
    const QStringList books = isbns();
    for (const QString &isbn13 : books) {
        const QByteArray body = "{\"ISBN:" + isbn13.toUtf8() + "\":{\"title\":\"Book\"}}";
        // Scripts an answer for the very URL the service builds for this ISBN. The body is keyed
        // "ISBN:<isbn13>" so the reader finds the entry.
        server.script(OpenLibrary::searchURL(isbn13, servers), {200, body});
    }
    // The first window starts at once, so only the later windows add waiting. With 200 lookups and
    // 5 per window, (200 + 4) / 5 gives 40 windows, minus 1 is 39, and 39 × 0.2 s is 7.8 s.
    const double minimum = double((lookups + perWindow - 1) / perWindow - 1)
        * std::chrono::duration<double>(window).count();

    for (auto _ : state) {
        // Limiters are rebuilt each iteration so the second run does not inherit the first run's
        // spent allowance.
        auto clock = std::make_shared<SystemClock>();
        RateLimiter openLibrary(perWindow, window, clock);
        RateLimiter others(1, 1s, clock);
        OpenLibraryBookLookupService::Settings settings;
        settings.servers = servers;
        // The Open Library limiter comes first, and the same one-per-second `others` limiter
        // serves the four remaining catalogues.
        settings.limiters = {&openLibrary, &others, &others, &others, &others};
        settings.clock = clock;
        settings.contact = [] {
            return std::optional<QString>(QStringLiteral("bench@example.org"));
        };
        OpenLibraryBookLookupService service(settings);

        QElapsedTimer timer;
        timer.start();
        QEventLoop loop;
        int remaining = lookups;
        for (const QString &isbn13 : books) {
            // The continuation runs in the loop's context and counts down `remaining` by
            // reference. The last result quits the loop, so a lookup that never finishes would
            // leave exec() running.
            service.lookup(isbn13).then(&loop, [&](const BookLookup::Result &) {
                if (--remaining == 0)
                    loop.quit();
            });
        }
        loop.exec();
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        // With UseManualTime this measured span, not the benchmark's own timer, becomes the
        // iteration's time.
        state.SetIterationTime(seconds);
        state.counters["ratio"] = seconds / minimum;
    }
    state.counters["minimum_s"] = minimum;
}
BENCHMARK(lookupsUnderTheLimiter)->UseManualTime()->Iterations(2)->Unit(benchmark::kSecond);

} // namespace

// The QCoreApplication must exist before the benchmarks run, because the event loop and future
// continuations depend on it.
int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
