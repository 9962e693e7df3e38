/*
 * Lays out and paints review rows without widgets. drawing() picks one of three layouts by the
 * book's state and returns a RowDrawing of positioned texts, symbols and an optional spinner box.
 * sizeHint measures rows at the width set by setRowWidth and caches each height by book id until
 * forgetRow, forgetRows or a width change. paint lays the row out again for its actual rectangle
 * and adds the selection tint, the focus outline, any selected value text and the spinner.
 */
#include "ReviewRowDelegate.h"

#include "ActivityIndicator.h"
#include "BookListModel.h"
#include "ExportPreview.h"
#include "ReviewList.h"
#include "Style.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

constexpr qreal margin = 6;
constexpr qreal spinnerSide = 16;
constexpr qreal spacing = 6;
constexpr qreal noticeSpacing = 2;

RowDrawing lookingRow(const ScannedBook &book, qreal width)
{
    RowDrawing drawing;
    const QFont font = Style::body();
    const qreal left = margin + spinnerSide + spacing;
    const qreal textHeight =
        RowDrawing::measure(book.isbn, font, QFontMetricsF(font), width - left - margin).height;
    // The height is the taller of the spinner and the ISBN text, plus a margin above and below.
    // For example, text 18 high gives 18 + 12 = 30, with the middle at 15 and the spinner running
    // from y 7 to 23.
    drawing.height = std::max(spinnerSide, textHeight) + 2 * margin;
    const qreal middle = drawing.height / 2;
    drawing.spinner = QRectF(margin, middle - spinnerSide / 2, spinnerSide, spinnerSide);
    drawing.texts.append(
        {book.isbn, font, RowDrawing::Tone::secondary,
         QRectF(left, middle - textHeight / 2, width - left - margin, textHeight)});
    return drawing;
}

RowDrawing failedRow(const ScannedBook &book, const QString &message, qreal width)
{
    constexpr qreal top = 2;
    RowDrawing drawing;
    const qreal inner = width - 2 * margin;
    const QFont headline = Style::headline();
    const qreal isbnHeight =
        RowDrawing::measure(book.isbn, headline, QFontMetricsF(headline), inner).height;
    drawing.texts.append(
        {book.isbn, headline, RowDrawing::Tone::primary, QRectF(margin, top, inner, isbnHeight)});

    const QFont font = Style::callout();
    const QFontMetricsF metrics(font);
    // The warning symbol is a square as tall as the font's ascent, placed at the top of the first
    // notice line.
    const qreal side = metrics.ascent();
    const qreal noticeTop = top + isbnHeight + 2;
    drawing.symbols.append(
        {Symbols::Symbol::exclamationmarkTriangleFill, QRectF(margin, noticeTop, side, side)});
    const qreal left = margin + side + noticeSpacing;
    const qreal textWidth = std::max(1.0, width - left - margin);
    qreal y = noticeTop;
    for (const QString &line : {message, ReviewList::failedHint()}) {
        const qreal height = RowDrawing::measure(line, font, metrics, textWidth).height;
        drawing.texts.append(
            {line, font, RowDrawing::Tone::orange, QRectF(left, y, textWidth, height)});
        y += height + 1;
    }
    drawing.height = std::max(y - 1, noticeTop + side) + top;
    return drawing;
}

RowDrawing foundRow(const BookMetadata &record, qreal width)
{
    // The preview is laid out narrower by both margins, then every box is shifted right by one
    // margin. Its height stays as the preview gives it, with no vertical margin added.
    RowDrawing drawing = ExportPreview::drawing(record, std::max(1.0, width - 2 * margin));
    for (RowDrawing::Text &text : drawing.texts)
        text.box.translate(margin, 0);
    for (RowDrawing::Symbol &symbol : drawing.symbols)
        symbol.box.translate(margin, 0);
    return drawing;
}

} // namespace

ReviewRowDelegate::ReviewRowDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{ }

RowDrawing ReviewRowDelegate::drawing(const ScannedBook &book, int width)
{
    // A book that has metadata is drawn as found, whatever else its state holds; the failure
    // layout applies only without metadata.
    if (const BookMetadata *record = book.metadata())
        return foundRow(*record, width);
    if (const auto *failed = std::get_if<ScannedBook::Failed>(&book.state))
        return failedRow(book, failed->message, width);
    return lookingRow(book, width);
}

const ScannedBook &ReviewRowDelegate::book(const QModelIndex &index) const
{
    return static_cast<const BookListModel *>(index.model())->book(index.row());
}

bool ReviewRowDelegate::setRowWidth(int width)
{
    if (width == m_rowWidth)
        return false;
    m_rowWidth = width;
    // Every kept height was measured for the old width, so all of them are dropped.
    forgetRows();
    return true;
}

void ReviewRowDelegate::forgetRow(const QUuid &id)
{
    m_heights.remove(id);
}

void ReviewRowDelegate::forgetRows()
{
    m_heights.clear();
}

QSize ReviewRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    // Until the list has its width nothing is measured: every text would
    // wrap after each character.
    if (m_rowWidth <= 0)
        return {0, QFontMetrics(Style::body()).height()};
    const ScannedBook &shown = book(index);
    auto kept = m_heights.constFind(shown.id);
    // On a cache miss, a cache grown past twice the row count plus 64 entries is emptied whole;
    // heights are then measured again as rows are asked for.
    if (kept == m_heights.cend()) {
        // Rows that left are forgotten by the list; this bounds what slips by.
        if (m_heights.size() > 2 * index.model()->rowCount() + 64)
            m_heights.clear();
        // Rounded up so the row's rectangle is never shorter than its drawing.
        const int height = int(std::ceil(drawing(shown, m_rowWidth).height));
        kept = m_heights.insert(shown.id, height);
    }
    return {m_rowWidth, *kept};
}

void ReviewRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const
{
    const QColor highlight = option.palette.color(QPalette::Highlight);
    if (option.state & QStyle::State_Selected) {
        QColor tint = highlight;
        tint.setAlphaF(0.22);
        painter->fillRect(option.rect, tint);
    }
    if (option.state & QStyle::State_HasFocus) {
        painter->save();
        painter->setPen(QPen(highlight, 1));
        // Adjusted by one pixel on the right and bottom so the 1-pixel outline falls inside the
        // row's rectangle.
        painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
        painter->restore();
    }
    const ScannedBook &shown = book(index);
    // The row is laid out again at paint time for the rectangle's own width; the height cache is
    // not used here.
    const RowDrawing row = drawing(shown, option.rect.width());
    std::optional<RowDrawing::Selection> selected;
    if (valueSelection && valueSelection->row == shown.id)
        selected = valueSelection->selection;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    row.paint(*painter, option.rect.topLeft(), option.palette, selected);
    if (row.spinner) {
        ActivityIndicator::paint(*painter, row.spinner->translated(option.rect.topLeft()),
                                 spinnerStep(), Style::secondary(option.palette));
        spinnerPainted();
    }
    painter->restore();
}
