#pragma once

#include "model/Announcer.h"

#include <QList>

// Keeps every announcement so tests can check texts, priorities and order.
class RecordingAnnouncer final : public Announcer
{
public:
    struct Announcement
    {
        QString text;
        int priority;
        friend bool operator==(const Announcement &, const Announcement &) = default;
    };

    void post(const QString &text, int priority) override { posted.append({text, priority}); }

    QList<Announcement> posted;
};
