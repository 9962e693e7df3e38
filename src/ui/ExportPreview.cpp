/*
 * Turns a book's metadata into label and value rows, and renders them as plain text or as a
 * RowDrawing. The drawing has a headline title, then a two-column grid of callout-font labels and
 * values, with a symbol and "Missing" in place of an absent value. The cells of each row are first
 * laid out about a baseline at 0; placeRow then shifts them down to the running top. Label
 * measurements are cached across drawings, per font key, in function-static storage.
 */
#include "ExportPreview.h"

#include "Style.h"
#include "Symbols.h"

#include <QFontMetricsF>
#include <QHash>
#include <QVarLengthArray>

#include <cmath>

namespace {

// Every literal here is translated in ExportPreview's context.
QString text(const char *english)
{
    return ExportPreview::tr(english);
}

// An empty string counts as absent, so such rows show the missing marker instead.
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

// The missing marker in the value cell, about a first baseline at 0: the
// symbol on the font's own line, then "Missing".
void addMissingMarker(RowDrawing &drawing, const QFont &font, const QFontMetricsF &metrics,
                      qreal left, qreal width)
{
    // The symbol is a square as tall as the ascent, centred in the font's line height, with its
    // top relative to the baseline. For example, ascent 12 and height 16 give a top of (16 - 12) /
    // 2 - 12 = -10.
    const qreal side = metrics.ascent();
    drawing.symbols.append(
        {Symbols::Symbol::exclamationmarkCircleFill,
         QRectF(left, (metrics.height() - side) / 2 - metrics.ascent(), side, side)});
    const qreal textLeft = side + markerSpacing;
    // Clamped to at least 1, so a cell narrower than the symbol still measures with a positive
    // width.
    const qreal textWidth = std::max(1.0, width - textLeft);
    const RowDrawing::Measure missing =
        RowDrawing::measure(text("Missing"), font, metrics, textWidth);
    drawing.texts.append({text("Missing"), font, RowDrawing::Tone::orange,
                          QRectF(left + textLeft, -missing.ascent, textWidth, missing.height)});
}

// Moves a grid row, whose cells were placed about their first baseline at
// 0, down to its top: the first baselines on one line, the cell with the
// tallest first line at the top. Returns the row's bottom, as low as its
// lowest cell, in whole pixels.
qreal placeRow(RowDrawing &drawing, qsizetype firstText, qsizetype firstSymbol, qreal top)
{
    // ascent is the furthest any cell reaches above its baseline, and below the furthest beneath
    // it; both start at 0, so the baseline never lies above top.
    qreal ascent = 0;
    qreal below = 0;
    const auto reach = [&](const QRectF &box) {
        ascent = std::max(ascent, -box.top());
        below = std::max(below, box.bottom());
    };
    for (qsizetype n = firstText; n < drawing.texts.size(); ++n)
        reach(drawing.texts[n].box);
    for (qsizetype n = firstSymbol; n < drawing.symbols.size(); ++n)
        reach(drawing.symbols[n].box);
    // Only boxes added since firstText and firstSymbol move; the title and earlier rows stay. For
    // example, top 40, a reach of 13.5 above and 4.2 below give baseline 53.5 and a bottom of
    // ceil(57.7) = 58.
    const qreal baseline = top + ascent;
    for (qsizetype n = firstText; n < drawing.texts.size(); ++n)
        drawing.texts[n].box.translate(0, baseline);
    for (qsizetype n = firstSymbol; n < drawing.symbols.size(); ++n)
        drawing.symbols[n].box.translate(0, baseline);
    return std::ceil(baseline + below);
}

// A label's width and line.
struct LabelLine
{
    qreal width = 0;
    RowDrawing::Measure line;
};
using LabelLines = QHash<QString, LabelLine>;

// The labels are the same few texts in every row: measured once per font,
// and the font's key built once per drawing. Main thread only, as every
// drawing.
LabelLines &labelLines(const QFont &font)
{
    // The cache lasts across drawings while the font key stays the same; a different font clears
    // it.
    static QString measuredFont;
    static LabelLines lines;
    if (const QString key = font.key(); key != measuredFont) {
        measuredFont = key;
        lines.clear();
    }
    return lines;
}

const LabelLine &labelLine(LabelLines &lines, const QString &label, const QFont &font,
                           const QFontMetricsF &metrics)
{
    auto line = lines.constFind(label);
    if (line == lines.cend()) {
        // Misses are measured and inserted; hits come straight from the cache.
        const qreal width = std::ceil(metrics.horizontalAdvance(label));
        line = lines.insert(label, {width, RowDrawing::measure(label, font, metrics, width + 1)});
    }
    // The reference points into the static hash, and a later insert may move entries, so callers
    // copy it at once, as drawing does into labelOfRow.
    return *line;
}

} // namespace

QString ExportPreview::titleText(const BookMetadata &book)
{
    const QString title = book.fullTitle();
    // An empty full title shows as "Untitled".
    return title.isEmpty() ? text("Untitled") : title;
}

QList<ExportPreview::Row> ExportPreview::rows(const BookMetadata &book)
{
    QList<Row> rows;
    const QString authors = AuthorName::displayList(book.authors);
    // A book with no authors gets a missing Authors row; authors whose display list comes out
    // empty get no row at all.
    if (book.authors.isEmpty())
        rows.append({text("Authors"), std::nullopt});
    else if (!authors.isEmpty())
        rows.append({text("Authors"), authors});
    // Publisher, Place and Year always appear, marked missing when absent; Pages, ISBN, URL and
    // Tags appear only when present.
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
    // The title wraps within the full width, and its height sets where the grid begins.
    const qreal titleHeight =
        RowDrawing::measure(title, headline, QFontMetricsF(headline), width).height;
    drawing.texts.append(
        {title, headline, RowDrawing::Tone::primary, QRectF(0, padding, width, titleHeight)});

    const QFont font = Style::callout();
    const QFontMetricsF metrics(font);
    const QList<Row> shown = rows(book);
    LabelLines &labels = labelLines(font);
    QVarLengthArray<LabelLine, 8> labelOfRow;
    // The label column is as wide as the widest label among this book's rows, so all values start
    // at one left edge.
    qreal labelWidth = 0;
    for (const Row &row : shown) {
        labelOfRow.append(labelLine(labels, row.label, font, metrics));
        labelWidth = std::max(labelWidth, labelOfRow.back().width);
    }
    const qreal valueLeft = labelWidth + columnSpacing;
    const qreal valueWidth = std::max(1.0, width - valueLeft);
    qreal top = padding + titleHeight + padding;
    // Present values get consecutive indices from 0 in row order, skipping missing rows; labels
    // get -1.
    int value = 0;
    for (qsizetype n = 0; n < shown.size(); ++n) {
        const Row &row = shown[n];
        const qsizetype firstText = drawing.texts.size();
        const qsizetype firstSymbol = drawing.symbols.size();
        const RowDrawing::Measure label = labelOfRow[n].line;
        drawing.texts.append({row.label, font, RowDrawing::Tone::secondary,
                              QRectF(0, -label.ascent, labelWidth, label.height), -1, true});
        if (row.value) {
            const RowDrawing::Measure shownValue =
                RowDrawing::measure(*row.value, font, metrics, valueWidth);
            drawing.texts.append(
                {*row.value, font, RowDrawing::Tone::primary,
                 QRectF(valueLeft, -shownValue.ascent, valueWidth, shownValue.height), value++});
        } else {
            addMissingMarker(drawing, font, metrics, valueLeft, valueWidth);
        }
        // Each row starts rowSpacing below the previous row's whole-pixel bottom.
        top = placeRow(drawing, firstText, firstSymbol, top) + rowSpacing;
    }
    // The spacing after the last row is taken back and bottom padding added. With no rows this is
    // three paddings plus the title: a 20-pixel title gives 32.
    drawing.height = top - (shown.isEmpty() ? 0 : rowSpacing) + padding;
    return drawing;
}
