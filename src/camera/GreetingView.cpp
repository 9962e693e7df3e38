/*
 * Draws a translated greeting centred in the widget, with its font size fitted to the width and to
 * at most two lines. A single "appearance" property, animated between 0 and 1, acts as both the
 * opacity and the scale about the centre in paintEvent. setShown restarts the animation from the
 * current appearance, so a reversal midway does not jump. The view is shown before it grows and
 * hidden when an animation finishes at or below 0.
 */
#include "GreetingView.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGraphicsDropShadowEffect>
#include <QPainter>

namespace {

constexpr qreal horizontalPadding = 16;
constexpr int maximumLines = 2;
constexpr int textFlags = Qt::AlignCenter | Qt::TextWordWrap;

} // namespace

const QStringList &GreetingView::greetings()
{
    // QT_TRANSLATE_NOOP only marks these strings for extraction; the keys stay English and text()
    // translates them in the same "GreetingView" context.
    static const QStringList list {
        QStringLiteral(QT_TRANSLATE_NOOP("GreetingView", "Hello!")),
        QStringLiteral(QT_TRANSLATE_NOOP("GreetingView", "Hi!")),
        QStringLiteral(QT_TRANSLATE_NOOP("GreetingView", "How's it going?")),
        QStringLiteral(QT_TRANSLATE_NOOP("GreetingView", "Nice smile!")),
        QStringLiteral(QT_TRANSLATE_NOOP("GreetingView", ":)")),
    };
    return list;
}

GreetingView::GreetingView(QWidget *parent)
    : QWidget(parent)
    , m_greeting(greetings().constFirst())
    , m_transition(this, "appearance")
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor(0, 0, 0, 128));
    shadow->setBlurRadius(12); // about a 6-point radius
    shadow->setOffset(0, 0);
    setGraphicsEffect(shadow);
    m_transition.setDuration(250);
    // OutBack overshoots its end value, so appearance briefly passes 1 when showing and drops
    // below 0 when hiding; paintEvent and the finished handler allow for both.
    m_transition.setEasingCurve(QEasingCurve::OutBack);
    connect(&m_transition, &QPropertyAnimation::finished, this, [this] {
        if (m_appearance <= 0)
            hide();
    });
    // The view starts hidden with appearance 0.
    hide();
}

void GreetingView::setGreeting(const QString &key)
{
    // The same key again causes no repaint.
    if (m_greeting == key)
        return;
    m_greeting = key;
    update();
}

void GreetingView::setShown(bool shown)
{
    m_transition.stop();
    // Starting from the current value lets a hide take over smoothly from a show that is still
    // running.
    m_transition.setStartValue(m_appearance);
    m_transition.setEndValue(shown ? 1.0 : 0.0);
    if (shown)
        show();
    m_transition.start();
}

void GreetingView::setAppearance(qreal appearance)
{
    m_appearance = appearance;
    update();
}

QString GreetingView::text() const
{
    // The key must match a source string exactly for its translation to be found.
    return QCoreApplication::translate("GreetingView", m_greeting.toUtf8().constData());
}

QRectF GreetingView::textArea() const
{
    return QRectF(rect()).adjusted(horizontalPadding, 0, -horizontalPadding, 0);
}

QFont GreetingView::fontOfSize(qreal size) const
{
    QFont font = this->font();
    // A size in points would grow by a third at 96 dpi.
    font.setPixelSize(std::max(1, qRound(size)));
    font.setWeight(QFont::Bold);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

bool GreetingView::fits(qreal size) const
{
    const QFontMetricsF metrics(fontOfSize(size));
    const QRectF area = textArea();
    // A very tall rectangle keeps the height from clipping the measurement, so only the width
    // limits the wrapping.
    const QRectF needed = metrics.boundingRect(QRectF(0, 0, area.width(), 1e6), textFlags, text());
    // The +1 allows for rounding: a line spacing of 66 lets two lines take up to 133 pixels.
    return needed.width() <= area.width()
        && needed.height() <= std::min(area.height(), metrics.lineSpacing() * maximumLines + 1);
}

qreal GreetingView::fittedPixelSize() const
{
    // Shrinks in small steps from the full size down to the smallest allowed.
    for (qreal scale = 1.0; scale > minimumScale; scale -= 0.05) {
        if (fits(pixelSize * scale))
            return pixelSize * scale;
    }
    // Nothing fits, so the text gets 56 * 0.4 = 22.4, drawn at 22 pixels.
    return pixelSize * minimumScale;
}

QFont GreetingView::fittedFont() const
{
    return fontOfSize(fittedPixelSize());
}

void GreetingView::paintEvent(QPaintEvent *)
{
    // Nothing is drawn at zero or while the hide overshoots below it.
    if (m_appearance <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Opacity is clamped, but the scale is not, so during the overshoot the text grows slightly
    // past full size.
    painter.setOpacity(std::clamp(m_appearance, 0.0, 1.0));
    const QPointF centre = QRectF(rect()).center();
    painter.translate(centre);
    painter.scale(std::max(m_appearance, 0.00001), std::max(m_appearance, 0.00001));
    painter.translate(-centre);
    painter.setFont(fittedFont());
    painter.setPen(Qt::white);
    painter.drawText(textArea(), textFlags, text());
}
