#pragma once

#include <QSet>
#include <QUuid>

// What a row's context menu does to the selection of a list and which books
// its actions take. Both lists of books follow these rules.
namespace RowMenu {

enum class Action { edit, remove };

// The selection once the menu opens on a row: kept as it is when the row is
// part of it, else that row alone, as Linux desktops do.
QSet<QUuid> selectionOnOpen(const QSet<QUuid> &selection, const QUuid &row);

// The books an action of the row's menu takes: "Edit…" the row itself;
// "Remove" the whole selection when the row is part of it, else the row
// alone.
QSet<QUuid> idsFor(Action action, const QSet<QUuid> &selection, const QUuid &row);

} // namespace RowMenu
