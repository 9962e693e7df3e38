#include "RowDrawing.h"

#include "Style.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPalette>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

// Whether the text surely fits one line of the width without shaping it:
// no glyph of the font is wider than its widest, and printable Latin-1 text
// needs no fallback font, whose glyphs could be wider (nor a tab stop).
bool fitsOneLine(const QString &text, const QFontMetricsF &metrics, qreal width)
{
    if (text.size() * metrics.maxWidth() > width)
        return false;
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        const char16_t code = c.unicode();
        return (code >= 0x20 && code < 0x7F) || (code >= 0xA0 && code <= 0xFF);
    });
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

qreal RowDrawing::textHeight(const QString &text, const QFont &font, const QFontMetricsF &metrics,
                             qreal width)
{
    const QString shown = shownText(text);
    // Most texts fit one line: measuring them is far cheaper than a layout,
    // and bounding them cheaper still. A pixel to spare against rounding
    // between measuring and laying out; whole pixels, as widgets lay text
    // out.
    const qreal oneLine = std::ceil(metrics.height());
    if (fitsOneLine(shown, metrics, width - 1))
        return oneLine;
    if (!shown.contains(QChar::LineSeparator) && metrics.horizontalAdvance(shown) + 1 <= width)
        return oneLine;
    QTextLayout layout(shown, font);
    return std::ceil(std::max(metrics.height(), layOut(layout, width)));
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
