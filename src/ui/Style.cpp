#include "Style.h"

#include <QApplication>
#include <QWidget>

#include <cmath>

namespace Style {
namespace {

int bodyPixelSize(const QFont &font)
{
    if (font.pixelSize() > 0)
        return font.pixelSize();
    // Qt reports point sizes at 72 points per 96 pixels on Linux.
    return int(std::lround(font.pointSizeF() * 96.0 / 72.0));
}

QFont scaled(double factor, bool bold = false)
{
    QFont font = QApplication::font();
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

} // namespace Style

void Style::setTextColor(QWidget &widget, const QColor &color)
{
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget.setPalette(palette);
}
