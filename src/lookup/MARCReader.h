#pragma once

#include "MARCRecord.h"
#include "XMLEvents.h"

#include <QByteArray>

#include <optional>

// Collects the MARC records of one SRU answer: every "record" inside a
// "recordData" element, with element names matched on their local part (any
// namespace prefix or none). Used once per answer, then discarded.
class MARCRecord::Reader : public XMLHandler
{
public:
    // The records of an answer in document order; absent when the body is not
    // well-formed XML or goes past the answer bounds.
    static std::optional<QList<MARCRecord>> read(const QByteArray &body);

    // "srw:record" and "marc:record" both give "record".
    static QStringView localName(QStringView name);

    void startElement(QStringView name, const QXmlStreamAttributes &attributes) override;
    void characters(QStringView text) override;
    void endElement(QStringView name) override;
    bool overfull() const override;

    QList<MARCRecord> records;

private:
    std::optional<MARCRecord> m_current;
    bool m_inRecordData = false;
    std::optional<MARCField> m_field;
    std::optional<QString> m_controlTag;
    std::optional<QString> m_subfieldCode;
    QString m_text;
    qsizetype m_entries = 0; // records, fields and subfields kept
};
