/*
 * Reads, writes and sets aside the state files in the data folder. Writes go through QSaveFile, so
 * the old file stays whole until the new content is committed.
 */
#include "StateFile.h"

#include "BigBuffer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

namespace StateFile {

QString dataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/Varnelo");
}

std::optional<QByteArray> read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The size it has now in one read; what it grew by since, after it.
    QByteArray bytes = BigBuffer::make(file.size());
    const qint64 count = file.read(bytes.data(), bytes.size());
    // A failed read returns -1; clamping it to 0 leaves only what readAll() still gets.
    bytes.truncate(std::max<qint64>(count, 0));
    bytes.append(file.readAll());
    return bytes;
}

bool writeAtomically(const QString &path, const QByteArray &bytes)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        // Cancelling leaves the existing file untouched instead of committing a partial one.
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

void setAside(const QString &path)
{
    if (!QFileInfo::exists(path))
        return;
    const QString aside = path + QStringLiteral(".unreadable");
    // QFile::rename does not overwrite an existing target, so an older aside copy is removed
    // first.
    QFile::remove(aside);
    QFile::rename(path, aside);
}

} // namespace StateFile
