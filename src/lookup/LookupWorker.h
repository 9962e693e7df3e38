#pragma once

#include "LookupCache.h"
#include "OpenLibraryBookLookupService.h"
#include "SleepGroup.h"

#include <qcoro/qcorotask.h>

#include <QHash>
#include <QNetworkRequest>
#include <QObject>
#include <QPromise>
#include <QSet>
#include <QTimer>

#include <memory>
#include <variant>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;

// The lookup service's state and flows, living on the service's thread.
// Every member runs there; the flows are coroutines that other lookups
// interleave with at each wait.
class LookupWorker final : public QObject
{
    Q_OBJECT

public:
    using Promise = std::shared_ptr<QPromise<BookLookup::Result>>;

    explicit LookupWorker(OpenLibraryBookLookupService::Settings settings);
    ~LookupWorker() override;

    // Creates the network access and loads the cache, on the service's thread.
    void begin();
    // Answers the lookup of isbn through promise.
    void lookup(const QString &isbn, const Promise &promise);
    // Ends every running wait and transfer: their lookups end cancelled.
    void stop();

private:
    // The catalogues, with the text a cache entry names them by.
    enum class Source { openLibrary, ndl, dnb, bnf, bne };
    static QString sourceText(Source source);
    // The catalogues to ask, in order, by the ISBN's registration group.
    static std::vector<Source> route(const QString &isbn13);

    // A flow ended by stop().
    struct Cancelled
    {
    };
    template<typename T>
    using Attempt = std::variant<T, BookLookup::LookupError, Cancelled>;
    using Answer = Attempt<std::optional<BookMetadata>>;
    struct Fetched
    {
        std::optional<BookMetadata> book;
        std::optional<Source> source;
    };

    bool isFresh(const LookupCacheEntry &entry) const;
    void remember(const LookupCacheEntry &entry);
    QCoro::Task<> run(QString isbn13, std::optional<LookupCacheEntry> stale);
    QCoro::Task<Answer> refresh(QString isbn13, std::optional<LookupCacheEntry> stale);
    QCoro::Task<Attempt<Fetched>> fetchFromSources(QString isbn13);
    QCoro::Task<Answer> fetch(Source source, QString isbn13, QString contact);
    QCoro::Task<Answer> fetchNDL(QString isbn13);
    QCoro::Task<Attempt<QByteArray>> waitAndSend(QNetworkRequest request, RateLimiter *limiter);
    QCoro::Task<Attempt<QByteArray>> send(QNetworkRequest request);

    QNetworkRequest request(const QUrl &url, const QString &userAgent) const;
    template<typename Read>
    static Answer read(const Attempt<QByteArray> &body, Read reader);
    static void deliver(QPromise<BookLookup::Result> &promise, const Answer &answer);

    OpenLibraryBookLookupService::Settings m_settings;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<SleepGroup> m_sleeps;
    std::unique_ptr<LookupCache> m_cache;
    std::unique_ptr<QTimer> m_cacheWrite;
    // Callers waiting for the running lookup of each ISBN-13.
    QHash<QString, std::vector<Promise>> m_inFlight;
    QSet<QNetworkReply *> m_replies;
    bool m_stopped = false;
};
