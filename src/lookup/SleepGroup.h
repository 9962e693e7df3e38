#pragma once

#include "model/Clock.h"

#include <QObject>

#include <chrono>
#include <coroutine>
#include <map>
#include <memory>

// Timed waits of the coroutines of one thread, on an injected monotonic
// clock. Every wait can be ended early with wakeAll(), so that an owner that
// stops leaves no coroutine suspended behind it.
class SleepGroup
{
public:
    class Sleep;

    explicit SleepGroup(std::shared_ptr<Clock> clock);
    ~SleepGroup();
    SleepGroup(const SleepGroup &) = delete;
    SleepGroup &operator=(const SleepGroup &) = delete;

    // co_await gives true when the delay has passed, false when woken early.
    // A delay of zero or less does not suspend.
    Sleep sleep(std::chrono::nanoseconds delay);
    // Ends every running wait with false; later waits end at once with false.
    void wakeAll();

    class Sleep
    {
    public:
        bool await_ready() noexcept;
        void await_suspend(std::coroutine_handle<> handle);
        bool await_resume() const noexcept { return !m_woken; }

    private:
        friend class SleepGroup;
        Sleep(SleepGroup &group, std::chrono::nanoseconds delay)
            : m_group(group)
            , m_delay(delay)
        { }

        SleepGroup &m_group;
        std::chrono::nanoseconds m_delay;
        std::coroutine_handle<> m_handle;
        bool m_woken = false;
    };

private:
    void finish(quint64 id, bool woken);

    std::shared_ptr<Clock> m_clock;
    // The scheduled tasks are bound to this object: they are dropped with it.
    QObject m_context;
    std::map<quint64, Sleep *> m_waiting;
    quint64 m_nextID = 0;
    bool m_stopped = false;
};
