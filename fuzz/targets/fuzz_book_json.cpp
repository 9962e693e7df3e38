// A book record in JSON: a record read back is written and read again
// unchanged.
#include "FuzzSupport.h"

#include <nlohmann/json.hpp>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Fuzz::initialise();
    const auto json = nlohmann::json::parse(data, data + size, nullptr, false);
    if (json.is_discarded())
        return 0;
    const auto book = BookJSON::bookFromJSON(json);
    if (!book)
        return 0;
    const auto again =
        BookJSON::bookFromJSON(nlohmann::json::parse(BookJSON::toJSON(*book).dump()));
    Fuzz::check(again == book, "a book read back is written and read again unchanged");
    return 0;
}
