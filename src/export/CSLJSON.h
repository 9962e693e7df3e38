#pragma once

#include "model/BookMetadata.h"

#include <QByteArray>
#include <QList>

#include <nlohmann/json.hpp>

namespace ExportService {

// One CSL JSON item. nlohmann::json keeps members sorted by name, the order
// the file is written in.
nlohmann::json cslJSONItem(const BookMetadata &book);

// The items of all books as one pretty-printed JSON array in UTF-8, members
// sorted by name, slashes unescaped. Every value is a string built from valid
// text, an integer or a container of those, so writing cannot fail.
QByteArray cslJSON(const QList<BookMetadata> &books);

} // namespace ExportService
