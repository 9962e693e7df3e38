/*
 * Checks RateLimiter, which gives each request a start time so that at most maxRequests starts
 * fall in any one window. Its wait() coroutine sleeps on a SleepGroup until that start. A shared
 * FakeClock is moved by hand, so a test can stop one millisecond before a reserved start and then
 * exactly at it. Reservations are handed out in call order, and each one keeps its slot even when
 * its wait is cut short.
 */
#include "FakeClock.h"
#include "lookup/RateLimiter.h"

#include <qcoro/qcorotask.h>

#include <QtTest>

using namespace std::chrono_literals;
using std::chrono::milliseconds;

class RateLimiterTest : public QObject
{
    Q_OBJECT

private slots:
    void reservations_data();
    void reservations();
    void waitSleepsUntilTheReservedStart();
    void wokenWaitKeepsItsReservation();
};

void RateLimiterTest::reservations_data()
{
    QTest::addColumn<int>("maxRequests");
    QTest::addColumn<int>("window");
    // Arrival times and the starts they must get, in milliseconds.
    QTest::addColumn<QList<int>>("arrivals");
    QTest::addColumn<QList<int>>("starts");

    // Arrivals at 200 and 300 still queue behind the slot at 0, so each start is the previous
    // start plus 1000.
    QTest::newRow("one per second") << 1 << 1000 << QList {0, 200, 300} << QList {0, 1000, 2000};
    // Eleven arrivals at once with five per 2000 ms: five start at 0, the next five at 2000 and
    // the eleventh at 4000.
    QTest::newRow("five per two seconds")
        << 5 << 2000 << QList {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}
        << QList {0, 0, 0, 0, 0, 2000, 2000, 2000, 2000, 2000, 4000};
    QTest::newRow("window ends exactly now") << 1 << 1000 << QList {0, 1000} << QList {0, 1000};
    // An arrival exactly one window after the last start goes at once, as the row above shows. One
    // millisecond earlier, it is pushed to 1000.
    QTest::newRow("window ends just after now") << 1 << 1000 << QList {0, 999} << QList {0, 1000};
    // After a long gap the start is the arrival itself, not the next free slot after the old ones.
    QTest::newRow("long gap") << 1 << 1000 << QList {0, 0, 60000} << QList {0, 1000, 60000};
    QTest::newRow("long gap after a full window")
        << 5 << 2000 << QList {0, 0, 0, 0, 0, 9000, 9000} << QList {0, 0, 0, 0, 0, 9000, 9000};
}

void RateLimiterTest::reservations()
{
    QFETCH(int, maxRequests);
    QFETCH(int, window);
    QFETCH(QList<int>, arrivals);
    QFETCH(QList<int>, starts);

    RateLimiter limiter(maxRequests, milliseconds(window), std::make_shared<FakeClock>());
    QList<int> given;
    // Each arrival is shifted by 10000 ms before reserve() and each start is shifted back. The
    // table can count from zero while the limiter sees times well past zero.
    for (int arrival : arrivals)
        given.append(int(std::chrono::duration_cast<milliseconds>(
                             limiter.reserve(milliseconds(10000 + arrival)))
                             .count())
                     - 10000);
    QCOMPARE(given, starts);
}

void RateLimiterTest::waitSleepsUntilTheReservedStart()
{
    auto clock = std::make_shared<FakeClock>();
    RateLimiter limiter(1, 1s, clock);
    SleepGroup sleeps(clock);

    QCoro::Task<bool> first = limiter.wait(sleeps);
    QVERIFY(first.isReady());
    QCoro::Task<bool> second = limiter.wait(sleeps);
    QVERIFY(!second.isReady());
    clock->advance(999ms);
    QVERIFY(!second.isReady());
    clock->advance(1ms);
    QVERIFY(second.isReady());
    // waitFor yields true for a wait that ran all the way to its start.
    QVERIFY(QCoro::waitFor(second));

    // Long after the last start there is nothing to wait for.
    clock->advance(30s);
    QVERIFY(limiter.wait(sleeps).isReady());
    // No sleep is left queued on the clock once a wait returns at once.
    QCOMPARE(clock->pendingCount(), size_t(0));
}

void RateLimiterTest::wokenWaitKeepsItsReservation()
{
    auto clock = std::make_shared<FakeClock>();
    RateLimiter limiter(1, 1s, clock);
    SleepGroup sleeps(clock);

    QVERIFY(limiter.wait(sleeps).isReady());
    QCoro::Task<bool> woken = limiter.wait(sleeps); // reserved at +1 s
    // wakeAll ends the pending sleep early, and the wait then yields false instead of reaching its
    // start.
    sleeps.wakeAll();
    QVERIFY(woken.isReady());
    QVERIFY(!QCoro::waitFor(woken));
    // The slot at +1 s stays taken: the next caller gets +2 s.
    QCOMPARE(limiter.reserve(clock->elapsed()), clock->elapsed() + 2s);
}

QTEST_GUILESS_MAIN(RateLimiterTest)
#include "tst_ratelimiter.moc"
