/*
 * Turns an SRU answer body into MARC records through XML events. startElement opens a record, data
 * field, control field or subfield and clears the text buffer, characters appends text, and
 * endElement moves finished subfields into their field, fields into the record and records into
 * the list. m_entries counts everything kept, so overfull() can report once the count passes
 * CatalogueLimits::maxEntries.
 */
#include "MARCReader.h"

#include "CatalogueLimits.h"

std::optional<QList<MARCRecord>> MARCRecord::Reader::read(const QByteArray &body)
{
    Reader reader;
    if (!XMLEvents::read(body, reader))
        return std::nullopt;
    return std::move(reader.records);
}

QStringView MARCRecord::Reader::localName(QStringView name)
{
    // The last non-empty piece between colons; a name of colons only stays.
    QStringView rest = name;
    // Examples: "srw:record" gives "record"; "a:b:" loses its trailing colon and gives "b";
    // "record" keeps all of itself since lastIndexOf gives -1; ":::" is returned unchanged.
    while (rest.endsWith(u':'))
        rest.chop(1);
    if (rest.isEmpty())
        return name;
    return rest.mid(rest.lastIndexOf(u':') + 1);
}

void MARCRecord::Reader::startElement(QStringView name, const QXmlStreamAttributes &attributes)
{
    const QStringView local = localName(name);
    if (local == u"recordData") {
        m_inRecordData = true;
    } else if (local == u"record") {
        // The SRU envelope's own per-record element lies outside recordData.
        if (m_inRecordData)
            m_current = MARCRecord();
    } else if (local == u"controlfield") {
        m_controlTag = XMLEvents::attribute(attributes, u"tag");
        m_text.clear();
    } else if (local == u"datafield") {
        m_field = MARCField {XMLEvents::attribute(attributes, u"tag").value_or(QString()), {}};
    } else if (local == u"subfield") {
        m_subfieldCode = XMLEvents::attribute(attributes, u"code");
        m_text.clear();
    }
}

void MARCRecord::Reader::characters(QStringView text)
{
    // Text accumulates from every element; it is cleared when a control field or subfield starts,
    // so each one stores only its own text, trimmed.
    m_text += text;
}

void MARCRecord::Reader::endElement(QStringView name)
{
    const QStringView local = localName(name);
    if (local == u"recordData") {
        m_inRecordData = false;
    } else if (local == u"record") {
        if (m_current) {
            records.append(std::move(*m_current));
            m_current.reset();
            ++m_entries;
        }
    } else if (local == u"controlfield") {
        // Kept only with a tag attribute and inside an open record.
        if (m_controlTag && m_current) {
            m_current->control.insert(*m_controlTag, m_text.trimmed());
            ++m_entries;
        }
        m_controlTag.reset();
    } else if (local == u"subfield") {
        // Kept only with a code attribute and inside an open data field.
        if (m_subfieldCode && m_field) {
            m_field->subfields.append({*m_subfieldCode, m_text.trimmed()});
            ++m_entries;
        }
        m_subfieldCode.reset();
    } else if (local == u"datafield") {
        // A data field without a tag attribute is kept with an empty tag.
        if (m_field && m_current) {
            m_current->dataFields.append(std::move(*m_field));
            ++m_entries;
        }
        m_field.reset();
    }
}

bool MARCRecord::Reader::overfull() const
{
    return m_entries > CatalogueLimits::maxEntries;
}
