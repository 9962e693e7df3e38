/*
 * Paints each symbol as filled or stroked painter paths laid out in fractions of the target
 * square's width, so any size uses the same proportions. Cut-outs, such as a cross in a disc, are
 * made by subtracting one path from another, so the background shows through. The public paint
 * function dispatches on the symbol. icon wraps a symbol in an icon engine that repaints it at the
 * requested size, dimmed when disabled. The rosette's costly path is built once at 100 × 100 and
 * then scaled.
 */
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
    // Each arm reaches 0.2 of the width from the centre diagonally; on a 16 px square that is 3.2
    // px, cut out with a 1.76 px round-capped stroke.
    const qreal arm = square.width() * 0.2;
    QPainterPathStroker stroker;
    stroker.setWidth(square.width() * 0.11);
    stroker.setCapStyle(Qt::RoundCap);
    QPainterPath cross;
    cross.moveTo(c + QPointF(-arm, -arm));
    cross.lineTo(c + QPointF(arm, arm));
    cross.moveTo(c + QPointF(arm, -arm));
    cross.lineTo(c + QPointF(-arm, arm));
    // Subtracting the stroked cross from the disc leaves a transparent cross, so the mark takes
    // the colour of whatever lies beneath.
    painter.fillPath(disc.subtracted(stroker.createStroke(cross)), color);
}

QPainterPath roundStroke(const QPainterPath &path, qreal width)
{
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(path);
}

// An exclamation mark centred on x between top and bottom: a bar and a dot.
QPainterPath exclamationMark(qreal x, qreal top, qreal bottom, qreal width)
{
    // The bar stops 2.2 dots above the bottom so that its round cap leaves a gap before the dot.
    // With width 11 between 38 and 80, the bar ends at 65.0 and its cap at 70.5, while the dot,
    // centred at 75.9 with radius 4.23, starts at 71.7.
    const qreal dot = width * 0.62;
    QPainterPath bar;
    bar.moveTo(x, top);
    bar.lineTo(x, bottom - 2.2 * dot);
    QPainterPath mark = roundStroke(bar, width);
    mark.addEllipse(QPointF(x, bottom - dot * 0.6), dot * 0.62, dot * 0.62);
    return mark;
}

void paintExclamationTriangle(QPainter &painter, const QRectF &square, const QColor &color)
{
    const qreal w = square.width();
    QPainterPath outline;
    outline.moveTo(square.center().x(), square.top() + w * 0.1);
    outline.lineTo(square.right() - w * 0.04, square.bottom() - w * 0.1);
    outline.lineTo(square.left() + w * 0.04, square.bottom() - w * 0.1);
    outline.closeSubpath();
    // Uniting the outline with its own round-joined stroke grows the triangle by 0.04 of the width
    // and rounds its three corners.
    const QPainterPath triangle = outline.united(roundStroke(outline, w * 0.08));
    const QPainterPath mark = exclamationMark(square.center().x(), square.top() + w * 0.38,
                                              square.bottom() - w * 0.2, w * 0.11);
    painter.fillPath(triangle.subtracted(mark), color);
}

void paintPlusCircle(QPainter &painter, const QRectF &square, const QColor &color)
{
    const qreal w = square.width();
    const QPointF c = square.center();
    QPainterPath ring;
    // With radius 0.45 and a stroke of 0.08, the ring's outer edge lies at 0.49 of the width, just
    // inside the square.
    ring.addEllipse(c, w * 0.45, w * 0.45);
    const qreal arm = w * 0.22;
    QPainterPath plus;
    plus.moveTo(c + QPointF(-arm, 0));
    plus.lineTo(c + QPointF(arm, 0));
    plus.moveTo(c + QPointF(0, -arm));
    plus.lineTo(c + QPointF(0, arm));
    painter.fillPath(roundStroke(ring, w * 0.08).united(roundStroke(plus, w * 0.09)), color);
}

void paintVideo(QPainter &painter, const QRectF &square, const QColor &color)
{
    const qreal w = square.width();
    QPainterPath body;
    // The body spans 0.06 to 0.66 of the width and the lens begins at 0.7, leaving a 0.04 gap
    // between the two shapes.
    body.addRoundedRect(
        QRectF(square.left() + 0.06 * w, square.top() + 0.28 * w, 0.6 * w, 0.44 * w), 0.1 * w,
        0.1 * w);
    QPainterPath lens;
    lens.moveTo(square.left() + 0.7 * w, square.top() + 0.44 * w);
    lens.lineTo(square.left() + 0.94 * w, square.top() + 0.3 * w);
    lens.lineTo(square.left() + 0.94 * w, square.top() + 0.7 * w);
    lens.lineTo(square.left() + 0.7 * w, square.top() + 0.56 * w);
    lens.closeSubpath();
    painter.fillPath(body.united(lens), color);
}

void paintStroke(QPainter &painter, const QPainterPath &path, qreal width, const QColor &color)
{
    // Stroked, not filled: the open polylines of the check mark and the chevrons take their width
    // from the pen, with round caps and joins.
    painter.strokePath(path, QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

void paintCheckmark(QPainter &painter, const QRectF &square, const QColor &color)
{
    const qreal w = square.width();
    QPainterPath mark;
    mark.moveTo(square.topLeft() + QPointF(0.18 * w, 0.52 * w));
    mark.lineTo(square.topLeft() + QPointF(0.4 * w, 0.74 * w));
    mark.lineTo(square.topLeft() + QPointF(0.82 * w, 0.26 * w));
    paintStroke(painter, mark, 0.12 * w, color);
}

void paintBookClosed(QPainter &painter, const QRectF &square, const QColor &color)
{
    const qreal w = square.width();
    const QRectF cover(square.left() + 0.18 * w, square.top() + 0.06 * w, 0.64 * w, 0.88 * w);
    QPainterPath book;
    book.addRoundedRect(cover, 0.08 * w, 0.08 * w);
    // The spine's groove along the left edge.
    QPainterPath groove;
    // The groove runs the full height of the cover, so the subtraction splits the book into a
    // narrow spine and a front cover.
    groove.addRect(QRectF(cover.left() + 0.12 * w, cover.top(), 0.05 * w, cover.height()));
    painter.fillPath(book.subtracted(groove), color);
}

void paintChevronRight(QPainter &painter, const QRectF &square, const QColor &color)
{
    const qreal w = square.width();
    QPainterPath chevron;
    chevron.moveTo(square.topLeft() + QPointF(0.36 * w, 0.18 * w));
    chevron.lineTo(square.topLeft() + QPointF(0.68 * w, 0.5 * w));
    chevron.lineTo(square.topLeft() + QPointF(0.36 * w, 0.82 * w));
    paintStroke(painter, chevron, 0.12 * w, color);
}

void paintChevronLeft(QPainter &painter, const QRectF &square, const QColor &color)
{
    const qreal w = square.width();
    QPainterPath chevron;
    chevron.moveTo(square.topLeft() + QPointF(0.64 * w, 0.18 * w));
    chevron.lineTo(square.topLeft() + QPointF(0.32 * w, 0.5 * w));
    chevron.lineTo(square.topLeft() + QPointF(0.64 * w, 0.82 * w));
    paintStroke(painter, chevron, 0.12 * w, color);
}

void paintExclamationmarkCircle(QPainter &painter, const QRectF &square, const QColor &color)
{
    QPainterPath disc;
    disc.addEllipse(square);
    const QPointF c = square.center();
    const qreal w = square.width();
    QPainterPathStroker stroker;
    stroker.setWidth(w * 0.12);
    stroker.setCapStyle(Qt::RoundCap);
    QPainterPath bar;
    bar.moveTo(c + QPointF(0, -w * 0.24));
    bar.lineTo(c + QPointF(0, w * 0.06));
    // The capped bar reaches from −0.30 to 0.12 of the width around the centre, and the dot from
    // 0.17 to 0.31, leaving a gap of 0.05.
    QPainterPath mark = stroker.createStroke(bar);
    mark.addEllipse(c + QPointF(0, w * 0.24), w * 0.07, w * 0.07);
    painter.fillPath(disc.subtracted(mark), color);
}

QPainterPath ribbon(QPointF from, QPointF to, qreal width)
{
    const QPointF along = to - from;
    const qreal length = std::hypot(along.x(), along.y());
    // from and to must differ: the segment's length is the divisor.
    const QPointF unit = along / length;
    const QPointF side = QPointF(-unit.y(), unit.x()) * (width / 2);
    QPainterPath path;
    path.moveTo(from + side);
    path.lineTo(to + side);
    // The end is notched: the outline steps back 0.45 of the width along the axis between the two
    // corners at to, cutting a V into the ribbon's tail.
    path.lineTo(to - unit * (width * 0.45));
    path.lineTo(to - side);
    path.lineTo(from - side);
    path.closeSubpath();
    return path;
}

// The rosette in a 100 × 100 square. Made once: its path operations cost
// milliseconds, far too much for every frame of an animation above it.
QPainterPath rosetteShape()
{
    const QRectF square(0, 0, 100, 100);
    const qreal side = square.width();
    const QPointF centre(square.center().x(), square.top() + side * 0.38);
    const qreal radius = side * 0.34;
    // The scalloped edge of the badge: sixteen lobes around the disc.
    constexpr int lobes = 16;
    constexpr int steps = 160;
    QPainterPath badge;
    for (int i = 0; i <= steps; ++i) {
        const qreal angle = 2 * std::numbers::pi * i / steps;
        // The radius swings between 0.88 and 1.0 of 34 units, peaking sixteen times around the
        // disc; 160 steps give ten points per lobe.
        const qreal r = radius * (0.94 + 0.06 * std::cos(lobes * angle));
        const QPointF at = centre + QPointF(r * std::sin(angle), -r * std::cos(angle));
        i == 0 ? badge.moveTo(at) : badge.lineTo(at);
    }
    badge.closeSubpath();
    // Each ribbon starts 6 units either side of the badge centre at (50, 38) and runs 20 units
    // wide to the bottom edge at x = 26 or x = 74.
    QPainterPath ribbons = ribbon(centre + QPointF(-side * 0.06, 0),
                                  QPointF(centre.x() - side * 0.24, square.bottom()), side * 0.2);
    ribbons.addPath(ribbon(centre + QPointF(side * 0.06, 0),
                           QPointF(centre.x() + side * 0.24, square.bottom()), side * 0.2));
    // A thin gap keeps the ribbons apart from the badge, and a ring inside
    // the badge gives it its medal face.
    QPainterPathStroker stroker;
    stroker.setWidth(side * 0.07);
    // The badge grown by half the 7-unit stroke: subtracting it below trims the ribbons to 3.5
    // units short of the scalloped edge.
    QPainterPath gap = badge.united(stroker.createStroke(badge));
    QPainterPath ring;
    ring.addEllipse(centre, radius * 0.62, radius * 0.62);
    stroker.setWidth(side * 0.05);
    // The ring, radius about 21.1 and 5 units wide, is cut from the badge, which is then joined
    // with the trimmed ribbons into one fill.
    return badge.subtracted(stroker.createStroke(ring)).united(ribbons.subtracted(gap));
}

void paintRosette(QPainter &painter, const QRectF &square, const QColor &color)
{
    // Built on the first call and kept; each later call only maps the cached path, scaling the
    // 100-unit shape to the square's width and moving it to the square's top-left corner.
    static const QPainterPath shape = rosetteShape();
    const qreal scale = square.width() / 100;
    painter.fillPath(QTransform(scale, 0, 0, scale, square.left(), square.top()).map(shape), color);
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
        // Disabled icons keep their hue at 40% of the colour's own opacity, rather than switching
        // to a grey.
        if (mode == QIcon::Disabled)
            color.setAlphaF(color.alphaF() * 0.4);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const int side = std::min(rect.width(), rect.height());
        QRectF square(0, 0, side, side);
        // The symbol sits in the largest square centred in the requested rectangle, so a wide
        // rectangle gets side margins, not a stretched symbol.
        square.moveCenter(QRectF(rect).center());
        Symbols::paint(*painter, m_symbol, square, color);
        painter->restore();
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pixmap(size);
        // Filled transparent first, since a new pixmap's contents are undefined and only the
        // symbol's own pixels should show.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(), size), mode, state);
        return pixmap;
    }

    // QIcon calls clone when a copy of the icon must detach; the copy paints the same symbol in
    // the same colour.
    QIconEngine *clone() const override { return new SymbolEngine(m_symbol, m_color); }

private:
    Symbol m_symbol;
    QColor m_color;
};

} // namespace

void paint(QPainter &painter, Symbol symbol, const QRectF &square, const QColor &color)
{
    // There is no default case, so a value outside the enum paints nothing.
    switch (symbol) {
    case Symbol::xmarkCircleFill:
        paintXmarkCircle(painter, square, color);
        break;
    case Symbol::exclamationmarkTriangleFill:
        paintExclamationTriangle(painter, square, color);
        break;
    case Symbol::plusCircle:
        paintPlusCircle(painter, square, color);
        break;
    case Symbol::chevronLeft:
        paintChevronLeft(painter, square, color);
        break;
    case Symbol::video:
        paintVideo(painter, square, color);
        break;
    case Symbol::checkmark:
        paintCheckmark(painter, square, color);
        break;
    case Symbol::bookClosedFill:
        paintBookClosed(painter, square, color);
        break;
    case Symbol::chevronRight:
        paintChevronRight(painter, square, color);
        break;
    case Symbol::exclamationmarkCircleFill:
        paintExclamationmarkCircle(painter, square, color);
        break;
    case Symbol::rosette:
        paintRosette(painter, square, color);
        break;
    }
}

QIcon icon(Symbol symbol, const QColor &color)
{
    // The QIcon takes ownership of the engine it is given.
    return QIcon(new SymbolEngine(symbol, color));
}

} // namespace Symbols
