#include "lookup/LookupCache.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QTemporaryDir>

// Loading and rewriting a cache file of 100,000 entries, three in four with
// a record. The goal is at most 0.3 s for each.
namespace {

LookupCacheEntry entry(int i)
{
    const QString isbn13 = QStringLiteral("978%1").arg(i, 10, 10, QLatin1Char('0'));
    LookupCacheEntry entry {isbn13, {}, QDateTime::currentDateTimeUtc(), {}};
    if (i % 4 != 0) {
        BookMetadata book;
        book.title = QStringLiteral("A title of some length, number %1").arg(i);
        book.subtitle = QStringLiteral("and its subtitle");
        book.authors = {AuthorName {QStringLiteral("Given"), QStringLiteral("Family")}};
        book.publisher = QStringLiteral("Publisher");
        book.publicationYear = 1990 + i % 30;
        book.isbn = isbn13;
        book.tags = {QStringLiteral("Fiction"), QStringLiteral("History")};
        entry.metadata = book;
        entry.source = QStringLiteral("openlibrary");
    }
    return entry;
}

struct CacheFile
{
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("Varnelo/lookup-cache.json"));

    explicit CacheFile(int entries)
    {
        LookupCache cache;
        for (int i = 0; i < entries; ++i)
            cache.entries.insert(entry(i).isbn13, entry(i));
        cache.path = path;
        cache.store(entry(entries));
    }
};

// The load alone: the cache read is let go outside the clock. The first
// load of the process, on memory the process has yet to fault in (as at
// the application's start), is also given apart.
void loadCache(benchmark::State &state)
{
    const CacheFile file(int(state.range(0)));
    QElapsedTimer first;
    first.start();
    auto loaded = std::make_unique<LookupCache>(file.path);
    state.counters["firstLoad_s"] = double(first.nsecsElapsed()) / 1e9;
    benchmark::DoNotOptimize(loaded->entries.size());
    loaded.reset();
    for (auto _ : state) {
        auto cache = std::make_unique<LookupCache>(file.path);
        benchmark::DoNotOptimize(cache->entries.size());
        state.PauseTiming();
        cache.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(loadCache)->Arg(100000)->Unit(benchmark::kMillisecond);

void storeOneEntry(benchmark::State &state)
{
    const CacheFile file(int(state.range(0)));
    LookupCache cache(file.path);
    int i = 0;
    for (auto _ : state)
        cache.store(entry(i++ % int(state.range(0))));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(storeOneEntry)->Arg(100000)->Unit(benchmark::kMillisecond);

// A pile of 100 lookups finishing together: remembered one by one, written once.
void storeBurstOf100(benchmark::State &state)
{
    const CacheFile file(int(state.range(0)));
    LookupCache cache(file.path);
    int i = 0;
    for (auto _ : state) {
        for (int n = 0; n < 100; ++n)
            cache.remember(entry(i++ % int(state.range(0))));
        cache.flush();
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(storeBurstOf100)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
