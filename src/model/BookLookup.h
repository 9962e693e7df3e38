#pragma once

#include "BookMetadata.h"

#include <QFuture>
#include <QString>

#include <optional>
#include <variant>

namespace BookLookup {

// How a lookup can fail; description() is a complete message for the user.
class LookupError
{
public:
    enum class Kind { network, invalidISBN, notFound, contactMissing };

    static LookupError network(const QString &message) { return {Kind::network, message}; }
    static LookupError invalidISBN() { return {Kind::invalidISBN, {}}; }
    static LookupError notFound() { return {Kind::notFound, {}}; }
    static LookupError contactMissing() { return {Kind::contactMissing, {}}; }

    Kind kind() const { return m_kind; }
    // The text a network error carries, e.g. "HTTP 503".
    const QString &message() const { return m_message; }
    QString description() const;

    friend bool operator==(const LookupError &, const LookupError &) = default;

private:
    LookupError(Kind kind, QString message)
        : m_kind(kind)
        , m_message(std::move(message))
    { }

    Kind m_kind;
    QString m_message;
};

// The answer to one lookup: a record, nothing (no catalogue knows the book),
// or an error.
using Result = std::variant<std::optional<BookMetadata>, LookupError>;

} // namespace BookLookup

// How the scan session asks for a book. An implementation may answer from
// any thread; callers take the answer on their own thread through a
// QFutureWatcher they own (in Qt 6.4 a continuation with a context object,
// QFuture::then(context, ...), asserts when the context is destroyed before
// the answer). A cancelled future means the lookup was abandoned.
class BookLookupService
{
public:
    virtual ~BookLookupService() = default;
    virtual QFuture<BookLookup::Result> lookup(const QString &isbn) = 0;
};
