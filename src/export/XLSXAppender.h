#pragma once

#include "export/SpreadsheetRows.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <variant>

// Books added as new rows at the end of the first sheet of an existing
// workbook. Only the first sheet is rewritten; every other member of the
// archive is copied exactly as it was.
namespace XLSX {

// Why books could not be added to a workbook; description() is the text shown.
class Failure
{
public:
    enum class Kind { notWorkbook, noColumns };

    static Failure notWorkbook() { return Failure(Kind::notWorkbook); }
    static Failure noColumns() { return Failure(Kind::noColumns); }

    Kind kind() const { return m_kind; }
    QString description() const;

    friend bool operator==(const Failure &, const Failure &) = default;

private:
    explicit Failure(Kind kind)
        : m_kind(kind)
    { }
    Kind m_kind;
};

std::variant<AppendResult, Failure> append(const QList<BookMetadata> &books,
                                           const QByteArray &workbook);

// Readers of the parts the appender needs; malformed XML yields what was
// read before the error.
std::optional<QString> firstSheetRelationID(const QByteArray &workbookXML);
QHash<QString, QString> relationshipTargets(const QByteArray &relationshipsXML);
QStringList sharedStrings(const QByteArray &sharedStringsXML);

// The zero-based column of a cell reference such as "AB12"; a reference
// without leading capitals gives column 0.
std::int64_t columnIndex(QStringView reference);

} // namespace XLSX
