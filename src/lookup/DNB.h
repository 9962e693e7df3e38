#pragma once

#include "CatalogueAnswer.h"
#include "CatalogueServers.h"
#include "MARCRecord.h"

#include <QByteArray>
#include <QUrl>

// The German National Library's SRU service, answering in MARC 21 XML.
namespace DNB {

// /sru/dnb searchRetrieve for "num=<isbn13>" (or " or num=<isbn10>" for 978).
QUrl searchURL(const QString &isbn13, const CatalogueServers &servers = {});

// The first record that carries the ISBN and has a title; its URL is the
// permanent link built from control field 001.
CatalogueAnswer parse(const QByteArray &body, const QString &isbn13,
                      const CatalogueServers &servers = {});

// Authors by relator code: authors and editors first, else everyone but
// translators, illustrators and photographers, else the corporate bodies.
QList<AuthorName> authors(const MARCRecord &record);

} // namespace DNB
