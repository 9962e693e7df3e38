#pragma once

#include "model/BookLookup.h"

#include <QHash>
#include <QList>
#include <QPromise>

#include <memory>

// A lookup service that answers from memory. By default it answers at once;
// with holdAnswers set, each lookup waits until the test calls release().
class FakeLookupService final : public BookLookupService
{
public:
    // Answers by ISBN text exactly as asked; unknown ISBNs answer "nothing".
    QHash<QString, BookLookup::Result> answers;
    bool holdAnswers = false;
    // Every ISBN asked, in order.
    QList<QString> asked;

    QFuture<BookLookup::Result> lookup(const QString &isbn) override;

    // Answers the oldest held lookup (or the oldest for isbn); false if none.
    bool release();
    bool release(const QString &isbn);
    qsizetype heldCount() const { return m_held.size(); }

private:
    struct Held
    {
        QString isbn;
        std::shared_ptr<QPromise<BookLookup::Result>> promise;
    };
    BookLookup::Result answerFor(const QString &isbn) const;
    void answer(Held &held) const;

    QList<Held> m_held;
};
