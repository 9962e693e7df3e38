#include "model/AchievementTracker.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

namespace {

constexpr int loggedBooks = 100'000;

// The i-th of a series of distinct valid ISBN-13s.
QString isbn(int i)
{
    const QString twelve = QStringLiteral("978%1").arg(i, 9, 10, QChar(u'0'));
    int sum = 0;
    for (int d = 0; d < 12; ++d)
        sum += twelve[d].digitValue() * (d % 2 ? 3 : 1);
    return twelve + QString::number((10 - sum % 10) % 10);
}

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
            isbns.append(isbn(i));
        writer.record(isbns);
    }
};

const Log &log()
{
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
    int next = loggedBooks;
    for (auto _ : state)
        tracker.record({isbn(next++)});
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(recordOneBook)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
