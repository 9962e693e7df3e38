#pragma once

#include "model/BookMetadata.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One subfield of a MARC data field.
struct MARCSubfield
{
    QString code;
    QString text;

    friend bool operator==(const MARCSubfield &, const MARCSubfield &) = default;
};

// One MARC data field; indicators are not kept. The tag is empty when the
// XML gave none.
struct MARCField
{
    QString tag;
    QList<MARCSubfield> subfields;

    // The texts of every subfield with the code, in order.
    QStringList values(const QString &code) const;
    // The text of the first subfield with the code.
    std::optional<QString> value(const QString &code) const;

    friend bool operator==(const MARCField &, const MARCField &) = default;
};

// One MARC record (MARC 21 or UNIMARC) read from a catalogue answer, with the
// helpers shared by the catalogue readers.
struct MARCRecord
{
    class Reader;

    QHash<QString, QString> control; // control-field tag to value
    QList<MARCField> dataFields; // in document order

    // Every data field with exactly this tag, in record order.
    QList<MARCField> fields(const QString &tag) const;
    // The first subfield with the code among the fields with the tag.
    std::optional<QString> value(const QString &tag, const QString &code) const;
    // True when some 020 $a normalises to the ISBN-13.
    bool contains(const QString &isbn13) const;
    // The cleaned first $a of every field with the tag, empty texts dropped.
    QStringList cleanedFirstValues(const QString &tag) const;
    // The first field with the tag as a title: its first $a, every subfield
    // with the number code, then every one with the part code, each cleaned,
    // empty ones dropped, joined with ". ". Absent without that field or its
    // $a, or when nothing is left.
    std::optional<QString> joinedTitle(const QString &tag, const QString &numberCode,
                                       const QString &partCode) const;
    // The first subfield with the code, cleaned; absent when missing or empty.
    static std::optional<QString> cleanedValue(const MARCField &field, const QString &code);
    // The first subfield with the code as a place or publisher.
    static std::optional<QString> imprintValue(const MARCField &field, const QString &code);

    // Removes the C1 control characters U+0080..U+009F.
    static QString removingControlCharacters(const QString &text);
    // Drops "<<" ">>" sort marks, control characters, trailing ISBD
    // punctuation ("/ : ; = ,") and surrounding white space.
    static QString cleaned(const QString &text);
    // True for "place/publisher not known" texts such as "[S.l.]".
    static bool isPlaceholder(const QString &text);
    // A place or publisher without brackets; absent for placeholders.
    static std::optional<QString> cleanedImprint(const QString &text);
    // The number of pages in an extent such as "XII, 345 S." or "220 p.".
    static std::optional<QString> pageCount(const QString &text);

    // Names from the first $a of each field, parsed; empty family names dropped.
    static QList<AuthorName> personalAuthors(const QList<MARCField> &fields);
    // Names of bodies from 110, then 710, as family names.
    QList<AuthorName> corporateAuthors() const;

    // The MARC 21 mapping (245, 264/260, 300, 650); absent without a title.
    std::optional<BookMetadata> bookMetadata(const QString &isbn13,
                                             const QList<AuthorName> &authors,
                                             const std::optional<QString> &url) const;

    friend bool operator==(const MARCRecord &, const MARCRecord &) = default;
};
