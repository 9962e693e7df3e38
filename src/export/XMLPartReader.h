#pragma once

#include <QByteArray>
#include <QStringView>
#include <QXmlStreamReader>

namespace XLSX {

// Element names are matched by the part after the last colon.
QStringView localName(QStringView qualifiedName);

// One part's XML, handed to the parser in slices so that it never holds a
// decoded copy of a whole large sheet. Namespace processing stays off:
// prefixes arrive as written, and an undeclared prefix does not fail the part.
class PartReader
{
public:
    explicit PartReader(const QByteArray &bytes);

    QXmlStreamReader::TokenType readNext();

    bool atEnd() const { return m_xml.atEnd(); }
    bool hasError() const { return m_xml.hasError(); }
    QStringView name() const { return localName(m_xml.qualifiedName()); }
    QStringView qualifiedName() const { return m_xml.qualifiedName(); }
    QXmlStreamAttributes attributes() const { return m_xml.attributes(); }
    QStringView text() const { return m_xml.text(); }
    // Characters read so far (UTF-16 units of the decoded text, a leading
    // byte order mark not counted).
    qint64 characterOffset() const { return m_xml.characterOffset(); }
    QStringView documentEncoding() const { return m_xml.documentEncoding(); }

private:
    void feed();

    const QByteArray &m_bytes;
    qsizetype m_fed = 0;
    QXmlStreamReader m_xml;
};

} // namespace XLSX
