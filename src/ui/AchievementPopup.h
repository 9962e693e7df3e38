#pragma once

#include "ConfettiView.h"

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>

class AchievementCard;
class AchievementTracker;
class Announcer;
class MotionPreference;
class QKeyEvent;

// The celebration over the whole main window while the tracker holds an
// award waiting to be shown: a dimmed backdrop (a click dismisses), a burst
// of confetti (left out when the user asked for reduced motion) and the card
// with the new rank, which holds the keyboard focus until it is dismissed.
// Each new award is announced. The popup is a child of its host, lies over
// everything else in it and follows its size.
class AchievementPopup : public QWidget
{
    Q_OBJECT

public:
    // A null tracker shows nothing.
    AchievementPopup(AchievementTracker *tracker, Announcer &announcer, MotionPreference &motion,
                     QWidget *host);
    ~AchievementPopup() override;

    // Where the confetti starts, in the popup's (and the host's) coordinates:
    // the middle of the camera picture; absent, the middle of the window.
    void setOrigin(std::optional<QPointF> origin);
    std::optional<QPointF> origin() const { return m_origin; }

    // The control that takes the focus when the card goes and the one it
    // took the focus from can no longer have it (or there was none): the
    // screen's usual control, the ISBN field on the scanning screen.
    void setFallbackFocus(std::function<QWidget *()> fallback)
    {
        m_fallbackFocus = std::move(fallback);
    }

    AchievementCard *card() const { return m_card; }
    // The burst of the award on screen; null when none is drawn.
    ConfettiView *confetti() const { return m_confetti; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void pendingChanged();
    void present(bool announce);
    void withdraw();
    // False when the card has the focus already, or a control outside the
    // backdrop (the menu bar) has it.
    bool takeFocus();
    void focusChanged(QWidget *now);
    void reportCardFocus();
    QWidget *returnTarget() const;
    void dismiss();
    void typedThrough(const QKeyEvent &event);
    void animateTo(qreal presence);
    void setPresence(qreal presence);
    void settled();
    void placeCard();
    void updateConfetti();

    QPointer<AchievementTracker> m_tracker;
    Announcer &m_announcer;
    MotionPreference &m_motion;
    QWidget *m_host;
    std::optional<QPointF> m_origin;
    AchievementCard *m_card;
    QPointer<ConfettiView> m_confetti;
    // Where the focus goes back to once the card is dismissed: the control
    // that had it when the card took it, or that was given it since.
    QPointer<QWidget> m_returnFocus;
    std::function<QWidget *()> m_fallbackFocus;
    QMetaObject::Connection m_focusWatch;
    bool m_shown = false;
    bool m_pressedOnBackdrop = false;
    // 0 hidden, 1 fully shown; overshoots a little with the spring.
    qreal m_presence = 0;
    QVariantAnimation m_presenceAnimation;
};
