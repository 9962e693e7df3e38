#pragma once

#include "model/BookMetadata.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <variant>

// The eleven columns shared by the CSV and workbook files, in column order:
// entry i of every row belongs under title i.
const QStringList &exportColumnTitles();

// The ISBN key by which the appenders recognise a book a file already holds:
// the uppercased text reduced to ASCII digits and "X". No conversion between
// the 10- and 13-digit forms.
QString isbnKey(const QString &text);

// What an appender hands back: the whole new file, and how many books it
// added and left out. added + skipped is the number of books handed in.
struct AppendResult
{
    QByteArray data;
    qsizetype added = 0;
    qsizetype skipped = 0;
};

namespace XLSX {

struct TextCell
{
    QString text;
    friend bool operator==(const TextCell &, const TextCell &) = default;
};
struct NumberCell
{
    std::int64_t value = 0;
    friend bool operator==(const NumberCell &, const NumberCell &) = default;
};
// The value of one column of one row. An absent cell is std::nullopt, never
// a text cell holding an empty text.
using Cell = std::variant<TextCell, NumberCell>;
using Row = QList<std::optional<Cell>>;

// The eleven cells of a book in column order.
Row cells(const BookMetadata &book);
// The eleven texts of a book in column order; an absent cell gives "".
QStringList rowStrings(const BookMetadata &book);

} // namespace XLSX
