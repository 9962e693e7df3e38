#pragma once

#include <QString>
#include <QUrl>

// What the application was built with: version, build number, copyright
// line and the web addresses of the menus and the tip section. Checked when
// the build is configured.
struct BuildSettings
{
    QString version;
    QString build;
    // Empty when the build has none.
    QString copyright;
    QUrl privacyPolicy;
    QUrl issueTracker;
    QString tipRecipient;
    QUrl paymentSite;

    static BuildSettings current();
};
