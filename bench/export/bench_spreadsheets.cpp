// Costs that grow with the user's files: writing a large workbook or CSV file,
// and adding a few books to a large one. Peak memory of the workbook append is
// reported against the uncompressed size of the sheet it rewrites, that of the
// workbook writer against the finished file. The workbook lines carry their
// anchor's time (libxlsxwriter, openpyxl) and our time as a ratio of it.

#include "export/CSVFile.h"
#include "export/XLSXAppender.h"
#include "export/XLSXWriter.h"
#include "export/XMLPartReader.h"
#include "export/ZipFile.h"

#include "SampleBooks.h"
#include "WorkbookAnchors.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

namespace {

constexpr int largeFile = 100'000;
constexpr int fewBooks = 100;

// A book with only a title, an ISBN and a year: rows short enough that a
// sheet of a million stays within the 300 MB a member may inflate to.
BookMetadata leanBook(int i)
{
    BookMetadata book;
    book.title = QStringLiteral("Volume %1").arg(i);
    book.isbn = QStringLiteral("978%1").arg(i, 10, 10, QLatin1Char('0'));
    book.publicationYear = 1950 + i % 70;
    return book;
}

qint64 memberSize(const QByteArray &workbook, const QString &name)
{
    for (const ZipFile::Entry &entry : ZipFile::read(workbook).value_or(QList<ZipFile::Entry> {})) {
        if (entry.name == name)
            return entry.uncompressedSize;
    }
    return 0;
}

// Mean seconds per iteration of the work alone, and the largest rise of
// resident memory during one.
template<typename Work>
std::pair<double, qint64> measured(benchmark::State &state, Work work)
{
    qint64 nanoseconds = 0;
    qint64 peak = 0;
    for (auto _ : state) {
        const qint64 before = peakResident(true);
        QElapsedTimer timer;
        timer.start();
        work();
        nanoseconds += timer.nsecsElapsed();
        peak = std::max(peak, peakResident(false) - before);
    }
    return {double(nanoseconds) / 1e9 / double(state.iterations()), peak};
}

// Our mean time per iteration set beside the anchor's, as their ratio.
void compare(benchmark::State &state, double ourSeconds, std::optional<double> anchorSeconds)
{
    state.counters["ours_s"] = ourSeconds;
    if (!anchorSeconds || *anchorSeconds <= 0) {
        state.SetLabel("anchor not available");
        return;
    }
    state.counters["anchor_s"] = *anchorSeconds;
    state.counters["ratio"] = ourSeconds / *anchorSeconds;
}

// Writing a workbook of n sample books: time per row stays flat (linear
// time), and so does the peak beyond the finished file's size.
void writeWorkbook(benchmark::State &state)
{
    const QList<BookMetadata> books = sampleBooks(0, int(state.range(0)));
    qint64 fileBytes = 0;
    const auto [ours, peak] = measured(state, [&] { fileBytes = XLSX::exportBooks(books).size(); });
    QTemporaryDir dir;
    compare(state, ours,
            Anchors::libxlsxwriterSeconds(books, dir.filePath(QStringLiteral("anchor.xlsx"))));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["fileMB"] = double(fileBytes) / 1e6;
    state.counters["peakExtraMB"] = double(peak) / 1e6;
    state.counters["peakOverFileMB"] = double(peak - fileBytes) / 1e6;
}
BENCHMARK(writeWorkbook)
    ->RangeMultiplier(10)
    ->Range(1'000, 1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

void writeCSV(benchmark::State &state)
{
    const QList<BookMetadata> books = sampleBooks(0, int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(CSVFile::exportBooks(books));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(writeCSV)->Arg(largeFile)->Unit(benchmark::kMillisecond);

// Adding 100 books (50 already there) to a workbook of n books, made by
// `make`; the openpyxl anchor runs once when `anchor` is set.
void appendToWorkbook(benchmark::State &state, BookMetadata (*make)(int), bool anchor)
{
    const int n = int(state.range(0));
    const QByteArray workbook = XLSX::exportBooks(booksOf(make, 0, n));
    const QList<BookMetadata> books = booksOf(make, n - fewBooks / 2, fewBooks);
    const auto [ours, peak] =
        measured(state, [&] { benchmark::DoNotOptimize(XLSX::append(books, workbook)); });
    if (anchor) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("books.xlsx"));
        QFile file(path);
        const bool written = file.open(QIODevice::WriteOnly) && file.write(workbook) > 0;
        file.close();
        compare(state, ours,
                written ? Anchors::openpyxlAppendSeconds(path, n - fewBooks / 2, fewBooks)
                        : std::nullopt);
    }
    const qint64 sheetBytes = memberSize(workbook, QStringLiteral("xl/worksheets/sheet1.xml"));
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["workbookMB"] = double(workbook.size()) / 1e6;
    state.counters["sheetMB"] = double(sheetBytes) / 1e6;
    state.counters["peakExtraMB"] = double(peak) / 1e6;
    state.counters["peakPerSheetByte"] = sheetBytes ? double(peak) / double(sheetBytes) : 0;
}
BENCHMARK_CAPTURE(appendToWorkbook, typicalBooks, sampleBook, true)
    ->Arg(largeFile)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
// Linear growth: items per second stays flat from a thousand rows to a million.
BENCHMARK_CAPTURE(appendToWorkbook, leanBooks, leanBook, false)
    ->RangeMultiplier(10)
    ->Range(1'000, 1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// A 17 KB workbook whose shared string of 10 MB fills 1,000 cells of the
// ISBN and title columns: the append stays within a small multiple of
// reading the file once (unzipping, inflating and parsing every member).
void appendToHostileSharedStrings(benchmark::State &state)
{
    const QByteArray huge = QByteArray("9783161484100 ").repeated(750'000);
    QByteArray sheet = "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c>"
                       "<c r=\"B1\" t=\"s\"><v>1</v></c></row>";
    for (int r = 2; r <= 1000; ++r) {
        const QByteArray n = QByteArray::number(r);
        sheet += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"s\"><v>2</v></c><c r=\"B" + n
            + "\" t=\"s\"><v>2</v></c></row>";
    }
    sheet += "</sheetData></worksheet>";
    const QByteArray workbook = ZipFile::write({
        ZipFile::Entry(
            QStringLiteral("xl/workbook.xml"),
            "<workbook xmlns:r=\"r\"><sheets><sheet r:id=\"rId1\"/></sheets></workbook>"),
        ZipFile::Entry(QStringLiteral("xl/_rels/workbook.xml.rels"),
                       "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/s.xml\"/>"
                       "</Relationships>"),
        ZipFile::Entry(QStringLiteral("xl/sharedStrings.xml"),
                       "<sst><si><t>Title</t></si><si><t>ISBN</t></si><si><t>" + huge
                           + "</t></si></sst>"),
        ZipFile::Entry(QStringLiteral("xl/worksheets/s.xml"), sheet),
    });
    const QList<BookMetadata> books = sampleBooks(0, fewBooks);
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state)
        benchmark::DoNotOptimize(XLSX::append(books, workbook));
    const double ours = double(timer.nsecsElapsed()) / 1e9 / double(state.iterations());
    timer.restart();
    constexpr int reads = 20;
    for (int i = 0; i < reads; ++i) {
        const QList<ZipFile::Entry> entries =
            ZipFile::read(workbook).value_or(QList<ZipFile::Entry> {});
        for (const ZipFile::Entry &entry : entries) {
            const QByteArray contents = entry.contents().value_or(QByteArray());
            XLSX::PartReader reader(contents);
            while (!reader.atEnd())
                benchmark::DoNotOptimize(reader.readNext());
        }
    }
    compare(state, ours, double(timer.nsecsElapsed()) / 1e9 / reads);
    state.counters["workbookKB"] = double(workbook.size()) / 1e3;
}
BENCHMARK(appendToHostileSharedStrings)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
