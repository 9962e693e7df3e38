#pragma once

#include <QString>

// Spoken accessibility announcements for users who do not look at the screen.
class Announcer
{
public:
    // The screen reader's high and medium announcement priorities.
    static constexpr int highPriority = 90;
    static constexpr int mediumPriority = 50;

    virtual ~Announcer() = default;
    virtual void post(const QString &text, int priority) = 0;

    // Posts text with priority 90 when important, else 50.
    void announce(const QString &text, bool important)
    {
        post(text, important ? highPriority : mediumPriority);
    }
};

// The process's announcer, reaching the screen reader through Qt's
// accessibility bridge. Lives as long as the application object.
Announcer &defaultAnnouncer();

// Announces through the process's announcer.
void announce(const QString &text, bool highPriority);
