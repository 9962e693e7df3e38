/*
 * Tests the scan flash widget: its starting pose and fade-in for each kind and motion preference,
 * that it ignores the mouse and reports itself invisible to accessibility, that two feedbacks of
 * one kind compare unequal, and that dismissing it ends in its deletion. Each view is built from a
 * kind and a MotionPreference, which decides whether scale and rotation animate or only opacity
 * does.
 */
#include "ui/MotionPreference.h"
#include "ui/ScanFeedback.h"

#include <QAccessible>
#include <QTest>

class TestScanFeedback : public QObject
{
    Q_OBJECT

private slots:
    void arrival_data()
    {
        QTest::addColumn<ScanFeedback::Kind>("kind");
        QTest::addColumn<bool>("reduceMotion");
        QTest::addColumn<qreal>("startScale");
        QTest::addColumn<qreal>("startRotation");
        QTest::newRow("recognized") << ScanFeedback::Kind::recognized << false << 0.3 << 0.0;
        QTest::newRow("rejected") << ScanFeedback::Kind::rejected << false << 0.3 << -20.0;
        QTest::newRow("reduced recognized") << ScanFeedback::Kind::recognized << true << 1.0 << 0.0;
        QTest::newRow("reduced rejected") << ScanFeedback::Kind::rejected << true << 1.0 << 0.0;
    }
    // From 30 % (a cross turned −20°) to full size and upright; with reduced
    // motion neither scaled nor turned at any time, only faded in.
    void arrival()
    {
        QFETCH(ScanFeedback::Kind, kind);
        QFETCH(bool, reduceMotion);
        QFETCH(qreal, startScale);
        QFETCH(qreal, startRotation);
        MotionPreference motion(reduceMotion);
        ScanFeedbackView view(kind, motion);
        QCOMPARE(view.scale(), startScale);
        QCOMPARE(view.rotation(), startRotation);
        // Every row starts fully transparent, so the fade runs whether or not motion is reduced.
        QCOMPARE(view.opacity(), 0.0);
        view.show();
        // QTRY_COMPARE spins the event loop until arrival reaches 1.0, so the animation must
        // actually advance once the view is shown.
        QTRY_COMPARE(view.arrival(), 1.0);
        // Final scale is pinned only for reduced motion; with full motion only opacity and
        // rotation are checked at the end.
        if (reduceMotion) {
            QCOMPARE(view.scale(), 1.0);
            QCOMPARE(view.rotation(), 0.0);
        }
        QCOMPARE(view.opacity(), 1.0);
        QCOMPARE(view.rotation(), 0.0);
    }

    void invisibleToMouseAndScreenReaders()
    {
        MotionPreference motion;
        ScanFeedbackView view(ScanFeedback::Kind::recognized, motion);
        QVERIFY(view.testAttribute(Qt::WA_TransparentForMouseEvents));
        // A null interface fails the test here instead of crashing on the state() call below.
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&view);
        QVERIFY(accessible);
        QVERIFY(accessible->state().invisible);
    }

    void sameKindTwiceAreDifferent()
    {
        // Equality has to depend on more than the kind, because both sides here have the same
        // kind.
        QVERIFY(ScanFeedback::make(ScanFeedback::Kind::recognized)
                != ScanFeedback::make(ScanFeedback::Kind::recognized));
    }

    void dismissFadesThenGoes()
    {
        MotionPreference motion(true);
        auto *view = new ScanFeedbackView(ScanFeedback::Kind::recognized, motion);
        // QPointer turns null when the view is deleted, so the test can wait for deletion without
        // reading a dangling pointer.
        QPointer<ScanFeedbackView> guard(view);
        view->show();
        QTRY_COMPARE(view->opacity(), 1.0);
        // The test never deletes the view, so dismiss must lead to its deletion for the wait below
        // to pass.
        view->dismiss();
        QTRY_VERIFY(guard.isNull());
    }
};

QTEST_MAIN(TestScanFeedback)
#include "tst_scanfeedback.moc"
