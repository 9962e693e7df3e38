/*
 * Draws a spinner of spokes that fade behind a bright one. A timer advances the bright spoke every
 * stepMilliseconds while the widget is shown and stops when it is hidden. The static paint draws
 * one frame into any square, and paintEvent centres the largest square that fits.
 */
#include "ActivityIndicator.h"

#include "Style.h"

#include <QPainter>

#include <cmath>
#include <numbers>

ActivityIndicator::ActivityIndicator(QWidget *parent)
    : QWidget(parent)
    , m_color(Style::secondary(palette()))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_timer.setInterval(stepMilliseconds);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % spokes;
        update();
    });
}

void ActivityIndicator::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void ActivityIndicator::paint(QPainter &painter, const QRectF &square, int step,
                              const QColor &color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(square.center());
    const qreal radius = square.width() / 2;
    for (int spoke = 0; spoke < spokes; ++spoke) {
        // The spoke at the step is brightest; those behind it fade.
        const int behind = (step - spoke + spokes) % spokes;
        QColor shade = color;
        shade.setAlphaF(color.alphaF() * (1.0 - 0.75 * behind / spokes));
        painter.setPen(QPen(shade, radius * 0.22, Qt::SolidLine, Qt::RoundCap));
        // Angles start at −π/2, straight up, and, with y pointing down, run clockwise.
        const qreal angle = 2 * std::numbers::pi * spoke / spokes - std::numbers::pi / 2;
        const QPointF direction(std::cos(angle), std::sin(angle));
        // Each spoke runs from half to nine tenths of the radius, leaving the centre empty.
        painter.drawLine(direction * radius * 0.5, direction * radius * 0.9);
    }
    painter.restore();
}

void ActivityIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const int side = std::min(width(), height());
    QRectF square(0, 0, side, side);
    square.moveCenter(QRectF(rect()).center());
    paint(painter, square, m_step, m_color);
}

void ActivityIndicator::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_timer.start();
}

void ActivityIndicator::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timer.stop();
}
