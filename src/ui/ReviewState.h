#pragma once

#include "export/ExportService.h"
#include "model/BookMetadata.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

// What an export from the review screen takes.
struct ExportScope
{
    // In list order.
    QList<BookMetadata> records;
    // The rows the records come from.
    QSet<QUuid> ids;
    // The records are a strict part of all found books of the list.
    bool partial = false;
};

// The review screen's state for one visit and every decision made from it:
// what an export takes, what the bottom bar says and allows, and what an
// export's outcome changes. The widgets only show it.
struct ReviewState
{
    // The rows selected in the list; may name rows that have left it.
    QSet<QUuid> selection;
    // The outcome text of the last export or append.
    std::optional<QString> message;
    // An export or append succeeded during this visit.
    bool exported = false;
    // The rows written by the last successful partial export.
    QSet<QUuid> justExported;
    // The remove-exported dialog is up.
    bool askingToClear = false;

    // The selected found rows in list order, or every found row when nothing
    // is selected. Selected rows that are not found, and ids of rows no
    // longer listed, are left out.
    ExportScope exportScope(const QList<ScannedBook> &books) const;
    static bool canExport(const ExportScope &scope) { return !scope.records.isEmpty(); }

    // "3 books", or "3 books, 2 selected".
    QString countText(qsizetype bookCount) const;
    QString statusText() const;
    QString removeTitle() const;
    bool canRemove() const { return !selection.isEmpty(); }
    QString exportTitle() const;

    // What "Remove" in a row's context menu removes: the whole selection
    // when the row is part of it, else the row alone.
    QSet<QUuid> idsToRemove(const QUuid &row) const;

    // Takes an export's outcome (absent: cancelled, nothing changes).
    // Returns the message to announce: only a present one that differs from
    // the message before.
    std::optional<QString> takeOutcome(const std::optional<ExportService::Outcome> &outcome,
                                       const ExportScope &scope);
    // The exported rows have been removed: they leave the selection too.
    void exportedRemoved();
};
