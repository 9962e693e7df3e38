// The scan-list store and the scan log: files of the data folder that may be
// damaged or foreign. A list read back is saved and read again unchanged; a
// log read back keeps its count after a save.
#include "FuzzSupport.h"
#include "model/AchievementTracker.h"
#include "model/ScanStore.h"

namespace {

bool sameRows(const QList<ScannedBook> &a, const QList<ScannedBook> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const BookMetadata *left = a[i].metadata();
        const BookMetadata *right = b[i].metadata();
        if (a[i].id != b[i].id || a[i].isbn != b[i].isbn || bool(left) != bool(right)
            || (left && *left != *right))
            return false;
    }
    return true;
}

void checkStore(const QByteArray &bytes)
{
    const auto loaded = ScanStore::read(Fuzz::writeScratchFile(bytes, QStringLiteral("store")));
    if (loaded.unreadable)
        return;
    const QString copy = Fuzz::writeScratchFile({}, QStringLiteral("store-copy"));
    ScanStore::save(loaded.books, copy);
    Fuzz::check(sameRows(ScanStore::read(copy).books, loaded.books),
                "a list read back is saved and read again unchanged");
}

void checkLog(const QByteArray &bytes)
{
    const QString path = Fuzz::writeScratchFile(bytes, QStringLiteral("scan-log"));
    AchievementTracker tracker(path, {});
    const auto count = tracker.count();
    Fuzz::check(count >= 0, "a count is never negative");
    tracker.record({QStringLiteral("9783150090886")});
    AchievementTracker again(path, {});
    Fuzz::check(again.count() == tracker.count(), "the saved log keeps the count");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Fuzz::initialise();
    const QByteArray bytes = Fuzz::bytes(data, size);
    checkStore(bytes);
    checkLog(bytes);
    return 0;
}
