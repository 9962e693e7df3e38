#include "AchievementPopup.h"

#include "AchievementCard.h"
#include "Decoration.h"
#include "MotionPreference.h"
#include "Spring.h"
#include "model/AchievementTracker.h"
#include "model/Announcer.h"

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

// A spring of response 0.4 s and damping fraction 0.7 has settled within
// half a percent after 0.5 s.
constexpr int springMilliseconds = 500;
constexpr qreal backdropOpacity = 0.35;

qreal clamped(qreal presence)
{
    return std::clamp(presence, 0.0, 1.0);
}

} // namespace

AchievementPopup::AchievementPopup(AchievementTracker *tracker, Announcer &announcer,
                                   MotionPreference &motion, QWidget *host)
    : QWidget(host)
    , m_tracker(tracker)
    , m_announcer(announcer)
    , m_motion(motion)
    , m_host(host)
    , m_card(new AchievementCard(this))
{
    // The backdrop is no element of its own: a screen reader meets the card
    // as a child of the host.
    Decoration::mark(this);
    hide();
    setFocusPolicy(Qt::NoFocus);
    setGeometry(host->rect());
    host->installEventFilter(this);

    m_presenceAnimation.setEasingCurve(springEasing<0.4, 0.7, springMilliseconds>());
    m_presenceAnimation.setDuration(springMilliseconds);
    connect(&m_presenceAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setPresence(value.toReal()); });
    connect(&m_presenceAnimation, &QVariantAnimation::finished, this, &AchievementPopup::settled);
    connect(m_card, &AchievementCard::dismissRequested, this, &AchievementPopup::dismiss);
    connect(m_card, &AchievementCard::typedThrough, this, &AchievementPopup::typedThrough);
    connect(&motion, &MotionPreference::reduceMotionChanged, this,
            &AchievementPopup::updateConfetti);
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this,
                           [this](QWidget *, QWidget *now) { focusChanged(now); });
    if (!tracker)
        return;
    connect(tracker, &AchievementTracker::pendingChanged, this, &AchievementPopup::pendingChanged);
    // An award already waiting is shown, but it was announced when it came.
    if (tracker->pending())
        present(false);
}

// The focus moves as the window's widgets go; the popup is no longer there
// to watch it.
AchievementPopup::~AchievementPopup()
{
    disconnect(m_focusWatch);
}

void AchievementPopup::setOrigin(std::optional<QPointF> origin)
{
    m_origin = origin;
    if (m_confetti)
        m_confetti->setOrigin(origin);
}

void AchievementPopup::pendingChanged()
{
    if (m_tracker && m_tracker->pending())
        present(true);
    else if (m_shown)
        withdraw();
}

void AchievementPopup::present(bool announce)
{
    const Award &award = *m_tracker->pending();
    m_card->setAward(award, m_shown && !m_motion.reduceMotion());
    if (announce) {
        m_announcer.announce(tr("New rank: %1. %2").arg(award.rank.title, award.rank.message),
                             true);
    }
    const bool appearing = !m_shown;
    m_shown = true;
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    m_card->setEnabled(true);
    placeCard();
    if (isHidden()) {
        raise();
        show();
    }
    updateConfetti();
    takeFocus();
    // Entering, or new texts while the card is still moving: picture it anew.
    if (appearing || m_presenceAnimation.state() == QAbstractAnimation::Running)
        m_card->beginTransition();
    if (appearing)
        animateTo(1);
}

void AchievementPopup::withdraw()
{
    m_shown = false;
    // Clicks go through at once to what the popup leaves behind.
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    QWidget *focus = window()->focusWidget();
    if (focus == m_card || m_card->isAncestorOf(focus)) {
        if (QWidget *target = returnTarget())
            target->setFocus(Qt::PopupFocusReason);
        else
            focus->clearFocus();
    }
    m_returnFocus = nullptr;
    m_card->beginTransition();
    m_card->setEnabled(false);
    animateTo(0);
}

void AchievementPopup::dismiss()
{
    if (m_tracker)
        m_tracker->setPending(std::nullopt);
}

// The card holds the focus of the controls its backdrop covers while it is
// up: it takes it as it comes, and again whenever the window shows or the
// focus moves to a control under the backdrop (a window opened with the card
// up gives the focus to its first control as it is activated). The control
// that had it, or was given it, is where the focus goes back to. The window's
// menu bar lies outside the backdrop and works as usual: it takes the focus
// while its keyboard mode lasts and gives it back to the card.
bool AchievementPopup::takeFocus()
{
    QWidget *focus = window()->focusWidget();
    if (focus == m_card || m_card->isAncestorOf(focus))
        return false;
    if (focus && !m_host->isAncestorOf(focus))
        return false;
    if (focus && !isAncestorOf(focus))
        m_returnFocus = focus;
    m_card->setFocus(Qt::PopupFocusReason);
    return true;
}

void AchievementPopup::focusChanged(QWidget *now)
{
    if (m_shown && now && m_host->isAncestorOf(now) && takeFocus())
        reportCardFocus();
}

// A control given the focus (a screen reader's "focus" action on a control
// it still lists under the backdrop) is reported to the accessibility bus
// after the focus moved, so after the card took it back: the card is
// reported once more, last, so that a screen reader reads what the keys go
// to.
void AchievementPopup::reportCardFocus()
{
    QMetaObject::invokeMethod(
        m_card,
        [card = m_card] {
            if (!card->hasFocus())
                return;
            QAccessibleEvent event(card, QAccessible::Focus);
            QAccessible::updateAccessibility(&event);
        },
        Qt::QueuedConnection);
}

// The control the card took the focus from, while it may still have it (a
// row's "Retry" that is no longer the current row's may not), else its
// nearest container that may (the list); else the screen's usual control.
QWidget *AchievementPopup::returnTarget() const
{
    for (QWidget *widget = m_returnFocus; widget && widget != m_host;
         widget = widget->parentWidget()) {
        if (widget->isVisible() && widget->isEnabled() && widget->focusPolicy() != Qt::NoFocus)
            return widget;
    }
    return m_fallbackFocus ? m_fallbackFocus() : nullptr;
}

// Someone typing (a fast typist, a barcode scanner that types) goes on
// where they were: the card goes, the focus goes back, and the key is
// delivered there at once, before any key typed after it.
void AchievementPopup::typedThrough(const QKeyEvent &event)
{
    dismiss();
    QWidget *target = window()->focusWidget();
    if (!target || isAncestorOf(target))
        return;
    const std::unique_ptr<QKeyEvent> again(event.clone());
    QCoreApplication::sendEvent(target, again.get());
}

void AchievementPopup::animateTo(qreal presence)
{
    m_presenceAnimation.stop();
    m_presenceAnimation.setStartValue(m_presence);
    m_presenceAnimation.setEndValue(presence);
    m_presenceAnimation.start();
}

void AchievementPopup::setPresence(qreal presence)
{
    m_presence = presence;
    m_card->setPresence(presence);
    if (m_confetti)
        m_confetti->setOpacity(clamped(presence));
    update();
}

void AchievementPopup::settled()
{
    m_card->endTransition();
    if (m_shown)
        return;
    hide();
    delete m_confetti.data();
}

void AchievementPopup::placeCard()
{
    QRect bounds(QPoint(), m_card->sizeFor(size()));
    bounds.moveCenter(rect().center());
    m_card->setGeometry(bounds);
}

void AchievementPopup::updateConfetti()
{
    if (m_motion.reduceMotion()) {
        delete m_confetti.data();
        return;
    }
    if (!m_shown || m_confetti)
        return;
    // A new view for each showing: it bursts once, on its first layout.
    m_confetti = new ConfettiView(this);
    m_confetti->setOrigin(m_origin);
    m_confetti->setOpacity(clamped(m_presence));
    m_confetti->setGeometry(rect());
    m_confetti->stackUnder(m_card);
    m_confetti->show();
}

bool AchievementPopup::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_host) {
        if (event->type() == QEvent::Resize)
            setGeometry(m_host->rect());
        // A screen added to the host later must not cover the popup.
        else if (event->type() == QEvent::ChildPolished && isVisible())
            raise();
    }
    return QWidget::eventFilter(watched, event);
}

void AchievementPopup::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeCard();
    if (m_confetti)
        m_confetti->setGeometry(rect());
}

void AchievementPopup::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shown)
        takeFocus();
}

void AchievementPopup::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(),
                     QColor(0, 0, 0, int(255 * backdropOpacity * clamped(m_presence))));
}

void AchievementPopup::mousePressEvent(QMouseEvent *event)
{
    m_pressedOnBackdrop = event->button() == Qt::LeftButton;
    event->accept();
}

void AchievementPopup::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (std::exchange(m_pressedOnBackdrop, false) && rect().contains(event->position().toPoint()))
        dismiss();
}
