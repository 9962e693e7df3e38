#pragma once

#include "model/BookMetadata.h"
#include "model/Clock.h"

#include <QList>
#include <QString>

// Zotero RDF, Bibliontology RDF, Dublin Core RDF and the OpenURL ContextObject
// in XML. Each book is identified as "urn:isbn:" and its ISBN text.
namespace ExportService {

QString zoteroRDF(const QList<BookMetadata> &books);
QString zoteroRDFRecord(const BookMetadata &book);

QString bibliontology(const QList<BookMetadata> &books);
QString bibliontologyRecord(const BookMetadata &book);

QString dublinCore(const QList<BookMetadata> &books);
QString dublinCoreRecord(const BookMetadata &book);

// Every record of one file carries the same timestamp, the clock's time when
// the file is written, in UTC to the second.
QString contextObject(const QList<BookMetadata> &books, const Clock &clock);
QString contextObject(const QList<BookMetadata> &books);
QString contextObjectRecord(const BookMetadata &book, const QString &timestamp);

// One author as a FOAF person or, with an empty given name, an organization.
QString foafAgent(const AuthorName &author);

} // namespace ExportService
