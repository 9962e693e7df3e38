/*
 * Each lookup gets its own started promise, finished either at once or later by release(), with
 * the result taken from the answers table.
 */
#include "FakeLookupService.h"

QFuture<BookLookup::Result> FakeLookupService::lookup(const QString &isbn)
{
    asked.append(isbn);
    // Shared so a held entry keeps the promise alive after lookup() has returned its future.
    Held held {isbn, std::make_shared<QPromise<BookLookup::Result>>()};
    held.promise->start();
    QFuture<BookLookup::Result> future = held.promise->future();
    if (holdAnswers)
        m_held.append(std::move(held));
    else
        answer(held);
    return future;
}

bool FakeLookupService::release()
{
    if (m_held.isEmpty())
        return false;
    // Held lookups are answered in the order they were asked.
    Held held = m_held.takeFirst();
    answer(held);
    return true;
}

bool FakeLookupService::release(const QString &isbn)
{
    for (qsizetype i = 0; i < m_held.size(); ++i) {
        if (m_held[i].isbn == isbn) {
            Held held = m_held.takeAt(i);
            answer(held);
            return true;
        }
    }
    return false;
}

BookLookup::Result FakeLookupService::answerFor(const QString &isbn) const
{
    const auto it = answers.constFind(isbn);
    // An unknown ISBN finishes with an empty metadata result, not an error.
    return it == answers.constEnd() ? BookLookup::Result(std::optional<BookMetadata>()) : *it;
}

void FakeLookupService::answer(Held &held) const
{
    held.promise->addResult(answerFor(held.isbn));
    held.promise->finish();
}
