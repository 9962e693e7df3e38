#pragma once

// Helpers shared by the catalogue reader tests: the real answers kept with the
// shared fixtures, a compact way to write MARC answers, and readable failures.

#include "lookup/CatalogueAnswer.h"
#include "lookup/MARCReader.h"
#include "model/BookMetadata.h"

#include <QFile>
#include <QStringList>
#include <QTest>

inline QString fixturePath(const QString &relative)
{
    return QStringLiteral(VARNELO_FIXTURES_DIR "/catalogues/") + relative;
}

// Use as: QByteArray body; if (!readFixture("dnb/x.xml", body)) QSKIP("...");
inline bool readFixture(const QString &relative, QByteArray &body)
{
    QFile file(fixturePath(relative));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    body = file.readAll();
    return true;
}

#define VARNELO_FIXTURE(relative, body)                                                            \
    QByteArray body;                                                                               \
    if (!readFixture(relative, body))                                                              \
        QSKIP(qPrintable(QStringLiteral("catalogue fixture missing: ") + fixturePath(relative)));

inline QString xmlEscaped(const QString &text)
{
    return text.toHtmlEscaped();
}

// One MARC XML record from lines such as "001 123" (a control field) and
// "245 $aWerke$pBriefe" (a data field; each subfield is its code and text).
inline QString marcRecord(const QStringList &lines, const QString &prefix = QStringLiteral("marc:"))
{
    QString xml = QStringLiteral("<%1record>").arg(prefix);
    for (const QString &line : lines) {
        const QString tag = line.left(3);
        const QString rest = line.mid(4);
        if (tag.startsWith(u"00")) {
            xml += QStringLiteral("<%1controlfield tag=\"%2\">%3</%1controlfield>")
                       .arg(prefix, tag, xmlEscaped(rest));
            continue;
        }
        xml += QStringLiteral("<%1datafield tag=\"%2\" ind1=\" \" ind2=\" \">").arg(prefix, tag);
        for (const QString &subfield : rest.split(u'$', Qt::SkipEmptyParts))
            xml += QStringLiteral("<%1subfield code=\"%2\">%3</%1subfield>")
                       .arg(prefix, subfield.left(1), xmlEscaped(subfield.mid(1)));
        xml += QStringLiteral("</%1datafield>").arg(prefix);
    }
    return xml + QStringLiteral("</%1record>").arg(prefix);
}

// An SRU searchRetrieve answer holding the records.
inline QByteArray sruAnswer(const QStringList &records)
{
    QString xml =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                       "<srw:searchRetrieveResponse xmlns:srw=\"http://www.loc.gov/zing/srw/\" "
                       "xmlns:marc=\"http://www.loc.gov/MARC21/slim\"><srw:records>");
    for (const QString &record : records)
        xml += QStringLiteral("<srw:record><srw:recordData>%1</srw:recordData></srw:record>")
                   .arg(record);
    return (xml + QStringLiteral("</srw:records></srw:searchRetrieveResponse>")).toUtf8();
}

// An SRU answer with one record per text, each text a record's lines
// separated by line feeds.
inline QByteArray sruAnswerOfRecords(const QStringList &records)
{
    QStringList xml;
    for (const QString &lines : records)
        xml.append(marcRecord(lines.split(u'\n')));
    return sruAnswer(xml);
}

// Checks that the answer holds a book with the title, or no book when the
// title is empty.
inline void verifyTitle(const CatalogueAnswer &answer, const QString &title)
{
    QCOMPARE(answer.kind,
             title.isEmpty() ? CatalogueAnswer::Kind::noBook : CatalogueAnswer::Kind::book);
    if (answer.book)
        QCOMPARE(answer.book->title, title);
}

// The one record of an SRU answer built from the lines.
inline MARCRecord singleRecord(const QStringList &lines)
{
    return MARCRecord::Reader::read(sruAnswer({marcRecord(lines)})).value().value(0);
}

inline char *toString(const BookMetadata &book)
{
    return qstrdup(BookJSON::toJSON(book).dump().c_str());
}

inline char *toString(const AuthorName &name)
{
    return QTest::toString(name.familyName + QStringLiteral(", ") + name.givenName);
}

inline char *toString(const CatalogueAnswer &answer)
{
    switch (answer.kind) {
    case CatalogueAnswer::Kind::book:
        return toString(*answer.book);
    case CatalogueAnswer::Kind::noBook:
        return qstrdup("no book");
    case CatalogueAnswer::Kind::unreadable:
        return qstrdup("unreadable");
    }
    return qstrdup("?");
}

// Names written "Family|Given", or "Body" for an empty given name.
inline QList<AuthorName> names(const QStringList &familyCommaGiven)
{
    QList<AuthorName> result;
    for (const QString &name : familyCommaGiven) {
        const qsizetype comma = name.indexOf(u'|');
        result.append(comma < 0 ? AuthorName {QString(), name}
                                : AuthorName {name.mid(comma + 1), name.left(comma)});
    }
    return result;
}
