/*
 * Measures how long AchievementTracker takes to load a 100,000-entry scan log, and how long it
 * takes to record one more book into that log. The log is built once, on first use, in a temporary
 * folder, and both benchmarks share it.
 */
#include "model/AchievementTracker.h"

#include "SampleISBN.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

namespace {

constexpr int loggedBooks = 100'000;

// A scan log of 100,000 books in a temporary folder.
struct Log
{
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral(".scan-log"));

    Log()
    {
        AchievementTracker writer(path, {});
        QStringList isbns;
        for (int i = 0; i < loggedBooks; ++i)
            isbns.append(sampleISBN(i));
        writer.record(isbns);
    }
};

const Log &log()
{
    // A function-local static, so the log is written on the first call, and its temporary folder
    // is removed at program exit.
    static const Log shared;
    return shared;
}

void loadLog(benchmark::State &state)
{
    const QString path = log().path;
    for (auto _ : state) {
        AchievementTracker tracker(path, {});
        benchmark::DoNotOptimize(tracker.count());
    }
}
BENCHMARK(loadLog)->Unit(benchmark::kMillisecond);

// Each new book rewrites the whole log.
void recordOneBook(benchmark::State &state)
{
    AchievementTracker tracker(log().path, {});
    // Starts at loggedBooks so recorded ISBNs come from indices not used to build the log. Each
    // iteration writes to the shared log file, so it grows by one entry per iteration.
    int next = loggedBooks;
    for (auto _ : state)
        tracker.record({sampleISBN(next++)});
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(recordOneBook)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
