/*
 * Implements the real clock: UTC wall time, steady_clock for monotonic time, and QTimer single
 * shots for delayed tasks.
 */
#include "Clock.h"

#include <QTimer>

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTimeUtc();
}

std::chrono::nanoseconds SystemClock::elapsed() const
{
    return std::chrono::steady_clock::now().time_since_epoch();
}

void SystemClock::schedule(std::chrono::nanoseconds delay, QObject *context,
                           std::function<void()> task)
{
    // Rounding up keeps a task from firing early (1.2 ms waits 2 ms); a negative delay is clamped
    // to zero.
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(delay);
    QTimer::singleShot(std::max(ms, std::chrono::milliseconds(0)), Qt::PreciseTimer, context,
                       std::move(task));
}
