/*
 * Builds the column titles, ISBN key and per-book cells shared by the CSV and workbook exports.
 * cells turns a book into eleven optional cells in exactly the order of exportColumnTitles, and
 * rowStrings flattens those cells to text, so row-by-row text writers and the workbook writer stay
 * aligned with the same titles.
 */
#include "export/SpreadsheetRows.h"

#include "export/ExportText.h"

const QStringList &exportColumnTitles()
{
    // A function-local static is built once, on the first call, so the returned reference stays
    // valid for the rest of the program.
    static const QStringList titles {
        QStringLiteral("Title"),
        QStringLiteral("Subtitle"),
        QStringLiteral("Authors"),
        QStringLiteral("Publisher"),
        QStringLiteral("Place of Publication"),
        QStringLiteral("Year"),
        QStringLiteral("Pages"),
        QStringLiteral("ISBN"),
        QStringLiteral("URL"),
        QStringLiteral("Tags"),
        QStringLiteral("Note"),
    };
    return titles;
}

QString isbnKey(const QString &text)
{
    const QString upper = text.toUpper();
    QString key;
    // The text is uppercased first, so a lowercase check digit survives: "0-8044-2957-x" gives
    // "080442957X" and "978-0-306-40615-7" gives "9780306406157". Only ASCII digits pass, and
    // empty input gives an empty key.
    for (const QChar c : upper) {
        if ((c >= u'0' && c <= u'9') || c == u'X')
            key.append(c);
    }
    return key;
}

namespace XLSX {
namespace {

// A text cell when the value has at least one character; values are never
// trimmed, so a single space counts.
std::optional<Cell> textCell(const QString &value)
{
    if (value.isEmpty())
        return std::nullopt;
    return TextCell {value};
}

std::optional<Cell> textCell(const std::optional<QString> &value)
{
    return value ? textCell(*value) : std::nullopt;
}

QString joinedAuthors(const QList<AuthorName> &authors)
{
    QStringList names;
    names.reserve(authors.size());
    for (const AuthorName &author : authors)
        names.append(ExportText::authorText(author));
    return names.join(QStringLiteral("; "));
}

} // namespace

Row cells(const BookMetadata &book)
{
    Row row;
    // The appends below must keep the order of exportColumnTitles, because column i of every row
    // is read under title i.
    row.reserve(11);
    row.append(textCell(book.title));
    row.append(textCell(book.subtitle));
    row.append(textCell(joinedAuthors(book.authors)));
    row.append(textCell(book.publisher));
    row.append(textCell(book.place));
    // The year is the only numeric cell; a missing year gives an absent cell, not a zero.
    row.append(book.publicationYear ? std::optional<Cell>(NumberCell {*book.publicationYear})
                                    : std::nullopt);
    row.append(textCell(book.numberOfPages));
    row.append(textCell(book.isbn));
    row.append(textCell(book.url));
    // An empty tag list joins to "", which textCell turns into an absent cell.
    row.append(textCell(book.tags.join(QStringLiteral(", "))));
    row.append(textCell(book.note));
    return row;
}

QStringList rowStrings(const BookMetadata &book)
{
    QStringList texts;
    texts.reserve(11);
    for (const std::optional<Cell> &cell : cells(book)) {
        if (!cell)
            texts.append(QString());
        else if (const auto *text = std::get_if<TextCell>(&*cell))
            texts.append(text->text);
        else
            texts.append(QString::number(std::get<NumberCell>(*cell).value));
    }
    return texts;
}

} // namespace XLSX
