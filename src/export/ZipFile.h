#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

// The ZIP subset a workbook needs: one disk, held whole in memory, methods
// stored (0) and deflate (8), no encryption, no ZIP64. Every failure here
// means the bytes are not a workbook we can read, so failures are std::nullopt.
namespace ZipFile {

// The largest member we inflate: a sheet beyond it is not one we can handle.
constexpr std::uint32_t largestInflatedSize = 299'999'999;

struct DOSDateTime
{
    std::uint16_t time = 0;
    std::uint16_t date = 0;
};

// One archive member; `stored` holds its data exactly as in the archive.
struct Entry
{
    QString name;
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    std::uint16_t time = 0;
    std::uint16_t date = 0;
    std::uint32_t crc = 0;
    std::uint32_t uncompressedSize = 0;
    QByteArray stored;

    Entry() = default;
    // A new member stamped with the current local time, deflated when that
    // makes it smaller.
    Entry(const QString &name, const QByteArray &data);
    Entry(const QString &name, const QByteArray &data, DOSDateTime stamp);

    // The uncompressed bytes; nullopt for an unknown method or a stream that
    // does not fill its declared size.
    std::optional<QByteArray> contents() const;
};

// The members in central-directory order, or nullopt when the bytes are no
// archive this reader accepts.
std::optional<QList<Entry>> read(const QByteArray &archive);
// A new archive with the members in list order.
QByteArray write(const QList<Entry> &entries);

// What one piece of work may inflate in all: each member keeps its own limit,
// and the members together stay within the limit of one, so that several
// members near the limit cannot multiply the cost of one small archive.
class InflateBudget
{
public:
    // As Entry::contents(), or nullopt when the member would overrun the
    // budget left.
    std::optional<QByteArray> contents(const Entry &entry);
    // Whether a member was refused for the budget.
    bool overrun() const { return m_overrun; }

private:
    std::uint32_t m_left = largestInflatedSize;
    bool m_overrun = false;
};

std::uint32_t crc32(const QByteArray &data);
// A raw DEFLATE stream, or nullopt for empty data or when it would not fit in
// the data's length plus 64 bytes.
std::optional<QByteArray> deflate(const QByteArray &data);
DOSDateTime dosDateTime();
DOSDateTime dosDateTime(const QDateTime &localTime);

} // namespace ZipFile
