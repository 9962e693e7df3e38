#pragma once

#include <QItemSelectionModel>
#include <QPoint>
#include <QRect>
#include <QSet>
#include <QSize>
#include <QUuid>

// What a row's context menu does to the selection of a list, which books its
// "Remove" takes, and where it opens from the keyboard. Both lists of books
// follow these rules; "Edit…" always takes the row itself.
namespace RowMenu {

// The selection while the menu is open on a row, and what its "Remove"
// takes: the selection when the row is part of it, else that row alone, as
// Linux desktops do.
QSet<QUuid> rowsTaken(const QSet<QUuid> &selection, const QUuid &row);
// What a right press (or the menu key) on a row does to the selection, the
// row becoming current: keeps it when the row is part of it, else selects
// the row alone.
QItemSelectionModel::SelectionFlags pressCommand(const QSet<QUuid> &selection, const QUuid &row);

// Where a menu of the given size opened from the keyboard goes, for a row
// whose part in view lies at row on the screen: as a mouse menu opened at
// the row's middle, downwards from there, even past its window's edge. Only
// where the screen ends below does it open upwards, its bottom edge at the
// row's bottom edge, so that it still lies beside the row it acts on. It is
// kept on the screen.
QPoint keyboardPosition(const QRect &row, QSize menu, const QRect &screen);

} // namespace RowMenu
