/*
 * Each co_await of a Sleep registers it under a fresh id and schedules a clock task calling
 * finish(id, false); wakeAll() calls finish(id, true) instead. Only ids still registered are
 * resumed, so whichever call comes second does nothing.
 */
#include "SleepGroup.h"

SleepGroup::SleepGroup(std::shared_ptr<Clock> clock)
    : m_clock(std::move(clock))
{ }

SleepGroup::~SleepGroup()
{
    wakeAll();
}

SleepGroup::Sleep SleepGroup::sleep(std::chrono::nanoseconds delay)
{
    return Sleep(*this, delay);
}

void SleepGroup::wakeAll()
{
    m_stopped = true;
    // A resumed coroutine may start or end other waits: take one at a time.
    while (!m_waiting.empty())
        finish(m_waiting.begin()->first, true);
}

void SleepGroup::finish(quint64 id, bool woken)
{
    const auto it = m_waiting.find(id);
    // A timer that fires after wakeAll(), or a second wake, ends here.
    if (it == m_waiting.end())
        return;
    Sleep *sleep = it->second;
    // Erased before resuming, since the resumed coroutine may change m_waiting.
    m_waiting.erase(it);
    sleep->m_woken = woken;
    sleep->m_handle.resume();
}

bool SleepGroup::Sleep::await_ready() noexcept
{
    m_woken = m_group.m_stopped;
    return m_woken || m_delay <= std::chrono::nanoseconds(0);
}

void SleepGroup::Sleep::await_suspend(std::coroutine_handle<> handle)
{
    m_handle = handle;
    SleepGroup *group = &m_group;
    const quint64 id = group->m_nextID++;
    group->m_waiting.emplace(id, this);
    group->m_clock->schedule(m_delay, &group->m_context, [group, id] { group->finish(id, false); });
}
