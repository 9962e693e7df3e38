// A book record in JSON: read straight from the text it is what its tree
// gives, the reader takes exactly the texts nlohmann-json takes, and a
// record read back is written and read again unchanged.
#include "FuzzSupport.h"
#include "model/JSONReader.h"

#include <nlohmann/json.hpp>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Fuzz::initialise();
    JSONReader reader(QByteArrayView(data, qsizetype(size)));
    const auto direct = BookJSON::readBook(reader);
    const bool whole = reader.finished();
    const auto json = nlohmann::json::parse(data, data + size, nullptr, false);
    Fuzz::check(whole == !json.is_discarded(), "the reader takes the texts nlohmann-json takes");
    if (json.is_discarded())
        return 0;
    const auto book = BookJSON::bookFromJSON(json);
    Fuzz::check(direct == book, "a record read from its text is what its tree gives");
    if (!book)
        return 0;
    const auto again =
        BookJSON::bookFromJSON(nlohmann::json::parse(BookJSON::toJSON(*book).dump()));
    Fuzz::check(again == book, "a book read back is written and read again unchanged");
    return 0;
}
