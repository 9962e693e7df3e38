#pragma once

#include <QString>

// The User-Agent texts of catalogue requests. The user's address goes to
// Open Library only; the other catalogues see the maker's address alone.
namespace BookLookup {

// The application's version, "1.0" when none is set.
QString appVersion();
// "Varnelo/<version> (<maker's address>)"
QString catalogueUserAgent();
// "Varnelo/<version> (<maker's address>; <user's address>)"
QString openLibraryUserAgent(const QString &contact);

} // namespace BookLookup
