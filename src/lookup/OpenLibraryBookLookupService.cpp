/*
 * Hosts a LookupWorker on its own thread. The constructor moves the worker there and queues begin,
 * lookup queues each request with a shared promise, and stop deletes the worker on that thread
 * before ending it. Once the service is stopped, lookup returns a future that is already
 * cancelled.
 */
#include "OpenLibraryBookLookupService.h"

#include "ContactEmail.h"
#include "LookupWorker.h"
#include "model/StateFile.h"

#include <QCoreApplication>

OpenLibraryBookLookupService::Limiters OpenLibraryBookLookupService::Limiters::shared()
{
    return {&RateLimiter::openLibrary(), &RateLimiter::ndl(), &RateLimiter::dnb(),
            &RateLimiter::bnf(), &RateLimiter::bne()};
}

OpenLibraryBookLookupService::OpenLibraryBookLookupService(Settings settings)
    : m_worker(new LookupWorker(std::move(settings)))
{
    m_thread.setObjectName(QStringLiteral("Varnelo.lookup"));
    // The worker moves before the thread starts, and begin is queued, so begin runs on the
    // service's thread.
    m_worker->moveToThread(&m_thread);
    m_thread.start();
    QMetaObject::invokeMethod(m_worker, &LookupWorker::begin, Qt::QueuedConnection);
}

OpenLibraryBookLookupService::~OpenLibraryBookLookupService()
{
    stop();
}

void OpenLibraryBookLookupService::stop()
{
    if (!m_thread.isRunning())
        return;
    LookupWorker *worker = m_worker;
    // Blocks until the worker is deleted on its own thread, so calling stop from that thread would
    // deadlock. A second stop finds the thread stopped and returns.
    QMetaObject::invokeMethod(
        worker, [worker] { delete worker; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

QFuture<BookLookup::Result> OpenLibraryBookLookupService::lookup(const QString &isbn)
{
    // Shared so that the promise stays alive inside the queued call until the worker takes it.
    auto promise = std::make_shared<QPromise<BookLookup::Result>>();
    promise->start();
    QFuture<BookLookup::Result> future = promise->future();
    if (!m_thread.isRunning()) {
        promise->future().cancel();
        promise->finish();
        return future;
    }
    LookupWorker *worker = m_worker;
    QMetaObject::invokeMethod(
        worker, [worker, isbn, promise] { worker->lookup(isbn, promise); }, Qt::QueuedConnection);
    return future;
}

OpenLibraryBookLookupService &OpenLibraryBookLookupService::shared()
{
    static OpenLibraryBookLookupService *service = [] {
        Settings settings;
        settings.contact = [] { return ContactEmail::storedAddress(); };
        settings.cachePath = StateFile::dataFolder() + QStringLiteral("/lookup-cache.json");
        // A pile of books looked up together rewrites the file once.
        settings.cacheWriteDelay = std::chrono::seconds(1);
        auto *created = new OpenLibraryBookLookupService(std::move(settings));
        // Lives for the whole run; its thread stops before the application's
        // objects go away.
        if (auto *application = QCoreApplication::instance())
            QObject::connect(application, &QCoreApplication::aboutToQuit, application,
                             [created] { created->stop(); });
        return created;
    }();
    return *service;
}
