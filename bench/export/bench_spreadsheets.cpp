// Costs that grow with the user's files: writing a large workbook or CSV file,
// and adding a few books to a large one. Peak memory of the workbook append is
// reported against the uncompressed size of the sheet it rewrites.

#include "export/CSVFile.h"
#include "export/XLSXAppender.h"
#include "export/XLSXWriter.h"
#include "export/ZipFile.h"

#include "SampleBooks.h"

#include <benchmark/benchmark.h>

#include <QFile>

namespace {

constexpr int largeFile = 100'000;
constexpr int fewBooks = 100;

void writeWorkbook(benchmark::State &state)
{
    const QList<BookMetadata> books = sampleBooks(0, int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(XLSX::exportBooks(books));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(writeWorkbook)->Arg(largeFile)->Unit(benchmark::kMillisecond);

void writeCSV(benchmark::State &state)
{
    const QList<BookMetadata> books = sampleBooks(0, int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(CSVFile::exportBooks(books));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(writeCSV)->Arg(largeFile)->Unit(benchmark::kMillisecond);

void appendToWorkbook(benchmark::State &state)
{
    const QByteArray workbook = XLSX::exportBooks(sampleBooks(0, int(state.range(0))));
    // Half of the books are already there, so the ISBN lookup is exercised.
    const QList<BookMetadata> books = sampleBooks(int(state.range(0)) - fewBooks / 2, fewBooks);
    qint64 peak = 0;
    for (auto _ : state) {
        const qint64 before = peakResident(true);
        auto result = XLSX::append(books, workbook);
        peak = std::max(peak, peakResident(false) - before);
        benchmark::DoNotOptimize(result);
    }
    qint64 sheetBytes = 0;
    for (const ZipFile::Entry &entry : ZipFile::read(workbook).value_or(QList<ZipFile::Entry> {})) {
        if (entry.name == QStringLiteral("xl/worksheets/sheet1.xml"))
            sheetBytes = entry.uncompressedSize;
    }
    state.counters["workbookMB"] = double(workbook.size()) / 1e6;
    state.counters["sheetMB"] = double(sheetBytes) / 1e6;
    state.counters["peakExtraMB"] = double(peak) / 1e6;
    state.counters["peakPerSheetByte"] = sheetBytes ? double(peak) / double(sheetBytes) : 0;
}
BENCHMARK(appendToWorkbook)->Arg(largeFile)->Unit(benchmark::kMillisecond)->Iterations(5);
} // namespace

BENCHMARK_MAIN();
