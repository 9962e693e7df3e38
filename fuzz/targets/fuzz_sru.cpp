// The SRU answers of the DNB, BnF and BNE: the one MARC XML reader under
// three mappings (MARC 21 and UNIMARC).
#include "CatalogueCheck.h"
#include "lookup/BNE.h"
#include "lookup/BnF.h"
#include "lookup/DNB.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Fuzz::initialise();
    const QByteArray body = Fuzz::bytes(data, size);
    Fuzz::checkAnswer(DNB::parse(body, Fuzz::lookedUp));
    Fuzz::checkAnswer(BnF::parse(body, Fuzz::lookedUp));
    Fuzz::checkAnswer(BNE::parse(body, Fuzz::lookedUp));
    return 0;
}
