#pragma once

#include "SleepGroup.h"

#include <qcoro/qcorotask.h>

#include <QMutex>

#include <chrono>
#include <deque>
#include <memory>

// Spaces the requests to one catalogue: at most maxRequests starts within
// any window. Callers get a reserved start time at once and sleep until then
// on their own, so the limiter never queues anybody. Safe on any thread.
//
// Reservations are made on the monotonic clock, so that a change of the wall
// clock cannot hold lookups back.
class RateLimiter
{
public:
    RateLimiter(int maxRequests, std::chrono::nanoseconds window, std::shared_ptr<Clock> clock);
    RateLimiter(const RateLimiter &) = delete;
    RateLimiter &operator=(const RateLimiter &) = delete;

    // Reserves the next start for a caller arriving at now (monotonic time)
    // and gives that start: now, or the start maxRequests places back plus
    // the window when that is later.
    std::chrono::nanoseconds reserve(std::chrono::nanoseconds now);
    // Reserves a start now and sleeps in sleeps until it. True when the
    // caller may start; false when the sleep was cut short (the reservation
    // stays taken).
    QCoro::Task<bool> wait(SleepGroup &sleeps);

    // The shared limiters of the catalogues, one per process.
    static RateLimiter &openLibrary();
    static RateLimiter &ndl();
    static RateLimiter &dnb();
    static RateLimiter &bnf();
    static RateLimiter &bne();

private:
    const int m_maxRequests;
    const std::chrono::nanoseconds m_window;
    const std::shared_ptr<Clock> m_clock;
    QMutex m_mutex;
    std::deque<std::chrono::nanoseconds> m_starts; // oldest first
};
