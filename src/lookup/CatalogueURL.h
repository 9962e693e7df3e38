#pragma once

#include <QString>
#include <QUrl>

#include <initializer_list>
#include <utility>

// A catalogue request address: the server's base URL (scheme, host, port and
// an optional path prefix), the endpoint path, and the query items in order,
// percent-encoded by QUrlQuery.
QUrl catalogueURL(const QUrl &base, const QString &path,
                  std::initializer_list<std::pair<QString, QString>> queryItems);
