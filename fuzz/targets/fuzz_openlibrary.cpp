// The Open Library answer: JSON of any shape and size.
#include "CatalogueCheck.h"
#include "lookup/OpenLibrary.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Fuzz::initialise();
    Fuzz::checkAnswer(OpenLibrary::parse(Fuzz::bytes(data, size), Fuzz::lookedUp));
    return 0;
}
