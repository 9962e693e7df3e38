/*
 * Draws the scan-result symbol, driven by two property animations: arrival, started once on the
 * first show, and fade, started by dismiss(). Their setters store the value and repaint, and
 * paintEvent turns the two values into scale, rotation and opacity. The reduced-motion choice is
 * sampled when the arrival starts. An accessibility factory, installed once, hides every instance
 * from screen readers.
 */
#include "ScanFeedback.h"

#include "MotionPreference.h"
#include "Spring.h"
#include "Style.h"

#include <QAccessibleWidget>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>

namespace {

// Pixels kept around the disc for its soft shadow; used both in the size hint and as the
// gradient's spread.
constexpr int shadowRadius = 8;
// A spring of response 0.35 s and damping fraction 0.55 comes to rest within
// about 0.9 s.
constexpr int springMilliseconds = 900;

// Screen readers skip the symbol: it reports itself invisible.
class HiddenAccessible final : public QAccessibleWidget
{
public:
    explicit HiddenAccessible(QWidget *widget)
        : QAccessibleWidget(widget, QAccessible::Graphic)
    { }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.invisible = true;
        return state;
    }
};

QAccessibleInterface *hiddenFactory(const QString &className, QObject *object)
{
    // Null for any other class or object lets Qt fall back to its usual interface for it.
    if (className == QLatin1String("ScanFeedbackView") && object && object->isWidgetType())
        return new HiddenAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

void paintMark(QPainter &painter, ScanFeedback::Kind kind, const QRectF &disc)
{
    const QPointF c = disc.center();
    const qreal d = disc.width();
    QPainterPath mark;
    if (kind == ScanFeedback::Kind::recognized) {
        mark.moveTo(c + QPointF(-0.22 * d, 0.01 * d));
        mark.lineTo(c + QPointF(-0.07 * d, 0.16 * d));
        mark.lineTo(c + QPointF(0.22 * d, -0.16 * d));
    } else {
        const qreal arm = 0.17 * d;
        mark.moveTo(c + QPointF(-arm, -arm));
        mark.lineTo(c + QPointF(arm, arm));
        mark.moveTo(c + QPointF(arm, -arm));
        mark.lineTo(c + QPointF(-arm, arm));
    }
    QPen pen(Qt::white, 0.09 * d, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.strokePath(mark, pen);
}

} // namespace

ScanFeedbackView::ScanFeedbackView(ScanFeedback::Kind kind, MotionPreference &motion,
                                   QWidget *parent)
    : QWidget(parent)
    , m_kind(kind)
    , m_motion(motion)
    , m_arrivalAnimation(this, "arrival")
    , m_fadeAnimation(this, "fade")
{
    // The static local runs the install once per process, however many views are made.
    static const bool installed = (QAccessible::installFactory(hiddenFactory), true);
    Q_UNUSED(installed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    resize(sizeHint());
    connect(&m_fadeAnimation, &QPropertyAnimation::finished, this, &QObject::deleteLater);
}

QSize ScanFeedbackView::sizeHint() const
{
    // Room for the spring's overshoot and the shadow.
    const int side = int(symbolSize * 1.2) + 2 * shadowRadius;
    // 96 × 1.2 = 115.2, truncated to 115, plus 8 on each side gives a 131 px square.
    return {side, side};
}

void ScanFeedbackView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A later hide and show leaves the symbol as it is instead of springing again.
    if (!m_appeared)
        appear();
}

void ScanFeedbackView::appear()
{
    m_appeared = true;
    // Sampled once here; reduced() returns this value for the rest of the view's life.
    m_reduced = m_motion.reduceMotion();
    m_arrivalAnimation.setStartValue(0.0);
    m_arrivalAnimation.setEndValue(1.0);
    // With reduced motion only the opacity follows arrival, while scale and rotation stay fixed,
    // so the 150 ms curve is a plain fade in.
    if (m_reduced) {
        m_arrivalAnimation.setDuration(150);
        m_arrivalAnimation.setEasingCurve(QEasingCurve::OutCubic);
    } else {
        m_arrivalAnimation.setDuration(springMilliseconds);
        m_arrivalAnimation.setEasingCurve(springEasing<0.35, 0.55, springMilliseconds>());
    }
    m_arrivalAnimation.start();
}

void ScanFeedbackView::dismiss()
{
    // Starting from the current fade, not from 1, keeps a second dismiss() from brightening the
    // symbol again.
    m_fadeAnimation.setStartValue(m_fade);
    m_fadeAnimation.setEndValue(0.0);
    m_fadeAnimation.setDuration(300);
    m_fadeAnimation.setEasingCurve(QEasingCurve::OutCubic);
    m_fadeAnimation.start();
}

// Reduced motion is read when the arrival starts and holds for it.
bool ScanFeedbackView::reduced() const
{
    return m_appeared ? m_reduced : m_motion.reduceMotion();
}

qreal ScanFeedbackView::scale() const
{
    // Arrival 0 draws at 30 %, 0.5 at 65 % and 1 at full size; an overshoot to 1.1 draws at 107 %.
    return reduced() ? 1.0 : 0.3 + 0.7 * m_arrival;
}

qreal ScanFeedbackView::opacity() const
{
    // Clamped because an overshoot would otherwise ask for an opacity above 1.
    return std::clamp(m_arrival, 0.0, 1.0) * m_fade;
}

qreal ScanFeedbackView::rotation() const
{
    if (m_kind != ScanFeedback::Kind::rejected || reduced())
        return 0;
    // Arrival 0 tilts −20°, 0.5 gives −10° and 1 is upright; past 1 it turns slightly the other
    // way.
    return -20.0 * (1 - m_arrival);
}

void ScanFeedbackView::setArrival(qreal arrival)
{
    m_arrival = arrival;
    update();
}

void ScanFeedbackView::setFade(qreal fade)
{
    m_fade = fade;
    update();
}

void ScanFeedbackView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacity());
    // The origin is moved to the centre first, so the rotation and the scale act about the
    // symbol's middle.
    painter.translate(QRectF(rect()).center());
    painter.rotate(rotation());
    painter.scale(scale(), scale());
    const qreal diameter = symbolSize * 0.9;
    const QRectF disc(-diameter / 2, -diameter / 2, diameter, diameter);

    QRadialGradient shadow(QPointF(), diameter / 2 + shadowRadius);
    // The gradient reaches 51.2 px. The stop at 43.2 / 51.2 − 0.12 ≈ 0.72 holds 40 % black from
    // just inside the disc's edge, fading to clear 8 px beyond it.
    shadow.setColorAt(diameter / 2 / (diameter / 2 + shadowRadius) - 0.12, QColor(0, 0, 0, 102));
    shadow.setColorAt(1, QColor(0, 0, 0, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(shadow);
    painter.drawEllipse(disc.adjusted(-shadowRadius, -shadowRadius, shadowRadius, shadowRadius));

    painter.setBrush(m_kind == ScanFeedback::Kind::recognized ? Style::green() : Style::red());
    painter.drawEllipse(disc);
    paintMark(painter, m_kind, disc);
}
