/*
 * Implements the sliding-window limiter. reserve keeps the last maxRequests starts under a mutex
 * and places each new start at least one window after the start that many places back. Open
 * Library allows five starts per two seconds, and the other catalogues one per second.
 */
#include "RateLimiter.h"

using namespace std::chrono_literals;

RateLimiter::RateLimiter(int maxRequests, std::chrono::nanoseconds window,
                         std::shared_ptr<Clock> clock)
    : m_maxRequests(std::max(maxRequests, 1))
    , m_window(window)
    , m_clock(std::move(clock))
{ }

std::chrono::nanoseconds RateLimiter::reserve(std::chrono::nanoseconds now)
{
    QMutexLocker lock(&m_mutex);
    auto start = now;
    // With five per two seconds and five starts at 0 s, a caller at 0.1 s gets 2 s. Only the start
    // maxRequests places back decides, so older ones are dropped.
    if (m_starts.size() >= size_t(m_maxRequests))
        start = std::max(now, m_starts[m_starts.size() - size_t(m_maxRequests)] + m_window);
    m_starts.push_back(start);
    while (m_starts.size() > size_t(m_maxRequests))
        m_starts.pop_front();
    return start;
}

QCoro::Task<bool> RateLimiter::wait(SleepGroup &sleeps)
{
    const auto start = reserve(m_clock->elapsed());
    // The clock is read again, so time spent reserving shortens the sleep.
    co_return co_await sleeps.sleep(start - m_clock->elapsed());
}

namespace {

RateLimiter &sharedLimiter(int maxRequests, std::chrono::nanoseconds window)
{
    // Deliberately never destroyed: lookups may still reserve while the
    // process ends.
    return *new RateLimiter(maxRequests, window, std::make_shared<SystemClock>());
}

} // namespace

RateLimiter &RateLimiter::openLibrary()
{
    static RateLimiter &limiter = sharedLimiter(5, 2s);
    return limiter;
}

RateLimiter &RateLimiter::ndl()
{
    static RateLimiter &limiter = sharedLimiter(1, 1s);
    return limiter;
}

RateLimiter &RateLimiter::dnb()
{
    static RateLimiter &limiter = sharedLimiter(1, 1s);
    return limiter;
}

RateLimiter &RateLimiter::bnf()
{
    static RateLimiter &limiter = sharedLimiter(1, 1s);
    return limiter;
}

RateLimiter &RateLimiter::bne()
{
    static RateLimiter &limiter = sharedLimiter(1, 1s);
    return limiter;
}
