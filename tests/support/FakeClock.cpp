/*
 * Keeps a virtual elapsed time and a list of tasks; advance() runs due tasks one at a time by due
 * time, then by scheduling order.
 */
#include "FakeClock.h"

#include <algorithm>

QDateTime FakeClock::now() const
{
    return m_start.addMSecs(
        std::chrono::duration_cast<std::chrono::milliseconds>(m_elapsed).count());
}

void FakeClock::schedule(std::chrono::nanoseconds delay, QObject *context,
                         std::function<void()> task)
{
    // Negative delays count as zero; order breaks ties between equal due times.
    m_tasks.push_back({m_elapsed + std::max(delay, std::chrono::nanoseconds(0)), m_nextOrder++,
                       context, context != nullptr, std::move(task)});
}

void FakeClock::advance(std::chrono::nanoseconds by)
{
    const auto target = m_elapsed + by;
    for (;;) {
        auto next =
            std::min_element(m_tasks.begin(), m_tasks.end(), [](const Task &a, const Task &b) {
                return a.due != b.due ? a.due < b.due : a.order < b.order;
            });
        if (next == m_tasks.end() || next->due > target)
            break;
        // Taken out before running, so a task may schedule more, which run in this advance if due
        // by target.
        Task task = std::move(*next);
        m_tasks.erase(next);
        m_elapsed = task.due;
        // A task whose context was destroyed is dropped unrun; a null context always runs.
        if (!task.hasContext || task.context)
            task.run();
    }
    m_elapsed = target;
}
