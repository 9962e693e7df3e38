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
};
