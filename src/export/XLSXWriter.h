#pragma once

#include "export/SpreadsheetRows.h"
#include "export/ZipFile.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>
#include <utility>

// New Excel workbooks: one sheet "Books" with a bold, frozen header row of the
// export columns. The cell and row writers are shared with the appender so
// that added rows look like the rows of a new workbook.
namespace XLSX {

// ("export" itself is a C++ keyword.) Every member carries the time stamp;
// without one, the current local time.
QByteArray exportBooks(const QList<BookMetadata> &books);
QByteArray exportBooks(const QList<BookMetadata> &books, ZipFile::DOSDateTime stamp);

// Zero-based column index to its letters: 0 "A", 25 "Z", 26 "AA".
QString columnLetters(std::int64_t index);
// Text as XML character data; characters XML cannot hold are dropped.
QString escapeXML(const QString &text);
QString cellXML(const Cell &cell, const QString &reference, std::optional<int> style);
// The row element of (column index, cell) pairs; absent cells write nothing.
QString rowXML(QList<std::pair<std::int64_t, std::optional<Cell>>> cells, std::int64_t row,
               std::optional<int> style);

// The same row element as UTF-8, appended to out: the form rows are written
// in, without a detour through UTF-16.
void appendRow(QByteArray &out, QList<std::pair<std::int64_t, std::optional<Cell>>> cells,
               std::int64_t row, std::optional<int> style);

} // namespace XLSX
