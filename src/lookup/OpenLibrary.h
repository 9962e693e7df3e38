#pragma once

#include "CatalogueAnswer.h"
#include "CatalogueServers.h"

#include <QByteArray>
#include <QStringList>
#include <QUrl>

#include <nlohmann/json.hpp>

// The Open Library books API: one request per ISBN, answered in JSON.
namespace OpenLibrary {

// GET /api/books?bibkeys=ISBN:<isbn13>&format=json&jscmd=data
QUrl searchURL(const QString &isbn13, const CatalogueServers &servers = {});

// The book under "ISBN:<isbn13>" in a books answer. Unreadable when the body
// is not JSON or its top level is not an object.
CatalogueAnswer parse(const QByteArray &body, const QString &isbn13);

// The text "name" of each element of the array under key; empty unless that
// value is an array of objects only. Texts are kept as they stand.
QStringList names(const std::string &key, const nlohmann::json &object);

} // namespace OpenLibrary
