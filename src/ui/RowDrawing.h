#pragma once

#include "Symbols.h"

#include <QFont>
#include <QFontMetricsF>
#include <QList>
#include <QRectF>
#include <QString>

#include <algorithm>
#include <optional>

class QPainter;
class QTextLayout;
class QPalette;

// A list row drawn by hand rather than built of widgets: its texts and
// symbols placed for one width, from the row's top left corner. The same
// drawing answers what the row paints, how tall it is and which value's text
// lies under a point, so a long list costs only the rows in view.
struct RowDrawing
{
    enum class Tone { primary, secondary, orange };

    struct Text
    {
        QString text;
        QFont font;
        Tone tone = Tone::primary;
        // The text wraps to the box's width; the box is as tall as its lines.
        QRectF box;
        // The index of the value this text shows, for text the user can
        // select; -1 for the rest.
        int value = -1;
        // Drawn against the box's right edge (a label column).
        bool trailing = false;
    };
    struct Symbol
    {
        Symbols::Symbol symbol;
        QRectF box;
    };
    // Characters from anchor to cursor selected in one value.
    struct Selection
    {
        int value = -1;
        int anchor = 0;
        int cursor = 0;

        int start() const { return std::min(anchor, cursor); }
        int end() const { return std::max(anchor, cursor); }
        bool isEmpty() const { return anchor == cursor; }
    };

    QList<Text> texts;
    QList<Symbol> symbols;
    // The square of a spinner, for a row being looked up.
    std::optional<QRectF> spinner;
    qreal height = 0;

    // The text as drawn: a catalogue's line breaks stay line breaks, one
    // character for one, so positions in it are positions in the value.
    static QString shownText(const QString &text);
    // The width of a shown text on one line of the font's own glyphs,
    // without laying it out; none when it holds a line break, or a character
    // the font lacks: a fallback font draws that, with a line that can be
    // taller (Japanese in a Latin font), which the font's metrics do not tell.
    static std::optional<qreal> oneLineWidth(const QString &shown, const QFont &font,
                                             const QFontMetricsF &metrics);
    // Lays the text out in lines of the width, broken between words, or
    // inside a word longer than a line (an address); returns the lines' height.
    static qreal layOut(QTextLayout &layout, qreal width);
    // A text's lines as laid out: their height in whole pixels, as widgets
    // lay text out, and the distance from their top to the first baseline.
    struct Measure
    {
        qreal height = 0;
        qreal ascent = 0;
    };
    // The text's lines wrapped to the width, as layOut lays them out, with
    // the fallback fonts that draw what the font lacks. Measuring with one
    // font object (and its metrics) for many texts spares a look-up of the
    // font's engine per text.
    static Measure measure(const QString &text, const QFont &font, const QFontMetricsF &metrics,
                           qreal width);

    // Paints the row with its top left corner at the origin, with the text
    // of the selection highlighted.
    void paint(QPainter &painter, const QPointF &origin, const QPalette &palette,
               const std::optional<Selection> &selection) const;
    // The value whose text lies under the point (row coordinates) and the
    // character position there; none beside the text.
    std::optional<Selection> valueAt(const QPointF &point) const;
    // The character position in the value nearest the point, wherever the
    // point is (a drag that leaves the text).
    int positionIn(int value, const QPointF &point) const;
    // The selected part of a value's text, as the value holds it.
    QString selectedText(const Selection &selection) const;

private:
    const Text *valueText(int value) const;
};
