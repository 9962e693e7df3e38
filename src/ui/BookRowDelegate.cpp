/*
 * Paints a book row and decides its height. `content` picks one or two text parts from the model's
 * roles, and keeps room at the left for a spinner or at the right for the "Retry" button.
 * `textHeight` measures a part, caching by font and text in `m_measures`. `rowHeight` caches a
 * row's height by book id in `m_rowHeights` for the current `m_rowWidth`. `texts` places the parts
 * inside a row's rectangle for `paint`. `setRowWidth`, `forgetRow`, `forgetRows` and `forgetFonts`
 * drop cached values; until a width has been set, every row has the standard height.
 */
#include "BookRowDelegate.h"

#include "ActivityIndicator.h"
#include "BookListModel.h"
#include "RowDrawing.h"
#include "Style.h"
#include "Symbols.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace {

// Pixels between a row's stacked texts.
constexpr int partSpacing = 2;
// The least height of the text block: with the padding added, a row never gets lower than this.
constexpr int minimumBlock = 28;
// The room a failed row keeps at its right end for its "Retry" button.
constexpr int retryRoom = 90;
// The room a row being looked up keeps at its left for its spinner.
constexpr int spinnerRoom = 16 + 8;

// Text in a selected row takes the selection's text colour.
QColor textColor(const QStyleOptionViewItem &option, const QColor &normal)
{
    // Unselected rows keep their colour.
    if (!(option.state & QStyle::State_Selected))
        return normal;
    QColor color = option.palette.color(QPalette::HighlightedText);
    // Secondary and red texts become 80% opaque in a selected row, so they stay fainter than the
    // primary text.
    if (normal != option.palette.color(QPalette::Text))
        color.setAlphaF(0.8);
    return color;
}

int lineHeight(const QFont &font)
{
    return QFontMetrics(font).height();
}

// The texts' width: the row less its margins, the icon and the room kept.
int textWidth(int rowWidth, int left, int right)
{
    // The 2 * 8 matches the side margins `paint` and `texts` take off the row. The floor of 1
    // keeps the layout width positive on a very narrow row.
    return std::max(
        1, rowWidth - 2 * 8 - BookRowDelegate::iconSize - BookRowDelegate::spacing - left - right);
}

} // namespace

// `left` is the spinner's room and `right` the "Retry" room; both are zero for a found row.
struct BookRowDelegate::Content
{
    QList<Part> parts;
    int left = 0;
    int right = 0;
};

BookRowDelegate::BookRowDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
    , m_standardHeight(standardHeight())
{ }

QFont BookRowDelegate::font(Font font)
{
    switch (font) {
    case Font::headline:
        return Style::headline();
    case Font::callout:
        return Style::callout();
    case Font::body:
        break;
    }
    return Style::body();
}

bool BookRowDelegate::setRowWidth(int width)
{
    // An unchanged width returns false, so the caller skips laying the rows out again.
    if (m_rowWidth == width)
        return false;
    m_rowWidth = width;
    m_standardHeight = standardHeight();
    // Row heights depend on the width, so all of them are dropped.
    forgetRows();
    return true;
}

void BookRowDelegate::forgetRow(const QUuid &id)
{
    m_rowHeights.remove(id);
}

void BookRowDelegate::forgetRows()
{
    m_rowHeights.clear();
}

void BookRowDelegate::forgetFonts()
{
    m_standardHeight = standardHeight();
    m_rowHeights.clear();
    // Measures are keyed by font as well, so new fonts make them all stale.
    m_measures.clear();
}

int BookRowDelegate::standardHeight()
{
    // For example, line heights of 17 and 14 give 17 + 2 + 14 = 33, above 28, so the row is 33
    // plus twice the padding.
    const int lines = lineHeight(Style::headline()) + partSpacing + lineHeight(Style::callout());
    return std::max(lines, minimumBlock) + 2 * padding;
}

// What the row shows beside its icon, top to bottom, and the room it keeps
// for its spinner or its "Retry" button.
BookRowDelegate::Content BookRowDelegate::content(const QModelIndex &index)
{
    const auto kind = index.data(BookListModel::RowKindRole).value<BookListModel::RowKind>();
    const QString isbn = index.data(BookListModel::ISBNRole).toString();
    switch (kind) {
    case BookListModel::RowKind::looking:
        // A looking row shows only its ISBN, in the body font.
        return {{{isbn, Font::body, Tone::secondary}}, spinnerRoom, 0};
    case BookListModel::RowKind::found:
        return {
            {{index.data(BookListModel::TitleRole).toString(), Font::headline, Tone::primary},
             {index.data(BookListModel::BylineRole).toString(), Font::callout, Tone::secondary}},
            0,
            0};
    case BookListModel::RowKind::failed:
        break;
    }
    // Failed rows, and the fallthrough, show the ISBN and its message, with room for "Retry".
    return {{{isbn, Font::headline, Tone::primary},
             {index.data(BookListModel::MessageRole).toString(), Font::callout, Tone::red}},
            0,
            retryRoom};
}

int BookRowDelegate::blockHeight(const QList<int> &heights)
{
    int height = 0;
    for (int part : heights)
        height += part;
    // n parts get n − 1 gaps: heights 20 and 15 give 37. `content` always yields at least one
    // part.
    return height + partSpacing * int(heights.size() - 1);
}

QList<int> BookRowDelegate::partHeights(const Content &content, int width, int rows) const
{
    QList<int> heights;
    for (const Part &part : content.parts)
        heights.append(textHeight(part, width, rows));
    return heights;
}

// Measured once per text and width; a text of the font's own glyphs that
// fits on one line is not laid out at all. The measures are dropped when they
// far outnumber the rows.
int BookRowDelegate::textHeight(const Part &part, int width, int rows) const
{
    const QFont shownFont = font(part.font);
    const int oneLine = lineHeight(shownFont);
    // With 100 rows the cache is cleared once it holds more than 464 measures.
    if (m_measures.size() > 4 * rows + 64)
        m_measures.clear();
    // The width is not part of the key: each entry keeps the last width laid out and the height
    // found for it.
    const std::pair<int, QString> key(int(part.font), part.text);
    auto measure = m_measures.find(key);
    if (measure == m_measures.end()) {
        const std::optional<qreal> oneLineWidth = RowDrawing::oneLineWidth(
            RowDrawing::shownText(part.text), shownFont, QFontMetricsF(shownFont));
        // −1 marks a text that cannot be drawn on one line without layout, and a width not yet
        // measured.
        measure = m_measures.insert(key, {oneLineWidth.value_or(-1), -1, oneLine});
    }
    // A pixel to spare against rounding between measuring and laying out.
    if (measure->oneLineWidth >= 0 && measure->oneLineWidth + 1 <= width)
        return oneLine;
    // A text seen at a new width is laid out again, replacing the height kept for the old width.
    if (measure->width != width) {
        QTextLayout layout(RowDrawing::shownText(part.text), shownFont);
        // At least one line high, even when the layout reports less.
        measure->height = std::max(oneLine, int(std::ceil(RowDrawing::layOut(layout, width))));
        measure->width = width;
    }
    return measure->height;
}

int BookRowDelegate::rowHeight(const QModelIndex &index) const
{
    // Before the view has given a width, every row is standard.
    if (m_rowWidth <= 0)
        return m_standardHeight;
    const QUuid id = index.data(BookListModel::BookIdRole).toUuid();
    // A kept height is valid until the view forgets the row, the width or the fonts.
    if (const auto kept = m_rowHeights.constFind(id); kept != m_rowHeights.cend())
        return *kept;
    const Content shown = content(index);
    const int width = textWidth(m_rowWidth, shown.left, shown.right);
    const int block = blockHeight(partHeights(shown, width, index.model()->rowCount()));
    // The row is never lower than the standard height, nor lower than `minimumBlock` plus the
    // padding.
    const int height = std::max(m_standardHeight, std::max(block, minimumBlock) + 2 * padding);
    // Rows that left are forgotten by the list; this bounds what slips by.
    if (m_rowHeights.size() > 2 * index.model()->rowCount() + 64)
        m_rowHeights.clear();
    m_rowHeights.insert(id, height);
    return height;
}

bool BookRowDelegate::isTall(const QModelIndex &index) const
{
    // The view uses this to decide whether rows can still be treated as being of one size.
    return rowHeight(index) > m_standardHeight;
}

QList<BookRowDelegate::Text> BookRowDelegate::texts(const QRect &row,
                                                    const QModelIndex &index) const
{
    const Content shown = content(index);
    const int width = textWidth(row.width(), shown.left, shown.right);
    const QList<int> heights = partHeights(shown, width, index.model()->rowCount());
    const QRect inner = row.adjusted(8, padding, -8, -padding);
    const int left = inner.left() + iconSize + spacing + shown.left;
    // The block is centred vertically: an inner height of 40 and a block of 33 start the texts 3
    // pixels down.
    int top = inner.top() + (inner.height() - blockHeight(heights)) / 2;
    QList<Text> texts;
    for (qsizetype n = 0; n < shown.parts.size(); ++n) {
        const Part &part = shown.parts[n];
        texts.append({part.text, font(part.font), part.tone, QRect(left, top, width, heights[n])});
        top += heights[n] + partSpacing;
    }
    return texts;
}

QSize BookRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    // The width is nominal; only the height comes from the row's content.
    return {200, rowHeight(index)};
}

void BookRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                            const QModelIndex &index) const
{
    QStyleOptionViewItem panel = option;
    initStyleOption(&panel, index);
    // With the text cleared, the style draws only the row's background; the texts are drawn by
    // hand below.
    panel.text.clear();
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &panel, painter, widget);
    // The style draws no focus on a row painted by hand: the current row
    // shows it while the list has the keyboard focus, selected or not.
    if (option.state & QStyle::State_HasFocus) {
        Style::paintFocusRing(
            *painter, option.rect,
            Style::focusRing(option.palette, option.state & QStyle::State_Selected));
    }

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QColor secondary = textColor(option, Style::secondary(option.palette));
    const QRect row = option.rect.adjusted(8, padding, -8, -padding);
    const QUuid id = index.data(BookListModel::BookIdRole).toUuid();

    QRectF icon(row.left(), row.center().y() - iconSize / 2.0, iconSize, iconSize);
    // Raised by the view's bounce while the animation runs; otherwise the lift is 0.
    icon.translate(0, -iconLift(id));
    Symbols::paint(*painter, Symbols::Symbol::bookClosedFill, icon, secondary);

    const QList<Text> shown = texts(option.rect, index);
    if (index.data(BookListModel::RowKindRole).value<BookListModel::RowKind>()
        == BookListModel::RowKind::looking) {
        // A 16-pixel square in the room kept left of the first text, centred on the row.
        const QRectF spinner(shown.first().box.left() - spinnerRoom, row.center().y() - 8, 16, 16);
        ActivityIndicator::paint(*painter, spinner, spinnerStep(), secondary);
    }
    for (const Text &text : shown) {
        // Primary uses the palette's text colour, red the style's red, and anything else the
        // secondary colour.
        const QColor normal = text.tone == Tone::primary ? option.palette.color(QPalette::Text)
            : text.tone == Tone::red                     ? Style::red()
                                                         : Style::secondary(option.palette);
        painter->setPen(textColor(option, normal));
        QTextLayout layout(RowDrawing::shownText(text.text), text.font);
        RowDrawing::layOut(layout, text.box.width());
        layout.draw(painter, text.box.topLeft());
    }
    painter->restore();
}

// The "Retry" button sits at the row's right end, vertically centred.
void BookRowDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                           const QModelIndex &) const
{
    // At most 82 wide, which with the 8-pixel right margin fills the 90 pixels `retryRoom` keeps;
    // never taller than the row.
    const QSize size = editor->sizeHint().boundedTo(QSize(82, option.rect.height()));
    QRect box(QPoint(), size);
    box.moveCenter(option.rect.center());
    box.moveRight(option.rect.right() - 8);
    editor->setGeometry(box);
}
