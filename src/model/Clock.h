#pragma once

#include <QDateTime>
#include <QObject>

#include <chrono>
#include <functional>

// Time as the system's timed work sees it: the wall clock for timestamps and
// monotonic delays for sleeps. Tests inject a clock they advance by hand.
class Clock
{
public:
    virtual ~Clock() = default;

    // The current wall-clock time, for timestamps stored in files.
    virtual QDateTime now() const = 0;
    // Monotonic time since an arbitrary start, for spacing and delays.
    virtual std::chrono::nanoseconds elapsed() const = 0;
    // Runs task on context's thread once delay has passed on the monotonic
    // clock; dropped when context is destroyed first.
    virtual void schedule(std::chrono::nanoseconds delay, QObject *context,
                          std::function<void()> task) = 0;
};

// The real clocks: QDateTime and precise QTimer single shots.
class SystemClock final : public Clock
{
public:
    QDateTime now() const override;
    std::chrono::nanoseconds elapsed() const override;
    void schedule(std::chrono::nanoseconds delay, QObject *context,
                  std::function<void()> task) override;
};
