#include "ExportFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace ExportService::ExportFile {

namespace {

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
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Failure {file.errorString()};
    QByteArray bytes = file.read(maximumSize + 1);
    if (file.error() != QFileDevice::NoError)
        return Failure {file.errorString()};
    if (bytes.size() > maximumSize)
        return Failure {text("The file is too large.")};
    return bytes;
}

std::optional<Failure> write(const QString &path, const QByteArray &bytes)
{
    // QSaveFile gives the new file the old one's permissions.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Failure {file.errorString()};
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return Failure {reason};
    }
    if (!file.commit())
        return Failure {file.errorString()};
    return std::nullopt;
}

std::variant<std::unique_ptr<QLockFile>, Failure> lock(const QString &path)
{
    const QFileInfo info(path);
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
