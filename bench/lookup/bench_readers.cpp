// Parse throughput of each catalogue reader on the largest real answers.

#include "lookup/BnF.h"
#include "lookup/DNB.h"
#include "lookup/NDL.h"
#include "lookup/OpenLibrary.h"

#include <benchmark/benchmark.h>

#include <QFile>

namespace {

// Reads a fixture under the catalogue fixtures folder. A file that cannot be opened yields an
// empty array, which parseThroughput reports as missing.
QByteArray fixture(const char *relative)
{
    QFile file(QStringLiteral(VARNELO_FIXTURES_DIR "/catalogues/") + QLatin1StringView(relative));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// `parse` takes the body and the ISBN. Its result goes to DoNotOptimize so the call is not
// dropped, and bytes processed is iterations times body size, so the report shows parse
// throughput.
template<typename Parse>
void parseThroughput(benchmark::State &state, const char *file, const QString &isbn13, Parse parse)
{
    const QByteArray body = fixture(file);
    // An empty file that does exist is also reported as missing, and the benchmark skips without
    // timing anything.
    if (body.isEmpty()) {
        state.SkipWithError("catalogue fixture missing");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(parse(body, isbn13));
    state.SetBytesProcessed(state.iterations() * body.size());
}

void openLibrary(benchmark::State &state)
{
    // This Open Library fixture uses a ten-digit ISBN rather than a thirteen-digit one.
    parseThroughput(state, "openlibrary/0575043636_bibkey-without-prefix.json",
                    QStringLiteral("0575043636"),
                    [](const QByteArray &b, const QString &i) { return OpenLibrary::parse(b, i); });
}

// 200 items; the ISBN stands in the 41st.
void ndl200Items(benchmark::State &state)
{
    parseThroughput(state, "ndl/multi200_keyword_search.xml", QStringLiteral("9784494002993"),
                    [](const QByteArray &b, const QString &i) { return NDL::parse(b, i); });
}

// 49 records, none with the ISBN: every record is read and tested.
void bnf49Records(benchmark::State &state)
{
    parseThroughput(state, "bnf/multi49_anywhere_peter_rero.xml", QStringLiteral("9780306406157"),
                    [](const QByteArray &b, const QString &i) { return BnF::parse(b, i); });
}

void dnbOneRecord(benchmark::State &state)
{
    parseThroughput(state, "dnb/9783621285674_isbn-query_authors-roles.xml",
                    QStringLiteral("9783621285674"),
                    [](const QByteArray &b, const QString &i) { return DNB::parse(b, i); });
}

void dnbTenRecords(benchmark::State &state)
{
    parseThroughput(state, "dnb/multi10_dc.identifier_123_rero.xml",
                    QStringLiteral("9783161484100"),
                    [](const QByteArray &b, const QString &i) { return DNB::parse(b, i); });
}

} // namespace

// An Open Library answer whose entry holds one array of n small objects:
// the time must grow linearly with n.
void openLibraryWideArray(benchmark::State &state)
{
    // Holds n = range(0) objects: n − 1 copies of "{"k":1}," and a final one without a comma, so a
    // range of 10,000 gives exactly 10,000 array elements.
    const QByteArray body = "{\"ISBN:9780306406157\": {\"title\": \"T\", \"x\": ["
        + QByteArray("{\"k\":1},").repeated(state.range(0) - 1) + "{\"k\":1}]}}";
    const QString isbn13 = QStringLiteral("9780306406157");
    for (auto _ : state)
        benchmark::DoNotOptimize(OpenLibrary::parse(body, isbn13));
    // Passing n to SetComplexityN lets the oN fit check whether parse time grows linearly with the
    // array length.
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(state.iterations() * body.size());
}

BENCHMARK(openLibrary);
// With multiplier 10 from 10,000 to 1,000,000, the arguments run are 10,000, 100,000 and
// 1,000,000.
BENCHMARK(openLibraryWideArray)
    ->RangeMultiplier(10)
    ->Range(10'000, 1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(ndl200Items);
BENCHMARK(bnf49Records);
BENCHMARK(dnbOneRecord);
BENCHMARK(dnbTenRecords);

// Supplies main(); these readers need no Qt application object.
BENCHMARK_MAIN();
