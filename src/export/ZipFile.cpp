/*
 * Reads and builds ZIP members. read() finds the end record and walks the central directory, and
 * readEntry() checks each offset and size against the archive length before it copies a member's
 * stored bytes. Entry::contents() and InflateBudget inflate members into buffers sized from the
 * declared size, refusing sizes above largestInflatedSize or the ratio bound. The Entry
 * constructors deflate new data and keep whichever form is smaller, and crc32() and dosDateTime()
 * fill in the remaining header fields.
 */
#include "export/ZipFile.h"

#include "export/UTF8Text.h"

#include <sys/mman.h>
#include <zlib.h>

#include <algorithm>
#include <limits>

namespace ZipFile {
namespace {

constexpr std::uint32_t localSignature = 0x04034b50;
constexpr std::uint32_t centralSignature = 0x02014b50;
constexpr std::uint32_t endSignature = 0x06054b50;
constexpr qint64 endRecordSize = 22;
constexpr qint64 centralHeaderSize = 46;
constexpr qint64 localHeaderSize = 30;
constexpr qint64 maximumCommentLength = 65535;
// DEFLATE cannot expand beyond about 1032:1, so a declared size above this is
// a lie; refusing it keeps a small file from making us allocate a gigabyte.
constexpr qint64 deflateRatioBound = 1032;
constexpr qint64 deflateSlack = 64;

// Offsets are outside input: every position is a 64-bit value so that a
// crafted offset near 0xFFFFFFFF cannot wrap past a bounds check.
std::uint16_t u16(const QByteArray &bytes, qint64 at)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData()) + at;
    return std::uint16_t(p[0] | (p[1] << 8));
}

std::uint32_t u32(const QByteArray &bytes, qint64 at)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData()) + at;
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16)
        | (std::uint32_t(p[3]) << 24);
}

std::optional<qint64> endRecordOffset(const QByteArray &archive)
{
    const qint64 n = archive.size();
    const qint64 lowest = std::max<qint64>(0, n - endRecordSize - maximumCommentLength);
    // The end record is 22 bytes and may be followed by a comment of up to 65535 bytes, so the
    // scan runs backward from n - 22 over at most that many positions.
    for (qint64 at = n - endRecordSize; at >= lowest; --at) {
        if (u32(archive, at) == endSignature)
            return at;
    }
    return std::nullopt;
}

// One central directory header at p; moves p past it. `unclaimed` is what is
// left of the archive's length for the members' data: members of a real
// archive never overlap, and many headers pointing at one large member would
// otherwise copy it once each, far beyond the archive's own size.
std::optional<Entry> readEntry(const QByteArray &archive, qint64 &p, qint64 &unclaimed)
{
    const qint64 n = archive.size();
    // This check covers every fixed-offset read below, since all of them lie within the 46 header
    // bytes.
    if (p + centralHeaderSize > n || u32(archive, p) != centralSignature)
        return std::nullopt;
    Entry entry;
    const std::uint16_t flags = u16(archive, p + 8);
    // Bit 0 of the flags marks an encrypted member in the ZIP format, and such a member is
    // refused.
    if (flags & 0x0001)
        return std::nullopt;
    // Bits 0 and 3 are cleared from the flags kept; bit 3 is the ZIP data-descriptor flag, and
    // Writer::add() puts a member's sizes in its headers and writes no descriptor.
    entry.flags = flags & 0xFFF6;
    entry.method = u16(archive, p + 10);
    entry.time = u16(archive, p + 12);
    entry.date = u16(archive, p + 14);
    entry.crc = u32(archive, p + 16);
    const qint64 compressedSize = u32(archive, p + 20);
    entry.uncompressedSize = u32(archive, p + 24);
    const qint64 nameLength = u16(archive, p + 28);
    const qint64 extraLength = u16(archive, p + 30);
    const qint64 commentLength = u16(archive, p + 32);
    const qint64 local = u32(archive, p + 42);

    if (p + centralHeaderSize + nameLength > n)
        return std::nullopt;
    const std::optional<QString> name = strictUTF8(archive.mid(p + centralHeaderSize, nameLength));
    if (!name)
        return std::nullopt;
    entry.name = *name;

    // The local header is checked on its own. Its name and extra lengths can differ from the
    // central ones, and the data starts after its own.
    if (local + localHeaderSize > n || u32(archive, local) != localSignature)
        return std::nullopt;
    const qint64 dataStart =
        local + localHeaderSize + u16(archive, local + 26) + u16(archive, local + 28);
    // unclaimed starts at the archive's size and loses each member's compressed size. Ten headers
    // that all point at one 1 MB member in a 1.1 MB archive fail from the second header onward.
    if (dataStart + compressedSize > n || compressedSize > unclaimed)
        return std::nullopt;
    unclaimed -= compressedSize;
    entry.stored = archive.mid(dataStart, compressedSize);

    // The step passes the name, extra and comment fields to reach the next header.
    p += centralHeaderSize + nameLength + extraLength + commentLength;
    return entry;
}

// A large member is inflated into fresh memory, one page fault per page
// touched; asking for huge pages spares most of them (a fifth of the time of
// an append to a large workbook went to page faults).
void preferHugePages(QByteArray &buffer)
{
    constexpr quintptr hugePage = 2 << 20;
    // Only buffers of 8 MiB or more are advised. The range is rounded inward to 2 MiB boundaries,
    // so only whole huge pages inside the buffer are named.
    if (buffer.size() < qsizetype(4 * hugePage))
        return;
    const auto start = reinterpret_cast<quintptr>(buffer.data());
    const quintptr begin = (start + hugePage - 1) & ~(hugePage - 1);
    const quintptr end = (start + quintptr(buffer.size())) & ~(hugePage - 1);
    madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
}

std::optional<QByteArray> inflated(const QByteArray &stored, std::uint32_t size)
{
    // The declared size bounds the allocation. For a 1000-byte stream, anything above 1032 * 1000
    // + 64 = 1,032,064 bytes is refused before any memory is taken.
    if (size > largestInflatedSize
        || qint64(size) > deflateRatioBound * stored.size() + deflateSlack)
        return std::nullopt;
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    preferHugePages(out);
    z_stream stream {};
    // A negative window size selects raw DEFLATE with no zlib header, which is the form ZIP
    // stores.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return std::nullopt;
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(stored.constData()));
    stream.avail_in = uInt(stored.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(size);
    int status = Z_OK;
    while (status == Z_OK && stream.avail_out > 0)
        status = inflate(&stream, Z_NO_FLUSH);
    // The output must fill exactly the declared size. A stream that ends early fails, and data
    // beyond the declared size is never read into the buffer.
    const bool filled = stream.avail_out == 0 && (status == Z_OK || status == Z_STREAM_END);
    inflateEnd(&stream);
    if (!filled)
        return std::nullopt;
    return out;
}

} // namespace

Entry::Entry(const QString &name, const QByteArray &data)
    : Entry(name, data, dosDateTime())
{ }

Entry::Entry(const QString &name, const QByteArray &data, DOSDateTime stamp)
    : name(name)
    , flags(0x0800)
    , time(stamp.time)
    , date(stamp.date)
    , crc(crc32(data))
    , uncompressedSize(std::uint32_t(data.size()))
{
    std::optional<QByteArray> compressed = deflate(data);
    // The compressed form is kept only when it is strictly smaller; otherwise the data is stored
    // with method 0.
    if (compressed && compressed->size() < data.size()) {
        method = 8;
        stored = std::move(*compressed);
    } else {
        method = 0;
        stored = data;
    }
}

std::optional<QByteArray> Entry::contents() const
{
    if (method == 0)
        return stored;
    if (method != 8)
        return std::nullopt;
    // An empty deflated member returns at once without starting zlib.
    if (uncompressedSize == 0)
        return QByteArray();
    return inflated(stored, uncompressedSize);
}

std::optional<QList<Entry>> read(const QByteArray &archive)
{
    if (archive.size() < endRecordSize)
        return std::nullopt;
    const std::optional<qint64> end = endRecordOffset(archive);
    if (!end)
        return std::nullopt;
    const std::uint16_t count = u16(archive, *end + 10);
    const std::uint32_t directory = u32(archive, *end + 16);
    // These are the values a ZIP64 archive puts in the end record; ZIP64 is not read.
    if (count == 0xFFFF || directory == 0xFFFFFFFF)
        return std::nullopt;
    QList<Entry> entries;
    entries.reserve(count);
    qint64 p = directory;
    // Shared by every readEntry() call, so the members together can claim no more than the
    // archive's length.
    qint64 unclaimed = archive.size();
    for (int i = 0; i < count; ++i) {
        std::optional<Entry> entry = readEntry(archive, p, unclaimed);
        if (!entry)
            return std::nullopt;
        entries.append(std::move(*entry));
    }
    return entries;
}

std::uint32_t crc32(const QByteArray &data)
{
    // Starts from zlib's initial CRC value, so the result matches a one-shot CRC-32 of the data.
    return std::uint32_t(::crc32(::crc32(0, nullptr, 0),
                                 reinterpret_cast<const Bytef *>(data.constData()),
                                 uInt(data.size())));
}

std::optional<QByteArray> InflateBudget::contents(const Entry &entry)
{
    // Only deflated members count against the budget, since a stored member's bytes already lie in
    // the archive. The budget is spent before inflating, so a member that later fails still uses
    // its share.
    if (entry.method == 8) {
        if (entry.uncompressedSize > m_left) {
            m_overrun = true;
            return std::nullopt;
        }
        m_left -= entry.uncompressedSize;
    }
    return entry.contents();
}

std::optional<QByteArray> deflate(const QByteArray &data)
{
    if (data.isEmpty())
        return std::nullopt;
    const qint64 capacity = qint64(data.size()) + 64;
    // capacity must fit zlib's 32-bit lengths; a member whose output would not fit in data plus 64
    // bytes gets no compressed form.
    if (capacity > std::numeric_limits<uInt>::max())
        return std::nullopt;
    z_stream stream {};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY)
        != Z_OK)
        return std::nullopt;
    QByteArray out(qsizetype(capacity), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(capacity);
    const int status = ::deflate(&stream, Z_FINISH);
    const qsizetype written = qsizetype(stream.total_out);
    deflateEnd(&stream);
    // A single Z_FINISH call must end the stream within the buffer; anything else means the output
    // did not fit.
    if (status != Z_STREAM_END || written == 0)
        return std::nullopt;
    out.truncate(written);
    out.squeeze();
    return out;
}

DOSDateTime dosDateTime()
{
    return dosDateTime(QDateTime::currentDateTime());
}

DOSDateTime dosDateTime(const QDateTime &localTime)
{
    const QDate day = localTime.date();
    const QTime clock = localTime.time();
    // Seven bits hold the years 1980 to 2107; outside them the nearest end.
    const int year = std::clamp(day.year() - 1980, 0, 127);
    DOSDateTime stamp;
    // Seconds are halved to fit five bits: 14:35:07 gives 14 * 2048 + 35 * 32 + 3 = 29795.
    stamp.time = std::uint16_t(clock.hour() * 2048 + clock.minute() * 32 + clock.second() / 2);
    // The year offset from 1980 takes the top seven bits, the month the next four and the day the
    // low five.
    stamp.date = std::uint16_t(year * 512 + day.month() * 32 + day.day());
    return stamp;
}

} // namespace ZipFile
