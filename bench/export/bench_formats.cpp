// Every bibliographic writer on 10,000 books: books/s and MB/s of output.

#include "export/BibTeX.h"
#include "export/CSLJSON.h"
#include "export/EndNoteXML.h"
#include "export/MARCExport.h"
#include "export/MODS.h"
#include "export/RDFFormats.h"
#include "export/TaggedFormats.h"

#include <benchmark/benchmark.h>

#include <QList>

namespace {

// Books like a real export: accented and non-Latin text, two authors (one in
// ten corporate), tags, notes with markup characters, and many shared
// citation-key bases.
QList<BookMetadata> books(int count)
{
    // The five titles cycle by i % 5, mixing plain Latin, accented, Japanese and Cyrillic text.
    static const QStringList titles {
        QStringLiteral("Salt Roads"), QStringLiteral("Éléments de géométrie"),
        QStringLiteral("吾輩は猫である"), QStringLiteral("Война и мир"),
        QStringLiteral("The Field Guide")};
    QList<BookMetadata> list;
    list.reserve(count);
    for (int i = 0; i < count; ++i) {
        BookMetadata book;
        book.title = titles[i % titles.size()];
        // Every third book gets a subtitle whose number is i % 7, 0 to 6.
        if (i % 3 == 0)
            book.subtitle = QStringLiteral("A Study in %1 Parts").arg(i % 7);
        // When i is a multiple of 10, the second author has an empty given name and a corporate
        // family name.
        book.authors = {
            {QStringLiteral("Ada"), QStringLiteral("Moreno")},
            {i % 10 == 0 ? QString() : QStringLiteral("Jürgen"),
             i % 10 == 0 ? QStringLiteral("Example Society") : QStringLiteral("Müller")}};
        book.publisher = QStringLiteral("Atelier Nord & Fils");
        book.place = QStringLiteral("Lyon");
        book.publicationYear = 1950 + i % 70;
        // Odd books get "320", even ones "xii, 320".
        book.numberOfPages = i % 2 ? QStringLiteral("320") : QStringLiteral("xii, 320");
        // i is added to 1000000000 and zero-padded to ten digits: book 42 gets 9781000000042.
        book.isbn = QStringLiteral("978%1").arg(1000000000 + i, 10, 10, QLatin1Char('0'));
        book.url = QStringLiteral("https://example.org/books/%1?format=html&lang=en").arg(i);
        book.tags = {QStringLiteral("History"), QStringLiteral("Maps <old>")};
        book.note = QStringLiteral("Note with \"quotes\" & <markup> for book %1.").arg(i);
        list << book;
    }
    return list;
}

const QList<BookMetadata> &tenThousand()
{
    // Built on the first call and kept, so every benchmark shares one list and its construction is
    // outside the timed loops.
    static const QList<BookMetadata> list = books(10000);
    return list;
}

template<typename Writer>
void write(benchmark::State &state, Writer writer)
{
    const QList<BookMetadata> &input = tenThousand();
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QByteArray output = writer(input);
        // Only the last output's size is kept, and bytes processed multiplies it by the iteration
        // count, which holds because every iteration writes the same input.
        bytes = output.size();
        benchmark::DoNotOptimize(output.constData());
    }
    // Items are books, so the report gives books per second.
    state.SetItemsProcessed(state.iterations() * input.size());
    state.SetBytesProcessed(state.iterations() * bytes);
}

// Adapts writers that return QString; the UTF-8 conversion is included in the time.
template<QString (*writer)(const QList<BookMetadata> &)>
QByteArray utf8(const QList<BookMetadata> &books)
{
    return writer(books).toUtf8();
}

QByteArray contextObjectNow(const QList<BookMetadata> &books)
{
    // Wraps ExportService::contextObject the same way utf8 wraps the other writers.
    return ExportService::contextObject(books).toUtf8();
}

} // namespace

using namespace ExportService;

BENCHMARK_CAPTURE(write, ris, utf8<ris>)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(write, refer, utf8<refer>)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(write, refworks, utf8<refworks>)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(write, webOfScience, utf8<webOfScience>)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(write, bibtex, utf8<bibtex>)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(write, biblatex, utf8<biblatex>)->Unit(benchmark::kMillisecond);
// cslJSON and marc are passed without the utf8 adapter; their results are used as QByteArray
// directly.
BENCHMARK_CAPTURE(write, cslJSON, cslJSON)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(write, marc, marc)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(write, marcxml, utf8<marcxml>)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(write, mods, utf8<mods>)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(write, endnoteXML, utf8<endnoteXML>)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(write, zoteroRDF, utf8<zoteroRDF>)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(write, bibliontology, utf8<bibliontology>)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(write, dublinCore, utf8<dublinCore>)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(write, contextObject, contextObjectNow)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
