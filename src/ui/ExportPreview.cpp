#include "ExportPreview.h"

#include "Style.h"
#include "Symbols.h"

#include <QFontMetricsF>
#include <QHash>

#include <cmath>

namespace {

QString text(const char *english)
{
    return ExportPreview::tr(english);
}

std::optional<QString> nonEmpty(const std::optional<QString> &value)
{
    if (value && !value->isEmpty())
        return value;
    return std::nullopt;
}

constexpr qreal padding = 4;
constexpr qreal columnSpacing = 8;
constexpr qreal rowSpacing = 2;
constexpr qreal markerSpacing = 4;

// The missing marker in the value cell: the symbol, then "Missing".
void addMissingMarker(RowDrawing &drawing, const QFont &font, const QFontMetricsF &metrics,
                      const QPointF &at, qreal width)
{
    const qreal side = metrics.ascent();
    drawing.symbols.append({Symbols::Symbol::exclamationmarkCircleFill,
                            QRectF(at.x(), at.y() + (metrics.height() - side) / 2, side, side)});
    const qreal left = side + markerSpacing;
    drawing.texts.append(
        {text("Missing"), font, RowDrawing::Tone::orange,
         QRectF(at.x() + left, at.y(), std::max(1.0, width - left),
                RowDrawing::textHeight(text("Missing"), font, metrics, width - left))});
}

// The labels are the same few texts in every row: measured once per font.
// Main thread only, as every drawing.
qreal labelTextWidth(const QString &label, const QFont &font, const QFontMetricsF &metrics)
{
    static QString measuredFont;
    static QHash<QString, qreal> widths;
    if (const QString key = font.key(); key != measuredFont) {
        measuredFont = key;
        widths.clear();
    }
    auto width = widths.constFind(label);
    if (width == widths.cend())
        width = widths.insert(label, std::ceil(metrics.horizontalAdvance(label)));
    return *width;
}

} // namespace

QString ExportPreview::titleText(const BookMetadata &book)
{
    const QString title = book.fullTitle();
    return title.isEmpty() ? text("Untitled") : title;
}

QList<ExportPreview::Row> ExportPreview::rows(const BookMetadata &book)
{
    QList<Row> rows;
    const QString authors = AuthorName::displayList(book.authors);
    if (book.authors.isEmpty())
        rows.append({text("Authors"), std::nullopt});
    else if (!authors.isEmpty())
        rows.append({text("Authors"), authors});
    rows.append({text("Publisher"), nonEmpty(book.publisher)});
    rows.append({text("Place"), nonEmpty(book.place)});
    std::optional<QString> year;
    if (book.publicationYear)
        year = QString::number(*book.publicationYear); // "-350", never grouped
    rows.append({text("Year"), year});
    if (const auto pages = nonEmpty(book.numberOfPages))
        rows.append({text("Pages"), pages});
    if (!book.isbn.isEmpty())
        rows.append({text("ISBN"), book.isbn});
    if (const auto url = nonEmpty(book.url))
        rows.append({text("URL"), url});
    const QString tags = book.tags.join(QStringLiteral(", "));
    if (!tags.isEmpty())
        rows.append({text("Tags"), tags});
    return rows;
}

QString ExportPreview::plainText(const BookMetadata &book)
{
    QStringList lines {titleText(book)};
    for (const Row &row : rows(book))
        lines.append(tr("%1: %2").arg(row.label, row.value.value_or(text("Missing"))));
    return lines.join(u'\n');
}

RowDrawing ExportPreview::drawing(const BookMetadata &book, qreal width)
{
    RowDrawing drawing;
    const QString title = titleText(book);
    const QFont headline = Style::headline();
    const qreal titleHeight =
        RowDrawing::textHeight(title, headline, QFontMetricsF(headline), width);
    drawing.texts.append(
        {title, headline, RowDrawing::Tone::primary, QRectF(0, padding, width, titleHeight)});

    const QFont font = Style::callout();
    const QFontMetricsF metrics(font);
    const QList<Row> shown = rows(book);
    qreal labelWidth = 0;
    for (const Row &row : shown)
        labelWidth = std::max(labelWidth, labelTextWidth(row.label, font, metrics));
    const qreal valueLeft = labelWidth + columnSpacing;
    const qreal valueWidth = std::max(1.0, width - valueLeft);
    qreal top = padding + titleHeight + padding;
    int value = 0;
    for (const Row &row : shown) {
        drawing.texts.append({row.label, font, RowDrawing::Tone::secondary,
                              QRectF(0, top, labelWidth, metrics.height()), -1, true});
        qreal height = metrics.height();
        if (row.value) {
            height = RowDrawing::textHeight(*row.value, font, metrics, valueWidth);
            drawing.texts.append({*row.value, font, RowDrawing::Tone::primary,
                                  QRectF(valueLeft, top, valueWidth, height), value++});
        } else {
            addMissingMarker(drawing, font, metrics, QPointF(valueLeft, top), valueWidth);
        }
        top += height + rowSpacing;
    }
    drawing.height = top - (shown.isEmpty() ? 0 : rowSpacing) + padding;
    return drawing;
}
