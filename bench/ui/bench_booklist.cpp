// Adding books to a session shown in the main window's list and finishing
// their lookups: the list's cost per change must not grow with the list, so
// the time per book stays flat from a few hundred books to a few thousand.
// Once with short texts that fit one line, once with a long title and a long
// failure message in every row, so that every row wraps.

#include "FakeLookupService.h"
#include "SampleISBN.h"
#include "model/Announcer.h"
#include "model/ScanSession.h"
#include "ui/BookListModel.h"
#include "ui/BookListView.h"
#include "ui/MotionPreference.h"

#include <QApplication>
#include <QEventLoop>

#include <benchmark/benchmark.h>

namespace {

class SilentAnnouncer final : public Announcer
{
public:
    void post(const QString &, int) override { }
};

bool anyLooking(const ScanSession &session)
{
    for (const ScannedBook &book : session.books()) {
        if (std::holds_alternative<ScannedBook::Looking>(book.state))
            return true;
    }
    return false;
}

// Every third book is found, the others fail.
void answer(FakeLookupService &lookup, int count, bool longTexts)
{
    const QString words = longTexts ? QStringLiteral(" with a subtitle that goes on and on about"
                                                     " what the book holds, as some do")
                                    : QString();
    for (int n = 0; n < count; ++n) {
        if (n % 3 == 0) {
            BookMetadata metadata;
            metadata.isbn = sampleISBN(n);
            metadata.title = QStringLiteral("Book %1").arg(n) + words;
            metadata.authors = {{QStringLiteral("Given"), QStringLiteral("Family")}};
            lookup.answers.insert(sampleISBN(n), metadata);
        } else if (longTexts) {
            lookup.answers.insert(
                sampleISBN(n),
                BookLookup::LookupError::network(QStringLiteral("%1").arg(n) + words));
        }
    }
}

void run(benchmark::State &state, bool longTexts)
{
    const int count = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        FakeLookupService lookup;
        answer(lookup, count, longTexts);
        SilentAnnouncer announcer;
        ScanSession session(std::nullopt, nullptr, lookup, announcer);
        MotionPreference motion;
        BookListView list(session, announcer, motion);
        list.resize(500, 600);
        list.show();
        QApplication::processEvents();
        state.ResumeTiming();

        for (int n = 0; n < count; ++n) {
            session.add(sampleISBN(n));
            QApplication::processEvents();
        }
        while (anyLooking(session))
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        benchmark::DoNotOptimize(list.bookModel()->rowCount());
    }
    state.SetComplexityN(count);
    state.SetItemsProcessed(state.iterations() * count);
}

void addAndLookUp(benchmark::State &state)
{
    run(state, false);
}
BENCHMARK(addAndLookUp)
    ->RangeMultiplier(2)
    ->Range(250, 8000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void addAndLookUpLongTexts(benchmark::State &state)
{
    run(state, true);
}
BENCHMARK(addAndLookUpLongTexts)
    ->RangeMultiplier(2)
    ->Range(250, 8000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace
