// The NDL's OpenSearch answer (RSS with Dublin Core).
#include "CatalogueCheck.h"
#include "lookup/NDL.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Fuzz::initialise();
    Fuzz::checkAnswer(NDL::parse(Fuzz::bytes(data, size), Fuzz::lookedUp));
    return 0;
}
