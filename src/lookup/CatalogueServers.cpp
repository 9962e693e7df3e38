/*
 * Sets a base URL for each catalogue and lets environment variables replace them one by one. A
 * variable that is unset or fails the checks leaves the default in place.
 */
#include "CatalogueServers.h"

#include <QtGlobal>

namespace {

void takeFromEnvironment(QUrl &server, const char *variable)
{
    // An unset variable gives an empty, invalid URL. A relative address has no host, so it is
    // refused as well.
    const QUrl url(qEnvironmentVariable(variable), QUrl::StrictMode);
    const QString scheme = url.scheme();
    if (url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("https") || scheme == QLatin1String("http")))
        server = url;
}

} // namespace

CatalogueServers::CatalogueServers()
    : openLibrary(QStringLiteral("https://openlibrary.org"))
    , ndl(QStringLiteral("https://ndlsearch.ndl.go.jp"))
    , dnb(QStringLiteral("https://services.dnb.de"))
    , bnf(QStringLiteral("https://catalogue.bnf.fr"))
    , bne(QStringLiteral("https://catalogo.bne.es"))
    , dnbPermalinkHost(QStringLiteral("d-nb.info"))
{ }

CatalogueServers CatalogueServers::fromEnvironment()
{
    CatalogueServers servers;
    takeFromEnvironment(servers.openLibrary, "VARNELO_OPENLIBRARY_URL");
    takeFromEnvironment(servers.ndl, "VARNELO_NDL_URL");
    takeFromEnvironment(servers.dnb, "VARNELO_DNB_URL");
    takeFromEnvironment(servers.bnf, "VARNELO_BNF_URL");
    takeFromEnvironment(servers.bne, "VARNELO_BNE_URL");
    return servers;
}
