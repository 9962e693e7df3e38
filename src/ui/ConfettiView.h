#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Clock;

// A one-shot burst of confetti: for a quarter of a second strips and dots in
// six colours fly out of one point in every direction, then fall, spin and
// fade over about three and a half seconds. Clicks pass through to whatever
// lies beneath. The burst starts on the first layout with a positive width;
// later layouts move the emitter but never fire again.
class ConfettiView : public QWidget
{
    Q_OBJECT

public:
    // Uniform numbers in [0, 1).
    using Random = std::function<double()>;

    // Without a random source or clock the view uses the process's generator
    // and the monotonic system clock.
    explicit ConfettiView(QWidget *parent = nullptr, Random random = {},
                          std::shared_ptr<const Clock> clock = {});
    ~ConfettiView() override;

    // Where the burst starts, in the view's coordinates (y downwards); absent
    // means the centre of the view.
    void setOrigin(std::optional<QPointF> origin);
    QPointF emitterPosition() const { return m_emitter; }
    // Scales the confetti's opacity, so it can fade with what holds it.
    void setOpacity(qreal opacity);

    bool hasFired() const { return m_fired; }
    // Particles emitted and not yet dead.
    int particleCount() const { return int(m_particles.size()); }
    // Whether the frame timer runs; it runs only while particles live.
    bool isAnimating() const { return m_frameTimer.isActive(); }

    static const std::array<QColor, 6> &palette();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    struct Particle
    {
        QPointF origin;
        QPointF velocity;
        double born = 0; // seconds after the burst started
        double death = 0;
        double spin = 0;
        double scale = 1;
        int cell = 0;
    };

    void layOut();
    void fire();
    void frame();
    void emitUntil(double now);
    double burstTime() const;
    double vary(double value, double range);
    static QPointF position(const Particle &particle, double now);
    QRectF particleBounds(double now) const;

    Random m_random;
    std::shared_ptr<const Clock> m_clock;
    std::optional<QPointF> m_origin;
    QPointF m_emitter;
    qreal m_opacity = 1;
    bool m_fired = false;
    std::chrono::nanoseconds m_firedAt {0};
    // Births done so far per cell.
    int m_emitted = 0;
    double m_frameTime = 0;
    std::vector<Particle> m_particles;
    std::vector<QImage> m_images;
    QRect m_painted;
    QTimer m_frameTimer;
};
