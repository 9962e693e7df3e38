#pragma once

#include "FuzzSupport.h"
#include "lookup/CatalogueAnswer.h"

namespace Fuzz {

// The ISBN-13 every catalogue target looks up.
inline const QString lookedUp = QStringLiteral("9783150090886");

// What every catalogue reader promises: a book exactly for a book answer,
// carrying the ISBN-13 that was looked up and at most five tags.
inline void checkAnswer(const CatalogueAnswer &answer)
{
    check((answer.kind == CatalogueAnswer::Kind::book) == answer.book.has_value(),
          "a book exactly for a book answer");
    if (answer.book) {
        check(answer.book->isbn == lookedUp, "the book carries the ISBN looked up");
        check(answer.book->tags.size() <= 5, "at most five tags");
    }
}

} // namespace Fuzz
