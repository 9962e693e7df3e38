#pragma once

#include "model/BookMetadata.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <variant>

// The MARC 21 bibliographic record of a book, written as an ISO 2709 exchange
// file or as MARCXML. These are the writers' own field types, separate from
// the records the catalogue readers parse.
namespace ExportService {

struct MARCSubfield
{
    QChar code;
    QString value;
    friend bool operator==(const MARCSubfield &, const MARCSubfield &) = default;
};

struct MARCControlField
{
    QString tag;
    QString value;
    friend bool operator==(const MARCControlField &, const MARCControlField &) = default;
};

struct MARCDataField
{
    QString tag;
    QChar ind1;
    QChar ind2;
    QList<MARCSubfield> subfields;
    friend bool operator==(const MARCDataField &, const MARCDataField &) = default;
};

using MARCField = std::variant<MARCControlField, MARCDataField>;

// The fields of one book's record, in the order they are written.
QList<MARCField> marcFields(const BookMetadata &book);

// ISO 2709: one record per book, back to back. Values lose the MARC
// delimiter bytes; fields and records are cut to the 9,999- and 99,999-byte
// limits of the directory and leader.
QByteArray marc(const QList<BookMetadata> &books);

// MARCXML: a collection of records, every value XML-escaped.
QString marcxml(const QList<BookMetadata> &books);
QString marcxmlRecord(const BookMetadata &book);

} // namespace ExportService
