#pragma once

#include "model/BookMetadata.h"

#include <QList>
#include <QString>

// MODS version 3: one mods element per book in a modsCollection.
namespace ExportService {

QString mods(const QList<BookMetadata> &books);
QString modsRecord(const BookMetadata &book);

} // namespace ExportService
