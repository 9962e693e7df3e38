#include "ExportPreview.h"

#include "Style.h"
#include "Symbols.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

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

QLabel *plainLabel(const QString &content, const QFont &font, QWidget *parent)
{
    auto *label = new QLabel(content, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    return label;
}

QWidget *missingMarker(QWidget *parent)
{
    auto *marker = new QWidget(parent);
    auto *layout = new QHBoxLayout(marker);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    const QFont font = Style::callout();
    const int side = QFontMetrics(font).ascent();
    auto *icon = new QLabel(marker);
    icon->setPixmap(Symbols::icon(Symbols::Symbol::exclamationmarkCircleFill, Style::orange())
                        .pixmap(QSize(side, side), parent->devicePixelRatioF()));
    QLabel *label = plainLabel(text("Missing"), font, marker);
    Style::setTextColor(*label, Style::orange());
    layout->addWidget(icon);
    layout->addWidget(label);
    layout->addStretch();
    return marker;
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

ExportPreview::ExportPreview(const BookMetadata &book, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(4);
    QLabel *title = plainLabel(titleText(book), Style::headline(), this);
    title->setWordWrap(true);
    layout->addWidget(title);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(2);
    grid->setColumnStretch(1, 1);
    const QFont font = Style::callout();
    int line = 0;
    for (const Row &row : rows(book)) {
        QLabel *label = plainLabel(row.label, font, this);
        Style::setTextColor(*label, Style::secondary(palette()));
        label->setAlignment(Qt::AlignTrailing | Qt::AlignTop);
        grid->addWidget(label, line, 0);
        if (row.value) {
            QLabel *value = plainLabel(*row.value, font, this);
            value->setTextInteractionFlags(Qt::TextSelectableByMouse
                                           | Qt::TextSelectableByKeyboard);
            value->setWordWrap(true);
            value->setAlignment(Qt::AlignLeading | Qt::AlignTop);
            // Without an alignment here the value takes the column's whole
            // width and wraps only there.
            grid->addWidget(value, line, 1);
            m_values.append(value);
        } else {
            grid->addWidget(missingMarker(this), line, 1, Qt::AlignLeading | Qt::AlignTop);
        }
        ++line;
    }
    layout->addLayout(grid);
    setAccessibleName(plainText(book).replace(u'\n', QStringLiteral(", ")));
}
