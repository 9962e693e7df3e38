/*
 * Joins a base path and an endpoint path with one slash. Example: base path "/p//" and "/api/SRU"
 * give "/p/api/SRU".
 */
#include "CatalogueURL.h"

#include <QUrlQuery>

QUrl catalogueURL(const QUrl &base, const QString &path,
                  std::initializer_list<std::pair<QString, QString>> queryItems)
{
    QUrl url = base;
    QString prefix = base.path();
    while (prefix.endsWith(u'/'))
        prefix.chop(1);
    url.setPath(prefix + path);
    QUrlQuery query;
    for (const auto &[name, value] : queryItems)
        query.addQueryItem(name, value);
    url.setQuery(query);
    url.setFragment(QString());
    return url;
}
