#pragma once

#include "model/Clock.h"

#include <QPointer>
#include <QTimeZone>

#include <vector>

// A clock that moves only when the test advances it; scheduled tasks run in
// time order during advance().
class FakeClock final : public Clock
{
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC))
        : m_start(std::move(start))
    { }

    QDateTime now() const override;
    std::chrono::nanoseconds elapsed() const override { return m_elapsed; }
    void schedule(std::chrono::nanoseconds delay, QObject *context,
                  std::function<void()> task) override;

    // Moves time forward, running every task that falls due on the way.
    void advance(std::chrono::nanoseconds by);
    // Tasks still waiting.
    size_t pendingCount() const { return m_tasks.size(); }

private:
    struct Task
    {
        std::chrono::nanoseconds due;
        quint64 order;
        QPointer<QObject> context;
        bool hasContext;
        std::function<void()> run;
    };

    QDateTime m_start;
    std::chrono::nanoseconds m_elapsed {0};
    quint64 m_nextOrder = 0;
    std::vector<Task> m_tasks;
};
