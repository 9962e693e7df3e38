#pragma once

#include <QtGlobal>

// Bounds on what one catalogue answer may make us read and hold. Real answers
// stay far below them (the largest, 200 search items, is about 350 KB); an
// answer beyond them is reported as unreadable rather than read in part.
namespace CatalogueLimits {

// Largest response body, both as it is transferred and as a reader takes it.
inline constexpr qsizetype maxBodySize = 16 * 1024 * 1024;
// Deepest element or JSON nesting.
inline constexpr int maxDepth = 128;
// Characters the XML parser may deliver in all, entity expansions included.
inline constexpr qsizetype maxCharacters = 8 * 1024 * 1024;
// Records, fields and subfields (or search items and their fields) kept from one answer.
inline constexpr qsizetype maxEntries = 100'000;

} // namespace CatalogueLimits
