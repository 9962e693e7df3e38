/*
 * Builds User-Agent texts from the application's version and the maker's contact, adding the
 * user's contact for Open Library alone.
 */
#include "UserAgent.h"

#include <QCoreApplication>

namespace BookLookup {

namespace {
// The maker's contact is fixed at build time by a macro.
const QString makerContact = QStringLiteral(VARNELO_MAKER_CONTACT);
}

QString appVersion()
{
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? QStringLiteral("1.0") : version;
}

QString catalogueUserAgent()
{
    return QStringLiteral("Varnelo/%1 (%2)").arg(appVersion(), makerContact);
}

QString openLibraryUserAgent(const QString &contact)
{
    return QStringLiteral("Varnelo/%1 (%2; %3)").arg(appVersion(), makerContact, contact);
}

} // namespace BookLookup
