#pragma once

#include <QItemSelectionModel>
#include <QSet>
#include <QUuid>

// What a row's context menu does to the selection of a list and which books
// its "Remove" takes. Both lists of books follow this rule; "Edit…" always
// takes the row itself.
namespace RowMenu {

// The selection while the menu is open on a row, and what its "Remove"
// takes: the selection when the row is part of it, else that row alone, as
// Linux desktops do.
QSet<QUuid> rowsTaken(const QSet<QUuid> &selection, const QUuid &row);
// What a right press (or the menu key) on a row does to the selection, the
// row becoming current: keeps it when the row is part of it, else selects
// the row alone.
QItemSelectionModel::SelectionFlags pressCommand(const QSet<QUuid> &selection, const QUuid &row);

} // namespace RowMenu
