#include "model/AchievementTracker.h"
#include "model/Announcer.h"
#include "model/Clock.h"
#include "ui/AchievementPopup.h"
#include "ui/ConfettiView.h"
#include "ui/MotionPreference.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>

using namespace std::chrono_literals;

namespace {

// Time stands where the benchmark puts it.
class ManualClock final : public Clock
{
public:
    QDateTime now() const override { return {}; }
    std::chrono::nanoseconds elapsed() const override { return at; }
    void schedule(std::chrono::nanoseconds, QObject *, std::function<void()>) override { }

    std::chrono::nanoseconds at {0};
};

// One frame of the whole burst in a 1280 × 800 window: every particle alive,
// painted at the given age of the burst (clustered early, spread out later).
void confettiFrame(benchmark::State &state)
{
    auto clock = std::make_shared<ManualClock>();
    ConfettiView view(nullptr, {}, clock);
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.resize(1280, 800);
    view.show();
    clock->at = std::chrono::milliseconds(state.range(0));
    while (view.particleCount() < 180)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QImage frame(view.size(), QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::transparent);
    for (auto _ : state)
        view.render(&frame);
    state.counters["particles"] = view.particleCount();
}

class SilentAnnouncer final : public Announcer
{
public:
    void post(const QString &, int) override { }
};

// One frame of the whole popup in a 1280 × 800 window: the backdrop, the
// card and the burst as it flies, 0.6 s after the award.
void popupFrame(benchmark::State &state)
{
    AchievementTracker tracker(std::nullopt, {});
    SilentAnnouncer announcer;
    MotionPreference motion;
    QWidget window;
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.resize(1280, 800);
    AchievementPopup popup(&tracker, announcer, motion, &window);
    window.show();
    tracker.setPending(
        Award {Rank {10, QStringLiteral("Bookworm"), QStringLiteral("Ten books.")}, 10});
    QElapsedTimer flight;
    flight.start();
    while (flight.elapsed() < 600)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    QImage frame(window.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        window.render(&frame);
    state.counters["particles"] = popup.confetti()->particleCount();
}

} // namespace

BENCHMARK(confettiFrame)->Arg(300)->Arg(1000)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(popupFrame)->Unit(benchmark::kMicrosecond);
