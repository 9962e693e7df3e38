#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>

class QWidget;

// The application's text styles and colours. Sizes are device-independent
// pixels; every style derives from the application font (the body), so the
// user's font choice carries through.
namespace Style {

QFont body();
// Body bold.
QFont headline();
QFont callout();
QFont subheadline();
QFont footnote();
QFont caption();
QFont title2();
QFont largeTitle();

// Secondary text, from the palette so a dark theme stays readable.
QColor secondary(const QPalette &palette);
// Fixed hues readable on light and dark backgrounds.
QColor orange();
QColor red();
QColor green();

// Gives the widget's text the colour whatever its foreground role: a label
// inside a list view draws with Text, elsewhere with WindowText.
void setTextColor(QWidget &widget, const QColor &color);

} // namespace Style
