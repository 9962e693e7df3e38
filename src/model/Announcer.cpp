#include "Announcer.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QGuiApplication>
#include <QPointer>

#include <deque>

namespace {

// A hidden object that stands for one announcement: the screen reader sees an
// alert (important) or a notification whose name is the text to speak.
class AnnouncementObject final : public QObject
{
public:
    AnnouncementObject(QString text, int priority, QObject *parent)
        : QObject(parent), text(std::move(text)), priority(priority)
    {
    }

    const QString text;
    const int priority;
};

class AnnouncementAccessible final : public QAccessibleObject
{
public:
    explicit AnnouncementAccessible(AnnouncementObject *object) : QAccessibleObject(object) { }

    QAccessible::Role role() const override
    {
        return announcement()->priority >= Announcer::highPriority ? QAccessible::AlertMessage
                                                                   : QAccessible::Notification;
    }
    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Name ? announcement()->text : QString();
    }
    QAccessible::State state() const override { return {}; }
    QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(QCoreApplication::instance());
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }

private:
    const AnnouncementObject *announcement() const
    {
        return static_cast<const AnnouncementObject *>(object());
    }
};

// Posts each announcement as a fresh accessible object, so that no screen
// reader answers from a cached name, and keeps the latest few alive long
// enough for the screen reader to ask for their names.
class AccessibilityAnnouncer final : public Announcer
{
public:
    void post(const QString &text, int priority) override
    {
        // Without a GUI application there is no accessibility bridge, and
        // while no assistive technology listens the bridge is inactive.
        auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
        if (!app || !QAccessible::isActive())
            return;
        auto *object = new AnnouncementObject(text, priority, app);
        QAccessible::registerAccessibleInterface(new AnnouncementAccessible(object));
        QAccessibleEvent named(object, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&named);
        QAccessibleEvent shown(object, QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&shown);
        keep(object);
    }

private:
    static constexpr size_t kept = 8;

    void keep(QObject *object)
    {
        m_recent.emplace_back(object);
        while (m_recent.size() > kept) {
            delete m_recent.front().data();
            m_recent.pop_front();
        }
    }

    std::deque<QPointer<QObject>> m_recent;
};

} // namespace

Announcer &defaultAnnouncer()
{
    static AccessibilityAnnouncer announcer;
    return announcer;
}

void announce(const QString &text, bool highPriority)
{
    defaultAnnouncer().announce(text, highPriority);
}
