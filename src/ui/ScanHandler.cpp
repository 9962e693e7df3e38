/*
 * Turns camera results and typed ISBNs into session changes. A new book gets a recognized flash, a
 * duplicate highlights the row it already has, and a barcode without a book number gets a rejected
 * flash. showFeedback gates flashes by the injected clock, announces them and schedules their end.
 */
#include "ScanHandler.h"

#include "model/AchievementTracker.h"
#include "model/Announcer.h"
#include "model/Clock.h"
#include "model/ISBN.h"
#include "model/ScanSession.h"

#include <climits>

ScanHandler::ScanHandler(ScanSession &session, Announcer &announcer, std::shared_ptr<Clock> clock,
                         QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_announcer(announcer)
    , m_clock(std::move(clock))
{ }

void ScanHandler::handleISBN(const QString &isbn)
{
    const ScanSession::AddResult result = m_session.add(isbn);
    switch (result.kind) {
    // A duplicate gets no flash; the existing row is flashed in the list instead.
    case ScanSession::AddResult::Kind::duplicate:
        m_session.flash(result.existing);
        break;
    case ScanSession::AddResult::Kind::added:
        showFeedback(ScanFeedback::Kind::recognized);
        break;
    // An ISBN the session refuses gets neither a flash nor a highlight.
    case ScanSession::AddResult::Kind::invalid:
        break;
    }
}

void ScanHandler::handleOtherBarcode(const QString &)
{
    showFeedback(ScanFeedback::Kind::rejected);
}

int ScanHandler::totalScanned() const
{
    const AchievementTracker *tracker = m_session.achievements();
    // No tracker counts as 0, and a count beyond INT_MAX is capped to fit the int.
    return tracker ? int(std::min<std::int64_t>(tracker->count(), INT_MAX)) : 0;
}

void ScanHandler::addManualISBN(const QString &text)
{
    const ScanSession::AddResult result = m_session.add(text);
    if (result.kind == ScanSession::AddResult::Kind::duplicate)
        m_session.flash(result.existing);
}

bool ScanHandler::canAdd(const QString &text)
{
    return ISBN::clean(text).has_value();
}

void ScanHandler::showFeedback(ScanFeedback::Kind kind)
{
    const std::chrono::nanoseconds now = m_clock->elapsed();
    // If the last flash was at 1.0 s, then at 2.5 s exactly 1500 ms has passed and nothing shows;
    // at 2.501 s the flash shows.
    if (m_lastFeedbackAt && now - *m_lastFeedbackAt <= feedbackThrottle)
        return;
    m_lastFeedbackAt = now;
    const ScanFeedback feedback = ScanFeedback::make(kind);
    m_announcer.announce(kind == ScanFeedback::Kind::recognized ? tr("Book scanned")
                                                                : tr("Not a book barcode"),
                         false);
    setFeedback(feedback);
    // A newer flash only makes this comparison fail; nothing is cancelled.
    m_clock->schedule(feedbackLifetime, this, [this, feedback] {
        // Equality includes the fresh id, so a later flash of the same kind still fails it.
        if (m_feedback == feedback)
            setFeedback(std::nullopt);
    });
}

void ScanHandler::setFeedback(std::optional<ScanFeedback> feedback)
{
    m_feedback = std::move(feedback);
    emit feedbackChanged();
}
