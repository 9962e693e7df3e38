#pragma once

#include "ScanFeedback.h"

#include <QObject>

#include <chrono>
#include <memory>
#include <optional>

class Announcer;
class Clock;
class ScanSession;

// What the main window does with a scan or a typed ISBN: adds it to the
// session, reacts to a duplicate, and shows the scan-result flash with its
// throttle and lifetime. Time is the injected monotonic clock, so changing
// the system's wall clock neither blocks flashes nor lets them flood.
class ScanHandler : public QObject
{
    Q_OBJECT

public:
    // A flash shows only when strictly more than this has passed since the
    // last one, whatever its kind.
    static constexpr std::chrono::milliseconds feedbackThrottle {1500};
    static constexpr std::chrono::milliseconds feedbackLifetime {1000};

    ScanHandler(ScanSession &session, Announcer &announcer, std::shared_ptr<Clock> clock,
                QObject *parent = nullptr);

    // The camera's three callbacks.
    void handleISBN(const QString &isbn);
    void handleOtherBarcode(const QString &payload);
    int totalScanned() const;

    // A typed ISBN: added without a flash; a duplicate is highlighted.
    void addManualISBN(const QString &text);
    // Whether "Add" may be pressed for the text.
    static bool canAdd(const QString &text);

    void showFeedback(ScanFeedback::Kind kind);
    const std::optional<ScanFeedback> &feedback() const { return m_feedback; }

signals:
    void feedbackChanged();

private:
    void setFeedback(std::optional<ScanFeedback> feedback);

    ScanSession &m_session;
    Announcer &m_announcer;
    std::shared_ptr<Clock> m_clock;
    std::optional<ScanFeedback> m_feedback;
    // Absent: the distant past, so the first flash always shows.
    std::optional<std::chrono::nanoseconds> m_lastFeedbackAt;
};
