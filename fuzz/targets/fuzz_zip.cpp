// The ZIP reader: an archive read back is written and read again with the
// same members.
#include "FuzzSupport.h"
#include "export/ZipFile.h"

namespace {

// Members match only when the counts match and, in the same order, each pair agrees on name,
// method, crc, uncompressed size and stored.
bool sameEntries(const QList<ZipFile::Entry> &a, const QList<ZipFile::Entry> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].name != b[i].name || a[i].method != b[i].method || a[i].crc != b[i].crc
            || a[i].uncompressedSize != b[i].uncompressedSize || a[i].stored != b[i].stored)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Fuzz::initialise();
    const auto entries = ZipFile::read(Fuzz::bytes(data, size));
    if (!entries)
        return 0;
    // contents() runs on each member of the fuzzed archive; its value is discarded.
    for (const auto &entry : *entries)
        (void)entry.contents();
    // The check tests again before dereferencing it, so a rewritten archive that fails to read
    // counts as a failure, not a crash.
    const auto again = ZipFile::read(ZipFile::write(*entries));
    Fuzz::check(again && sameEntries(*again, *entries),
                "an archive read back is written and read again with the same members");
    return 0;
}
