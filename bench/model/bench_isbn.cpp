/*
 * Measures ISBN::normalized throughput by cycling through four inputs: a hyphenated 13-digit form,
 * a bare 10-digit form, a prefixed form with a lowercase x, and one that differs from the first
 * only in its final digit.
 */
#include "model/ISBN.h"

#include <benchmark/benchmark.h>

#include <QStringList>

static void normalizedThroughput(benchmark::State &state)
{
    const QStringList inputs {QStringLiteral("978-0-306-40615-7"), QStringLiteral("0306406152"),
                              QStringLiteral("ISBN 080442957x"), QStringLiteral("9780306406158")};
    qsizetype i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(ISBN::normalized(inputs[i++ % inputs.size()]));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(normalizedThroughput);

BENCHMARK_MAIN();
