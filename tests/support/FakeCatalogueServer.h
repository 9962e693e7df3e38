#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QPair>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

// A small HTTP/1.1 server on 127.0.0.1 that stands in for the catalogues.
// Answers are scripted per request target (path and query); every request
// is logged. It runs on the thread that creates it, whose event loop must
// turn for it to answer.
class FakeCatalogueServer final : public QObject
{
    Q_OBJECT

public:
    struct Reply
    {
        int status = 200;
        QByteArray body;
        // How long the server waits before it answers, in milliseconds.
        int delay = 0;
        // The Content-Length announced, when not the body's: announcing more
        // leaves the transfer hanging after the body.
        qint64 announcedLength = -1;
    };

    struct Request
    {
        QString path;
        QList<QPair<QString, QString>> query; // decoded, in order
        QByteArray userAgent;
        QList<QByteArray> headerNames;
        qint64 arrivedAt; // milliseconds since the server started
    };

    FakeCatalogueServer();

    // "http://127.0.0.1:<port>", to give every catalogue.
    QUrl baseURL() const;

    // Requests for url's path and query get these replies in turn; the last
    // one repeats. Unscripted requests get 404.
    void script(const QUrl &url, QList<Reply> replies);
    // Scripts the same reply.
    void script(const QUrl &url, const Reply &reply) { script(url, QList<Reply> {reply}); }

    const QList<Request> &requests() const { return m_requests; }
    // The paths asked, in order.
    QStringList paths() const;

private:
    void serve(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const Reply &reply);
    Reply replyFor(const QByteArray &target);

    QTcpServer m_server;
    QElapsedTimer m_clock;
    QHash<QByteArray, QList<Reply>> m_scripts;
    QList<Request> m_requests;
};
