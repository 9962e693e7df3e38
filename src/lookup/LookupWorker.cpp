/*
 * Answers ISBN lookups on the worker's thread. A normalised ISBN-13 is served from the cache while
 * its entry is fresh. Otherwise one coroutine flow per ISBN asks the catalogues in route order and
 * delivers a single answer to every promise that joined while it ran. Control runs lookup → run →
 * refresh → fetchFromSources → fetch or fetchNDL → waitAndSend → send, and each step returns a
 * variant holding a value, a LookupError or Cancelled. begin() must run before lookup(), which
 * reads m_cache, and before send(), which uses m_network; stop() ends the waits and aborts the
 * replies held in m_replies.
 */
#include "LookupWorker.h"

#include "CatalogueLimits.h"
#include "UserAgent.h"
#include "lookup/BNE.h"
#include "lookup/BnF.h"
#include "lookup/DNB.h"
#include "lookup/NDL.h"
#include "lookup/OpenLibrary.h"
#include "model/ISBN.h"

#include <qcoro/qcoronetworkreply.h>

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>

using BookLookup::LookupError;

namespace {

// Chosen in isFresh by whether the entry holds metadata: a found record is kept 180 days, a
// not-found outcome only 14, so missing books are asked for again sooner.
constexpr qint64 foundTimeToLive = 15552000; // seconds: 180 days
constexpr qint64 notFoundTimeToLive = 1209600; // seconds: 14 days
// Extra NDL requests after an "HTTP 429" answer, so fetchNDL sends at most three.
constexpr int ndlRetries = 2;

// Deletes a reply once control is back in the event loop: it may still be
// emitting the signal that resumed us.
struct DeleteLater
{
    void operator()(QNetworkReply *reply) const { reply->deleteLater(); }
};

// The body of one transfer as it arrives, cut off beyond the bound.
struct Transfer
{
    // Shared through a shared_ptr by the readyRead handler and send(), so it outlives whichever of
    // them finishes first; tooLarge stays set once set.
    QByteArray body;
    bool tooLarge = false;

    void readFrom(QNetworkReply &reply)
    {
        if (tooLarge || !reply.isOpen())
            return;
        // Asks for at most one byte beyond the bound: enough to tell the body is too large without
        // buffering more. With a bound of 10 and 8 bytes held, up to 3 are read; if all 3 come, 11
        // > 10.
        body += reply.read(CatalogueLimits::maxBodySize + 1 - body.size());
        if (body.size() > CatalogueLimits::maxBodySize || reply.bytesAvailable() > 0) {
            tooLarge = true;
            body.clear();
            // The body is dropped and the abort is queued, so the reply is aborted from the event
            // loop rather than during the readyRead emission that called this.
            QMetaObject::invokeMethod(&reply, &QNetworkReply::abort, Qt::QueuedConnection);
        }
    }
};

} // namespace

LookupWorker::LookupWorker(OpenLibraryBookLookupService::Settings settings)
    : m_settings(std::move(settings))
{ }

LookupWorker::~LookupWorker()
{
    // Stops the flows first, then writes any entries the delay timer has not yet written; m_cache
    // is null when begin() never ran.
    stop();
    if (m_cache)
        m_cache->flush();
}

void LookupWorker::begin()
{
    m_network = std::make_unique<QNetworkAccessManager>();
    m_sleeps = std::make_unique<SleepGroup>(m_settings.clock);
    m_cache = std::make_unique<LookupCache>(m_settings.cachePath);
    m_cacheWrite = std::make_unique<QTimer>();
    m_cacheWrite->setSingleShot(true);
    m_cacheWrite->setInterval(m_settings.cacheWriteDelay);
    // Single-shot and started only when idle, so every entry remembered during one delay is
    // written by a single flush.
    connect(m_cacheWrite.get(), &QTimer::timeout, this, [this] { m_cache->flush(); });
}

void LookupWorker::stop()
{
    if (m_stopped)
        return;
    // Set before any abort, so flows resuming from their aborted reply see it and end Cancelled,
    // and later lookup() calls are answered cancelled at once.
    m_stopped = true;
    if (m_sleeps)
        m_sleeps->wakeAll();
    // Aborting resumes the flow waiting on the reply at once; it ends
    // cancelled and may end other transfers on its way.
    const QSet<QNetworkReply *> replies = m_replies;
    // Iterates a copy because each abort resumes a flow that removes its reply from m_replies and
    // may end other transfers; the contains check skips replies whose flow has already finished.
    for (QNetworkReply *reply : replies) {
        if (m_replies.contains(reply))
            reply->abort();
    }
}

void LookupWorker::lookup(const QString &isbn, const Promise &promise)
{
    // Checks run in order: stopped, invalid ISBN, fresh cache entry, a lookup of the same ISBN-13
    // already running, and only then a new flow.
    if (m_stopped) {
        deliver(*promise, Cancelled {});
        return;
    }
    const std::optional<QString> isbn13 = ISBN::normalized(isbn);
    if (!isbn13) {
        deliver(*promise, LookupError::invalidISBN());
        return;
    }
    std::optional<LookupCacheEntry> entry;
    if (const auto it = m_cache->entries.constFind(*isbn13); it != m_cache->entries.constEnd())
        entry = *it;
    // A fresh not-found entry delivers an empty optional, a "no book" result. A stale entry is
    // kept and passed on so a failed refetch can fall back on it.
    if (entry && isFresh(*entry)) {
        deliver(*promise, entry->metadata);
        return;
    }
    // A second caller for the same ISBN-13 joins the running flow's waiters, so each ISBN has at
    // most one flow in progress.
    if (const auto it = m_inFlight.find(*isbn13); it != m_inFlight.end()) {
        it->push_back(promise);
        return;
    }
    // Registered before the flow starts: it may end before returning.
    m_inFlight.insert(*isbn13, {promise});
    run(*isbn13, std::move(entry));
}

bool LookupWorker::isFresh(const LookupCacheEntry &entry) const
{
    // Example: a found entry fetched 10 days ago gives 15552000000 > 864000000 ms, fresh; a
    // not-found entry fetched 20 days ago gives 1209600000 > 1728000000 ms, false, stale.
    const qint64 timeToLive = entry.metadata ? foundTimeToLive : notFoundTimeToLive;
    // An entry dated in the future counts as fresh.
    return timeToLive * 1000 > entry.fetchedAt.msecsTo(m_settings.clock->now());
}

void LookupWorker::remember(const LookupCacheEntry &entry)
{
    // A delay of zero or less writes the file for every entry. Otherwise the first unwritten entry
    // starts the timer and later ones do not restart it, so a write comes at most one delay after
    // that first entry.
    if (m_settings.cacheWriteDelay.count() <= 0) {
        m_cache->store(entry);
        return;
    }
    m_cache->remember(entry);
    if (!m_cacheWrite->isActive())
        m_cacheWrite->start();
}

QCoro::Task<> LookupWorker::run(QString isbn13, std::optional<LookupCacheEntry> stale)
{
    const Answer answer = co_await refresh(isbn13, std::move(stale));
    // take() removes the ISBN-13's waiters as it reads them, so a lookup arriving afterwards hits
    // the cache or starts a new flow; every waiter gets the same answer.
    const std::vector<Promise> waiting = m_inFlight.take(isbn13);
    for (const Promise &promise : waiting)
        deliver(*promise, answer);
}

QCoro::Task<LookupWorker::Answer> LookupWorker::refresh(QString isbn13,
                                                        std::optional<LookupCacheEntry> stale)
{
    const Attempt<Fetched> fetched = co_await fetchFromSources(isbn13);
    if (const auto *outcome = std::get_if<Fetched>(&fetched)) {
        std::optional<QString> source;
        if (outcome->source)
            source = sourceText(*outcome->source);
        // A not-found outcome (no book, no source) is remembered too, dated now; errors and
        // cancellations never reach the cache.
        remember({isbn13, outcome->book, m_settings.clock->now(), source});
        co_return outcome->book;
    }
    if (const auto *error = std::get_if<LookupError>(&fetched)) {
        // A failed refetch falls back on the record already known, and
        // leaves its date alone so the next lookup tries again.
        if (stale && stale->metadata)
            co_return std::optional<BookMetadata>(*stale->metadata);
        // Without a stale record, or when the stale entry was not-found, the error is passed on
        // and the cache entry stays as it was.
        co_return *error;
    }
    co_return Cancelled {};
}

QCoro::Task<LookupWorker::Attempt<LookupWorker::Fetched>>
LookupWorker::fetchFromSources(QString isbn13)
{
    // No contact callable, or one that gives none, fails the lookup before any request is sent.
    const std::optional<QString> contact =
        m_settings.contact ? m_settings.contact() : std::optional<QString>();
    if (!contact)
        co_return LookupError::contactMissing();

    // The last failure is reported when no catalogue knows the book.
    std::optional<LookupError> remembered;
    // Catalogues are asked in route order. The first book ends the search; a catalogue that does
    // not know the book or fails passes control to the next; a cancellation ends the search at
    // once.
    for (const Source source : route(isbn13)) {
        Answer answer = co_await fetch(source, isbn13, *contact);
        if (std::holds_alternative<Cancelled>(answer))
            co_return Cancelled {};
        if (const auto *error = std::get_if<LookupError>(&answer)) {
            remembered = *error;
            continue;
        }
        auto &book = std::get<std::optional<BookMetadata>>(answer);
        if (!book)
            continue;
        // Only BnF books get a source note, built from the current time and the servers.
        if (source == Source::bnf)
            book->note = BnF::sourceNote(m_settings.clock->now(), m_settings.servers);
        co_return Fetched {std::move(book), source};
    }
    // A failure anywhere outweighs the others' "no book", so the ISBN is not cached as not found;
    // only when every catalogue answered "no book" does the empty Fetched make a not-found entry.
    if (remembered)
        co_return *remembered;
    co_return Fetched {};
}

std::vector<LookupWorker::Source> LookupWorker::route(const QString &isbn13)
{
    // The ISBN-13's leading digits choose the first catalogue; Open Library and NDL come in every
    // route. For example 9783… asks DNB, then Open Library, then NDL.
    if (isbn13.startsWith(u"9784"))
        return {Source::ndl, Source::openLibrary};
    if (isbn13.startsWith(u"9783"))
        return {Source::dnb, Source::openLibrary, Source::ndl};
    if (isbn13.startsWith(u"9782") || isbn13.startsWith(u"97910"))
        return {Source::bnf, Source::openLibrary, Source::ndl};
    if (isbn13.startsWith(u"97884"))
        return {Source::bne, Source::openLibrary, Source::ndl};
    return {Source::openLibrary, Source::ndl};
}

QString LookupWorker::sourceText(Source source)
{
    // These texts are what cache entries store as their source.
    switch (source) {
    case Source::openLibrary:
        return QStringLiteral("openlibrary");
    case Source::ndl:
        return QStringLiteral("ndl");
    case Source::dnb:
        return QStringLiteral("dnb");
    case Source::bnf:
        return QStringLiteral("bnf");
    case Source::bne:
        return QStringLiteral("bne");
    }
    Q_UNREACHABLE();
    return {};
}

QCoro::Task<LookupWorker::Answer> LookupWorker::fetch(Source source, QString isbn13,
                                                      QString contact)
{
    const CatalogueServers &servers = m_settings.servers;
    const auto &limiters = m_settings.limiters;
    const QString userAgent = BookLookup::catalogueUserAgent();
    // Every catalogue but NDL takes one request through its own rate limiter, then a parse of the
    // body. Open Library's user agent carries the contact; the others share the catalogue user
    // agent.
    switch (source) {
    case Source::openLibrary: {
        const auto body = co_await waitAndSend(request(OpenLibrary::searchURL(isbn13, servers),
                                                       BookLookup::openLibraryUserAgent(contact)),
                                               limiters.openLibrary);
        // The parser lambdas capture isbn13 by reference; read() calls them before returning,
        // while it is still alive.
        co_return read(body, [&](const QByteArray &b) { return OpenLibrary::parse(b, isbn13); });
    }
    case Source::ndl:
        co_return co_await fetchNDL(isbn13);
    case Source::dnb: {
        const auto body =
            co_await waitAndSend(request(DNB::searchURL(isbn13, servers), userAgent), limiters.dnb);
        co_return read(body, [&](const QByteArray &b) { return DNB::parse(b, isbn13, servers); });
    }
    case Source::bnf: {
        const auto body =
            co_await waitAndSend(request(BnF::searchURL(isbn13, servers), userAgent), limiters.bnf);
        co_return read(body, [&](const QByteArray &b) { return BnF::parse(b, isbn13); });
    }
    case Source::bne: {
        const auto body =
            co_await waitAndSend(request(BNE::searchURL(isbn13, servers), userAgent), limiters.bne);
        co_return read(body, [&](const QByteArray &b) { return BNE::parse(b, isbn13); });
    }
    }
    Q_UNREACHABLE();
    co_return Cancelled {};
}

QCoro::Task<LookupWorker::Answer> LookupWorker::fetchNDL(QString isbn13)
{
    const QNetworkRequest ndlRequest =
        request(NDL::searchURL(isbn13, m_settings.servers), BookLookup::catalogueUserAgent());
    // The same request is resent only for an "HTTP 429" network error, the text send() gives that
    // status. Each retry sleeps retryDelay × 1, then × 2, and waits on the limiter again; after
    // the third 429 the error goes out through read().
    for (int attempt = 0;; ++attempt) {
        const Attempt<QByteArray> body = co_await waitAndSend(ndlRequest, m_settings.limiters.ndl);
        const auto *error = std::get_if<LookupError>(&body);
        const bool tooMany =
            error && error->kind() == LookupError::Kind::network && error->message() == u"HTTP 429";
        if (!tooMany || attempt >= ndlRetries)
            co_return read(body, [&](const QByteArray &b) { return NDL::parse(b, isbn13); });
        const bool slept = co_await m_sleeps->sleep(m_settings.retryDelay * (attempt + 1));
        // sleep() gives false when stop() wakes the sleep group, which ends the flow cancelled.
        if (!slept)
            co_return Cancelled {};
    }
}

QNetworkRequest LookupWorker::request(const QUrl &url, const QString &userAgent) const
{
    QNetworkRequest request(url);
    request.setRawHeader("User-Agent", userAgent.toUtf8());
    request.setTransferTimeout(int(m_settings.transferTimeout.count()));
    return request;
}

template<typename Read>
LookupWorker::Answer LookupWorker::read(const Attempt<QByteArray> &body, Read reader)
{
    // Errors and cancellations pass through untouched; only a body is parsed.
    if (const auto *error = std::get_if<LookupError>(&body))
        return *error;
    if (std::holds_alternative<Cancelled>(body))
        return Cancelled {};
    const CatalogueAnswer answer = reader(std::get<QByteArray>(body));
    switch (answer.kind) {
    case CatalogueAnswer::Kind::book:
        return answer.book;
    case CatalogueAnswer::Kind::noBook:
        return std::optional<BookMetadata>();
    case CatalogueAnswer::Kind::unreadable:
        // A maintenance page or a cut-off answer: the catalogue failed, and
        // the book must not be remembered as unknown.
        return LookupError::network(QCoreApplication::translate("BookLookup", "Unreadable answer"));
    }
    Q_UNREACHABLE();
    return Cancelled {};
}

QCoro::Task<LookupWorker::Attempt<QByteArray>> LookupWorker::waitAndSend(QNetworkRequest request,
                                                                         RateLimiter *limiter)
{
    // The limiter's wait gives false when stop() wakes the sleep group, and no request is sent.
    const bool mayStart = co_await limiter->wait(*m_sleeps);
    if (!mayStart)
        co_return Cancelled {};
    co_return co_await send(std::move(request));
}

QCoro::Task<LookupWorker::Attempt<QByteArray>> LookupWorker::send(QNetworkRequest request)
{
    // Checked before creating a reply, because stop() aborts only replies already in m_replies.
    if (m_stopped)
        co_return Cancelled {};
    // Deleting through DeleteLater frees the reply on every co_return path below.
    const std::unique_ptr<QNetworkReply, DeleteLater> reply(m_network->get(request));
    auto transfer = std::make_shared<Transfer>();
    QNetworkReply *raw = reply.get();
    // Reading as data arrives checks the size bound during the transfer instead of after Qt has
    // buffered the whole body.
    connect(raw, &QNetworkReply::readyRead, this, [raw, transfer] { transfer->readFrom(*raw); });
    // Listed only while awaited, so stop() can abort exactly the transfers still running.
    m_replies.insert(raw);
    co_await raw;
    m_replies.remove(raw);
    // Picks up bytes that arrived after the last readyRead handler ran.
    transfer->readFrom(*raw);

    if (m_stopped)
        co_return Cancelled {};
    // Checked before Qt's error, because the queued abort in Transfer would otherwise surface as a
    // cancellation and read as a timeout.
    if (transfer->tooLarge)
        co_return LookupError::network(
            QCoreApplication::translate("BookLookup", "The answer is larger than 16 MB"));
    // Qt reports a transfer timeout as a cancellation; ours are handled above.
    if (raw->error() == QNetworkReply::OperationCanceledError)
        co_return LookupError::network(
            QCoreApplication::translate("BookLookup", "The request timed out."));
    // Qt counts some statuses outside 200-299 (300, for one) as success.
    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A status is absent when no HTTP answer came, and then only Qt's error decides. A 404 gives
    // "HTTP 404"; a 429 gives "HTTP 429", the exact text fetchNDL retries on.
    if (status.isValid()) {
        const int code = status.toInt();
        if (code < 200 || code > 299)
            co_return LookupError::network(QStringLiteral("HTTP %1").arg(code));
    }
    if (raw->error() != QNetworkReply::NoError)
        co_return LookupError::network(raw->errorString());
    co_return std::move(transfer->body);
}

void LookupWorker::deliver(QPromise<BookLookup::Result> &promise, const Answer &answer)
{
    // A book or an empty optional becomes a result, an error becomes an error result, and
    // Cancelled cancels the future; finish() is called in every case.
    if (const auto *book = std::get_if<std::optional<BookMetadata>>(&answer))
        promise.addResult(BookLookup::Result(*book));
    else if (const auto *error = std::get_if<LookupError>(&answer))
        promise.addResult(BookLookup::Result(*error));
    else
        promise.future().cancel();
    promise.finish();
}
