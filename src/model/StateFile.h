#pragma once

#include <QByteArray>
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

// Moves a file that exists but could not be decoded to "<path>.unreadable"
// (replacing an older one), so that nothing it held is lost without trace
// when the next write replaces it.
void setAside(const QString &path);

} // namespace StateFile
