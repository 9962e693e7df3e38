/*
 * Listens on localhost, buffers each connection's bytes until whole header blocks arrive, logs
 * every request and sends back the reply scripted for its exact target after that reply's delay.
 * Replies are keyed by the encoded path and query, the same form script() stores them under, so a
 * scripted query must be written exactly as the client sends it.
 */
#include "FakeCatalogueServer.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

namespace {

QByteArray target(const QUrl &url)
{
    // Drops scheme, host, port and fragment, leaving the encoded path and query as they stand on a
    // request line, e.g. "/books?isbn=1".
    return url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 404:
        return "Not Found";
    case 429:
        return "Too Many Requests";
    case 503:
        return "Service Unavailable";
    default:
        // Any other status gets this placeholder phrase.
        return "Status";
    }
}

} // namespace

FakeCatalogueServer::FakeCatalogueServer()
{
    m_server.listen(QHostAddress::LocalHost);
    m_clock.start();
    // Each accepted socket is parented to the server and deleted once its peer disconnects.
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

QUrl FakeCatalogueServer::baseURL() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()));
}

void FakeCatalogueServer::script(const QUrl &url, QList<Reply> replies)
{
    m_scripts.insert(target(url), std::move(replies));
}

QStringList FakeCatalogueServer::paths() const
{
    QStringList paths;
    for (const Request &request : m_requests)
        paths.append(request.path);
    return paths;
}

void FakeCatalogueServer::serve(QTcpSocket *socket)
{
    // Requests carry no body: each ends with an empty line.
    QByteArray pending = socket->property("pending").toByteArray() + socket->readAll();
    // One read may hold part of a request or several; each complete block is handled in turn, and
    // the unfinished tail is kept in the socket's "pending" property for the next readyRead.
    for (qsizetype end = pending.indexOf("\r\n\r\n"); end >= 0; end = pending.indexOf("\r\n\r\n")) {
        const QList<QByteArray> lines = pending.left(end).split('\n');
        // The extra four bytes drop the blank line, so the next search starts at the following
        // request.
        pending.remove(0, end + 4);
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        const QByteArray requestTarget = requestLine.value(1);
        // The host is prepended only so QUrl can split the target into path and query.
        const QUrl url = QUrl::fromEncoded("http://127.0.0.1" + requestTarget);

        // The arrival time counts from the start of m_clock in the constructor.
        Request request {url.path(), {}, {}, {}, m_clock.elapsed()};
        for (const auto &item : QUrlQuery(url).queryItems(QUrl::FullyDecoded))
            request.query.append(item);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            // Lines with no name before a colon (colon absent or first) are not headers and are
            // skipped.
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed();
            request.headerNames.append(name);
            if (name.compare("User-Agent", Qt::CaseInsensitive) == 0)
                request.userAgent = line.mid(colon + 1).trimmed();
        }
        m_requests.append(request);
        answer(socket, replyFor(requestTarget));
    }
    socket->setProperty("pending", pending);
}

FakeCatalogueServer::Reply FakeCatalogueServer::replyFor(const QByteArray &requestTarget)
{
    const auto it = m_scripts.find(requestTarget);
    if (it == m_scripts.end() || it->isEmpty())
        return {404, "not scripted", 0};
    // While more than one reply is left, the first is consumed; the last is never removed, so it
    // answers every later request.
    return it->size() > 1 ? it->takeFirst() : it->first();
}

void FakeCatalogueServer::answer(QTcpSocket *socket, const Reply &reply)
{
    // A negative announcedLength means the body's own size.
    const qint64 length = reply.announcedLength >= 0 ? reply.announcedLength : reply.body.size();
    const QByteArray bytes = "HTTP/1.1 " + QByteArray::number(reply.status) + ' '
        + reasonPhrase(reply.status) + "\r\nContent-Type: application/octet-stream"
        + "\r\nContent-Length: " + QByteArray::number(length) + "\r\n\r\n" + reply.body;
    // The socket may be gone before the delay ends; the guard makes the write skip it then.
    QPointer<QTcpSocket> target(socket);
    QTimer::singleShot(reply.delay, this, [target, bytes] {
        if (target)
            target->write(bytes);
    });
}
