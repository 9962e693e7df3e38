#include "export/ZipWriter.h"

#include <zlib.h>

#include <algorithm>
#include <array>

namespace ZipFile {
namespace {

constexpr std::uint32_t localSignature = 0x04034b50;
constexpr std::uint32_t centralSignature = 0x02014b50;
constexpr std::uint32_t endSignature = 0x06054b50;
constexpr std::uint16_t utf8Names = 0x0800;
// zlib counts in 32-bit lengths; larger pieces go in parts of this size.
constexpr qsizetype largestStep = qsizetype(1) << 30;
// A buffer that outgrows smallBuffer becomes one block of at least
// mappedBlock, beyond the largest threshold (32 MiB) over which glibc maps a
// block rather than taking it from the heap. A mapped block grows by moving
// its pages, not by copying them, and only the pages written are resident;
// a heap block is copied as it doubles, and the copy it leaves stays
// resident, so the peak would grow with the archive.
constexpr qsizetype smallBuffer = qsizetype(1) << 20;
constexpr qsizetype mappedBlock = (qsizetype(32) << 20) + 4096;

void put16(QByteArray &out, std::uint32_t value)
{
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

void put32(QByteArray &out, std::uint32_t value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

void set32(QByteArray &out, qsizetype at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = char((value >> (8 * i)) & 0xFF);
}

// A raw DEFLATE stream with the settings every member is written with,
// appended to `out` as it is made. zlib gives the same stream however the
// input is divided, so the bytes match those of one call over the whole.
class Deflater
{
public:
    explicit Deflater(QByteArray &out)
        : m_out(out)
    {
        deflateInit2(&m_stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8,
                     Z_DEFAULT_STRATEGY);
    }
    ~Deflater() { deflateEnd(&m_stream); }
    Deflater(const Deflater &) = delete;
    Deflater &operator=(const Deflater &) = delete;

    void feed(QByteArrayView piece)
    {
        while (!piece.isEmpty()) {
            const QByteArrayView step = piece.first(std::min(piece.size(), largestStep));
            const auto *bytes = reinterpret_cast<const Bytef *>(step.data());
            m_crc = ::crc32(m_crc, bytes, uInt(step.size()));
            m_size += step.size();
            run(bytes, uInt(step.size()), Z_NO_FLUSH);
            piece = piece.sliced(step.size());
        }
    }

    void finish() { run(nullptr, 0, Z_FINISH); }
    std::uint32_t crc() const { return std::uint32_t(m_crc); }
    qint64 size() const { return m_size; }

private:
    void run(const Bytef *bytes, uInt length, int flush)
    {
        m_stream.next_in = const_cast<Bytef *>(bytes);
        m_stream.avail_in = length;
        do {
            m_stream.next_out = m_buffer.data();
            m_stream.avail_out = uInt(m_buffer.size());
            ::deflate(&m_stream, flush);
            const auto produced = qsizetype(m_buffer.size() - m_stream.avail_out);
            makeRoom(m_out, produced);
            m_out.append(reinterpret_cast<const char *>(m_buffer.data()), produced);
        } while (m_stream.avail_out == 0);
    }

    QByteArray &m_out;
    z_stream m_stream {};
    uLong m_crc = ::crc32(0, nullptr, 0);
    qint64 m_size = 0;
    std::array<Bytef, 1 << 16> m_buffer {};
};

} // namespace

void makeRoom(QByteArray &out, qsizetype extra)
{
    if (out.capacity() - out.size() >= extra)
        return;
    qsizetype capacity = std::max(out.capacity() * 2, out.size() + extra);
    if (capacity > smallBuffer)
        capacity = std::max(capacity, mappedBlock);
    out.reserve(capacity);
}

void Writer::add(const Entry &entry)
{
    const QByteArray name = entry.name.toUtf8();
    const Header header {entry.flags,
                         entry.method,
                         entry.time,
                         entry.date,
                         entry.crc,
                         std::uint32_t(entry.stored.size()),
                         entry.uncompressedSize};
    const qsizetype local = beginMember(name, header);
    makeRoom(m_out, entry.stored.size());
    m_out.append(entry.stored);
    addToDirectory(name, header, local);
}

void Writer::add(const QString &name, DOSDateTime stamp, const Producer &produce)
{
    const QByteArray nameBytes = name.toUtf8();
    Header header {utf8Names, 8, stamp.time, stamp.date};
    const qsizetype local = beginMember(nameBytes, header);
    const qsizetype start = m_out.size();
    qint64 size = 0;
    {
        Deflater deflater(m_out);
        produce([&deflater](QByteArrayView piece) { deflater.feed(piece); });
        deflater.finish();
        header.crc = deflater.crc();
        size = deflater.size();
    }
    // Without ZIP64 a size has 32 bits, as the whole-member writer always
    // had; a sheet of 4 GB (some three million typical rows) is beyond reach.
    header.uncompressedSize = std::uint32_t(size);
    if (m_out.size() - start >= size) {
        m_out.truncate(start);
        header.method = 0;
        produce([this](QByteArrayView piece) {
            makeRoom(m_out, piece.size());
            m_out.append(piece);
        });
    }
    header.compressedSize = std::uint32_t(m_out.size() - start);
    patchHeader(local, header);
    addToDirectory(nameBytes, header, local);
}

QByteArray Writer::finish()
{
    const auto directoryOffset = std::uint32_t(m_out.size());
    m_out.append(m_directory);
    put32(m_out, endSignature);
    put16(m_out, 0);
    put16(m_out, 0);
    put16(m_out, m_count);
    put16(m_out, m_count);
    put32(m_out, std::uint32_t(m_directory.size()));
    put32(m_out, directoryOffset);
    put16(m_out, 0);
    m_directory.clear();
    m_count = 0;
    // The reservation's unwritten end is given back; a mapped block shrinks
    // where it is.
    m_out.squeeze();
    return std::exchange(m_out, QByteArray());
}

// The fields a local header and a directory entry share, in their order.
void Writer::putFields(QByteArray &out, const Header &header)
{
    put16(out, header.flags);
    put16(out, header.method);
    put16(out, header.time);
    put16(out, header.date);
    put32(out, header.crc);
    put32(out, header.compressedSize);
    put32(out, header.uncompressedSize);
}

qsizetype Writer::beginMember(const QByteArray &name, const Header &header)
{
    const qsizetype local = m_out.size();
    put32(m_out, localSignature);
    put16(m_out, 20);
    putFields(m_out, header);
    put16(m_out, std::uint32_t(name.size()));
    put16(m_out, 0);
    m_out.append(name);
    return local;
}

void Writer::patchHeader(qsizetype localOffset, const Header &header)
{
    m_out[localOffset + 8] = char(header.method & 0xFF);
    m_out[localOffset + 9] = char(header.method >> 8);
    set32(m_out, localOffset + 14, header.crc);
    set32(m_out, localOffset + 18, header.compressedSize);
    set32(m_out, localOffset + 22, header.uncompressedSize);
}

void Writer::addToDirectory(const QByteArray &name, const Header &header, qsizetype localOffset)
{
    put32(m_directory, centralSignature);
    put16(m_directory, 20);
    put16(m_directory, 20);
    putFields(m_directory, header);
    put16(m_directory, std::uint32_t(name.size()));
    put16(m_directory, 0); // extra field length
    put16(m_directory, 0); // comment length
    put16(m_directory, 0); // disk number start
    put16(m_directory, 0); // internal attributes
    put32(m_directory, 0); // external attributes
    put32(m_directory, std::uint32_t(localOffset));
    m_directory.append(name);
    ++m_count;
}

QByteArray write(const QList<Entry> &entries)
{
    Writer writer;
    for (const Entry &entry : entries)
        writer.add(entry);
    return writer.finish();
}

} // namespace ZipFile
