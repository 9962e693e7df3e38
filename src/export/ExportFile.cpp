#include "ExportFile.h"

#include "model/BigBuffer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <QScopeGuard>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace ExportService::ExportFile {

namespace {

constexpr qint64 readPieceSize = 64 * 1024;

QString text(const char *english)
{
    return QCoreApplication::translate("ExportService", english);
}

} // namespace

std::variant<QByteArray, Failure> read(const QString &path)
{
    // Opening a pipe or device would block or never end.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        return Failure {text("The chosen item is not a regular file.")};
    const auto tooLarge = [] { return Failure {text("The file is too large.")}; };
    if (info.size() > maximumSize)
        return tooLarge();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Failure {file.errorString()};
    // The size it has now in one read, with one byte to spare.
    const qint64 expected = std::min(file.size(), maximumSize);
    QByteArray bytes = BigBuffer::make(expected + 1);
    qint64 count = 0;
    while (count < bytes.size()) {
        const qint64 got = file.read(bytes.data() + count, bytes.size() - count);
        if (got <= 0)
            break;
        count += got;
    }
    bytes.truncate(count);
    // The spare byte came: the file has grown since. On in pieces, up to one
    // byte past the limit.
    for (qint64 room = maximumSize + 1 - count; count > expected && room > 0;) {
        const QByteArray piece = file.read(std::min(room, readPieceSize));
        if (piece.isEmpty())
            break;
        bytes.append(piece);
        room -= piece.size();
    }
    if (file.error() != QFileDevice::NoError)
        return Failure {file.errorString()};
    if (bytes.size() > maximumSize)
        return tooLarge();
    return bytes;
}

namespace {

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Writes all of bytes at the descriptor's position; false with errno set.
bool writeAll(int fd, const char *bytes, qint64 size)
{
    // A short write leaves no error; the next one reports why.
    while (size > 0) {
        const ssize_t count = ::write(fd, bytes, size_t(size));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        bytes += count;
        size -= count;
    }
    return true;
}

// Whether the file at fd holds exactly the first size bytes of bytes.
bool holdsPrefix(int fd, const QByteArray &bytes, qint64 size)
{
    if (size > bytes.size())
        return false;
    QByteArray piece(std::min<qint64>(size, 1 << 20), Qt::Uninitialized);
    for (qint64 at = 0; at < size;) {
        const ssize_t count =
            ::pread(fd, piece.data(), size_t(std::min<qint64>(piece.size(), size - at)), at);
        if (count <= 0
            || std::memcmp(piece.constData(), bytes.constData() + at, size_t(count)) != 0)
            return false;
        at += count;
    }
    return true;
}

// The folder of the file cannot take a new file (read-only, immutable).
bool folderTakesNoNewFile(const QString &path)
{
    const QString folder = QFileInfo(QFileInfo(path).canonicalFilePath()).absolutePath();
    return ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0;
}

// Writes the file where it stands, keeping its owner, group, mode and
// links, when no temporary file can go beside it. Not atomic: when the new
// bytes only extend the old ones (an append to a CSV file) just the added
// bytes are written, and a failure cuts the file back to its old length;
// otherwise the whole file is rewritten in place.
std::optional<Failure> writeInPlace(const QString &path, const QByteArray &bytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return Failure {systemError()};
    const auto closing = qScopeGuard([fd] { ::close(fd); });
    struct stat status
    {
    };
    if (::fstat(fd, &status) != 0)
        return Failure {systemError()};
    const qint64 oldSize = status.st_size;
    const bool extends = holdsPrefix(fd, bytes, oldSize);
    const qint64 from = extends ? oldSize : 0;
    const bool written = ::lseek(fd, from, SEEK_SET) == from
        && writeAll(fd, bytes.constData() + from, bytes.size() - from)
        && ::ftruncate(fd, bytes.size()) == 0 && ::fsync(fd) == 0;
    if (written)
        return std::nullopt;
    const QString reason = systemError();
    if (extends)
        (void)::ftruncate(fd, oldSize);
    return Failure {reason};
}

// Gives the new file at fd the owner (where permitted), group and mode of
// the file it replaces. False when the group cannot be kept.
bool keepOwnership(int fd, const QString &path)
{
    struct stat original
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &original) != 0)
        return true; // a new file
    if (::fchown(fd, original.st_uid, original.st_gid) != 0
        && ::fchown(fd, uid_t(-1), original.st_gid) != 0)
        return false;
    // After the change of owner, which clears the set-ID bits.
    return ::fchmod(fd, original.st_mode & 07777) == 0;
}

} // namespace

std::optional<Failure> write(const QString &path, const QByteArray &bytes)
{
    // A temporary file beside the file, renamed over it. Unbuffered: Qt 6.4
    // ignores a failed flush when it commits, and would put a short file in
    // place of the old one on a full disk.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (QFileInfo::exists(path) && folderTakesNoNewFile(path))
            return writeInPlace(path, bytes);
        return Failure {file.errorString()};
    }
    // A shared file must not change hands or lose its group.
    if (!keepOwnership(file.handle(), path)) {
        file.cancelWriting();
        return writeInPlace(path, bytes);
    }
    const auto abandon = [&file](const QString &reason) {
        file.cancelWriting();
        return Failure {reason};
    };
    if (!writeAll(file.handle(), bytes.constData(), bytes.size()))
        return abandon(systemError());
    // Network file systems report some write errors only here.
    if (::fsync(file.handle()) != 0)
        return abandon(systemError());
    if (!file.commit())
        return Failure {file.errorString()};
    return std::nullopt;
}

QString lockPath(const QString &path)
{
    // Beside the file itself, so that every link to it shares the lock; a
    // name no user's document has.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    const QFileInfo info(canonical.isEmpty() ? path : canonical);
    return info.absoluteDir().filePath(QLatin1Char('.') + info.fileName()
                                       + QStringLiteral(".varnelo-lock"));
}

std::variant<std::unique_ptr<QLockFile>, Failure> lock(const QString &path)
{
    auto lockFile = std::make_unique<QLockFile>(lockPath(path));
    // QLockFile deletes any file older than its stale time whose content it
    // cannot read as a lock. Whatever is there and is no lock stays.
    qint64 pid = 0;
    QString host;
    QString application;
    if (QFileInfo::exists(lockFile->fileName())
        && !lockFile->getLockInfo(&pid, &host, &application))
        lockFile->setStaleLockTime(0);
    if (lockFile->tryLock(5000))
        return lockFile;
    if (lockFile->error() == QLockFile::LockFailedError)
        return Failure {text("Another program is changing the file. Try again in a moment.")};
    // The folder takes no lock file (read-only, full): the write reports
    // the real reason, or writes the file in place.
    return std::unique_ptr<QLockFile>();
}

} // namespace ExportService::ExportFile
