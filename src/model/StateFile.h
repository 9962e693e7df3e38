#pragma once

#include <QByteArray>
#include <QFileInfo>
#include <QString>

#include <optional>

// The small background state files (scan log, lookup cache, scan-list store).
// Best-effort: a missing file reads as empty and write errors are ignored.
namespace StateFile {

// "<GenericDataLocation>/Varnelo", where the state files live.
QString dataFolder();

// The whole file, or absent when it does not exist or cannot be read.
std::optional<QByteArray> read(const QString &path);

// Creates the parent folder, then replaces the file atomically. False on error.
bool writeAtomically(const QString &path, const QByteArray &bytes);

// Reads and decodes a state file with decode (bytes to an optional value).
// A missing file gives absent. A file that exists but cannot be read or
// decoded gives absent and sets unreadable, so that the caller can set it
// aside before its first write replaces it.
template<typename Decode>
auto readDecoded(const QString &path, Decode decode, bool &unreadable)
    -> decltype(decode(QByteArray()))
{
    unreadable = false;
    if (!QFileInfo::exists(path))
        return std::nullopt;
    const std::optional<QByteArray> bytes = read(path);
    auto decoded = bytes ? decode(*bytes) : std::nullopt;
    unreadable = !decoded;
    return decoded;
}

// Moves a file that exists but could not be decoded to "<path>.unreadable"
// (replacing an older one), so that nothing it held is lost without trace
// when the next write replaces it.
void setAside(const QString &path);

} // namespace StateFile
