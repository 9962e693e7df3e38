#pragma once

#include "CatalogueAnswer.h"
#include "CatalogueServers.h"
#include "MARCRecord.h"

#include <QByteArray>
#include <QDateTime>
#include <QUrl>

// The French national library's SRU service, answering in UNIMARC XML.
namespace BnF {

// /api/SRU searchRetrieve for bib.isbn any "<isbn13>[ <isbn10>]".
QUrl searchURL(const QString &isbn13, const CatalogueServers &servers = {});

// A record whose 010 or 073 carries the ISBN, else one that carries no ISBN
// at all; the note stays absent (the lookup adds sourceNote()).
CatalogueAnswer parse(const QByteArray &body, const QString &isbn13);

// The UNIMARC mapping of one record (200, 214/210, 215, 606, 7xx, 003).
std::optional<BookMetadata> metadata(const MARCRecord &record, const QString &isbn13);

// Authors (relator 070) first, else everyone but the excluded roles, else the
// corporate bodies of 710 and 711.
QList<AuthorName> authors(const MARCRecord &record);

// The attribution for a book from the BnF, dated in UTC.
QString sourceNote(const QDateTime &retrievedOn, const CatalogueServers &servers = {});

} // namespace BnF
