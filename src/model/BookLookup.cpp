/*
 * Turns each kind of lookup failure into a translated user message in the "BookLookup" context;
 * only a network error places its carried text into the message.
 */
#include "BookLookup.h"

#include <QCoreApplication>

namespace BookLookup {

QString LookupError::description() const
{
    switch (m_kind) {
    case Kind::network:
        return QCoreApplication::translate("BookLookup", "Couldn't reach Open Library (%1)")
            .arg(m_message);
    case Kind::invalidISBN:
        return QCoreApplication::translate("BookLookup", "Not a valid ISBN");
    case Kind::notFound:
        return QCoreApplication::translate("BookLookup", "No match found");
    case Kind::contactMissing:
        return QCoreApplication::translate("BookLookup",
                                           "Enter your email address to look up books");
    }
    // Covers a kind value outside the enumeration; the return after it gives the function a value
    // on every path.
    Q_UNREACHABLE();
    return {};
}

} // namespace BookLookup
