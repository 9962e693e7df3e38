#pragma once

#include <QByteArray>
#include <QLockFile>
#include <QString>

#include <memory>
#include <optional>
#include <variant>

namespace ExportService {

// Why a flow could not finish; description is the text shown to the user.
struct Failure
{
    QString description;

    friend bool operator==(const Failure &, const Failure &) = default;
};

// Reading and replacing the files the user chose. A replaced file is written
// to a temporary file beside it and renamed over it, so a write that fails
// half-way (full disk, power loss) leaves the old file as it was.
namespace ExportFile {

// Larger files are refused rather than read into memory.
inline constexpr qint64 maximumSize = qint64(256) * 1024 * 1024;

// The whole of an existing regular file of at most maximumSize bytes.
std::variant<QByteArray, Failure> read(const QString &path);

// Replaces (or creates) the file at path atomically, keeping the mode,
// group and (where permitted) owner of a file that is already there. Where
// that cannot be done atomically (a folder that takes no new file, a group
// the user cannot give) the existing file is written in place.
std::optional<Failure> write(const QString &path, const QByteArray &bytes);

// The lock file of the file at path: ".<name>.varnelo-lock" beside it, links
// resolved.
QString lockPath(const QString &path);

// An advisory lock (lockPath), held while a file is read and written back so
// that two appends never interleave. Waits a few seconds for another holder
// before giving up. A file of that name that holds no lock is never removed.
std::variant<std::unique_ptr<QLockFile>, Failure> lock(const QString &path);

} // namespace ExportFile

} // namespace ExportService
