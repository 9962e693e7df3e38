// The review screen over a long scan list: made and shown (what "Next" does
// on every visit) with Latin books and with Japanese ones, the memory it
// takes per book, the removal of every other book, and rows changing while it
// is shown. Its cost must follow the rows in view, not the list: the time per
// book stays flat, and the memory per book small.

#include "FakeLookupService.h"
#include "SampleISBN.h"
#include "lookup/ContactEmail.h"
#include "model/Announcer.h"
#include "model/Clock.h"
#include "model/ScanSession.h"
#include "ui/MotionPreference.h"
#include "ui/ReviewList.h"
#include "ui/ReviewView.h"

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <malloc.h>

namespace {

class SilentAnnouncer final : public Announcer
{
public:
    void post(const QString &, int) override { }
};

// Found books of every shape the screen shows, a failed one now and then.
QList<ScannedBook> books(int count)
{
    QList<ScannedBook> books;
    for (int n = 0; n < count; ++n) {
        if (n % 10 == 9) {
            books.append({QUuid::createUuid(), sampleISBN(n),
                          ScannedBook::Failed {QStringLiteral("No match found")}});
            continue;
        }
        BookMetadata record;
        record.isbn = sampleISBN(n);
        record.title = QStringLiteral("Book %1 of a list long enough to wrap now and then").arg(n);
        record.authors = {{QStringLiteral("Given"), QStringLiteral("Family")},
                          {QStringLiteral("Other"), QStringLiteral("Author")}};
        record.publisher = QStringLiteral("Publisher %1").arg(n % 50);
        if (n % 3)
            record.place = QStringLiteral("Place");
        record.publicationYear = 1900 + n % 120;
        record.tags = {QStringLiteral("tag"), QStringLiteral("another")};
        books.append({QUuid::createUuid(), record.isbn, ScannedBook::Found {record}});
    }
    return books;
}

// Found books from the Japanese catalogue: their texts are drawn with a
// fallback font, so every value is laid out to be measured.
QList<ScannedBook> japaneseBooks(int count)
{
    QList<ScannedBook> books;
    for (int n = 0; n < count; ++n) {
        BookMetadata record;
        record.isbn = sampleISBN(n);
        record.title = QStringLiteral("1冊20分、読まずに「わかる!」すごい読書術 %1").arg(n);
        record.authors = {{QStringLiteral("康弘"), QStringLiteral("渡邊")}};
        record.publisher = QStringLiteral("サンマーク出版");
        record.publicationYear = 1900 + n % 120;
        record.numberOfPages = QStringLiteral("254");
        record.tags = {QStringLiteral("速読法")};
        books.append({QUuid::createUuid(), record.isbn, ScannedBook::Found {record}});
    }
    return books;
}

// What a main window gives the screen, with nothing behind the export.
struct World
{
    QTemporaryDir dir;
    FakeLookupService lookup;
    SilentAnnouncer announcer;
    MotionPreference motion;
    ContactEmail contact {
        std::make_unique<QSettings>(dir.filePath(QStringLiteral("s.ini")), QSettings::IniFormat)};
    ScanSession session {std::nullopt, nullptr, lookup, announcer};

    explicit World(const QList<ScannedBook> &books) { session.setBooks(books); }

    WindowContext context()
    {
        return {session,
                contact,
                announcer,
                motion,
                std::make_shared<SystemClock>(),
                [] { return BarcodeCamera::Parts(); },
                [](QWidget *) { return std::unique_ptr<ExportService::FileChooser>(); }};
    }
};

// The screen made and shown as the main window does, laid out and painted.
std::unique_ptr<ReviewView> showScreen(World &world)
{
    auto view = std::make_unique<ReviewView>(world.context());
    view->resize(760, 620);
    view->show();
    for (int round = 0; round < 3; ++round)
        QApplication::processEvents();
    return view;
}

// The list lengths a review screen is measured at, up to a pile of 5,000.
void bookCounts(benchmark::internal::Benchmark *run)
{
    for (const int count : {250, 500, 1000, 2000, 5000})
        run->Arg(count);
    run->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
}

void showReview(benchmark::State &state, QList<ScannedBook> (*makeBooks)(int))
{
    const int count = int(state.range(0));
    World world(makeBooks(count));
    double bytes = 0;
    for (auto _ : state) {
        const std::size_t before = mallinfo2().uordblks;
        auto view = showScreen(world);
        state.PauseTiming();
        bytes = double(mallinfo2().uordblks) - double(before);
        benchmark::DoNotOptimize(view->list()->rowCount());
        view.reset();
        state.ResumeTiming();
    }
    state.counters["bytes_per_book"] = bytes / count;
    state.SetComplexityN(count);
}
BENCHMARK_CAPTURE(showReview, mixed, books)->Apply(bookCounts);
BENCHMARK_CAPTURE(showReview, japanese, japaneseBooks)->Apply(bookCounts);

void removeEveryOther(benchmark::State &state)
{
    const int count = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        World world(books(count));
        auto view = showScreen(world);
        QSet<QUuid> every, other;
        for (int n = 0; n < count; ++n) {
            const QUuid id = world.session.books()[n].id;
            (n % 2 ? other : every).insert(id);
        }
        // A selection across the list, kept for the rows that stay.
        QSet<QUuid> selected;
        for (int n = 0; n < count; n += 3)
            selected.insert(world.session.books()[n].id);
        view->list()->selectIds(selected);
        state.ResumeTiming();

        world.session.remove(every);
        QApplication::processEvents();
        benchmark::DoNotOptimize(view->list()->rowCount());
    }
    state.SetComplexityN(count);
}
BENCHMARK(removeEveryOther)->Apply(bookCounts);

// Lookups that end while the screen is shown: each row that changes costs
// the list a layout of its rows from their kept heights, not a measuring
// of them.
void changeRows(benchmark::State &state)
{
    constexpr int changes = 100;
    const int count = int(state.range(0));
    World world(books(count));
    auto view = showScreen(world);
    BookMetadata record;
    record.title = QStringLiteral("A title typed by hand");
    for (auto _ : state) {
        for (int n = 0; n < changes; ++n) {
            record.isbn = sampleISBN(n);
            world.session.update(world.session.books()[n * count / changes].id, record);
            QApplication::processEvents();
        }
    }
    state.SetComplexityN(count);
    state.SetItemsProcessed(state.iterations() * changes);
}
BENCHMARK(changeRows)
    ->Arg(250)
    ->Arg(1000)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace
