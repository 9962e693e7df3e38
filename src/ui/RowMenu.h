#pragma once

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

} // namespace RowMenu
