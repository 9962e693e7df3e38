/*
 * Runs the burst without stepping any physics: each particle stores only its birth point, velocity
 * and birth time, and its position at any moment comes from a closed formula. fire() records the
 * start on the injected clock and starts a timer at the screen's refresh interval; each frame()
 * emits the particles due by then, drops dead ones and repaints only the old and new particle
 * bounds. Painting reads the time frozen by frame(), so repeated paints between ticks show the
 * same picture.
 */
#include "ConfettiView.h"

#include "Decoration.h"
#include "model/Clock.h"

#include <QPaintEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

// The emitter: every cell emits at this rate while the burst lasts.
constexpr double burstSeconds = 0.25;
constexpr int birthsPerSecond = 60;
// 0.25 s × 60 per second gives 15 births per cell, so 12 images × 15 = 180 particles in all.
constexpr int birthsPerCell = int(burstSeconds * birthsPerSecond);
constexpr double speed = 380, speedRange = 180;
constexpr double lifetime = 3.5, lifetimeRange = 1.0;
constexpr double spin = 3, spinRange = 6;
constexpr double scale = 0.7, scaleRange = 0.35;
constexpr double gravity = 300; // downwards, px/s²
constexpr double fadePerSecond = 0.25;
// A particle is fully faded after this long, whatever its lifetime.
constexpr double fadedAfter = 1 / fadePerSecond;
constexpr int imageSide = 14;
// Half the diagonal of the largest particle, plus a pixel for antialiasing.
const double particleReach = imageSide * (scale + scaleRange) * std::numbers::sqrt2 / 2 + 1;

enum class Shape { strip, dot };

// A white shape tinted with the colour, drawn once per view.
QImage cellImage(Shape shape, const QColor &color)
{
    QImage image(imageSide, imageSide, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    if (shape == Shape::strip)
        painter.drawRect(QRectF(0, 3, imageSide, 8));
    else
        painter.drawEllipse(QRectF(0, 0, imageSide, imageSide));
    return image;
}

double defaultRandom()
{
    return QRandomGenerator::global()->generateDouble();
}

double seconds(std::chrono::nanoseconds duration)
{
    return std::chrono::duration<double>(duration).count();
}

} // namespace

const std::array<QColor, 6> &ConfettiView::palette()
{
    static const std::array<QColor, 6> colours {
        QColor::fromRgbF(0.96f, 0.26f, 0.21f), // red
        QColor::fromRgbF(1.0f, 0.6f, 0.0f), // orange
        QColor::fromRgbF(1.0f, 0.84f, 0.04f), // yellow
        QColor::fromRgbF(0.3f, 0.78f, 0.35f), // green
        QColor::fromRgbF(0.13f, 0.59f, 0.95f), // blue
        QColor::fromRgbF(0.61f, 0.15f, 0.69f), // purple
    };
    return colours;
}

ConfettiView::ConfettiView(QWidget *parent, Random random, std::shared_ptr<const Clock> clock)
    : QWidget(parent)
    , m_random(random ? std::move(random) : Random(defaultRandom))
    , m_clock(clock ? std::move(clock) : std::make_shared<SystemClock>())
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    Decoration::mark(this);
    // Two images per colour, strip then dot, so a particle's cell index picks both its colour and
    // its shape.
    for (const QColor &color : palette()) {
        m_images.push_back(cellImage(Shape::strip, color));
        m_images.push_back(cellImage(Shape::dot, color));
    }
    m_frameTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_frameTimer, &QTimer::timeout, this, &ConfettiView::frame);
}

ConfettiView::~ConfettiView() = default;

void ConfettiView::setOrigin(std::optional<QPointF> origin)
{
    m_origin = origin;
    layOut();
}

void ConfettiView::setOpacity(qreal opacity)
{
    // Only the rectangle painted last can hold confetti, so only that rectangle is repainted.
    if (m_opacity == opacity)
        return;
    m_opacity = opacity;
    update(m_painted);
}

void ConfettiView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOut();
    // Width zero means the view has no size yet; m_fired keeps every later resize or show from
    // firing again.
    if (!m_fired && width() > 0)
        fire();
}

void ConfettiView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    layOut();
    if (!m_fired && width() > 0)
        fire();
}

void ConfettiView::layOut()
{
    // The emitter is read only when particles are born, so moving it does not shift any particle
    // already flying.
    m_emitter = m_origin.value_or(QRectF(rect()).center());
}

void ConfettiView::fire()
{
    m_fired = true;
    m_firedAt = m_clock->elapsed();
    // A 60 Hz screen gives 1000 / 60 ≈ 17 ms per frame; a zero or missing rate falls back to 60
    // Hz, and the interval is never below 1 ms.
    const qreal rate = screen() ? screen()->refreshRate() : 60;
    m_frameTimer.start(std::max(1, int(std::lround(1000 / (rate > 0 ? rate : 60)))));
    frame();
}

double ConfettiView::burstTime() const
{
    return seconds(m_clock->elapsed() - m_firedAt);
}

double ConfettiView::vary(double value, double range)
{
    // Maps [0, 1) onto [value − range, value + range); lifetime 3.5 with range 1.0 gives 2.5 to
    // 4.5 s.
    return value + range * (2 * m_random() - 1);
}

// Particles born by now, each from where the emitter stood at its birth.
void ConfettiView::emitUntil(double now)
{
    // Births sit on a fixed 1/60 s grid from the burst's start, so a late tick catches up: at now
    // = 0.1 births 0 to 6 are done, seven in all.
    for (; m_emitted < birthsPerCell && m_emitted <= now * birthsPerSecond; ++m_emitted) {
        const double born = double(m_emitted) / birthsPerSecond;
        for (int cell = 0; cell < int(m_images.size()); ++cell) {
            const double angle = 2 * std::numbers::pi * m_random();
            const double v = vary(speed, speedRange);
            Particle particle;
            particle.origin = m_emitter;
            particle.velocity = QPointF(v * std::cos(angle), v * std::sin(angle));
            particle.born = born;
            // Capped at the fade time, so a drawn lifetime of up to 4.5 s still ends when the
            // particle becomes invisible at 4 s.
            particle.death = born + std::min(vary(lifetime, lifetimeRange), fadedAfter);
            particle.spin = vary(spin, spinRange);
            particle.scale = vary(scale, scaleRange);
            particle.cell = cell;
            m_particles.push_back(particle);
        }
    }
}

void ConfettiView::frame()
{
    const double now = burstTime();
    emitUntil(now);
    std::erase_if(m_particles, [now](const Particle &p) { return p.death <= now; });
    m_frameTime = now;
    const QRect bounds = particleBounds(now).toAlignedRect();
    // Old and new bounds together, so last frame's particles are wiped where they no longer are.
    update(m_painted.united(bounds));
    m_painted = bounds;
    // The timer stops only once all 15 births per cell are done and the last particle has died.
    if (m_particles.empty() && m_emitted == birthsPerCell)
        m_frameTimer.stop();
}

QPointF ConfettiView::position(const Particle &particle, double now)
{
    const double age = now - particle.born;
    // Constant velocity plus the fall under gravity: after 1 s a particle launched sideways has
    // dropped 300 / 2 × 1² = 150 px.
    return particle.origin + particle.velocity * age + QPointF(0, gravity / 2 * age * age);
}

QRectF ConfettiView::particleBounds(double now) const
{
    if (m_particles.empty())
        return {};
    constexpr double far = std::numeric_limits<double>::infinity();
    double left = far, top = far, right = -far, bottom = -far;
    for (const Particle &p : m_particles) {
        const QPointF at = position(p, now);
        left = std::min(left, at.x());
        right = std::max(right, at.x());
        top = std::min(top, at.y());
        bottom = std::max(bottom, at.y());
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom))
        .adjusted(-particleReach, -particleReach, particleReach, particleReach);
}

void ConfettiView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Widened so that a particle whose centre lies just outside the dirty area but whose image
    // reaches into it is still drawn.
    const QRectF dirty =
        QRectF(event->rect())
            .adjusted(-particleReach, -particleReach, particleReach, particleReach);
    const double now = m_frameTime;
    const QPointF corner(-imageSide / 2.0, -imageSide / 2.0);
    for (const Particle &p : m_particles) {
        const double age = now - p.born;
        // At age 2 s and full opacity, alpha is 1 − 0.25 × 2 = 0.5.
        const double alpha = (1 - fadePerSecond * age) * m_opacity;
        const QPointF at = position(p, now);
        if (alpha <= 0 || !dirty.contains(at))
            continue;
        const double turn = p.spin * age;
        const double c = p.scale * std::cos(turn), s = p.scale * std::sin(turn);
        // Rotates by the spin angle with the particle's scale and moves to its centre; the corner
        // offset then centres the image on that point.
        painter.setTransform(QTransform(c, s, -s, c, at.x(), at.y()));
        painter.setOpacity(alpha);
        painter.drawImage(corner, m_images[size_t(p.cell)]);
    }
}
