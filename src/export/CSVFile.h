#pragma once

#include "export/SpreadsheetRows.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <variant>

// New CSV files, and books added at the end of an existing CSV file without
// touching the bytes already there.
namespace CSVFile {

// Why books could not be added to a file; description() is the text shown.
class Failure
{
public:
    enum class Kind { notText, noColumns, cutOff };

    static Failure notText() { return Failure(Kind::notText); }
    static Failure noColumns() { return Failure(Kind::noColumns); }
    // The file ends inside a quoted field.
    static Failure cutOff() { return Failure(Kind::cutOff); }

    Kind kind() const { return m_kind; }
    QString description() const;

    friend bool operator==(const Failure &, const Failure &) = default;

private:
    explicit Failure(Kind kind)
        : m_kind(kind)
    { }
    Kind m_kind;
};

using Rows = QList<QStringList>;

// A new file: byte order mark, header line, one line per book, comma
// separated, CR LF after every line. ("export" itself is a C++ keyword.)
QByteArray exportBooks(const QList<BookMetadata> &books);

// The file with the books whose ISBN key it lacks added at its end, or why
// that cannot be done. A file handed over whole (moved in) grows where it
// is, without a copy.
std::variant<AppendResult, Failure> append(const QList<BookMetadata> &books, QByteArray file);

// One field as written: formula guard (when asked), then quoting.
QString escape(const QString &field, QChar separator, bool guardFormula);
// The separator of the file's first line: ",", ";" or TAB.
QChar detectSeparator(const QString &text);
QChar mostFrequentSeparator(int commas, int semicolons, int tabs);
// Rows of fields; malformed input never fails.
Rows parse(const QString &text, QChar separator);

} // namespace CSVFile
