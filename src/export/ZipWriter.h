#pragma once

#include "export/ZipFile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

namespace ZipFile {

// Makes room for `extra` more bytes at the end of out, growing its capacity
// geometrically in place: QByteArray's own growth on append allocates anew
// and copies, which holds a large archive twice for a moment. A large
// buffer is reserved whole at once and grows without being copied.
void makeRoom(QByteArray &out, qsizetype extra);

// Builds an archive in memory member by member. A new member's bytes are
// compressed as they arrive, so no member is ever held whole uncompressed.
class Writer
{
public:
    // Receives a member's bytes in pieces of any size.
    using Sink = std::function<void(QByteArrayView)>;
    // Hands the whole member to the sink. It runs a second time when deflate
    // does not make the member smaller and it is stored instead, so it must
    // write the same bytes each time.
    using Producer = std::function<void(const Sink &)>;

    // An existing member, its stored bytes copied unchanged.
    void add(const Entry &entry);
    // A new member, deflated when that makes it smaller (as Entry does).
    void add(const QString &name, DOSDateTime stamp, const Producer &produce);
    // The finished archive; the writer is empty afterwards.
    QByteArray finish();

private:
    struct Header
    {
        std::uint16_t flags = 0;
        std::uint16_t method = 0;
        std::uint16_t time = 0;
        std::uint16_t date = 0;
        std::uint32_t crc = 0;
        std::uint32_t compressedSize = 0;
        std::uint32_t uncompressedSize = 0;
    };
    static void putFields(QByteArray &out, const Header &header);
    qsizetype beginMember(const QByteArray &name, const Header &header);
    void patchHeader(qsizetype localOffset, const Header &header);
    void addToDirectory(const QByteArray &name, const Header &header, qsizetype localOffset);

    QByteArray m_out;
    QByteArray m_directory;
    std::uint16_t m_count = 0;
};

} // namespace ZipFile
