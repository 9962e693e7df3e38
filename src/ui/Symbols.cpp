#include "Symbols.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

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
    }
}

QIcon icon(Symbol symbol, const QColor &color)
{
    return QIcon(new SymbolEngine(symbol, color));
}

} // namespace Symbols
