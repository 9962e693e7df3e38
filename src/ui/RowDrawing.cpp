#include "RowDrawing.h"

#include "Style.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPalette>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Printable Latin-1 needs no fallback font in any font the desktop offers
// for text (nor a tab stop): taken as the font's own without a look-up.
bool isPrintableLatin1(char32_t code)
{
    return (code >= 0x20 && code < 0x7F) || (code >= 0xA0 && code <= 0xFF);
}

// Whether the text surely fits one line of the width without shaping it:
// no glyph of the font is wider than its widest, and the font draws printable
// Latin-1 itself, where a fallback font's glyphs could be wider.
bool fitsOneLine(const QString &text, const QFontMetricsF &metrics, qreal width)
{
    if (text.size() * metrics.maxWidth() > width)
        return false;
    return std::all_of(text.cbegin(), text.cend(),
                       [](QChar c) { return isPrintableLatin1(c.unicode()); });
}

// Whether the font draws every character of the text with its own glyphs.
// What it lacks is drawn with a fallback font, whose line can be taller
// (Japanese in a Latin font) and which the font's metrics do not tell.
bool drawnByFontAlone(const QString &text, const QFont &font)
{
    std::optional<QRawFont> own; // the font without its fallbacks, looked up once needed
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t code = text[i].unicode();
        if (isPrintableLatin1(code))
            continue;
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        if (!own)
            own = QRawFont::fromFont(font);
        if (!own->supportsCharacter(code))
            return false;
    }
    return true;
}

QColor toneColor(RowDrawing::Tone tone, const QPalette &palette)
{
    switch (tone) {
    case RowDrawing::Tone::secondary:
        return Style::secondary(palette);
    case RowDrawing::Tone::orange:
        return Style::orange();
    case RowDrawing::Tone::primary:
        break;
    }
    return palette.color(QPalette::Text);
}

// The line of the layout at the height, or the nearest one.
QTextLine lineAt(const QTextLayout &layout, qreal y)
{
    QTextLine found = layout.lineAt(0);
    for (int n = 0; n < layout.lineCount(); ++n) {
        const QTextLine line = layout.lineAt(n);
        if (line.y() > y)
            break;
        found = line;
    }
    return found;
}

} // namespace

qreal RowDrawing::layOut(QTextLayout &layout, qreal width)
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    qreal height = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    return height;
}

std::optional<qreal> RowDrawing::oneLineWidth(const QString &shown, const QFont &font,
                                              const QFontMetricsF &metrics)
{
    if (shown.contains(QChar::LineSeparator) || !drawnByFontAlone(shown, font))
        return std::nullopt;
    return metrics.horizontalAdvance(shown);
}

QString RowDrawing::shownText(const QString &text)
{
    QString shown = text;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const QChar c = shown[i];
        // "\r\n" is one break: its "\r" shows as a character of no width.
        if (c == u'\r' && i + 1 < shown.size() && shown[i + 1] == u'\n')
            shown[i] = QChar(0x200B);
        else if (c == u'\n' || c == u'\r')
            shown[i] = QChar::LineSeparator;
    }
    return shown;
}

RowDrawing::Measure RowDrawing::measure(const QString &text, const QFont &font,
                                        const QFontMetricsF &metrics, qreal width)
{
    const QString shown = shownText(text);
    // Most texts are one line of the font's own glyphs: measuring them is far
    // cheaper than a layout, and bounding them cheaper still. A pixel to
    // spare against rounding between measuring and laying out.
    const Measure oneLine {std::ceil(metrics.height()), metrics.ascent()};
    if (fitsOneLine(shown, metrics, width - 1))
        return oneLine;
    if (const auto advance = oneLineWidth(shown, font, metrics); advance && *advance + 1 <= width)
        return oneLine;
    QTextLayout layout(shown, font);
    const qreal height = layOut(layout, width);
    if (layout.lineCount() == 0)
        return oneLine;
    return {std::ceil(height), layout.lineAt(0).ascent()};
}

void RowDrawing::paint(QPainter &painter, const QPointF &origin, const QPalette &palette,
                       const std::optional<Selection> &selection) const
{
    for (const Symbol &symbol : symbols)
        Symbols::paint(painter, symbol.symbol, symbol.box.translated(origin), Style::orange());
    for (const Text &text : texts) {
        QTextLayout layout(shownText(text.text), text.font);
        layOut(layout, text.box.width());
        QPointF at = text.box.topLeft() + origin;
        if (text.trailing && layout.lineCount() == 1)
            at.rx() += text.box.width() - layout.lineAt(0).naturalTextWidth();
        QList<QTextLayout::FormatRange> highlight;
        if (selection && selection->value == text.value && text.value >= 0
            && !selection->isEmpty()) {
            QTextLayout::FormatRange range;
            range.start = selection->start();
            range.length = selection->end() - selection->start();
            range.format.setBackground(palette.color(QPalette::Highlight));
            range.format.setForeground(palette.color(QPalette::HighlightedText));
            highlight.append(range);
        }
        painter.setPen(toneColor(text.tone, palette));
        layout.draw(&painter, at, highlight);
    }
}

std::optional<RowDrawing::Selection> RowDrawing::valueAt(const QPointF &point) const
{
    for (const Text &text : texts) {
        if (text.value < 0 || !text.box.contains(point))
            continue;
        QTextLayout layout(shownText(text.text), text.font);
        layOut(layout, text.box.width());
        const QPointF inBox = point - text.box.topLeft();
        const QTextLine line = lineAt(layout, inBox.y());
        // On the text itself: a press beside a short value takes the row.
        if (!line.isValid() || !line.naturalTextRect().contains(inBox))
            return std::nullopt;
        const int position = line.xToCursor(inBox.x());
        return Selection {text.value, position, position};
    }
    return std::nullopt;
}

int RowDrawing::positionIn(int value, const QPointF &point) const
{
    const Text *text = valueText(value);
    if (!text)
        return 0;
    QTextLayout layout(shownText(text->text), text->font);
    layOut(layout, text->box.width());
    const QPointF inBox = point - text->box.topLeft();
    if (inBox.y() < 0)
        return 0;
    if (inBox.y() >= text->box.height())
        return int(text->text.size());
    const QTextLine line = lineAt(layout, inBox.y());
    return line.isValid() ? line.xToCursor(inBox.x()) : 0;
}

QString RowDrawing::selectedText(const Selection &selection) const
{
    const Text *text = valueText(selection.value);
    if (!text)
        return {};
    return text->text.mid(selection.start(), selection.end() - selection.start());
}

const RowDrawing::Text *RowDrawing::valueText(int value) const
{
    for (const Text &text : texts) {
        if (value >= 0 && text.value == value)
            return &text;
    }
    return nullptr;
}
