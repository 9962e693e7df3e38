#pragma once

#include "Announcer.h"

#include <QPointer>

#include <deque>
#include <functional>

class QAccessibleEvent;

// Reaches the screen reader through Qt's accessibility bridge: each text
// becomes a fresh hidden notification object whose name is the text; the
// bridge is told that its name changed and that it is showing. Does nothing without a GUI
// application or while no assistive technology listens.
class AccessibleAnnouncer final : public Announcer
{
public:
    // Whether the bridge listens, and how an event reaches it; tests replace
    // both, since the bridge needs a display and an accessibility bus.
    using IsActive = std::function<bool()>;
    using Deliver = std::function<void(QAccessibleEvent *)>;

    AccessibleAnnouncer();
    AccessibleAnnouncer(IsActive isActive, Deliver deliver);

    void post(const QString &text, int priority) override;

private:
    void keep(QObject *object);

    IsActive m_isActive;
    Deliver m_deliver;
    // The latest objects stay alive long enough for the screen reader to
    // ask for their names; older ones go.
    std::deque<QPointer<QObject>> m_recent;
};
