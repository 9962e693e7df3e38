/*
 * Builds the settings from the VARNELO_* macros set at compile time, wrapping the three web
 * addresses in QUrl.
 */
#include "BuildSettings.h"

BuildSettings BuildSettings::current()
{
    return {QStringLiteral(VARNELO_VERSION),
            QStringLiteral(VARNELO_BUILD_NUMBER),
            QStringLiteral(VARNELO_COPYRIGHT),
            QUrl(QStringLiteral(VARNELO_PRIVACY_POLICY_URL)),
            QUrl(QStringLiteral(VARNELO_ISSUE_TRACKER_URL)),
            QStringLiteral(VARNELO_TIP_RECIPIENT),
            QUrl(QStringLiteral(VARNELO_PAYMENT_SITE_URL))};
}
