#pragma once

#include "model/BookMetadata.h"

#include <QList>
#include <QString>

// The EndNote XML record format: numbered records inside <xml><records>.
namespace ExportService {

QString endnoteXML(const QList<BookMetadata> &books);
// number is the book's 0-based position in the list.
QString endnoteXMLRecord(const BookMetadata &book, qsizetype number);

} // namespace ExportService
