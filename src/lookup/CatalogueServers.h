#pragma once

#include <QString>
#include <QUrl>

// Where the catalogues live: a base URL (scheme, host, port) per catalogue,
// the public HTTPS servers by default. Tests point them at a loopback server.
struct CatalogueServers
{
    QUrl openLibrary;
    QUrl ndl;
    QUrl dnb;
    QUrl bnf;
    QUrl bne;
    // Host of the DNB's permanent record links ("https://<host>/<record id>").
    QString dnbPermalinkHost;

    // The public servers.
    CatalogueServers();

    // The public servers, each replaced by the base address in its
    // environment variable when that holds an absolute http or https
    // address: VARNELO_OPENLIBRARY_URL, VARNELO_NDL_URL, VARNELO_DNB_URL,
    // VARNELO_BNF_URL, VARNELO_BNE_URL (a test catalogue, for instance).
    static CatalogueServers fromEnvironment();
};
