/*
 * Decides, from the selection and the geometry alone, what a row's context menu selects and where
 * a menu opened by key lands.
 */
#include "RowMenu.h"

#include <algorithm>

QSet<QUuid> RowMenu::rowsTaken(const QSet<QUuid> &selection, const QUuid &row)
{
    return selection.contains(row) ? selection : QSet<QUuid> {row};
}

QItemSelectionModel::SelectionFlags RowMenu::pressCommand(const QSet<QUuid> &selection,
                                                          const QUuid &row)
{
    return selection.contains(row) ? QItemSelectionModel::NoUpdate
                                   : QItemSelectionModel::ClearAndSelect;
}

QPoint RowMenu::keyboardPosition(const QRect &row, QSize menu, const QRect &screen)
{
    QPoint at = row.center();
    // A row from y 700 to 719 has its centre at 709, and a 300-high menu from there passes a
    // screen ending at 799, so y becomes 420 and the menu ends at 719.
    if (at.y() + menu.height() > screen.bottom() + 1)
        at.setY(row.bottom() + 1 - menu.height());
    at.setY(std::max(at.y(), screen.top()));
    at.setX(std::max(std::min(at.x(), screen.right() + 1 - menu.width()), screen.left()));
    return at;
}
