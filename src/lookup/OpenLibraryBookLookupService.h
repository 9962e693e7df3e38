#pragma once

#include "CatalogueServers.h"
#include "RateLimiter.h"
#include "model/BookLookup.h"
#include "model/Clock.h"

#include <QThread>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class LookupWorker;

// Turns an ISBN into a book record: answers from the lookup cache while an
// earlier answer is fresh, lets concurrent callers for one ISBN share one
// lookup, and otherwise asks the catalogues that the ISBN's registration
// group calls for, one after another, each behind its rate limiter.
//
// The work runs on the service's own thread, where its network access, cache
// and timers live; lookup() may be called from any thread and its future is
// fulfilled from the service's thread.
class OpenLibraryBookLookupService final : public BookLookupService
{
public:
    // One limiter per catalogue; they must outlive the service.
    struct Limiters
    {
        RateLimiter *openLibrary;
        RateLimiter *ndl;
        RateLimiter *dnb;
        RateLimiter *bnf;
        RateLimiter *bne;

        // The process-wide limiters.
        static Limiters shared();
    };

    struct Settings
    {
        CatalogueServers servers;
        Limiters limiters = Limiters::shared();
        // now() dates cache entries and BnF notes; the NDL retry sleeps on it.
        std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
        // The user's contact address, asked anew at every fetch.
        std::function<std::optional<QString>()> contact;
        // The cache file; without one the cache lives in memory only.
        std::optional<QString> cachePath;
        // Outcomes that arrive within this long of the first unwritten one
        // are written to the cache file together; zero writes each at once.
        // Whatever is unwritten is written when the service stops.
        std::chrono::milliseconds cacheWriteDelay {0};
        // The NDL answers 429 when asked too often: wait this, then twice this.
        std::chrono::milliseconds retryDelay {3000};
        // A transfer that stalls this long fails.
        std::chrono::milliseconds transferTimeout {10000};
    };

    // Starts the service's thread, which loads the cache file.
    explicit OpenLibraryBookLookupService(Settings settings);
    // Abandons running lookups (their futures are cancelled) and stops the thread.
    ~OpenLibraryBookLookupService() override;
    OpenLibraryBookLookupService(const OpenLibraryBookLookupService &) = delete;
    OpenLibraryBookLookupService &operator=(const OpenLibraryBookLookupService &) = delete;

    QFuture<BookLookup::Result> lookup(const QString &isbn) override;

    // The application's service: the public catalogues, the shared limiters,
    // the cache file in the data folder and the saved contact address. It
    // stops when the application is about to quit.
    static OpenLibraryBookLookupService &shared();

private:
    void stop();

    QThread m_thread;
    LookupWorker *m_worker;
};
