/*
 * Computes the review screen's decisions from ReviewState's fields: which found books an export
 * covers, the bottom bar's texts, and how an export outcome updates the message, the exported flag
 * and the rows offered for removal. Every text goes through the "ReviewView" translation context.
 */
#include "ReviewState.h"

#include "RowMenu.h"

#include <QCoreApplication>

namespace {

QString text(const char *english, int count = -1)
{
    return QCoreApplication::translate("ReviewView", english, nullptr, count);
}

} // namespace

ExportScope ReviewState::exportScope(const QList<ScannedBook> &books) const
{
    ExportScope scope;
    qsizetype found = 0;
    for (const ScannedBook &book : books) {
        const BookMetadata *record = book.metadata();
        if (!record)
            continue;
        ++found;
        if (selection.isEmpty() || selection.contains(book.id)) {
            scope.records.append(*record);
            scope.ids.insert(book.id);
        }
    }
    // For example, take five books, three of them found, and a selection of two with one found.
    // That gives one record, and partial is true since 1 < 3.
    scope.partial = !selection.isEmpty() && scope.records.size() < found;
    return scope;
}

QString ReviewState::countText(qsizetype bookCount) const
{
    const QString books = text("%n books", int(bookCount));
    if (selection.isEmpty())
        return books;
    return text("%1, %n selected", int(selection.size())).arg(books);
}

QString ReviewState::statusText() const
{
    return message.value_or(text("Double-click a book to edit it."));
}

QString ReviewState::removeTitle() const
{
    return selection.isEmpty() ? text("Remove") : text("Remove Selected");
}

QString ReviewState::exportTitle() const
{
    return selection.isEmpty() ? text("Export") : text("Export Selected");
}

QSet<QUuid> ReviewState::idsToRemove(const QUuid &row) const
{
    return RowMenu::rowsTaken(selection, row);
}

std::optional<QString>
ReviewState::takeOutcome(const std::optional<ExportService::Outcome> &outcome,
                         const ExportScope &scope)
{
    if (!outcome)
        return std::nullopt;
    // The comparison happens before the assignment, so an identical message that repeats is not
    // announced again.
    const bool changed = message != outcome->message;
    message = outcome->message;
    if (outcome->success) {
        exported = true;
        if (scope.partial) {
            // Only a partial success offers to remove what was written; a full export leaves
            // justExported as it was.
            justExported = scope.ids;
            askingToClear = true;
        }
    }
    return changed ? message : std::nullopt;
}

void ReviewState::exportedRemoved()
{
    selection.subtract(justExported);
}
