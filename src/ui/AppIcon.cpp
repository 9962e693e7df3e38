/*
 * Draws the application icon from one SVG resource, either as a QIcon whose engine renders the
 * vector afresh at each size Qt asks for, or as one square pixmap at a given screen scale. Both
 * paths share one renderer, loaded on first use.
 */
#include "AppIcon.h"

#include <QIconEngine>
#include <QPainter>
#include <QSvgRenderer>

namespace AppIcon {
namespace {

QSvgRenderer &renderer()
{
    static QSvgRenderer svg(QStringLiteral(":/icons/org.varnelo.Varnelo.svg"));
    return svg;
}

class AppIconEngine final : public QIconEngine
{
public:
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode, QIcon::State) override
    {
        // A non-square rectangle gets its largest centred square, so the icon is never stretched:
        // for a 40×20 rectangle at the origin the side is 20 and the square spans x 10 to 30.
        const int side = std::min(rect.width(), rect.height());
        QRectF square(0, 0, side, side);
        square.moveCenter(QRectF(rect).center());
        renderer().render(painter, square);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap picture(size);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        paint(&painter, QRect(QPoint(), size), mode, state);
        return picture;
    }

    QIconEngine *clone() const override { return new AppIconEngine; }
};

} // namespace

QIcon icon()
{
    return QIcon(new AppIconEngine);
}

QPixmap pixmap(int side, qreal devicePixelRatio)
{
    // Rounds to the nearest device pixel: side 20 at scale 1.3 gives 26.5, truncated to 26.
    const int pixels = int(side * devicePixelRatio + 0.5);
    QPixmap picture(pixels, pixels);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        renderer().render(&painter, QRectF(0, 0, pixels, pixels));
    }
    picture.setDevicePixelRatio(devicePixelRatio);
    return picture;
}

} // namespace AppIcon
