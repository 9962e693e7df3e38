/*
 * Derives every text style from the application font by scaling its pixel size, and supplies
 * palette-based and fixed colours. It also computes WCAG contrast ratios, uses them to pick a
 * focus-ring colour that stands out from the row beneath it, and draws that ring.
 */
#include "Style.h"

#include <QApplication>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace Style {
namespace {

int bodyPixelSize(const QFont &font)
{
    // An explicit pixel size wins; otherwise the point size is converted at 96 dpi, so 10 pt gives
    // lround(13.33) = 13 px.
    if (font.pixelSize() > 0)
        return font.pixelSize();
    // Qt reports point sizes at 72 points per 96 pixels on Linux.
    return int(std::lround(font.pointSizeF() * 96.0 / 72.0));
}

QFont scaled(double factor, bool bold = false)
{
    QFont font = QApplication::font();
    // Pixel size is set, not point size, so the styles keep the same proportions whatever size the
    // font was given in; with a 13 px body, the footnote gets lround(10.01) = 10 px, and the floor
    // of 1 keeps a tiny body font from reaching 0.
    font.setPixelSize(std::max(1, int(std::lround(bodyPixelSize(font) * factor))));
    font.setBold(bold);
    return font;
}

} // namespace

QFont body()
{
    return scaled(1.0);
}
QFont headline()
{
    return scaled(1.0, true);
}
QFont callout()
{
    return scaled(0.92);
}
QFont subheadline()
{
    return scaled(0.85);
}
QFont footnote()
{
    return scaled(0.77);
}
QFont caption()
{
    return scaled(0.77);
}
QFont title2()
{
    return scaled(1.3, true);
}
QFont largeTitle()
{
    return scaled(2.0, true);
}

QColor secondary(const QPalette &palette)
{
    return palette.color(QPalette::PlaceholderText);
}

QColor orange()
{
    return QColor(0xE0, 0x7A, 0x10);
}
QColor red()
{
    return QColor(0xD7, 0x30, 0x2A);
}
QColor green()
{
    return QColor(0x2E, 0xA0, 0x43);
}

double contrast(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &color) {
        const auto linear = [](double channel) {
            // The sRGB channel linearisation from the WCAG relative-luminance formula.
            return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF())
            + 0.0722 * linear(color.blueF());
    };
    const double first = luminance(a) + 0.05;
    const double second = luminance(b) + 0.05;
    // The lighter colour over the darker, each plus 0.05, so the order of a and b does not matter;
    // white against black gives 1.05 / 0.05 = 21.
    return std::max(first, second) / std::min(first, second);
}

QColor focusRing(const QPalette &palette, bool onSelection)
{
    // WCAG's least contrast for a focus indicator against what is beside it.
    constexpr double enough = 3;
    const QColor row = palette.color(onSelection ? QPalette::Highlight : QPalette::Base);
    QColor ring = palette.color(onSelection ? QPalette::HighlightedText : QPalette::Highlight);
    if (contrast(ring, row) >= enough)
        return ring;
    // Replaces the ring only by a candidate that contrasts more, so the result is the best of the
    // four colours, even when none of them reaches 3:1.
    for (const auto role : {QPalette::Text, QPalette::HighlightedText, QPalette::Base}) {
        const QColor other = palette.color(role);
        if (contrast(other, row) > contrast(ring, row))
            ring = other;
    }
    return ring;
}

} // namespace Style

void Style::paintFocusRing(QPainter &painter, const QRectF &box, const QColor &color)
{
    constexpr qreal width = 2;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, width));
    painter.setBrush(Qt::NoBrush);
    // The pen straddles its path, so an inset of 2.5 puts the 2-pixel stroke between 1.5 and 3.5
    // pixels inside the box and none of it is clipped.
    const qreal inset = 0.5 + width;
    painter.drawRoundedRect(box.adjusted(inset, inset, -inset, -inset), 2, 2);
    painter.restore();
}

// Unlike TextLabel::setColor, this sets both text roles, so a label inside a list view takes the
// colour too.
void Style::setTextColor(QWidget &widget, const QColor &color)
{
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget.setPalette(palette);
}
