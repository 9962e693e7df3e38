#pragma once

#include "model/BookMetadata.h"

#include <optional>

// What a catalogue reader makes of one response body. An answer that is not
// readable at all (a maintenance page, a cut-off body) is told apart from a
// well-formed answer without the book, so that it is never cached as
// "not found".
struct CatalogueAnswer
{
    enum class Kind { book, noBook, unreadable };

    Kind kind = Kind::noBook;
    std::optional<BookMetadata> book; // present exactly when kind is book

    static CatalogueAnswer found(BookMetadata book) { return {Kind::book, std::move(book)}; }
    static CatalogueAnswer none() { return {Kind::noBook, std::nullopt}; }
    static CatalogueAnswer unreadable() { return {Kind::unreadable, std::nullopt}; }
};
