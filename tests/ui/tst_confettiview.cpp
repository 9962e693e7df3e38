/*
 * Tests ConfettiView, an overlay placed over a parent widget. A FakeClock drives its time and a
 * seeded engine gives its randomness, so particle counts repeat exactly from run to run. The tests
 * expect one burst on the first layout with a positive width, growth to 180 particles, and an
 * empty, stopped view once the last lifetime ends. They also expect the view to let mouse hits
 * reach the widgets beneath it.
 */
#include "ui/ConfettiView.h"

#include "FakeClock.h"

#include <QPushButton>
#include <QTest>

#include <random>

using namespace std::chrono_literals;

// A view over a window-sized parent, driven by a fake clock and a seeded
// random source.
struct Burst
{
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    // The fixed seed makes every run draw the same sequence. It is declared before the view, whose
    // random source reads it.
    std::mt19937 engine {7};
    QWidget window;
    QPushButton *beneath = new QPushButton(QStringLiteral("Beneath"), &window);
    // Each call of the random source draws one value in [0, 1) from the shared engine.
    ConfettiView *view = new ConfettiView(
        &window, [this] { return std::uniform_real_distribution<double>(0, 1)(engine); }, clock);

    explicit Burst(QSize size = QSize(400, 400))
    {
        // The window is always 400 by 400 and only the view's size varies. This lets a test start
        // the view at zero width.
        window.resize(400, 400);
        beneath->setGeometry(150, 150, 100, 100);
        view->resize(size);
    }
};

class TestConfettiView : public QObject
{
    Q_OBJECT

private slots:
    void emitterPosition_data()
    {
        QTest::addColumn<std::optional<QPointF>>("origin");
        QTest::addColumn<QPointF>("expected");
        // y grows downwards here: no flip into bottom-up coordinates.
        QTest::newRow("origin") << std::optional<QPointF>(QPointF(100, 50)) << QPointF(100, 50);
        // With no origin the emitter sits at the view's centre, 400 / 2 = 200 on each axis.
        QTest::newRow("none: the centre") << std::optional<QPointF>() << QPointF(200, 200);
    }

    void emitterPosition()
    {
        QFETCH(std::optional<QPointF>, origin);
        QFETCH(QPointF, expected);
        Burst burst;
        burst.view->setOrigin(origin);
        burst.window.show();
        QCOMPARE(burst.view->emitterPosition(), expected);
        // Showing the window with a 400-wide view is enough to fire the burst.
        QVERIFY(burst.view->hasFired());
    }

    void firesOnceOnFirstPositiveWidth()
    {
        // A zero width holds the burst back even though the window is shown.
        Burst burst(QSize(0, 400));
        burst.window.show();
        QVERIFY(!burst.view->hasFired());
        QVERIFY(!burst.view->isAnimating());
        QCOMPARE(burst.view->particleCount(), 0);

        burst.view->resize(400, 400);
        QVERIFY(burst.view->hasFired());
        QVERIFY(burst.view->isAnimating());
        burst.clock->advance(1s);
        // The count grows only as the view's updates are processed, so the test polls. 180 is the
        // full burst.
        QTRY_COMPARE(burst.view->particleCount(), 180);

        // A later layout moves the emitter and nothing more.
        burst.view->resize(600, 300);
        // The emitter moves to the new centre: 600 / 2 = 300 and 300 / 2 = 150.
        QCOMPARE(burst.view->emitterPosition(), QPointF(300, 150));
        burst.clock->advance(100ms);
        QTest::qWait(50);
        // The count is still 180, so the resize emitted no second burst.
        QCOMPARE(burst.view->particleCount(), 180);
    }

    void burstLivesOutItsLifetimeThenStops()
    {
        Burst burst;
        burst.window.show();
        QCOMPARE(burst.view->particleCount(), 12); // the first birth of each cell
        burst.clock->advance(100ms);
        QTRY_VERIFY(burst.view->particleCount() > 12);
        // Something of the palette is painted around the emitter.
        const QImage picture = burst.view->grab().toImage();
        int painted = 0;
        // Scans the 200 by 200 square centred on the emitter at (200, 200), counting pixels with
        // any alpha.
        for (int y = 100; y < 300; ++y)
            for (int x = 100; x < 300; ++x)
                painted += qAlpha(picture.pixel(x, y)) > 0;
        QVERIFY2(painted > 100, qPrintable(QString::number(painted)));

        burst.clock->advance(200ms);
        // All births are done by 0 + 100 + 200 = 300 ms.
        QTRY_COMPARE(burst.view->particleCount(), 180);
        // The shortest lifetime is 2.5 s.
        burst.clock->advance(2100ms);
        // At 2400 ms, still under the 2.5 s shortest lifetime, no particle has died yet.
        QTest::qWait(50);
        QCOMPARE(burst.view->particleCount(), 180);
        QVERIFY(burst.view->isAnimating());
        // The longest is 4.5 s after the last birth.
        burst.clock->advance(2500ms);
        // At 4900 ms the last birth, at most at 300 ms, is past its 4.5 s limit of 4800 ms.
        QTRY_VERIFY(!burst.view->isAnimating());
        QCOMPARE(burst.view->particleCount(), 0);
    }

    void clicksPassThrough()
    {
        Burst burst;
        burst.window.show();
        // The view covers the whole window, yet the hit goes to the button beneath. Qt's childAt
        // skips widgets that are transparent for mouse events, and the view is expected to be one.
        QCOMPARE(burst.window.childAt(200, 200), burst.beneath);
        QCOMPARE(burst.window.childAt(10, 10), nullptr);
    }
};

QTEST_MAIN(TestConfettiView)
#include "tst_confettiview.moc"
