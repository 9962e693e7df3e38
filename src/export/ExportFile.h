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

// Replaces (or creates) the file at path atomically, keeping the
// permissions of a file that is already there.
std::optional<Failure> write(const QString &path, const QByteArray &bytes);

// An advisory lock beside the file (".<name>.lock", links resolved), held
// while a file is read and written back so that two appends never
// interleave. Waits a few seconds for another holder before giving up.
std::variant<std::unique_ptr<QLockFile>, Failure> lock(const QString &path);

} // namespace ExportFile

} // namespace ExportService
