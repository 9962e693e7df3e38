#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <map>
#include <optional>

namespace XLSX {

// Strict UTF-8 (no overlong forms, surrogates or values above U+10FFFF),
// checked without building a second, twice as large copy of the sheet.
// plainCharacters, when given, tells whether the text also avoids what XML
// forbids (controls but tab and line ends, U+FFFE, U+FFFF).
bool isValidUTF8(const QByteArray &bytes, bool *plainCharacters = nullptr);

// An optional sign and ASCII digits only; nullopt for anything else or a
// value beyond 64 bits.
std::optional<std::int64_t> decimal(QStringView text);

// The header text a column title is compared with: blanks trimmed, lower case.
QString headerForm(const QString &text);

// What the appender learns from the first sheet in one pass: the header
// row, the ISBN keys of the ISBN column only, where rows and columns end,
// and where the sheetData element ends. The text work is bounded by the
// size of the sheet and the shared strings: a shared string is looked at
// once however many cells use it.
class SheetScan
{
public:
    explicit SheetScan(const QStringList &shared);

    // How the sheet is read: an ordinary sheet straight from its bytes (with
    // the full XML parser for anything out of the ordinary), or always with
    // the XML parser. Both give the same results.
    enum class Reading { plainFirst, parserOnly };

    // False when the sheet is not strict UTF-8, does not parse, or numbers its
    // rows beyond 64 bits.
    bool scan(const QByteArray &sheet, Reading reading = Reading::plainFirst);

    // Header texts in headerForm(), by zero-based column.
    const std::map<std::int64_t, QString> &header() const { return m_header; }
    // The first column headed "ISBN", if any.
    std::optional<std::int64_t> isbnColumn() const;
    // The keys of the ISBN column's cells below the header.
    const QSet<QString> &isbnKeys() const { return m_keys; }
    std::int64_t lastRow() const { return m_lastRow; }
    std::int64_t lastColumn() const { return m_lastColumn; }
    // The byte offset just past the end of the first sheetData element (its
    // end tag, or the "/>" of an empty one) as the parser saw it.
    std::optional<qsizetype> sheetDataEnd() const { return m_sheetDataEnd; }
    // Whether the sheet was read straight from its bytes, without the parser.
    bool readPlainly() const { return m_readPlainly; }

private:
    friend class PlainSheetReader;
    enum class Type { value, shared, inlineText };

    bool read(const QByteArray &sheet);
    void reset();
    // With the XML parser.
    bool readSheet(const QByteArray &sheet);
    // Straight from the bytes; false when the sheet is not an ordinary one
    // that this reader handles exactly as the parser does (the parser then
    // reads it and decides).
    bool readPlainSheet(const QByteArray &sheet);
    bool elementStarts(QStringView localName, QStringView r, QStringView t);
    void elementEnds(QStringView localName);
    bool wantsCharacters() const { return m_inValue || m_inInline; }
    void characters(QStringView text);
    bool startRow(QStringView r);
    void endRow();
    void startCell(QStringView r, QStringView type);
    void endCell();
    bool inHeaderRow() const;
    std::optional<qsizetype> sharedIndex() const;
    void addKey();
    QString headerText();

    const QStringList &m_shared;
    std::map<std::int64_t, QString> m_header;
    QHash<qsizetype, QString> m_sharedHeaderForms;
    QSet<qsizetype> m_keyedShared;
    QSet<QString> m_keys;
    // The column whose keys are collected: known once the first row ends.
    std::optional<std::int64_t> m_keyColumn;
    bool m_keyColumnKnown = false;
    bool m_cellBeforeKeyColumn = false;
    Reading m_reading = Reading::plainFirst;
    bool m_secondPass = false;
    std::optional<std::int64_t> m_secondPassColumn;
    std::int64_t m_lastRow = 0;
    std::int64_t m_lastColumn = 0;
    std::int64_t m_rowNumber = 0;
    std::optional<std::int64_t> m_firstRow;
    std::optional<qsizetype> m_sheetDataEnd;
    bool m_readPlainly = false;
    bool m_plainCharacters = false;

    std::int64_t m_column = 0;
    Type m_type = Type::value;
    bool m_inCell = false;
    bool m_wanted = false;
    bool m_inValue = false;
    bool m_inInline = false;
    QString m_value;
    QString m_inline;
};

} // namespace XLSX
