#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>

class QPainter;
class QRectF;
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

// The contrast ratio of two colours as WCAG defines it, from 1 (the same
// luminance) to 21 (black and white).
double contrast(const QColor &a, const QColor &b);
// The keyboard focus ring of a list row or a control drawn on it: the
// selection's colour, or on a selected row (painted in that colour) the
// selected text's colour; where that stands out less than 3:1 from the row
// (a light selection colour), the palette's text colour that stands out
// most, so the ring shows as well on any row.
QColor focusRing(const QPalette &palette, bool onSelection);
// Draws the ring just inside the box.
void paintFocusRing(QPainter &painter, const QRectF &box, const QColor &color);

// Gives the widget's text the colour whatever its foreground role: a label
// inside a list view draws with Text, elsewhere with WindowText.
void setTextColor(QWidget &widget, const QColor &color);

} // namespace Style
