/*
 * Draws an eight-spoke progress wheel whose darkest spoke steps one place every 100 ms. The timer
 * runs only between show and hide events; each tick advances the step and asks for a repaint, and
 * the paint pass fades every other spoke according to how far behind the current step it is.
 */
#include "Spinner.h"

#include "Style.h"

#include <QPainter>
#include <QTimer>

namespace {

constexpr int spokes = 8;

} // namespace

Spinner::Spinner(QWidget *parent)
    : QWidget(parent)
    , m_timer(new QTimer(this))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(tr("In progress"));
    // Ten ticks a second, so a full turn of eight spokes takes 0.8 s.
    m_timer->setInterval(100);
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % spokes;
        update();
    });
}

void Spinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Sizing from the shorter side keeps the wheel round in a non-square widget; at the 16 × 16
    // size hint the pen is 1.92 px and each spoke runs from 3.52 to 6.72 px out from the centre.
    const qreal side = std::min(width(), height());
    painter.translate(width() / 2.0, height() / 2.0);
    QPen pen(Style::secondary(palette()), side * 0.12, Qt::SolidLine, Qt::RoundCap);
    for (int i = 0; i < spokes; ++i) {
        QColor color = pen.color();
        // The spoke at the current step is darkest; the others fade behind it.
        color.setAlphaF(1.0 - 0.75 * ((m_step - i + spokes) % spokes) / (spokes - 1.0));
        pen.setColor(color);
        painter.setPen(pen);
        painter.drawLine(QPointF(0, -side * 0.22), QPointF(0, -side * 0.42));
        // Each spoke is drawn pointing up, and the painter turns 45° before the next.
        painter.rotate(360.0 / spokes);
    }
}

void Spinner::showEvent(QShowEvent *)
{
    m_timer->start();
}

void Spinner::hideEvent(QHideEvent *)
{
    m_timer->stop();
}
