#include "Symbols.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>
#include <numbers>

namespace Symbols {
namespace {

void paintXmarkCircle(QPainter &painter, const QRectF &square, const QColor &color)
{
    QPainterPath disc;
    disc.addEllipse(square);
    const QPointF c = square.center();
    const qreal arm = square.width() * 0.2;
    QPainterPathStroker stroker;
    stroker.setWidth(square.width() * 0.11);
    stroker.setCapStyle(Qt::RoundCap);
    QPainterPath cross;
    cross.moveTo(c + QPointF(-arm, -arm));
    cross.lineTo(c + QPointF(arm, arm));
    cross.moveTo(c + QPointF(arm, -arm));
    cross.lineTo(c + QPointF(-arm, arm));
    painter.fillPath(disc.subtracted(stroker.createStroke(cross)), color);
}

// One ribbon tail: a strip from the badge's middle to its notched end.
QPainterPath ribbon(QPointF from, QPointF to, qreal width)
{
    const QPointF along = to - from;
    const qreal length = std::hypot(along.x(), along.y());
    const QPointF unit = along / length;
    const QPointF side = QPointF(-unit.y(), unit.x()) * (width / 2);
    QPainterPath path;
    path.moveTo(from + side);
    path.lineTo(to + side);
    path.lineTo(to - unit * (width * 0.45));
    path.lineTo(to - side);
    path.lineTo(from - side);
    path.closeSubpath();
    return path;
}

void paintRosette(QPainter &painter, const QRectF &square, const QColor &color)
{
    const qreal side = square.width();
    const QPointF centre(square.center().x(), square.top() + side * 0.38);
    const qreal radius = side * 0.34;
    // The scalloped edge of the badge: sixteen lobes around the disc.
    constexpr int lobes = 16;
    constexpr int steps = 160;
    QPainterPath badge;
    for (int i = 0; i <= steps; ++i) {
        const qreal angle = 2 * std::numbers::pi * i / steps;
        const qreal r = radius * (0.94 + 0.06 * std::cos(lobes * angle));
        const QPointF at = centre + QPointF(r * std::sin(angle), -r * std::cos(angle));
        i == 0 ? badge.moveTo(at) : badge.lineTo(at);
    }
    badge.closeSubpath();
    QPainterPath ribbons = ribbon(centre + QPointF(-side * 0.06, 0),
                                  QPointF(centre.x() - side * 0.24, square.bottom()), side * 0.2);
    ribbons.addPath(ribbon(centre + QPointF(side * 0.06, 0),
                           QPointF(centre.x() + side * 0.24, square.bottom()), side * 0.2));
    // A thin gap keeps the ribbons apart from the badge, and a ring inside
    // the badge gives it its medal face.
    QPainterPathStroker stroker;
    stroker.setWidth(side * 0.07);
    QPainterPath gap = badge.united(stroker.createStroke(badge));
    QPainterPath ring;
    ring.addEllipse(centre, radius * 0.62, radius * 0.62);
    stroker.setWidth(side * 0.05);
    const QPainterPath shape =
        badge.subtracted(stroker.createStroke(ring)).united(ribbons.subtracted(gap));
    painter.fillPath(shape, color);
}

// Paints at whatever size and scale the icon is asked for.
class SymbolEngine final : public QIconEngine
{
public:
    SymbolEngine(Symbol symbol, QColor color)
        : m_symbol(symbol)
        , m_color(color)
    { }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        QColor color = m_color;
        if (mode == QIcon::Disabled)
            color.setAlphaF(color.alphaF() * 0.4);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const int side = std::min(rect.width(), rect.height());
        QRectF square(0, 0, side, side);
        square.moveCenter(QRectF(rect).center());
        Symbols::paint(*painter, m_symbol, square, color);
        painter->restore();
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(), size), mode, state);
        return pixmap;
    }

    QIconEngine *clone() const override { return new SymbolEngine(m_symbol, m_color); }

private:
    Symbol m_symbol;
    QColor m_color;
};

} // namespace

void paint(QPainter &painter, Symbol symbol, const QRectF &square, const QColor &color)
{
    switch (symbol) {
    case Symbol::xmarkCircleFill:
        paintXmarkCircle(painter, square, color);
        break;
    case Symbol::rosette:
        paintRosette(painter, square, color);
        break;
    }
}

QIcon icon(Symbol symbol, const QColor &color)
{
    return QIcon(new SymbolEngine(symbol, color));
}

} // namespace Symbols
