#pragma once

#include "CatalogueAnswer.h"
#include "CatalogueServers.h"
#include "XMLEvents.h"

#include <QByteArray>
#include <QList>
#include <QUrl>

#include <optional>

// The National Diet Library's OpenSearch service: an RSS list of items whose
// fields are Dublin Core elements.
namespace NDL {

// One element of an item, its name as written ("dc:title").
struct Field
{
    QString name;
    std::optional<QString> type; // the "xsi:type" attribute
    QString text; // character data, trimmed

    friend bool operator==(const Field &, const Field &) = default;
};

// Collects the items of one answer. Used once per answer, then discarded.
class ItemReader : public XMLHandler
{
public:
    // The items in document order; absent when the body is not well-formed
    // XML or goes past the answer bounds.
    static std::optional<QList<QList<Field>>> read(const QByteArray &body);

    void startElement(QStringView name, const QXmlStreamAttributes &attributes) override;
    void characters(QStringView text) override;
    void endElement(QStringView name) override;
    bool overfull() const override;

    QList<QList<Field>> items;

private:
    std::optional<QList<Field>> m_current;
    std::optional<Field> m_field;
    qsizetype m_entries = 0; // elements read
};

// /api/opensearch?isbn=<isbn13>&cnt=10
QUrl searchURL(const QString &isbn13, const CatalogueServers &servers = {});

// The first item with a matching ISBN field that has a title.
CatalogueAnswer parse(const QByteArray &body, const QString &isbn13);

// The mapping of one item; absent without a title.
std::optional<BookMetadata> metadata(const QList<Field> &item, const QString &isbn13);

// The text of the first field with exactly this name and a non-empty text.
std::optional<QString> firstValue(const QString &name, const QList<Field> &item);

// The number of pages in an extent such as "xii, 320p ; 21cm" or "254頁".
std::optional<QString> pageCount(const QString &text);

} // namespace NDL
