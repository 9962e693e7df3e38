#pragma once

#include "export/ExportFile.h"
#include "export/ExportFormat.h"
#include "export/FileChooser.h"
#include "export/SpreadsheetRows.h"
#include "model/BookMetadata.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <variant>

// Turns found books into export files: the bytes of each format, and the two
// flows of the review screen, which ask for a file, write it and say how it
// went. The flows run modally on the main thread.
namespace ExportService {

// What a flow tells the user, and whether it went well.
struct Outcome
{
    QString message;
    bool success = false;

    friend bool operator==(const Outcome &, const Outcome &) = default;
};

// "Varnelo Export (<display name, "/" as "-">).<extension>".
QString proposedFileName(Format format);

// The local time a file is written at; tests hand in a fixed one.
using Clock = std::function<QDateTime()>;

// The file contents of the books in the format, in the order given. Text
// formats are UTF-8 without a byte order mark. No writer here can fail.
// The clock stamps the members of a workbook.
QByteArray data(const QList<BookMetadata> &books, Format format,
                const Clock &clock = QDateTime::currentDateTime);

// Asks for a new file and writes the books there. Absent when there are no
// books or the user cancelled. ("export" itself is a C++ keyword.)
std::optional<Outcome> exportBooks(const QList<BookMetadata> &books, Format format,
                                   FileChooser &chooser);

// Asks for an existing CSV file or workbook and adds the books it does not
// hold yet. Absent when there are no books or the user cancelled.
std::optional<Outcome> addToExistingFile(const QList<BookMetadata> &books, Format format,
                                         FileChooser &chooser);

// Adds the books to the file at path, under the file's lock.
Outcome add(const QList<BookMetadata> &books, const QString &path);

// Reads the file, appends with the appender that its extension names (CSV
// for "csv" in any letter case, the workbook appender otherwise), and writes
// it back when books were added.
std::variant<AppendResult, Failure> appendBooks(const QList<BookMetadata> &books,
                                                const QString &path);

} // namespace ExportService
