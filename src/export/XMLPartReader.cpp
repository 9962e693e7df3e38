/*
 * Wraps QXmlStreamReader so that a part's bytes reach it in slices of at most 1 MiB. readNext()
 * feeds the next slice and retries whenever the parser stops for lack of input. It returns any
 * other result, and it also returns once every byte has been fed.
 */
#include "export/XMLPartReader.h"

#include <algorithm>

namespace XLSX {

QStringView localName(QStringView qualifiedName)
{
    const qsizetype colon = qualifiedName.lastIndexOf(u':');
    return colon < 0 ? qualifiedName : qualifiedName.mid(colon + 1);
}

PartReader::PartReader(const QByteArray &bytes)
    : m_bytes(bytes)
{
    m_xml.setNamespaceProcessing(false);
    feed();
}

QXmlStreamReader::TokenType PartReader::readNext()
{
    for (;;) {
        const QXmlStreamReader::TokenType token = m_xml.readNext();
        if (token != QXmlStreamReader::Invalid
            || m_xml.error() != QXmlStreamReader::PrematureEndOfDocumentError
            || m_fed == m_bytes.size())
            return token;
        feed();
    }
}

void PartReader::feed()
{
    constexpr qsizetype slice = 1 << 20;
    const qsizetype length = std::min(slice, m_bytes.size() - m_fed);
    m_xml.addData(m_bytes.mid(m_fed, length));
    m_fed += length;
}

} // namespace XLSX
