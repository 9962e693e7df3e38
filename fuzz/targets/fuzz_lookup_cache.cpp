// The lookup cache file: every entry read back sits under its own ISBN-13,
// and reading the same file twice gives the same cache.
#include "FuzzSupport.h"
#include "lookup/LookupCache.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Fuzz::initialise();
    const QString path =
        Fuzz::writeScratchFile(Fuzz::bytes(data, size), QStringLiteral("lookup-cache.json"));
    const LookupCache cache(path);
    for (auto it = cache.entries.cbegin(); it != cache.entries.cend(); ++it)
        Fuzz::check(it.key() == it->isbn13, "an entry sits under its own ISBN-13");
    const LookupCache again(path);
    Fuzz::check(again.entries == cache.entries, "reading the file twice gives the same cache");
    return 0;
}
