/*
 * Times libxlsxwriter and openpyxl doing the same workbook work as the workbook benchmarks, so
 * those can report a ratio. When libxlsxwriter is built in, anchorRows first turns each book's
 * cells from XLSX::cells into integers or UTF-8 strings, keeping conversion out of the timed
 * write. libxlsxwriterSeconds then writes a bold header and every row in constant-memory mode and
 * times the whole write, close included. openpyxlAppendSeconds runs a Python script and takes the
 * seconds it prints.
 */
#include "WorkbookAnchors.h"

#include "export/SpreadsheetRows.h"

#include <QElapsedTimer>
#include <QProcess>

#ifdef VARNELO_HAS_XLSXWRITER
#include <xlsxwriter.h>
#endif

#include <string>
#include <vector>

namespace Anchors {
namespace {

#ifdef VARNELO_HAS_XLSXWRITER
// One converted cell: present is false for an empty cell, which the writer skips, and number
// selects value over text.
struct AnchorCell
{
    bool present = false;
    bool number = false;
    std::int64_t value = 0;
    std::string text;
};

std::vector<std::vector<AnchorCell>> anchorRows(const QList<BookMetadata> &books)
{
    std::vector<std::vector<AnchorCell>> rows;
    rows.reserve(std::size_t(books.size()));
    for (const BookMetadata &book : books) {
        std::vector<AnchorCell> row;
        for (const std::optional<XLSX::Cell> &cell : XLSX::cells(book)) {
            AnchorCell out;
            out.present = cell.has_value();
            // get_if gives null for a text cell, so any present cell that is not a number is read
            // as a TextCell below.
            if (const auto *number = cell ? std::get_if<XLSX::NumberCell>(&*cell) : nullptr) {
                out.number = true;
                out.value = number->value;
            } else if (cell) {
                out.text = std::get<XLSX::TextCell>(*cell).text.toStdString();
            }
            // Absent cells stay in the row as placeholders, so a cell's index in the row is its
            // column in the sheet.
            row.push_back(std::move(out));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}
#endif

} // namespace

std::optional<double> libxlsxwriterSeconds(const QList<BookMetadata> &books, const QString &path)
{
#ifdef VARNELO_HAS_XLSXWRITER
    const std::vector<std::vector<AnchorCell>> rows = anchorRows(books);
    const std::string file = path.toStdString();
    QElapsedTimer timer;
    timer.start();
    lxw_workbook_options options {};
    // In constant-memory mode libxlsxwriter flushes each row once a later row is started, so rows
    // must be written in increasing order, as the loop below does.
    options.constant_memory = LXW_TRUE;
    lxw_workbook *workbook = workbook_new_opt(file.c_str(), &options);
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, "Books");
    lxw_format *bold = workbook_add_format(workbook);
    format_set_bold(bold);
    lxw_col_t column = 0;
    for (const QString &title : exportColumnTitles())
        worksheet_write_string(sheet, 0, column++, title.toStdString().c_str(), bold);
    worksheet_freeze_panes(sheet, 1, 0);
    lxw_row_t r = 1;
    for (const std::vector<AnchorCell> &row : rows) {
        for (lxw_col_t c = 0; c < row.size(); ++c) {
            if (!row[c].present)
                continue;
            if (row[c].number)
                worksheet_write_number(sheet, r, c, double(row[c].value), nullptr);
            else
                worksheet_write_string(sheet, r, c, row[c].text.c_str(), nullptr);
        }
        ++r;
    }
    // The clock also covers workbook_close, which writes the file; if closing fails the time is
    // dropped.
    if (workbook_close(workbook) != LXW_NO_ERROR)
        return std::nullopt;
    return double(timer.nsecsElapsed()) / 1e9;
#else
    Q_UNUSED(books);
    Q_UNUSED(path);
    return std::nullopt;
#endif
}

std::optional<double> openpyxlAppendSeconds(const QString &path, int first, int count)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(VARNELO_OPENPYXL_SCRIPT), QStringLiteral("append"), path,
                  QString::number(first), QString::number(count)});
    // Waits up to 600,000 ms; a timeout, a nonzero exit or output that is not a number all give
    // nullopt.
    if (!python.waitForFinished(600'000) || python.exitCode() != 0)
        return std::nullopt;
    bool ok = false;
    const double seconds = python.readAllStandardOutput().trimmed().toDouble(&ok);
    return ok ? std::optional<double>(seconds) : std::nullopt;
}

} // namespace Anchors
