/*
 * Checks AccessibleAnnouncer, which turns a text into accessibility events on a notification
 * object. listened() builds an announcer whose activity check always says yes and whose delivery
 * function records each event into m_delivered. A test can therefore see exactly what the bridge
 * would be handed, and init() clears that record before each test. The free announce() and
 * RecordingAnnouncer are checked on their own.
 */
#include "model/AccessibleAnnouncer.h"

#include "RecordingAnnouncer.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QTest>

namespace {

// What the accessibility bridge is handed for one event.
struct Delivered
{
    QAccessible::Event type;
    QAccessible::Role role;
    QString name;
    QAccessibleInterface *parent;
};

} // namespace

class TestAnnouncer : public QObject
{
    Q_OBJECT

    QList<Delivered> m_delivered;

    AccessibleAnnouncer listened()
    {
        // The delivery lambda captures this, so the returned announcer must not outlive the test
        // object. The QVERIFY inside it fails the test on an event that has no interface.
        return AccessibleAnnouncer([] { return true; },
                                   [this](QAccessibleEvent *event) {
                                       QAccessibleInterface *iface = event->accessibleInterface();
                                       QVERIFY(iface);
                                       m_delivered.append({event->type(), iface->role(),
                                                           iface->text(QAccessible::Name),
                                                           iface->parent()});
                                   });
    }

private Q_SLOTS:
    void init() { m_delivered.clear(); }

    void prioritiesStayDistinct()
    {
        RecordingAnnouncer recorder;
        recorder.announce(u"Already scanned"_qs, true);
        recorder.announce(QString(), false);
        // Important text is posted with priority 90 and other text with 50, and an empty text
        // passes through as it is.
        const QList<RecordingAnnouncer::Announcement> expected {{u"Already scanned"_qs, 90},
                                                                {QString(), 50}};
        QCOMPARE(recorder.posted, expected);
    }

    void defaultIsHarmlessWhileNobodyListens()
    {
        QVERIFY(!QAccessible::isActive()); // no assistive technology here
        const qsizetype before = qApp->children().size();
        announce(u"Book scanned"_qs, false);
        // An unchanged count of qApp's children shows that no announcement object is created while
        // accessibility is inactive.
        QCOMPARE(qApp->children().size(), before);
    }

    // Both priorities are notifications: a screen reader speaks one that
    // starts showing, and ignores an alert that is no window.
    void postsNamedNotification_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("important");
        QTest::newRow("medium") << u"Wegmarken: Eine Einführung"_qs << false;
        QTest::newRow("high") << u"Already scanned"_qs << true;
        QTest::newRow("empty text as it is") << QString() << false;
    }
    void postsNamedNotification()
    {
        QFETCH(QString, text);
        QFETCH(bool, important);
        AccessibleAnnouncer announcer = listened();
        announcer.announce(text, important);
        // Each announcement gives exactly two events, with the name change coming before the show.
        QCOMPARE(m_delivered.size(), 2);
        QCOMPARE(m_delivered[0].type, QAccessible::NameChanged);
        QCOMPARE(m_delivered[1].type, QAccessible::ObjectShow);
        for (const Delivered &event : std::as_const(m_delivered)) {
            QCOMPARE(event.role, QAccessible::Notification);
            QCOMPARE(event.name, text);
            QVERIFY(event.parent);
            QCOMPARE(event.parent->role(), QAccessible::Application);
        }
    }

    void keepsOnlyTheLatestObjects()
    {
        const qsizetype before = qApp->children().size();
        {
            AccessibleAnnouncer announcer = listened();
            for (int i = 0; i < 50; ++i)
                announcer.announce(QString::number(i), false);
            // Fifty announcements leave only eight new children of qApp, so older notification
            // objects are dropped as new ones arrive. The last event still names the newest text.
            QCOMPARE(qApp->children().size() - before, 8);
            QCOMPARE(m_delivered.last().name, u"49"_qs);
        }
    }
};

QTEST_MAIN(TestAnnouncer)
#include "tst_announcer.moc"
