// Adding a pile of books to a large CSV file, against Python's csv module
// doing the same (bench/export/csv_compare.py): read the file, collect the
// ISBN column, add the books it lacks. Half of the 100 books are already
// there. Time must grow linearly with the file; peak memory stays within
// three times the file's size.

#include "export/CSVFile.h"
#include "export/ExportService.h"

#include "SampleBooks.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

constexpr int fewBooks = 100;

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Seconds Python's csv module takes for the same append to a file of rows
// rows, or 0 without Python.
double pythonSeconds(const QByteArray &file, int rows)
{
    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("books.csv"));
    writeAll(path, file);
    const int first = rows - fewBooks / 2;
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral(VARNELO_BENCH_DIR "/csv_compare.py"), path, QString::number(first),
                  QString::number(fewBooks)});
    if (!python.waitForFinished(600'000) || python.exitCode() != 0)
        return 0;
    return python.readAllStandardOutput().trimmed().toDouble();
}

void compareWithPython(benchmark::State &state, const QByteArray &file, int rows, double seconds)
{
    const double python = pythonSeconds(file, rows);
    const double ours =
        seconds / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["pythonMs"] = python * 1000;
    state.counters["ratioToPython"] = python > 0 ? ours / python : 0;
}

// Read, append, and the atomic write back (fsync included), as the user's
// append runs.
void appendToCSVFile(benchmark::State &state)
{
    const int rows = int(state.range(0));
    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("books.csv"));
    const QByteArray original = CSVFile::exportBooks(sampleBooks(0, rows));
    const QList<BookMetadata> books = sampleBooks(rows - fewBooks / 2, fewBooks);
    qint64 peak = 0;
    qint64 elapsed = 0; // ns
    for (auto _ : state) {
        state.PauseTiming();
        writeAll(path, original);
        const qint64 before = peakResident(true);
        QElapsedTimer timer;
        timer.start();
        state.ResumeTiming();
        const auto result = ExportService::appendBooks(books, path);
        state.PauseTiming();
        elapsed += timer.nsecsElapsed();
        peak = std::max(peak, peakResident(false) - before);
        if (!std::holds_alternative<AppendResult>(result))
            state.SkipWithError("append failed");
        state.ResumeTiming();
    }
    state.SetComplexityN(rows);
    state.counters["fileMB"] = double(original.size()) / 1e6;
    state.counters["peakPerFileByte"] = double(peak) / double(original.size());
    if (rows == 100'000)
        compareWithPython(state, original, rows, double(elapsed) / 1e9);
}
BENCHMARK(appendToCSVFile)
    ->RangeMultiplier(10)
    ->Range(1'000, 1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Complexity(benchmark::oN);

// The appender alone, on the file's bytes in memory.
void appendToCSVBytes(benchmark::State &state)
{
    const int rows = int(state.range(0));
    const QByteArray original = CSVFile::exportBooks(sampleBooks(0, rows));
    const QList<BookMetadata> books = sampleBooks(rows - fewBooks / 2, fewBooks);
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state)
        benchmark::DoNotOptimize(CSVFile::append(books, original));
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    state.counters["fileMB"] = double(original.size()) / 1e6;
    compareWithPython(state, original, rows, seconds);
}
BENCHMARK(appendToCSVBytes)->Arg(100'000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
