#include "RowMenu.h"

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
