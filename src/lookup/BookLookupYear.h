#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace BookLookup {

// The first year from 1500 to 2099 that stands as a whole word in a text
// ("London, 1998", "[1998]", "1998-2001" give 1998; "c1998" and "19980" give nothing).
std::optional<std::int64_t> year(const QString &text);

} // namespace BookLookup
