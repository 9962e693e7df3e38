#include "AccessibleAnnouncer.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QGuiApplication>

namespace {

constexpr size_t keptObjects = 8;

// A hidden object that stands for one announcement.
class AnnouncementObject final : public QObject
{
public:
    AnnouncementObject(QString text, QObject *parent)
        : QObject(parent)
        , text(std::move(text))
    { }

    const QString text;
};

// What the screen reader sees of an announcement: a notification named by
// the text, a childless child of the application. Important texts are
// notifications too: Orca speaks a notification that starts showing, but an
// alert only when it is a window that becomes active, and Qt 6.4 has no
// announcement event that would carry the priority.
class AnnouncementAccessible final : public QAccessibleObject
{
public:
    explicit AnnouncementAccessible(AnnouncementObject *object)
        : QAccessibleObject(object)
    { }

    QAccessible::Role role() const override { return QAccessible::Notification; }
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

} // namespace

AccessibleAnnouncer::AccessibleAnnouncer()
    : AccessibleAnnouncer(QAccessible::isActive, QAccessible::updateAccessibility)
{ }

AccessibleAnnouncer::AccessibleAnnouncer(IsActive isActive, Deliver deliver)
    : m_isActive(std::move(isActive))
    , m_deliver(std::move(deliver))
{ }

// The bridge has no way to carry the priority (see above).
void AccessibleAnnouncer::post(const QString &text, int)
{
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!app || !m_isActive())
        return;
    // A fresh object each time, so no screen reader answers from a cached name.
    auto *object = new AnnouncementObject(text, app);
    QAccessible::registerAccessibleInterface(new AnnouncementAccessible(object));
    QAccessibleEvent named(object, QAccessible::NameChanged);
    m_deliver(&named);
    QAccessibleEvent shown(object, QAccessible::ObjectShow);
    m_deliver(&shown);
    keep(object);
}

void AccessibleAnnouncer::keep(QObject *object)
{
    m_recent.emplace_back(object);
    while (m_recent.size() > keptObjects) {
        delete m_recent.front().data();
        m_recent.pop_front();
    }
}

Announcer &defaultAnnouncer()
{
    static AccessibleAnnouncer announcer;
    return announcer;
}

void announce(const QString &text, bool highPriority)
{
    defaultAnnouncer().announce(text, highPriority);
}
