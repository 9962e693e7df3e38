#pragma once

#include <QEasingCurve>

#include <cmath>
#include <numbers>

// Where a spring let go at 0 stands on its way to rest at 1 after the given
// time: response is its undamped period in seconds, damping its damping
// fraction (below 1: it overshoots and settles).
inline qreal springPosition(qreal seconds, qreal response, qreal damping)
{
    const qreal omega = 2 * std::numbers::pi / response;
    const qreal ringing = omega * std::sqrt(1 - damping * damping);
    const qreal decay = std::exp(-damping * omega * seconds);
    return 1
        - decay
        * (std::cos(ringing * seconds) + damping * omega / ringing * std::sin(ringing * seconds));
}

// An easing curve that follows such a spring over an animation of the given
// length, chosen long enough for the spring to come to rest; it ends at 1.
template<double response, double damping, int milliseconds>
QEasingCurve springEasing()
{
    QEasingCurve curve;
    curve.setCustomType([](qreal progress) -> qreal {
        return progress >= 1 ? 1.0
                             : springPosition(progress * milliseconds / 1000.0, response, damping);
    });
    return curve;
}
