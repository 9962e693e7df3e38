#include "ExportFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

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
    QByteArray bytes(expected + 1, Qt::Uninitialized);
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

std::optional<Failure> write(const QString &path, const QByteArray &bytes)
{
    // QSaveFile gives the new file the old one's permissions. Unbuffered:
    // Qt 6.4 ignores a failed flush when it commits, and would put a short
    // file in place of the old one on a full disk.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return Failure {file.errorString()};
    const auto abandon = [&file](const QString &reason) {
        file.cancelWriting();
        return Failure {reason};
    };
    // A short write leaves no error; the next one reports why.
    for (qint64 written = 0; written < bytes.size();) {
        const qint64 count = file.write(bytes.constData() + written, bytes.size() - written);
        if (count <= 0)
            return abandon(file.errorString());
        written += count;
    }
    // Network file systems report some write errors only here.
    if (::fsync(file.handle()) != 0)
        return abandon(QString::fromLocal8Bit(std::strerror(errno)));
    if (!file.commit())
        return Failure {file.errorString()};
    return std::nullopt;
}

std::variant<std::unique_ptr<QLockFile>, Failure> lock(const QString &path)
{
    // Beside the file itself, so that every link to it shares the lock.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    const QFileInfo info(canonical.isEmpty() ? path : canonical);
    auto lockFile = std::make_unique<QLockFile>(
        info.absoluteDir().filePath(QLatin1Char('.') + info.fileName() + QStringLiteral(".lock")));
    if (lockFile->tryLock(5000))
        return lockFile;
    if (lockFile->error() == QLockFile::LockFailedError)
        return Failure {text("Another program is changing the file. Try again in a moment.")};
    // The folder takes no lock file (read-only, full): nobody else can
    // write the file back either, and the write reports the real reason.
    return std::unique_ptr<QLockFile>();
}

} // namespace ExportService::ExportFile
