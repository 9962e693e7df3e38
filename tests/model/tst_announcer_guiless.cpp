#include "model/AccessibleAnnouncer.h"

#include <QGuiApplication>
#include <QTest>

// Without a GUI application there is no accessibility bridge to reach:
// announcing must be harmless and leave nothing behind.
class TestAnnouncerGuiless : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void harmlessWithoutGuiApplication()
    {
        QVERIFY(!qobject_cast<QGuiApplication *>(QCoreApplication::instance()));
        int delivered = 0;
        AccessibleAnnouncer listened([] { return true; }, [&](QAccessibleEvent *) { ++delivered; });
        const qsizetype before = QCoreApplication::instance()->children().size();
        listened.announce(u"Book scanned"_qs, true);
        announce(QString(), false);
        QCOMPARE(delivered, 0);
        QCOMPARE(QCoreApplication::instance()->children().size(), before);
    }
};

QTEST_GUILESS_MAIN(TestAnnouncerGuiless)
#include "tst_announcer_guiless.moc"
