#include "CatalogueServers.h"

CatalogueServers::CatalogueServers()
    : openLibrary(QStringLiteral("https://openlibrary.org"))
    , ndl(QStringLiteral("https://ndlsearch.ndl.go.jp"))
    , dnb(QStringLiteral("https://services.dnb.de"))
    , bnf(QStringLiteral("https://catalogue.bnf.fr"))
    , bne(QStringLiteral("https://catalogo.bne.es"))
    , dnbPermalinkHost(QStringLiteral("d-nb.info"))
{ }
