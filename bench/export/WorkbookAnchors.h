#pragma once

// The well-known tools the workbook benchmarks compare with, doing the same
// work: libxlsxwriter (C) writing a workbook, openpyxl adding books to one.

#include "model/BookMetadata.h"

#include <QList>
#include <QString>

#include <optional>

namespace Anchors {

// Seconds libxlsxwriter (constant-memory mode) takes to write the books'
// rows, with the same bold header, to a workbook at path. The rows are turned
// into UTF-8 before the clock starts. nullopt when built without it.
std::optional<double> libxlsxwriterSeconds(const QList<BookMetadata> &books, const QString &path);

// Seconds openpyxl takes to load the workbook at path, add the sample books
// first..first+count-1 it lacks, and save it; nullopt when it cannot run.
std::optional<double> openpyxlAppendSeconds(const QString &path, int first, int count);

} // namespace Anchors
