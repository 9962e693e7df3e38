#pragma once

#include "CatalogueAnswer.h"
#include "CatalogueServers.h"
#include "MARCRecord.h"

#include <QByteArray>
#include <QUrl>

// The Spanish national library's SRU service, answering in MARC 21 XML.
namespace BNE {

// /view/sru/34BNE_INST searchRetrieve for "alma.isbn=<isbn13>".
QUrl searchURL(const QString &isbn13, const CatalogueServers &servers = {});

// Among the records that carry the ISBN and have a title, the newest by
// publication year (the earliest in the answer on a tie). Never has a URL.
CatalogueAnswer parse(const QByteArray &body, const QString &isbn13);

// The 100 fields and the 700 fields whose relator ($4 or $e) begins with
// "aut"; without a 100, also the 700 fields without any relator.
QList<AuthorName> authors(const MARCRecord &record);

} // namespace BNE
